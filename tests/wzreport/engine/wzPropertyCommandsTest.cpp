/*
 * Runs the undo and redo of report property changes and of object creation and deletion against a
 * real report. Most tests load the builder, change something through a setter or a command, step
 * back and forth with Undo and Redo, and check the values, the text that describes the step and
 * the lock count. Other tests run a command object directly, without the undo list, to see what it
 * swaps and how it fails. The order matters throughout: values set before LoadBuilder are the
 * unrecorded starting state, and setters called after it become steps unless an update lock is
 * held.
 */
#include "ReportTestSupport.h"

#include "platform/classes/PropertyTable.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPropertyCommands.h"

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The real commands, installed by the class registration of ReportTest.
class PropertyCommandsTest : public ReportTest {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with its own report and
    // an undo list untouched by the others.
    TWZReport report;
    // The box is made under the band and counts among its components; CreateDeleteTest relies on
    // that when it expects a component count of 2 after one paste.
    TWZTestBox *onBand(int band) { return new TWZTestBox(report.Bands[band]); }
    // Steps outlive the builder: WidthUndoneAndRedone still reads its one step here after
    // UnloadBuilder.
    TUndoRedoManager &undo() { return *report.UndoRedoManager(); }
    // Needs at least one step in the undo list, since last() on an empty QList is not allowed.
    // After an undo and a redo the step is back in the list and can be read again.
    QString lastStepData() { return undo().UndoList().last()->GetData(); }
};

TEST_F(PropertyCommandsTest, WidthUndoneAndRedone)
{
    TWZTestBox *box = onBand(4);
    // Set before LoadBuilder, so it is not a step. 100 is the value the first undo returns to and
    // the second undo must leave alone.
    box->SetWidthPix(100);
    report.LoadBuilder();
    box->SetWidthPix(120);
    EXPECT_EQ(box->WidthPix(), 120);
    ASSERT_EQ(undo().UndoList().size(), 1);
    report.Undo();
    EXPECT_EQ(box->WidthPix(), 100);
    report.Undo(); // nothing left to take back
    EXPECT_EQ(box->WidthPix(), 100);
    report.Redo();
    EXPECT_EQ(box->WidthPix(), 120);
    EXPECT_EQ(report.LockCount(), 0);

    // Under the update lock or with undo off the value is stored, unrecorded.
    report.BeginUpdate();
    box->SetWidthPix(130);
    report.EndUpdate();
    report.UnloadBuilder();
    box->SetWidthPix(140);
    EXPECT_EQ(box->WidthPix(), 140);
    // Still the one step from 100 to 120, put back in the list by the redo; neither 130 nor 140
    // added to it.
    EXPECT_EQ(undo().UndoList().size(), 1);
}

// Steps taken back to the template as it stood unmodified (opened or
// saved) leave the report unmodified; a change that was not recorded keeps
// it modified whatever is undone.
TEST_F(PropertyCommandsTest, StepsTakenBackToTheUnmodifiedTemplateLeaveNothingToSave)
{
    TWZTestBox *box = onBand(4);
    box->SetWidthPix(100);
    // The report has to be unmodified when the builder is loaded, because that state is what later
    // undos are measured against.
    report.SetModified(false);
    report.LoadBuilder();
    box->SetWidthPix(120);
    report.ReportOptions()->SetAuthor("Ann");
    // Undo (-1), redo (+1) or save (0) in turn, and whether the report is
    // modified after each.
    const struct {
        int move;
        bool modified;
    } steps[] = {
        {-1, true},
        {-1, false},
        {+1, true},
        // Saved after the first step: that is what nothing-to-save means now.
        {0, false},
        {-1, true},
        {+1, false},
        {+1, true},
        {-1, false},
    };
    // Two steps are applied at the start, width and author. The undos leave 1 and then 0 applied,
    // and 0 is the unmodified state. A redo makes it 1, and the save moves the unmodified state
    // there. From then on 0 and 2 applied steps both mean modified, and only 1 means nothing to
    // save.
    for (const auto &step : steps) {
        if (step.move < 0)
            report.Undo();
        else if (step.move > 0)
            report.Redo();
        else
            report.SetModified(false);
        // The pointer difference prints the index of the failing row.
        EXPECT_EQ(report.Modified(), step.modified) << &step - steps;
    }

    // Unrecorded, under the update lock: no undo takes it back.
    report.BeginUpdate();
    box->SetWidthPix(130);
    report.EndUpdate();
    // The flag is raised by hand to stand for the unrecorded width. The undo below takes back only
    // the author "Bob", so the flag has to stay up.
    report.SetModified(true);
    report.ReportOptions()->SetAuthor("Bob");
    report.Undo();
    EXPECT_TRUE(report.Modified());

    // A designer opened on a modified report has nothing to compare with.
    report.SetModified(false);
    // This step is recorded, but the report is already modified when the builder is loaded again,
    // so no later undo may bring the flag down.
    report.ReportOptions()->SetAuthor("Cy");
    report.UnloadBuilder();
    report.LoadBuilder();
    report.Undo();
    EXPECT_TRUE(report.Modified());
}

