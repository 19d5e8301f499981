// The designer's property table on a report with one object of every kind:
// each property of each kind that shows it is written and read through the
// table as one undo step, and the undo of that step reads the same row back,
// whatever the order of the table's entries.

#include "app/designer/RepPropertyValues.h"
#include "app/services/myutils.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/GuiTestSupport.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzLegacyObjects.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tabulix::test {
namespace {

using K = TDesignKind;
using P = TPropertyId;

class PropertyTableTest : public GuiTest {
protected:
    void SetUp() override
    {
        RegisterReportModelClasses();
        report = std::make_unique<TWZReport>();
        report->Sizing(794, 1123);
        TWZBand *data = report->Bands[4];
        data->SetVisible(true);
        data->SetHeightMM(40);
        const auto add = [&](TDesignKind kind, TWZPrintable *object) {
            object->SetName(QStringLiteral("Object%1").arg(int(kind)));
            object->SetLeftPix(10);
            object->SetTopPix(5);
            object->SetWidthPix(100);
            object->SetHeightPix(18);
            if (auto *label = qobject_cast<TWZLabel *>(object))
                label->SetAutoSize(false);
            objects.insert(kind, object);
        };
        add(K::Label, new TWZLabel(data));
        add(K::DBText, new TWZDBText(data));
        add(K::Expression, new TWZExpression(data));
        add(K::FileText, new TWZFileText(data));
        add(K::Image, new TWZImage(data));
        add(K::DBImage, new TWZDBImage(data));
        add(K::FileImage, new TWZFileImage(data));
        add(K::FileIcon, new TWZFileIcon(data));
        add(K::Shape, new TWZShape(data));
        add(K::CheckBox, new TWZCheckbox(data));
        add(K::DBCheckBox, new TWZDBCheckbox(data));
        add(K::Barcode, new TWZBarcode(data));
        add(K::DBBarcode, new TWZDBBarcode(data));
        add(K::Chart, new TWZChart(data));
        add(K::DBChart, new TWZDBChart(data));
        add(K::RichText, new TWZRichText(data));
        add(K::DBRichText, new TWZDBRichText(data));
        add(K::Printable, new TWZPrintable(data));
        objects.insert(K::Band, data);
        for (auto it = objects.cbegin(); it != objects.cend(); ++it)
            EXPECT_EQ(DesignKindOf(it.value()), it.key()) << it.value()->ClassName().toStdString();
        report->OnUndoRedoChanges = [this](QObject *, const TwzUndoRedoChanges &changes) { undone = changes; };
        report->LoadBuilder();
        report->UndoRedoManager()->Clear();
    }

    qsizetype steps() const { return report->UndoRedoManager()->UndoList().size(); }

    // A text for the row that differs from what it shows now, in the form
    // the row shows it.
    QString otherValue(const TPropertyEntry &entry, const QString &shown, int serial) const
    {
        switch (entry.Value) {
        case TPropertyValue::YesNo:
        case TPropertyValue::Flag: return BoolToYesNoText(!YesNoTextToBool(shown));
        case TPropertyValue::Integer: return QString::number(shown.toInt() + 3);
        case TPropertyValue::Millimetres:
            return QString::number(QString(shown).replace(settings.DecimalSeparator, QLatin1Char('.')).toDouble() + 1.5,
                                   'f', 2)
                .replace(QLatin1Char('.'), settings.DecimalSeparator);
        case TPropertyValue::Colour: return QStringLiteral("#123456");
        case TPropertyValue::Lines: return QStringLiteral("Total=0");
        case TPropertyValue::Caption:
        case TPropertyValue::EnumName: {
            QStringList list;
            FillPropertyValueList(int(entry.Id), list, 0, 0);
            for (const QString &item : std::as_const(list))
                if (!item.isEmpty() && item != shown)
                    return item;
            return {};
        }
        default: break;
        }
        if (entry.Id == P::Name)
            return QStringLiteral("Renamed%1").arg(serial);
        if (entry.Id == P::ReportVersion)
            return QStringLiteral("2.3.4.%1").arg(serial);
        // Database fields and file names are names: upper case and no blanks
        // keep them as written.
        return QStringLiteral("VALUE_%1").arg(serial);
    }

