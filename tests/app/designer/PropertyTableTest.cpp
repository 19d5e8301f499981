// The designer's property table on a report with one object of every kind:
// each property of each kind that shows it is written and read through the
// table as one undo step, and the undo of that step reads the same row back,
// whatever the order of the table's entries.

#include "app/designer/RepPropertyValues.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/services/myutils.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/app/designer/DesignerWindowSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzStringGridEx.h"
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

#include <QTreeWidget>

#include <algorithm>

namespace tabulix::test {
namespace {

using K = TDesignKind;
using P = TPropertyId;

// A text for the row that differs from what it shows now, in the form
// the row shows it.
QString otherValue(const TPropertyEntry &entry, const QString &shown, int serial, const FormatSettings &settings)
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

// One object of every kind that stands on a band, side by side on the
// band, by kind; text objects keep the size they are given.
QMap<TDesignKind, TWZPrintable *> placeObjectOfEveryKind(TWZBand *data)
{
    QMap<TDesignKind, TWZPrintable *> objects;
    const auto add = [&](TDesignKind kind, TWZPrintable *object) {
        object->ChangeName(QStringLiteral("Kind%1").arg(int(kind)));
        object->SetLeftPix(40 * int(objects.size()));
        object->SetTopPix(5);
        object->SetWidthPix(36);
        object->SetHeightPix(18);
        if (auto *label = qobject_cast<TWZLabel *>(object))
            label->SetAutoSize(false);
        EXPECT_EQ(DesignKindOf(object), kind) << object->ClassName().toStdString();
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
    return objects;
}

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
        objects = placeObjectOfEveryKind(data);
        objects.insert(K::Band, data);
        QObject::connect(report.get(), &TWZReport::StepTaken, [this](const TwzReportStep &step) {
            if (step.Kind != TwzStepKind::Done)
                undone = step.Changes;
        });
        report->LoadBuilder();
        report->UndoRedoManager()->Clear();
    }

    qsizetype steps() const { return report->UndoRedoManager()->UndoList().size(); }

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
            const QString value = otherValue(entry, before, ++serial, settings);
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
        if (entry.IsChild()) {
            EXPECT_TRUE(GroupChildren(entry.Group).contains(entry.Id)) << entry.Caption;
        }
}

// Names the engine records read back their rows: several rows where one
// property shows in several places, none for a name the table lacks.
TEST_F(PropertyTableTest, EngineNamesReadBackTheRowsThatShowThem)
{
    EXPECT_EQ(UndoReadBackOf(QStringLiteral("LeftPix")).Rows, QList<P>{P::Left});
    EXPECT_EQ(UndoReadBackOf(QStringLiteral("LineColor")).Rows, (QList<P>{P::FrameColor, P::PenColor}));
    EXPECT_EQ(UndoReadBackOf(QStringLiteral("Text")).Rows,
              (QList<P>{P::FileName, P::DatabaseField, P::Text, P::Expression}));
    EXPECT_FALSE(UndoReadBackOf(QStringLiteral("NoSuchProperty")).Known);
}

// The inspector's operations of the designer with every row read back
// recorded, and read back for real.
class ReadBackRecorder : public TInspectorOperations {
public:
    void ReadRowBack(TPropertyId id) override
    {
        readBack << id;
        TInspectorOperations::ReadRowBack(id);
    }
    QList<TPropertyId> readBack;
};

// The designer window on a report with one object of every kind on the
// data band, its inspector showing every group open.
class PropertyRowsInTheDesigner : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        RegisterReportModelClasses();
        TWZBand *data = report->Bands[bData];
        data->SetHeightMM(60);
        objects = placeObjectOfEveryKind(data);