// One row of the setter table. The value goes through SetPropValue by property name, so
// enumerations can be written as text, such as "rfBinary". It must differ from what the property
// holds when its row is reached, or the row fails before anything is undone.
struct SetterCase {
    const char *component; // "ReportOptions", "PageOptions", "Band", "Box"
    const char *property;
    QVariant value;
    const char *kind;
};

// Every undoable setter records one command of its kind; undo and redo put
// the old and the new value back.
TEST_F(PropertyCommandsTest, EveryUndoableSetterRecordsItsCommand)
{
    TWZTestBox *box = onBand(4);
    box->SetName("Box1");
    TWZBand *band = report.Bands[4];
    // The rows share the same objects and each ends redone, so later rows start from the values of
    // earlier ones. LeftMM 12.0 leaves LeftPix at about 45 (12 / 25.4 * 96), which is why the
    // LeftPix row can use 33 and still be a change. Keep this in mind when adding or moving rows.
    const QList<SetterCase> cases = {
        {"ReportOptions", "DocumentTitle", "Sales", "ChangeStringProperty"},
        {"ReportOptions", "EnableColumns", false, "InvertBooleanProperty"},
        {"ReportOptions", "BoolAsCheckboxes", true, "InvertBooleanProperty"},
        {"ReportOptions", "PrintIfBlank", true, "InvertBooleanProperty"},
        {"ReportOptions", "TrimTrailingSpaces", false, "InvertBooleanProperty"},
        {"ReportOptions", "SelectPrinter", true, "InvertBooleanProperty"},
        {"ReportOptions", "Description", "Monthly", "ChangeStringProperty"},
        {"ReportOptions", "PrinterName", "Office", "ChangeStringProperty"},
        {"ReportOptions", "PrinterCopies", 3, "ChangeIntegerProperty"},
        {"ReportOptions", "Author", "Ann", "ChangeStringProperty"},
        {"ReportOptions", "ChangedBy", "Bob", "ChangeStringProperty"},
        {"ReportOptions", "EngineVersion", "3.1.2.5", "ChangeStringProperty"},
        {"ReportOptions", "Format", "rfBinary", "ChangeReportFormatProperty"},
        {"ReportOptions", "PaperSourceName", "Tray 2", "ChangeStringProperty"},
        {"ReportOptions", "DuplexMode", "dpmVert", "ChangeDuplexModeProperty"},
        {"ReportOptions", "GroupingExpression1", "CITY", "ChangeStringProperty"},
        {"ReportOptions", "GroupingExpression2", "ZIP", "ChangeStringProperty"},
        {"ReportOptions", "GroupingExpression3", "NAME", "ChangeStringProperty"},
        {"ReportOptions", "Variables", QStringList{"X=1", "Y=2"}, "ChangeStringListProperty"},
        {"ReportOptions", "ReportMajorVersion", 4, "ChangeIntegerProperty"},
        {"ReportOptions", "ReportMinorVersion", 2, "ChangeIntegerProperty"},
        {"ReportOptions", "ReportReleaseVersion", 7, "ChangeIntegerProperty"},
        {"ReportOptions", "ReportBuildVersion", 9, "ChangeIntegerProperty"},
        {"PageOptions", "Landscape", true, "InvertBooleanProperty"},
        {"PageOptions", "ClearMargins", false, "InvertBooleanProperty"},
        {"PageOptions", "RecordsPerPage", 12, "ChangeIntegerProperty"},
        {"PageOptions", "PaperSizeName", "Letter", "ChangeStringProperty"},
        {"PageOptions", "ColumnCount", 3, "ChangeIntegerProperty"},
        {"PageOptions", "LeftMarginMM", 20.5f, "ChangeSingleProperty"},
        {"PageOptions", "RightMarginMM", 7.0f, "ChangeSingleProperty"},
        {"PageOptions", "TopMarginMM", 30.0f, "ChangeSingleProperty"},
        {"PageOptions", "BottomMarginMM", 1.25f, "ChangeSingleProperty"},
        {"PageOptions", "ColumnSpaceMM", 4.0f, "ChangeSingleProperty"},
        {"Band", "OnFirstPage", false, "InvertBooleanProperty"},
        {"Band", "OnLastPage", false, "InvertBooleanProperty"},
        {"Band", "ForceNewPage", true, "InvertBooleanProperty"},
        {"Band", "AutoStretch", false, "InvertBooleanProperty"},
        {"Band", "AdjustBottoms", true, "InvertBooleanProperty"},
        {"Band", "HeightMM", 33.0f, "ChangeSingleProperty"},
        {"Box", "Tag", 5, "ChangeIntegerProperty"},
        {"Box", "LeftBorderVisible", true, "InvertBooleanProperty"},
        {"Box", "RightBorderVisible", true, "InvertBooleanProperty"},
        {"Box", "TopBorderVisible", true, "InvertBooleanProperty"},
        {"Box", "BottomBorderVisible", true, "InvertBooleanProperty"},
        {"Box", "Frame", 5, "ChangeIntegerProperty"},
        {"Box", "BrushColor", 3, "ChangeIntegerProperty"},
        {"Box", "BrushStyle", 2, "ChangeIntegerProperty"},
        {"Box", "PenColor", 4, "ChangeIntegerProperty"},
        {"Box", "PenMode", 1, "ChangeIntegerProperty"},
        {"Box", "PenStyle", 2, "ChangeIntegerProperty"},
        {"Box", "PenWidth", 3, "ChangeIntegerProperty"},
        {"Box", "OnPrint", "VISIBLE := 'False'", "ChangeStringProperty"},
        {"Box", "OnClick", "x", "ChangeStringProperty"},
        {"Box", "LeftMM", 12.0f, "ChangeSingleProperty"},
        {"Box", "TopMM", 3.5f, "ChangeSingleProperty"},
        {"Box", "WidthMM", 40.0f, "ChangeSingleProperty"},
        {"Box", "HeightMM", 8.0f, "ChangeSingleProperty"},
        {"Box", "Visible", false, "InvertBooleanProperty"},
        {"Box", "HyperLink", "https://example.org", "ChangeStringProperty"},
        {"Box", "Hint", "a hint", "ChangeStringProperty"},
        {"Box", "HighlightCondition", "AMOUNT > 5", "ChangeStringProperty"},
        {"Box", "HighlightBrushColor", 2, "ChangeIntegerProperty"},
        {"Box", "HighlightBrushStyle", 1, "ChangeIntegerProperty"},
        {"Box", "HyperLinkType", 2, "ChangeIntegerProperty"},
        {"Box", "LineColor", "#FF0000", "ChangeStringProperty"},
        {"Box", "BackgroundColor", "#00FF00", "ChangeStringProperty"},
        {"Box", "HighlightBackgroundColor", "#0000FF", "ChangeStringProperty"},
        {"Box", "LeftPix", 33, "ChangeIntegerProperty"},
        {"Box", "TopPix", 7, "ChangeIntegerProperty"},
        {"Box", "WidthPix", 90, "ChangeIntegerProperty"},
        {"Box", "HeightPix", 25, "ChangeIntegerProperty"},
        {"Box", "Caption", "Total", "ChangeStringProperty"},
        {"Box", "AlignToParent", true, "InvertBooleanProperty"},
    };
    // Loaded after the box is named, so the naming is no step; from here on each setter in the
    // loop is recorded.
    report.LoadBuilder();
    for (const SetterCase &c : cases) {
        const QString component = QString::fromLatin1(c.component);
        // The casts give the branches one common pointer type. A component word other than the
        // first three falls through to the box.
        TComponent *target = component == "ReportOptions" ? static_cast<TComponent *>(report.ReportOptions())
                             : component == "PageOptions" ? static_cast<TComponent *>(report.PageOptions())
                             : component == "Band"        ? static_cast<TComponent *>(band)
                                                          : static_cast<TComponent *>(box);
        const QString property = QString::fromLatin1(c.property);
        SCOPED_TRACE(QString(component + "." + property).toStdString());
        // Emptied for each row so that the size check below counts only the step of this setter.
        undo().Clear();
        const QVariant before = GetPropValue(target, property);
        SetPropValue(target, property, c.value);
        // The value read back, not the one in the table, is what redo is compared with, so a
        // setter may store its value in another form.
        const QVariant after = GetPropValue(target, property);
        ASSERT_NE(after, before);
        ASSERT_EQ(undo().UndoList().size(), 1);
        // Setters with side effects still record a single command: changing WidthMM also changes
        // WidthPix, yet the pixels must not add a command of their own.
        ASSERT_EQ(undo().UndoList().last()->GetUndoRedoCommands().size(), 1);
        // For the Tag row this reads
        // Type=ChangeIntegerProperty;ComponentName=Box1;PropertyName=Tag.
        EXPECT_EQ(lastStepData(), QStringLiteral("Type=%1;ComponentName=%2;PropertyName=%3")
                                      .arg(QLatin1String(c.kind), target->Name(), property));
        report.Undo();
        EXPECT_EQ(GetPropValue(target, property), before);
        report.Redo();
        EXPECT_EQ(GetPropValue(target, property), after);
        EXPECT_EQ(report.LockCount(), 0);
    }
}

