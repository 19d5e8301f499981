/*
 * These tests run check boxes, plain and data-bound, through property defaults, text streaming,
 * undo, drawing and page output. The drawing cases render a box to an image and judge it by its
 * inked pixels. The data cases move a dataset row by row, write the box to a page stream at each
 * row and compare its state with the kind code that was written. That code is 107 for a box that
 * is checked or unchecked and 100 for one that is neither. Rows, conditions and stream are shared
 * state, so the order of the calls decides what a box reports.
 */
#include "DrawingTestSupport.h"

#include "platform/classes/ComponentStream.h"
#include "platform/os/Environment.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzPageObjectKind.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class CheckboxTest : public DrawingTest {
protected:
    using DrawingTest::draw;
    // The size has to be set before the base class draws, because the position and side of the
    // square are worked out from it.
    QImage draw(TWZPrintable &o, int w, int h)
    {
        o.SetWidthPix(w);
        o.SetHeightPix(h);
        return draw(o);
    }
};

TEST_F(CheckboxTest, DefaultsStreamingAndTheTypeCommand)
{
    TWZCheckbox box(report.Bands[4]);
    EXPECT_EQ(box.Name(), QStringLiteral("Checkbox1"));
    EXPECT_EQ(box.CheckBoxType(), cbtCheck);
    EXPECT_TRUE(box.GetChecked());
    EXPECT_FALSE(box.Transparent());
    EXPECT_EQ(box.GetForegroundRect(), QRect(0, 0, 17, 17));

    TWZDBCheckbox db(report.Bands[4]);
    EXPECT_EQ(db.Name(), QStringLiteral("DBCheckbox1"));
    EXPECT_EQ(db.ConditionTrue(), QStringLiteral("TRUE"));
    EXPECT_EQ(db.ConditionFalse(), QStringLiteral("FALSE"));
    EXPECT_FALSE(db.GetChecked());

    // Types are stored as words; the read-only state and defaults stay out.
    box.SetCheckBoxType(cbtRadioButton);
    box.SetTransparent(true);
    const QString text = WriteComponentText(&box);
    EXPECT_TRUE(text.contains(QStringLiteral("CheckBoxType = cbtRadioButton"))) << text.toStdString();
    // The search is case-sensitive, so neither the word CheckBoxType nor the name Checkbox1 can
    // match it. Only a streamed checked state would.
    EXPECT_FALSE(text.contains(QStringLiteral("Checked"))) << text.toStdString();
    db.SetSource(QStringLiteral("Paid"));
    const QString dbText = WriteComponentText(&db);
    EXPECT_FALSE(dbText.contains(QStringLiteral("Checked"))) << dbText.toStdString();

    TWZCheckbox copy(report.Bands[5]);
    ReadComponentText(text, &copy);
    EXPECT_EQ(copy.CheckBoxType(), cbtRadioButton);
    EXPECT_TRUE(copy.Transparent());
    TWZDBCheckbox dbCopy(report.Bands[4]);
    dbCopy.Assign(&db);
    EXPECT_EQ(dbCopy.Source(), QStringLiteral("Paid"));

    // With undo on, the type goes through its own command kind.
    RecordingCommands commands;
    // The type was already changed once above, before the builder was loaded. The single recorded
    // call is therefore the change to cbtFill, and undo returns to cbtRadioButton rather than to
    // the default cbtCheck.
    report.LoadBuilder();
    box.SetCheckBoxType(cbtFill);
    ASSERT_EQ(commands.calls.size(), 1);
    EXPECT_EQ(commands.calls[0].kind, pckCheckBoxType);
    EXPECT_EQ(box.CheckBoxType(), cbtFill);
    report.Undo();
    EXPECT_EQ(box.CheckBoxType(), cbtRadioButton);
}