        auto recorder = std::make_unique<ReadBackRecorder>();
        recorded = recorder.get();
        frm->Inspector = std::move(recorder);
        frm->Inspector->Owner = frm.get();
        insp()->MarginsExpanded = insp()->FrameExpanded = insp()->FontExpanded = true;
        insp()->HiFontExpanded = insp()->BrushExpanded = insp()->PenExpanded = true;
        open();
        // What the engine announces of an undo is recorded.
        QObject::connect(report.get(), &TWZReport::StepTaken, [this](const TwzReportStep &step) {
            if (step.Kind != TwzStepKind::Done)
                undone << step.Changes;
        });
        report->UndoRedoManager()->Clear();
    }

    TInspFrm *insp() const { return frm->InspFrm; }
    TwzStringGridEx *grid() const { return insp()->Grid; }

    // Makes the node or object of a kind the inspector's current one, on
    // the band the row applies to when the kind is a band.
    void show(TDesignKind kind, const TPropertyEntry &entry)
    {
        static const QMap<TDesignKind, int> nodes{{K::Report, 0}, {K::DataSource, 1}, {K::Page, 2}};
        if (nodes.contains(kind)) {
            frm->TreeFrm->Tree()->setCurrentItem(frm->TreeFrm->Nodes().at(nodes.value(kind)));
            QCoreApplication::processEvents();
            return;
        }
        TWZPrintable *object = objects.value(kind);
        if (kind == K::Band) {
            int index = bData;
            for (int b = 0; entry.Bands && b < 16; ++b)
                if (entry.Bands & (1u << b)) {
                    index = b;
                    break;
                }
            object = report->Bands[index];
            object->SetVisible(true);
        }
        select({object});
        // A test may leave the page or a band selected: the inspector
        // follows the surface.
        frm->Inspector->UpdateInspector();
    }
    // The truth of every row the inspector shows, and what it shows.
    QMap<TPropertyId, QString> truth() const
    {
        QMap<TPropertyId, QString> texts;
        for (int row = 0; row < grid()->RowCount(); ++row)
            if (insp()->RowId(row) != P::None)
                texts.insert(insp()->RowId(row), frm->Inspector->GetPropString(row));
        return texts;
    }
    QMap<TPropertyId, QString> shown() const
    {
        QMap<TPropertyId, QString> texts;
        for (int row = 0; row < grid()->RowCount(); ++row)
            if (insp()->RowId(row) != P::None)
                texts.insert(insp()->RowId(row), grid()->Cells(1, row));
        return texts;
    }
    // The component an undone change of the row must name.
    QObject *componentOf(const TPropertyEntry &entry) const
    {
        if (entry.Component != TPropertyComponent::Object)
            return frm->Inspector->Values().OptionComponent(entry.Id);
        return frm->ReportDesignerBox->SelectedObjects().value(0);
    }
    // Runs every row each kind shows through the inspector: the value typed
    // into the row is read back from the object, as one undo step; the
    // designer's undo command names the object and the property, reads that
    // row back and leaves no row of the inspector stale.
    template <class Check>
    int forEveryRow(Check check)
    {
        int serial = 0;
        int cases = 0;
        for (const TPropertyEntry &entry : PropertyTable()) {
            if (entry.IsGroup() || (!entry.Write && !entry.WriteOption) || writtenElsewhere(entry.Id))
                continue;
            for (int k = 0; k < int(K::Count); ++k) {
                const TDesignKind kind = TDesignKind(k);
                if (!entry.Kinds.contains(kind))
                    continue;
                SCOPED_TRACE(std::string(entry.Caption) + " of kind " + std::to_string(k));
                show(kind, entry);
                report->UndoRedoManager()->Clear();
                const int row = frm->Inspector->GetRow(entry.Id);
                EXPECT_GE(row, 0) << "the inspector shows no row";
                if (row < 0)
                    continue;
                check(entry, row, ++serial);
                ++cases;
            }
        }
        return cases;
    }

    QMap<TDesignKind, TWZPrintable *> objects;
    ReadBackRecorder *recorded = nullptr;
    TwzUndoRedoChanges undone;
};

TEST_F(PropertyRowsInTheDesigner, EveryRowOfEveryKindReadsBackWhatWasTypedAndItsUndoNamesObjectAndRow)
{
    const int cases = forEveryRow([&](const TPropertyEntry &entry, int row, int serial) {
        const QList<TWZPrintable *> selected = frm->ReportDesignerBox->SelectedObjects();
        const QList<TWZPrintable *> *objects = frm->Inspector->ShowsObjects() ? &selected : nullptr;
        const auto value = [&] {
            return frm->Inspector->Values().GetSelectionPropText(objects, entry.Id).toStdString();
        };
        const QString before = grid()->Cells(1, row);
        EXPECT_EQ(before.toStdString(), value());
        const QString typed = otherValue(entry, before, serial, frm->UserFormatSettings);
        ASSERT_FALSE(typed.isEmpty());
        ASSERT_NE(typed, before);
        QObject *component = componentOf(entry);
        ASSERT_TRUE(component);
        grid()->SetCells(1, row, typed);
        frm->Inspector->ApplyGridValues(row);
        QCoreApplication::processEvents();
        EXPECT_EQ(value(), typed.toStdString());
        EXPECT_EQ(undoSteps(), 1);

        undone.clear();
        recorded->readBack.clear();
        ASSERT_TRUE(command("NUndo")->isEnabled());
        useCommand("NUndo");
        QCoreApplication::processEvents();
        EXPECT_EQ(undoSteps(), 0);
        EXPECT_EQ(value(), before.toStdString());
        bool named = false;
        for (const TwzUndoRedoChange &change : std::as_const(undone))
            named = named
                    || (change.Component == component && UndoReadBackOf(change.PropertyName).Rows.contains(entry.Id));
        EXPECT_TRUE(named) << "no undone change names the object and the row";
        EXPECT_TRUE(recorded->readBack.contains(entry.Id)) << "the undo does not read the row back";
    });
    EXPECT_GT(cases, 150);
}

// The designer's Undo command refreshes every row; an undo from the
// surface's own keys has only the follow-up the table gives each engine
// property. Whatever the table's order, that follow-up reads back every
// row the undo changed.
TEST_F(PropertyRowsInTheDesigner, AnUndoReadsBackTheRowsItChangedAndLeavesNoneStale)
{
    forEveryRow([&](const TPropertyEntry &entry, int row, int serial) {
        grid()->SetCells(1, row, otherValue(entry, grid()->Cells(1, row), serial, frm->UserFormatSettings));
        frm->Inspector->ApplyGridValues(row);
        QCoreApplication::processEvents();
        const QMap<TPropertyId, QString> changed = truth();
        ASSERT_EQ(shown(), changed) << "the edit itself leaves a row stale";

        recorded->readBack.clear();
        surface()->Undo();
        QCoreApplication::processEvents();
        const QMap<TPropertyId, QString> now = truth();
        EXPECT_NE(now, changed);
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (changed.value(it.key()) == it.value())
                continue;
            const std::string caption = PropertyEntry(it.key()).Caption;
            EXPECT_TRUE(recorded->readBack.contains(it.key())) << caption << " is not read back";
            EXPECT_EQ(shown().value(it.key()).toStdString(), it.value().toStdString()) << caption << " is stale";
        }
    });
}

} // namespace
} // namespace tabulix::test