TEST_F(PropertyCommandsTest, ColourAndPixelSideEffectsFollowUndo)
{
    TWZTestBox *box = onBand(4);
    report.LoadBuilder();
    // Setting the brush colour also fills BackgroundColor. Only the brush colour is named by the
    // step, so its undo has to clear the derived text as well.
    box->SetBrushColor(3);
    EXPECT_FALSE(box->BackgroundColor().isEmpty());
    report.Undo();
    EXPECT_EQ(box->BrushColor(), 0);
    EXPECT_EQ(box->BackgroundColor(), "");

    // 25.4 mm is one inch, which comes to 96 pixels here.
    box->SetWidthMM(25.4f);
    EXPECT_EQ(box->WidthPix(), 96);
    report.Undo();
    EXPECT_EQ(box->WidthPix(), 0);
    report.Redo();
    EXPECT_EQ(box->WidthPix(), 96);

    // Pixels stand for millimetres: undoing a pixel change gives back the
    // millimetres as they were, not as the old pixels round to.
    box->SetHeightMM(8.0f);
    // 8 mm is 30.24 pixels, stored as 30. Going back from 30 pixels would give 7.94 mm, so the
    // undo below can only return exactly 8.0 if the millimetres themselves were kept.
    ASSERT_EQ(box->HeightPix(), 30);
    box->SetHeightPix(40);
    report.Undo();
    EXPECT_EQ(box->HeightMM(), 8.0f);
    EXPECT_EQ(box->HeightPix(), 30);
    report.Redo();
    EXPECT_EQ(box->HeightPix(), 40);
    // A second round trip shows that the kept values do not drift when they are swapped back and
    // forth.
    report.Undo();
    report.Redo();
    EXPECT_EQ(box->HeightPix(), 40);

    // The border switch works on Frame: one inverted boolean sets wzFrameLeft there, and undoing
    // it must bring Frame back to 0.
    box->SetLeftBorderVisible(true);
    EXPECT_EQ(box->Frame(), wzFrameLeft);
    report.Undo();
    EXPECT_EQ(box->Frame(), 0);
}

