// A data text on a server's numeric(38,10) and numeric(18,4) columns shows
// the server's digits, with and without a display mask.

#include "DataTestSupport.h"
#include "ReportTestSupport.h"

#include "platform/os/Environment.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/ServerClients.h"
#include "tests/support/TestSupport.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QUuid>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The home member is declared first, so it is in place before the report is built and outlives it.
class DecimalTextDb : public ReportTest {
protected:
    PrivateHome home;
    TWZReport report;
};

TEST_F(DecimalTextDb, DataTextsShowTheServersDigits)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    // Twelve hex digits of a fresh UUID keep runs that share a server from meeting in the same
    // table.
    const QString table = "dect_" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // The first row fills both columns: 28 + 10 nines and 14 + 4 nines. A double holds only about
    // 16 digits, so a detour through one would show.
    ASSERT_TRUE(runClient(Service::PostgreSQL, s,
                          QStringLiteral("create table %1 (id integer, big numeric(38,10), small numeric(18,4));"
                                         "insert into %1 values (1, -9999999999999999999999999999.9999999999, "
                                         "99999999999999.9999), (2, 12345678901234567890.0123456789, "
                                         "-12345678901234.5678);")
                              .arg(table))
                    .ok());
    // A failed ASSERT below returns from the test at once, and this object's destructor still runs
    // then.
    const ClientTableDrop drop{Service::PostgreSQL, s, table};
    TwzReportDataOptions &data = *report.DataOptions();
    describeServer(data, ddPGSQL, s, s.password);
    data.SetDatasetText("select big, small from " + table + " order by id");
    QString error;
    ASSERT_TRUE(data.OpenDataset(error)) << error.toStdString();
    data.ActivateDataset();

    // Each call builds a new text object, so it reads the row the dataset is on at that moment.
    const auto text = [&](const char *field, const char *mask) {
        TWZDBText t(report.Bands[4]);
        t.SetText(QString::fromLatin1(field));
        t.SetMask(QString::fromLatin1(mask));
        return t.GetValue().toStdString();
    };
    // Fixed separators keep the expected strings independent of the machine's locale.
    ScopedFormatSettings settings;
    settings->DecimalSeparator = QLatin1Char('.');
    settings->ThousandSeparator = QLatin1Char(',');
    data.DatasetFirst();
    EXPECT_EQ(text("big", ""), "-9999999999999999999999999999.9999999999");
    EXPECT_EQ(text("big", "0.0000000000"), "-9999999999999999999999999999.9999999999");
    // Rounding to two places carries through all 28 nines and adds a digit.
    EXPECT_EQ(text("big", "#,##0.00"), "-10,000,000,000,000,000,000,000,000,000.00");
    EXPECT_EQ(text("small", ""), "99999999999999.9999");
    EXPECT_EQ(text("small", "#,##0.0000"), "99,999,999,999,999.9999");
    EXPECT_EQ(text("small", "0.00"), "100000000000000.00");
    data.DatasetNext();
    EXPECT_EQ(text("big", ""), "12345678901234567890.0123456789");
    EXPECT_EQ(text("big", "#,##0.000"), "12,345,678,901,234,567,890.012");
    EXPECT_EQ(text("small", "0.0000"), "-12345678901234.5678");
    // A negative value takes the mask's second section, where the parentheses replace the minus
    // sign and .5678 rounds to .568.
    EXPECT_EQ(text("small", "0.000;(0.000)"), "(12345678901234.568)");
    // The user's decimal comma shows in the value and under a mask.
    settings->DecimalSeparator = QLatin1Char(',');
    settings->ThousandSeparator = QLatin1Char('.');
    EXPECT_EQ(text("small", ""), "-12345678901234,5678");
    // In the mask, comma and point keep their roles as grouping and decimal marks; only the output
    // uses the swapped characters. The dataset is not reopened for this.
    EXPECT_EQ(text("small", "#,##0.0000"), "-12.345.678.901.234,5678");
}

} // namespace