    FormatSettings settings;
    std::unique_ptr<TWZReport> report;
    QMap<TDesignKind, TWZPrintable *> objects;
    TwzUndoRedoChanges undone;
};

// Rows whose objects keep their values by design.
bool writtenElsewhere(P id)
{
    // The picture of an image is edited by the picture editor.
    return id == P::Picture;
}

TEST_F(PropertyTableTest, EveryPropertyOfEveryKindReadsBackWhatWasWrittenInOneUndoStep)
{
    const TPropertyValues values(report.get(), settings);
    const TDesignKinds nodes{K::Report, K::DataSource, K::Page};
    int serial = 0;
    int cases = 0;
    for (const TPropertyEntry &entry : PropertyTable()) {
        if (entry.IsGroup() || (!entry.Write && !entry.WriteOption))
            continue;
        for (int k = 0; k < int(K::Count); ++k) {
            const TDesignKind kind = TDesignKind(k);
            if (!entry.Kinds.contains(kind) || writtenElsewhere(entry.Id))
                continue;
            const bool option = nodes.contains(kind);
            ASSERT_TRUE(option || objects.contains(kind)) << int(kind);
            SCOPED_TRACE(std::string(entry.Caption) + " of kind " + std::to_string(k));
            QList<TWZPrintable *> list;
            if (!option)
                list << objects.value(kind);
            const auto shown = [&] { return values.GetSelectionPropText(option ? nullptr : &list, entry.Id); };
            const QString before = shown();
            const QString value = otherValue(entry, before, ++serial);
            ASSERT_FALSE(value.isEmpty());
            ASSERT_NE(value, before);
            const qsizetype stepsBefore = steps();
            if (option)
                values.ApplyOptionValue(entry.Id, values.CanonicalText(entry.Id, value, true, false));
            else
                values.ApplyToObjects(list, entry.Id, values.CanonicalText(entry.Id, value, true, false), true);
            EXPECT_EQ(shown(), value);
            EXPECT_EQ(steps(), stepsBefore + 1);

            // Undoing the step gives the old value back, and what it reports
            // reads this very row back.
            undone.clear();
            report->Undo();
            EXPECT_EQ(shown(), before);
            bool readsBack = false;
            for (const TwzUndoRedoChange &change : std::as_const(undone))
                readsBack = readsBack || UndoReadBackOf(change.PropertyName).Rows.contains(entry.Id);
            EXPECT_TRUE(readsBack) << "no undone change reads the row back";
            report->Redo();
            EXPECT_EQ(shown(), value);
            ++cases;
        }
    }
    EXPECT_GT(cases, 150);
}

// The rows of a kind come from the table: what one object of it shows,
// what several of it show, and the rows that need one object.
TEST_F(PropertyTableTest, RowsOfAKindAreThoseTheTableGivesIt)
{
    const auto sorted = [](QList<P> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(sorted(RowsOfKind(K::Shape, true)), sorted({P::Name, P::Brush, P::Pen, P::Height, P::Left, P::Top,
                                                          P::Width, P::Visible, P::HyperLink, P::OnPrint, P::Shape}));
    EXPECT_FALSE(RowsOfKind(K::Label, false).contains(P::Name));
    EXPECT_EQ(sorted(RowsOfKind(K::DataSource, false)), (QList<P>{P::Filter, P::SortOrder}));
    // A band and a label share no auto stretching; a database text and a
    // file text share the display mask.
    EXPECT_FALSE(RowsOfSeveralKinds({K::Band, K::Label}).contains(P::AutoStretch));
    EXPECT_TRUE(RowsOfSeveralKinds({K::DBText, K::FileText}).contains(P::Mask));
    EXPECT_FALSE(RowsOfSeveralKinds({K::DBText, K::Label}).contains(P::Mask));
    // Group children are shown under their group only.
    for (const TPropertyEntry &entry : PropertyTable())
        if (entry.IsChild())
            EXPECT_TRUE(GroupChildren(entry.Group).contains(entry.Id)) << entry.Caption;
}

// The follow-up of an undo depends on what the table says of each row,
// not on where the row stands in it: shuffled or reversed, every engine
// property reads back the same rows with the same follow-ups.
TEST_F(PropertyTableTest, TheUndoFollowUpDoesNotDependOnTheOrderOfTheTable)
{
    const std::span<const TPropertyEntry> table = PropertyTable();
    QStringList names;
    for (const TPropertyEntry &entry : table)
        for (const QString &name : QString::fromLatin1(entry.UndoNames).split(QLatin1Char('|'), Qt::SkipEmptyParts))
            if (!names.contains(name))
                names << name;
    ASSERT_GT(names.size(), 60);

    std::vector<TPropertyEntry> reordered(table.begin(), table.end());
    std::mt19937 random(20240611);
    for (int round = 0; round < 3; ++round) {
        if (round == 0)
            std::reverse(reordered.begin(), reordered.end());
        else
            std::shuffle(reordered.begin(), reordered.end(), random);
        for (const QString &name : std::as_const(names)) {
            const TUndoReadBack expected = UndoReadBackOf(name, table);
            const TUndoReadBack actual = UndoReadBackOf(name, reordered);
            EXPECT_EQ(actual.Rows, expected.Rows) << name.toStdString();
            EXPECT_EQ(actual.FollowUps, expected.FollowUps) << name.toStdString();
        }
    }
    // Names the engine records read back their rows: several rows where
    // one property shows in several places.
    EXPECT_EQ(UndoReadBackOf(QStringLiteral("LeftPix")).Rows, QList<P>{P::Left});
    EXPECT_EQ(UndoReadBackOf(QStringLiteral("LineColor")).Rows, (QList<P>{P::FrameColor, P::PenColor}));
    EXPECT_EQ(UndoReadBackOf(QStringLiteral("Text")).Rows,
              (QList<P>{P::FileName, P::DatabaseField, P::Text, P::Expression}));
    EXPECT_FALSE(UndoReadBackOf(QStringLiteral("NoSuchProperty")).Known);
}

} // namespace
} // namespace tabulix::test