// An object deleted and made again under the same owner and name in one
// step has moved in its owner's order: the step says so whichever way it
// is taken. A deletion alone says which way it went.
TEST_F(PropertyCommandsTest, StructuralChangesSayWhichWayTheyWent)
{
    // Created first, so Label1 starts at index 0 and Label2 at index 1.
    auto *moved = new TWZLabel(report.Bands[4]);
    moved->SetName("Label1");
    auto *other = new TWZLabel(report.Bands[4]);
    other->SetName("Label2");
    TWZBand *band = report.Bands[4];
    QList<TwzReportStep> typed;
    QObject::connect(&report, &TWZReport::StepTaken, [&](const TwzReportStep &step) { typed << step; });
    report.LoadBuilder();

    // The text has to be taken while the label still exists, as it is all the second command has
    // to rebuild it from.
    const QString text = ComponentToText(moved);
    // Inside the transaction AddCommand only collects; ExecCommandGroup runs the commands in the
    // order they were added. The deletion comes first so that the name Label1 is free again for
    // the creation. Afterwards the pointer moved is no longer valid, and the label is looked up by
    // name.
    undo().BeginTransaction();
    undo().AddCommand(
        std::make_shared<TCreateDeleteObjectCommand>(&report, moved, QString(), band, false, false, false));
    undo().AddCommand(std::make_shared<TCreateDeleteObjectCommand>(&report, nullptr, text, band, false, false, false,
                                                                   "Label1", "TWZLabel"));
    undo().ExecCommandGroup();
    undo().EndTransaction();
    // The remade label goes to the end of the band's list, from index 0 to index 1, behind Label2.
    // This is the change of order that Restacked reports.
    ASSERT_EQ(band->Components(1)->Name(), "Label1");
    report.Undo();
    ASSERT_NE(report.FindReportObject("Label1"), nullptr);
    report.Redo();
    // One announcement each for the group being done, undone and redone. Each carries two changes,
    // the deletion and the creation, and both say Restacked rather than Deleted or Created.
    ASSERT_EQ(typed.size(), 3);
    for (const TwzReportStep &step : typed) {
        ASSERT_EQ(step.Changes.size(), 2);
        for (const TwzUndoRedoChange &change : step.Changes) {
            EXPECT_EQ(change.Kind, urcCreateDeleteObject);
            EXPECT_EQ(change.Structure, TwzStructureChange::Restacked);
            EXPECT_EQ(change.ObjectName, "Label1");
            EXPECT_EQ(change.Owner, band);
        }
    }

    // Emptied so that the next two entries are the deletion of Label2 and its undo.
    typed.clear();
    undo().ExecCommand(
        std::make_shared<TCreateDeleteObjectCommand>(&report, other, QString(), band, false, false, false));
    report.Undo();
    ASSERT_EQ(typed.size(), 2);
    EXPECT_EQ(typed[0].Changes.value(0).Structure, TwzStructureChange::Deleted);
    // The same command announces Created when it is undone: the structure follows the direction of
    // the step, while the kind of change stays the same.
    EXPECT_EQ(typed[1].Changes.value(0).Structure, TwzStructureChange::Created);
    EXPECT_EQ(typed[1].Changes.value(0).ObjectName, "Label2");
}