TEST_F(CheckboxTest, TheBoxIsCentredAndCutToMultiplesOf13)
{
    // The side starts as 80% of the shorter dimension. For 100 x 100 the 78 pixel square leaves
    // 22, so it begins at 11. The border of 6 moves the outline to 17 and leaves 78 - 12 = 66. A
    // side of 12 is below 13 and is kept, since cutting it would leave nothing.
    struct Case {
        int w, h;
        QRect outline; // the square less its border, where the box is inked
    };
    // 40 x 20: side 16 cut to 13, border 1. 100 x 100: side 80 cut to 78,
    // border 6. 15 x 15: side 12 stays, border 1.
    for (const Case &c : {Case{40, 20, QRect(15, 5, 11, 11)}, Case{100, 100, QRect(17, 17, 66, 66)},
                          Case{15, 15, QRect(2, 2, 10, 10)}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        TWZCheckbox box(report.Bands[4]);
        box.SetChecked(false);
        const QImage empty = draw(box, c.w, c.h);
        EXPECT_EQ(inkBounds(empty), c.outline);
        // Unchecked: only the square's outline.
        for (const QPoint &p : inked(empty)) {
            // QRect::right() and bottom() are the last pixels inside the rectangle, so the 11 wide
            // outline at 15 has its edges at 15 and 25.
            const bool onEdge = p.x() == c.outline.left() || p.x() == c.outline.right() || p.y() == c.outline.top()
                || p.y() == c.outline.bottom();
            EXPECT_TRUE(onEdge) << p.x() << "," << p.y();
        }
        box.SetChecked(true);
        const QImage checked = draw(box, c.w, c.h);
        EXPECT_EQ(inkBounds(checked), c.outline);
        // The mark must add more ink than one full row of the outline, so at 40 x 20 more than 11
        // extra pixels. The bounds check before it keeps the mark from reaching past the outline.
        EXPECT_GT(inked(checked).size(), inked(empty).size() + c.outline.width());
    }
}

TEST_F(CheckboxTest, TransparentBoxesTakeTheBackgroundColour)
{
    TWZCheckbox box(report.Bands[4]);
    box.SetChecked(false);
    box.SetBackgroundColor(QStringLiteral("#FF0000"));
    const QImage opaque = draw(box, 40, 20);
    EXPECT_EQ(opaque.pixel(20, 10), qRgb(255, 255, 255)); // white inside the box
    // This pixel lies outside the square, so it shows the background even while the box is opaque.
    EXPECT_EQ(opaque.pixel(2, 2), qRgb(255, 0, 0));
    box.SetTransparent(true);
    EXPECT_EQ(draw(box, 40, 20).pixel(20, 10), qRgb(255, 0, 0));
}

// --- data check boxes -------------------------------------------------------------

class DBCheckboxTest : public CheckboxTest {
protected:
    // Writes the box as formatting would, with the check box's kind in front.
    qint64 print(TWZDBCheckbox &box)
    {
        box.SetWidthPix(40);
        box.SetHeightPix(20);
        // The same kind is passed in whatever the state, so a 100 read back later comes from the
        // box having neither state, not from this call.
        return write(box, TWZPageKindCode::ForObject(TWZPageObjectKind::Checkbox, false).code(), box.ClientRect());
    }
    // Checked, unchecked, or "-" for neither, with the kind code written.
    QString printed(TWZDBCheckbox &box)
    {
        // The state is read before printing, and UnChecked is asked only when GetChecked is false.
        // A box claiming both states would show as checked.
        const QString state = box.GetChecked() ? QStringLiteral("checked")
            : box.UnChecked()                  ? QStringLiteral("unchecked")
                                               : QStringLiteral("-");
        const qint64 at = print(box);
        return QStringLiteral("%1 %2").arg(state).arg(kindAt(at));
    }
    // Members are initialised in the order declared, so the directory must stay above the two
    // variables that take its path.
    QTemporaryDir dir;
    ScopedEnvironmentVariable home{QStringLiteral("HOME"), dir.path()};
    ScopedEnvironmentVariable config{QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config")};
};

TEST_F(DBCheckboxTest, AListFieldAgainstTheConditions)
{
    TwzReportDataOptions &data = *report.DataOptions();
    data.SetDataSourceType(rdstList);
    data.DataList()->FromStringList({"true", "FALSE", "yes"});
    TWZDBCheckbox box(report.Bands[4]);
    box.SetSource(QStringLiteral("ListItem"));
    // This print also leaves a record at the start of the stream, which the reading loop further
    // down has to count.
    EXPECT_EQ(printed(box), QStringLiteral("- 100")); // no open data yet

    data.ActivateDataset();
    // For a list, the first DatasetNext after DatasetFirst lands on the first item, so the loop
    // starts with that call and still sees all three.
    data.DatasetFirst();
    QStringList seen;
    std::vector<qint64> records;
    for (data.DatasetNext(); !data.IsDatasetEof(); data.DatasetNext()) {
        seen << printed(box);
        records.push_back(stream.size());
    }
    EXPECT_EQ(seen, (QStringList{"checked 107", "unchecked 107", "- 100"}));

    // The records read back as page drawing reads them: the third as a
    // plain object with frame and background only.
    stream.seek(0);
    // There are four records: the one printed before activation, then "true", "FALSE" and "yes".
    // Only index 1 is checked; 0 and 3 take the plain object branch.
    for (int i = 0; i < 4; ++i) {
        const qint32 kind = TWZPageRecordReader(stream, 4).ReadInt32();
        // Reading the kind moved the stream on by four bytes, so the record itself starts four
        // bytes back.
        const qint64 at = stream.pos() - 4;
        if (TWZPageKindCode(kind).kind() == TWZPageObjectKind::Checkbox) {
            auto back = read<TWZCheckbox>(at);
            EXPECT_EQ(back->GetChecked(), i == 1) << i;
        } else {
            read<TWZPrintable>(at);
        }
    }
    EXPECT_TRUE(stream.atEnd());

    box.SetSource(QStringLiteral("NoSuchField"));
    data.DatasetFirst();
    // This is the "true" item again, so the missing state is due to the unknown field and not to
    // the value.
    data.DatasetNext();
    EXPECT_EQ(printed(box), QStringLiteral("- 100"));

    // Without a page stream neither state holds.
    box.SetSource(QStringLiteral("ListItem"));
    // The row is still on "true" and the source is valid again, which leaves the missing stream as
    // the only reason for losing the state.
    report.SetStream(nullptr);
    EXPECT_FALSE(box.GetChecked());
    EXPECT_FALSE(box.UnChecked());
    EXPECT_EQ(box.GetForegroundRect(), QRect());
}

TEST_F(DBCheckboxTest, ConditionsWithoutASource)
{
    TwzReportDataOptions &data = *report.DataOptions();
    data.SetDataSourceType(rdstList);
    data.DataList()->FromStringList({"a"});
    data.ActivateDataset();
    // The conditions are looked up as expressions here, where "1" counts as met and "0" as not
    // met.
    expressions.values[QStringLiteral("paid")] = QStringLiteral("1");
    expressions.values[QStringLiteral("open")] = QStringLiteral("0");
    TWZDBCheckbox box(report.Bands[4]);
    box.SetConditionTrue(QStringLiteral("paid"));
    box.SetConditionFalse(QStringLiteral("open"));
    EXPECT_EQ(printed(box), QStringLiteral("checked 107"));
    box.SetConditionTrue(QStringLiteral("open"));
    box.SetConditionFalse(QStringLiteral("paid"));
    EXPECT_EQ(printed(box), QStringLiteral("unchecked 107"));
    // Printing made the box 40 x 20, yet the foreground rectangle keeps its 17 x 17 size.
    EXPECT_EQ(box.GetForegroundRect(), QRect(0, 0, 17, 17));
    box.SetConditionTrue(QString());
    box.SetConditionFalse(QString());
    EXPECT_EQ(printed(box), QStringLiteral("- 100"));
    EXPECT_TRUE(expressions.asked.contains(QStringLiteral("paid")));

    // Neither state: only frame and background are drawn.
    box.SetFrame(15);
    // The frame reaches every edge of the image, while the centre, where the square would be,
    // stays white.
    const QImage image = draw(box, 40, 20);
    EXPECT_EQ(inkBounds(image), QRect(0, 0, 40, 20));
    EXPECT_EQ(image.pixel(20, 10), qRgb(255, 255, 255));
}

TEST_F(DBCheckboxTest, ASQLiteTableField)
{
    const QString path = dir.filePath("flags.sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "checkbox-fixture");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("create table t(id integer, paid text)"));
        ASSERT_TRUE(q.exec("insert into t values (1, 'True'), (2, 'false'), (3, 'yes'), (4, null)"));
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed, hence the
    // inner block that ends their lives first.
    QSqlDatabase::removeDatabase("checkbox-fixture");
    TConnectionAttrs attrs;
    attrs.Initialize(grwFireDAC, ddSQLite, dntFile);
    attrs.SetParamValue(cprDatabase, path);
    TwzReportDataOptions &data = *report.DataOptions();
    data.SetConnectionAttrs(&attrs);
    data.SetDatasetText(QStringLiteral("select id, paid from t order by id"));
    QString error;
    ASSERT_TRUE(data.OpenDataset(error)) << error.toStdString();
    data.ActivateDataset();

    TWZDBCheckbox box(report.Bands[4]);
    // The column is named paid, so this also checks that field names match in any case.
    box.SetSource(QStringLiteral("PAID"));
    QStringList seen;
    // Unlike the list above, a query's DatasetFirst already stands on the first row. The values
    // 'True' and 'false' match the default conditions despite their case, while 'yes' and null
    // match neither.
    for (data.DatasetFirst(); !data.IsDatasetEof(); data.DatasetNext())
        seen << printed(box);
    EXPECT_EQ(seen, (QStringList{"checked 107", "unchecked 107", "- 100", "- 100"}));
}

} // namespace
