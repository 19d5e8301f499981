/*
 * Exports one fixture table from each configured database server to CSV and compares the parsed
 * file with the values the fixture was built from. The expected text comes from the fixture's own
 * cells, so a server that changes a value on the way shows up. Numbers are compared by value and
 * blobs among themselves; the other kinds must match as text.
 */
#include "ExportTestSupport.h"

#include "tests/platform/data/DbFixture.h"

#include "platform/data/SqlDataSet.h"
#include "wzcommon/dataexport/wzExportText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

using namespace tabulix;
using namespace tabulix::test;
using namespace tabulix::test::family;

namespace {

// Adds nothing to the base class; it only carries the server each run is made for.
class TextExportDb : public testing::TestWithParam<DbServer> {};

// The text a cell of the fixture must have in the export, with the dates
// and times in the masks the test sets.
QString expectedText(int row, int col)
{
    const QVariant v = cell(row, col);
    // An invalid variant is a null, which the export writes as an empty cell.
    if (!v.isValid())
        return QString();
    switch (kColumns[col].kind) {
    // Qt writes months as MM and minutes as mm, while the exporter's masks below use mm and nn.
    // Both must describe the same text.
    case kDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case kTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case kStamp: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case kBool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

// The fixture through a forward-only query into UTF-8 CSV gives every row
// and cell of the table on every server: numbers as numbers, text with its
// quotes, backslashes, Cyrillic letters and line breaks, nulls as empty
// cells.
TEST_P(TextExportDb, FixtureTableGivesTheSameRows)
{
    TABULIX_OPEN_DB(db, GetParam().kind);
    const QString table = db.uniqueName(QStringLiteral("csv"));
    // Stands before the table is created, so its destructor also runs if filling the table throws.
    TableGuard guard(db.conn(), table);
    createFixture(db, table);

    TSQLQuery query;
    query.SetConnection(&db.conn());
    // Rows are compared by position, so the order must not be left to the server.
    query.SetSQL(QStringLiteral("select * from %1 order by id").arg(db.conn().QuoteIdentifier(table)));
    query.SetUniDirectional(true);
    query.Open();
    TWZExport2Text e;
    e.SetSeparator(QStringLiteral(","));
    e.SetEncoding(QStringLiteral("UTF-8"));
    e.SetIncludeBOM(false);
    // A server that pads fixed-width text with blanks would otherwise give other cells than one
    // that does not.
    e.SetTrimTrailingSpaces(true);
    e.SetDateFormat(QStringLiteral("yyyy-mm-dd"));
    e.SetTimeFormat(QStringLiteral("hh:nn:ss"));
    e.SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    e.SetTimeStampFormat(QStringLiteral("yyyy-mm-dd hh:nn:ss"));
    e.SetSrcDataset(&query);
    e.CheckMappings();
    QTemporaryDir dir;
    QString name = dir.filePath(QStringLiteral("fixture.csv"));
    e.ExportToFile(name);
    ASSERT_FALSE(e.ExportResult().Fail) << e.ExportResult().ErrorMessage.toStdString();

    const QList<QStringList> rows = parseCsv(QString::fromUtf8(readFile(name)));
    // One line more than the fixture has rows, for the header.
    ASSERT_EQ(rows.size(), kRows + 1);
    QStringList header;
    for (const Column &c : kColumns)
        header << QString::fromLatin1(c.name);
    // Servers may report column names in upper case, so the header is lowered before comparing.
    EXPECT_EQ(rows.first().join(QLatin1Char(',')).toLower(), header.join(QLatin1Char(',')));
    QString blobText;
    for (int r = 1; r <= kRows; ++r) {
        const QStringList &got = rows.at(r);
        ASSERT_EQ(got.size(), kColumnCount) << "row " << r;
        for (int col = 0; col < kColumnCount; ++col) {
            const QString want = expectedText(r, col);
            const QString &have = got.at(col);
            SCOPED_TRACE(QStringLiteral("row %1 column %2: %3").arg(r).arg(kColumns[col].name, have).toStdString());
            switch (kColumns[col].kind) {
            case kDecimal:
            case kFloat:
                // Checked apart from the value because an empty text converts to 0, which would
                // let a null pass for a zero. The numeric comparison then allows forms such as 1.5
                // and 1.50.
                EXPECT_EQ(have.isEmpty(), want.isEmpty());
                EXPECT_NEAR(have.toDouble(), want.toDouble(), 1e-9);
                break;
            case kBlob:
                // A blob is named, never written out; every one alike.
                EXPECT_EQ(have.isEmpty(), want.isEmpty());
                // The first blob that is not null sets the text the later ones must repeat, across
                // rows and columns.
                if (blobText.isEmpty()) {
                    blobText = have;
                } else if (!have.isEmpty()) {
                    EXPECT_EQ(have, blobText);
                }
                break;
            default:
                EXPECT_EQ(have, want);
            }
        }
    }
}

// Names each run after its server, so a failure tells which one it belongs to.
INSTANTIATE_TEST_SUITE_P(Servers, TextExportDb, testing::ValuesIn(kDbServers),
                         [](const testing::TestParamInfo<DbServer> &info) { return std::string(info.param.name); });

} // namespace