TEST_F(PropertyCommandsTest, TransactionIsOneStepWithJoinedData)
{
    TWZTestBox *box = onBand(4);
    box->SetName("Label1");
    QStringList seen;
    // This handler is called for undo and redo only, so it sees two texts in this test, whereas
    // StepTaken also announces the first execution and fires three times.
    report.OnUndoRedo = [&](QObject *, const QString &data) { seen << data; };
    QList<TwzReportStep> typed;
    QObject::connect(&report, &TWZReport::StepTaken, [&](const TwzReportStep &step) { typed << step; });
    report.LoadBuilder();

    // While the transaction is open the setters hand their commands to the group and leave the
    // properties as they are, which is why the width still reads 0 further down.
    undo().BeginTransaction();
    box->SetWidthPix(50);
    report.PageOptions()->SetLandscape(true);
    report.ReportOptions()->SetAuthor("Ann");
    // Collected only: the group applies them.
    EXPECT_EQ(box->WidthPix(), 0);
    // Returns the number of commands it ran, one for each of the three setters.
    EXPECT_EQ(undo().ExecCommandGroup(), 3);
    undo().EndTransaction();
    EXPECT_EQ(box->WidthPix(), 50);
    EXPECT_TRUE(report.PageOptions()->Landscape());
    ASSERT_EQ(undo().UndoList().size(), 1);

    // The data of the commands is joined with "|" in the order they were recorded. The text is the
    // same for undo and redo; it is not turned round when the step is taken back.
    const QString expected = "Type=ChangeIntegerProperty;ComponentName=Label1;PropertyName=WidthPix|"
                             "Type=InvertBooleanProperty;ComponentName=PageOptions;PropertyName=Landscape|"
                             "Type=ChangeStringProperty;ComponentName=ReportOptions;PropertyName=Author";
    report.Undo();
    EXPECT_EQ(box->WidthPix(), 0);
    EXPECT_FALSE(report.PageOptions()->Landscape());
    EXPECT_EQ(report.ReportOptions()->Author(), "");
    report.Redo();
    EXPECT_EQ(report.ReportOptions()->Author(), "Ann");
    EXPECT_EQ(seen, (QStringList{expected, expected}));

    // The same step typed, announced once as done, once undone and once
    // redone: the components themselves, no text to split.
    ASSERT_EQ(typed.size(), 3);
    EXPECT_EQ(typed[0].Kind, TwzStepKind::Done);
    EXPECT_EQ(typed[1].Kind, TwzStepKind::Undone);
    EXPECT_EQ(typed[2].Kind, TwzStepKind::Redone);
    // The typed changes keep the recorded order too, even in the undone step, so they can be
    // checked by index.
    for (const TwzReportStep &step : typed) {
        const TwzUndoRedoChanges &changes = step.Changes;
        ASSERT_EQ(changes.size(), 3);
        EXPECT_EQ(changes[0].Kind, urcChangeIntegerProperty);
        EXPECT_EQ(changes[0].Component, box);
        EXPECT_EQ(changes[0].PropertyName, "WidthPix");
        EXPECT_EQ(changes[1].Kind, urcInvertBooleanProperty);
        EXPECT_EQ(changes[1].Component, report.PageOptions());
        EXPECT_EQ(changes[1].PropertyName, "Landscape");
        EXPECT_EQ(changes[2].Component, report.ReportOptions());
        EXPECT_EQ(changes[2].PropertyName, "Author");
    }
}

TEST_F(PropertyCommandsTest, TypedChangesNameTheKindAndLetGoOfDeletedObjects)
{
    TWZTestBox *box = onBand(4);
    box->SetName("Box1");
    // The check-box type's kind name parses as 0 in a text, not so its change.
    TChangeCheckboxTypePropertyCommand checkbox(&report, 1, box);
    ASSERT_EQ(checkbox.Changes().size(), 1);
    EXPECT_EQ(checkbox.Changes()[0].Kind, urcChangeCheckboxTypeProperty);
    // 0 is also the number of InvertBooleanProperty, so the parsed text cannot tell the two kinds
    // apart; the typed kind can.
    EXPECT_EQ(ParseUndoRedoCommandType(checkbox.KindName()), 0);

    // Creating and deleting names no component; a property command on an
    // object that is gone names none either.
    report.LoadBuilder();
    // Built while the box exists but never executed. It outlives the box, to show what a command
    // reports once its object is gone.
    TChangeIntegerPropertyCommand width(&report, 44, "WidthPix", box);
    TCreateDeleteObjectCommand remove(&report, box, QString(), report.Bands[4], false, false, false);
    EXPECT_EQ(remove.Changes()[0].Kind, urcCreateDeleteObject);
    EXPECT_EQ(remove.Changes()[0].Component, nullptr);
    // Deletes the box directly, without the undo list. The width command must notice this and give
    // a null component instead of a stale pointer, while its property name stays available.
    remove.Execute();
    EXPECT_EQ(width.Changes()[0].Component, nullptr);
    EXPECT_EQ(width.Changes()[0].PropertyName, "WidthPix");
}

TEST_F(PropertyCommandsTest, CommandsSwapAndDescribeThemselves)
{
    TWZTestBox *box = onBand(4);
    box->SetName("Label1");

    // Inverting twice restores; the command keeps no value.
    TInvertBooleanPropertyCommand invert(&report, "EnableColumns", report.ReportOptions());
    invert.Execute();
    EXPECT_FALSE(report.ReportOptions()->EnableColumns());
    invert.Execute();
    EXPECT_TRUE(report.ReportOptions()->EnableColumns());

    TChangeNamePropertyCommand rename(&report, "Total", box);
    // The data is built from the name the box has now; the new name "Total" is not part of it.
    EXPECT_EQ(rename.GetData(), "Type=ChangeNameProperty;ComponentName=Label1;PropertyName=Name");
    EXPECT_EQ(rename.Execute(), 0);
    EXPECT_EQ(box->Name(), "Total");
    // Executing swaps the command's value with the property: the command came with "Total" and now
    // holds the old name "Label1", which Undo puts back.
    EXPECT_EQ(rename.Value(), "Label1");
    rename.Undo();
    EXPECT_EQ(box->Name(), "Label1");

    TChangeDuplexModePropertyCommand duplex(&report, dpmHorz, report.ReportOptions());
    EXPECT_EQ(duplex.GetData(), "Type=ChangeDuplexModeProperty;ComponentName=ReportOptions;PropertyName=DuplexMode");
    duplex.Execute();
    EXPECT_EQ(report.ReportOptions()->DuplexMode(), dpmHorz);
    // Redo is the same swap as Execute. Called straight after Execute, without an undo in between,
    // it puts the old dpmNone back instead of setting dpmHorz again.
    duplex.Redo();
    EXPECT_EQ(report.ReportOptions()->DuplexMode(), dpmNone);

    // The kinds the data, image and check-box setters use come from the
    // same factory; the report's own data-source type stands in here.
    report.SetName("Report1");
    // The kind chooses the command class, and the enumeration value is passed as a plain integer.
    IwzUndoRedoCommandPtr sourceType = CreatePropertyCommand(report, &report, pckDataSourceType, "DataSourceType",
                                                             int(dstTextFile));
    ASSERT_TRUE(sourceType);
    EXPECT_EQ(sourceType->GetData(),
              "Type=ChangeDataSourceTypeProperty;ComponentName=Report1;PropertyName=DataSourceType");
    sourceType->Execute();
    EXPECT_EQ(report.DataSourceType(), dstTextFile);
    sourceType->Undo();
    EXPECT_EQ(report.DataSourceType(), dstBDE);
    for (auto [kind, type] :
         {std::pair{pckDatasetType, "ChangeDatasetTypeProperty"}, std::pair{pckImageType, "ChangeImageTypeProperty"},
          std::pair{pckCheckBoxType, "ChangeCheckboxTypeProperty"}}) {
        // Only the start of the data is checked and the commands are never executed, so the box
        // need not have such properties and the property name may be empty.
        EXPECT_TRUE(CreatePropertyCommand(report, box, kind, QString(), 1)
                        ->GetData()
                        .startsWith(QStringLiteral("Type=") + QLatin1String(type) + ";"));
    }

    // The integer command reaches the unstreamed pixel properties, by any case.
    TChangeIntegerPropertyCommand pixels(&report, 44, "widthpix", box);
    pixels.Execute();
    EXPECT_EQ(box->WidthPix(), 44);

    // No report: nothing happens.
    TChangeStringPropertyCommand orphan(nullptr, "x", "Hint", box);
    orphan.Execute();
    EXPECT_EQ(box->Hint(), "");
}

TEST_F(PropertyCommandsTest, AMissingPropertyFailsAndReleasesTheLock)
{
    TWZTestBox *box = onBand(4);
    TChangeStringPropertyCommand missing(&report, "x", "NoSuchProperty", box);
    // The exception leaves Execute half way, so the lock has to be released on that path too; the
    // count below would otherwise stay above zero.
    EXPECT_THROW(missing.Execute(), EInvalidOperation);
    EXPECT_EQ(report.LockCount(), 0);
    // A box has no check-box type.
    TChangeCheckboxTypePropertyCommand checkbox(&report, 1, box);
    EXPECT_THROW(checkbox.Execute(), EInvalidOperation);
    // A command that failed can still describe itself. The property name CheckboxType comes from
    // the command class, as the constructor is not given one.
    EXPECT_EQ(checkbox.GetData(),
              "Type=ChangeCheckboxTypeProperty;ComponentName=" + box->Name() + ";PropertyName=CheckboxType");
    EXPECT_EQ(report.LockCount(), 0);
}

TEST_F(PropertyCommandsTest, VariablesThroughTheCommandKeepTheirLines)
{
    TwzReportReportOptions &options = *report.ReportOptions();
    // With no builder loaded the setter tidies the line to "X=1". The same setter goes through a
    // command once the builder is loaded, and then the lines are kept exactly as given, with their
    // case, the "variables." prefix and the empty line.
    options.SetVariables({"x=1"});
    EXPECT_EQ(options.Variables(), (QStringList{"X=1"}));
    report.LoadBuilder();
    options.SetVariables({"x=1", "variables.y=2", ""});
    EXPECT_EQ(options.Variables(), (QStringList{"x=1", "variables.y=2", ""}));
    report.Undo();
    EXPECT_EQ(options.Variables(), (QStringList{"X=1"}));
    report.Redo();
    EXPECT_EQ(options.Variables(), (QStringList{"x=1", "variables.y=2", ""}));
    // Clearing the list is a step like any other, and its undo brings back all three lines, the
    // empty one included.
    options.SetVariables({});
    EXPECT_TRUE(options.Variables().isEmpty());
    report.Undo();
    EXPECT_EQ(options.Variables().size(), 3);
}

TEST_F(PropertyCommandsTest, ParseUndoRedoCommandType)
{
    // Names are matched without regard to case. Unknown and empty names give 0, the same number as
    // InvertBooleanProperty, so a result of 0 does not prove that the name was recognised.
    const QList<std::pair<QString, int>> cases = {
        {"InvertBooleanProperty", 0},
        {"changestringproperty", 1},
        {"CHANGEINTEGERPROPERTY", 2},
        {"ChangeSingleProperty", 3},
        {"ChangeReportFormatProperty", 4},
        {"ChangeDuplexModeProperty", 5},
        {"ChangeImageTypeProperty", 6},
        {"ChangeDatasetTypeProperty", 7},
        {"ChangeDataSourceTypeProperty", 8},
        {"ChangeStringListProperty", 9},
        {"ChangeNameProperty", 10},
        {"CreateDeleteObject", 11},
        {"ChangeCheckboxTypeProperty", 0},
        {"", 0},
        {"Whatever", 0},
    };
    for (const auto &[name, number] : cases)
        EXPECT_EQ(ParseUndoRedoCommandType(name), number) << name.toStdString();
}

// --- create and delete ------------------------------------------------------

class CreateDeleteTest : public PropertyCommandsTest {
protected:
    // Everything is placed before LoadBuilder so that the undo list starts empty and the first
    // step in each test is its own. The text is a snapshot of the box at left 10, top 20, 50 by 30
    // pixels; a test that moves the box has to take a new one.
    void SetUp() override
    {
        PropertyCommandsTest::SetUp();
        band = report.Bands[4];
        band->SetHeightPix(60);
        original = onBand(4);
        original->SetName("TestBox1");
        original->SetLeftPix(10);
        original->SetTopPix(20);
        original->SetWidthPix(50);
        original->SetHeightPix(30);
        original->SetCaption("Hello");
        text = ComponentToText(original);
        report.LoadBuilder();
    }
    // Gives null while the command has no object, as after undoing a creation. Ask again after
    // each redo, because the object is then a new one and earlier pointers are stale.
    TWZTestBox *created(const TCreateDeleteObjectCommand &command)
    {
        return qobject_cast<TWZTestBox *>(command.Object());
    }
    TWZBand *band = nullptr;
    TWZTestBox *original = nullptr;
    QString text;
};

TEST_F(CreateDeleteTest, PastedCopyGetsAUniqueNameThatSurvivesUndoAndRedo)
{
    // A null object with a text makes this a creation. The last flag asks for a unique name:
    // TestBox1 is taken, so the copy becomes TestBox2. The label in the restacking test passes
    // false there and keeps its name.
    auto command = std::make_shared<TCreateDeleteObjectCommand>(&report, nullptr, text, band, false, false, true,
                                                                "TestBox1", "TWZTestBox");
    undo().ExecCommand(command);
    TWZTestBox *copy = created(*command);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "TestBox2");
    EXPECT_EQ(copy->Caption(), "Hello");
    EXPECT_EQ(copy->Owner(), band);
    EXPECT_EQ(band->ComponentCount(), 2);
    // A creation leaves the component and class name empty in its data, although the constructor
    // was given both; only the parent is named.
    EXPECT_EQ(lastStepData(), "Type=CreateDeleteObject;ComponentName=;ClassName=;Parent=DataBand");

    report.Undo();
    EXPECT_EQ(command->Object(), nullptr);
    EXPECT_EQ(band->ComponentCount(), 1);
    report.Redo();
    ASSERT_NE(created(*command), nullptr);
    // The name found at the first creation is kept: redoing must not search again, or later steps
    // that refer to TestBox2 would lose their object.
    EXPECT_EQ(created(*command)->Name(), "TestBox2");
    EXPECT_EQ(original->Name(), "TestBox1");
}

TEST_F(CreateDeleteTest, ATextWithoutANameGetsOne)
{
    QString nameless = text;
    // Strips the name from the header line of the text. The assertion that follows makes sure the
    // replacement took place, so the test cannot pass on an unchanged text.
    nameless.replace("object TestBox1: TWZTestBox", "object TWZTestBox");
    ASSERT_TRUE(nameless.startsWith("object TWZTestBox"));
    TCreateDeleteObjectCommand command(&report, nullptr, nameless, band, false, false, true);
    command.Execute();
    ASSERT_NE(created(command), nullptr);
    EXPECT_EQ(created(command)->Name(), "TestBox2");
    EXPECT_EQ(created(command)->Caption(), "Hello");
}

TEST_F(CreateDeleteTest, BoundsOnTheFirstCreation)
{
    struct Case {
        // For the rows in order: 20 + 8 = 28 and 10 + 8 = 18; no shift; 60 - 30 = 30; 60 - 90 is
        // negative, so 0; -40 + 30 = -10 leaves nothing showing, so 0; -20 + 30 = 10 leaves ten
        // pixels showing, so the top stays at -20.
        int top, height, addToOld;
        int wantLeft, wantTop;
    };
    // The band is 60 pixels high; the object's left is 10.
    const QList<Case> cases = {
        {20, 30, 1, 18, 28},  // a pasted copy moves 8 right and down
        {20, 30, 0, 10, 20},  // inside: stays
        {70, 30, 0, 10, 30},  // below the band: its bottom goes to the band's bottom
        {70, 90, 0, 10, 0},   // taller than the band: top 0
        {-40, 30, 0, 10, 0},  // wholly above: top 0
        {-20, 30, 0, 10, -20} // partly above: stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.top);
        // The builder is loaded, so the lock keeps these preparations of the original out of the
        // undo list.
        report.BeginUpdate();
        original->SetTopPix(c.top);
        original->SetHeightPix(c.height);
        report.EndUpdate();
        // Takes a new text, because the one from SetUp still holds the old top and height.
        TCreateDeleteObjectCommand command(&report, nullptr, ComponentToText(original), band, c.addToOld, true, true,
                                           original->Name(), "TWZTestBox");
        command.Execute();
        TWZTestBox *copy = created(command);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->LeftPix(), c.wantLeft);
        EXPECT_EQ(copy->TopPix(), c.wantTop);
        // Later creations bring back what was deleted, with no new move.
        command.Undo();
        // In the first row a second shift would give 26 and 36 instead of 18 and 28. The last undo
        // removes the copy, so the next row starts with only the original in the band.
        command.Redo();
        EXPECT_EQ(created(command)->LeftPix(), c.wantLeft);
        EXPECT_EQ(created(command)->TopPix(), c.wantTop);
        command.Undo();
    }

    // On the page the limits are the page's.
    report.BeginUpdate();
    original->SetTopPix(5000);
    original->SetLeftPix(5000);
    original->SetHeightPix(30);
    report.EndUpdate();
    // The owner is the report itself instead of a band. At 5000 the box lies beyond both edges, so
    // it is pulled back by its own size, 30 pixels high and 50 wide.
    TCreateDeleteObjectCommand onPage(&report, nullptr, ComponentToText(original), &report, false, true, true,
                                      original->Name(), "TWZTestBox");
    onPage.Execute();
    ASSERT_NE(created(onPage), nullptr);
    EXPECT_EQ(created(onPage)->Owner(), &report);
    EXPECT_EQ(created(onPage)->TopPix(), report.PageOptions()->HeightPix - 30);
    EXPECT_EQ(created(onPage)->LeftPix(), report.PageOptions()->WidthPix - 50);
}

TEST_F(CreateDeleteTest, DeletingAndRecreatingKeepsTheComponentText)
{
    // Passing the object and an empty text makes this a deletion. The unique name flag is off, so
    // that undo brings the box back as TestBox1. The pointer original must not be used after the
    // command has run.
    auto command = std::make_shared<TCreateDeleteObjectCommand>(&report, original, QString(), band, false, false, false,
                                                                original->Name(), "TWZTestBox");
    undo().ExecCommand(command);
    EXPECT_EQ(band->ComponentCount(), 0);
    EXPECT_EQ(report.FindReportObject("TestBox1"), nullptr);
    report.Undo();
    ASSERT_NE(created(*command), nullptr);
    // Comparing the whole text covers the name, position, size and caption in one check.
    EXPECT_EQ(ComponentToText(command->Object()), text);
    EXPECT_EQ(report.LockCount(), 0);
}

// A change recorded after a creation reaches the object that redoing the
// creation makes anew.
TEST_F(CreateDeleteTest, AChangeAfterACreationIsRedoneOnTheObjectMadeAnew)
{
    auto command = std::make_shared<TCreateDeleteObjectCommand>(&report, nullptr, text, band, false, false, true,
                                                                "TestBox1", "TWZTestBox");
    undo().ExecCommand(command);
    // The command is given a pointer to the first copy. The two undos restore "Hello" and then
    // delete that copy, so when the change is redone it has to reach the new TestBox2 and not the
    // pointer it was built with.
    undo().ExecCommand(
        std::make_shared<TChangeStringPropertyCommand>(&report, "Changed", "Caption", created(*command)));
    report.Undo();
    report.Undo();
    ASSERT_EQ(report.FindReportObject("TestBox2"), nullptr);
    report.Redo();
    report.Redo();
    auto *copy = qobject_cast<TWZTestBox *>(report.FindReportObject("TestBox2"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Caption(), "Changed");
    EXPECT_EQ(lastStepData(), "Type=ChangeStringProperty;ComponentName=TestBox2;PropertyName=Caption");
    report.Undo();
    EXPECT_EQ(copy->Caption(), "Hello");
}

TEST_F(CreateDeleteTest, AnUnregisteredClassFails)
{
    // The class name in the text cannot be resolved, so reading fails. The band must be left with
    // just the original box, without a half-made component, and the lock must be released.
    TCreateDeleteObjectCommand command(&report, nullptr, "object X1: TWZNoSuchThing\nend\n", band, false, false, true);
    EXPECT_THROW(command.Execute(), EReadError);
    EXPECT_EQ(band->ComponentCount(), 1);
    EXPECT_EQ(report.LockCount(), 0);
}

} // namespace
