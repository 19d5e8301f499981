/*
 * Drives the designer surface through simulated presses and direct calls to place, copy, cut,
 * paste, delete and undo report objects, then checks the objects, the undo list and the modified
 * flag. Objects travel as text: a placed object is read from the text its creation command holds,
 * and copying puts the output of ComponentToText on the clipboard for pasting to read back. Tests
 * start from an empty undo list and an unmodified report, so step counts can be compared with
 * plain numbers. The clipboard, its text reader and the default locale belong to the whole process
 * and have to be put back after use.
 */
#include "DesignerSurfaceSupport.h"

#include "platform/graphics/Canvas.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzPropertyCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>

namespace tabulix::test {
namespace {

// The surface with every totals band showing, so that objects can be
// placed on each of them.
class SurfaceClipboardGui : public SurfaceTest {
protected:
    void SetUp() override
    {
        SurfaceTest::SetUp();
        // At 96 pixels per inch 8 mm is about 30 pixels, so the clicks 5 pixels below a band's top
        // land inside it.
        for (int index : {5, 6, 11, 12}) {
            report->Bands[index]->SetVisible(true);
            report->Bands[index]->SetHeightMM(8);
        }
        // Cleared only after the bands were changed, so that preparing them neither counts as an
        // undo step nor leaves the report marked as modified.
        report->UndoRedoManager()->Clear();
        report->SetModified(false);
        // Records how often the surface reports a deletion and which object it proposes to select
        // next; the tests compare both after each cut or delete.
        box->OnDeleteSelection = [this](QObject *, TWZPrintable *next) {
            ++deletions;
            nextAfterDeletion = next;
        };
        box->UpdateSelectRect();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The reader one test installs captures that test's local variables by reference, so it
        // must be gone before anything reads the clipboard again.
        setClipboardTextReader({});
        QGuiApplication::clipboard()->clear();
        SurfaceTest::TearDown();
    }

    // The text the creation step of the newest undo entry read.
    QString createdText(int member = 0) const
    {
        const auto &list = report->UndoRedoManager()->UndoList();
        if (list.isEmpty())
            return {};
        // An index past the end gives a null pointer from value(), and the cast gives null for a
        // command of another type. Both end as an empty string, so a caller sees missing text
        // instead of a crash.
        auto command = std::dynamic_pointer_cast<TCreateDeleteObjectCommand>(
            list.last()->GetUndoRedoCommands().value(member));
        return command ? command->ObjectText() : QString();
    }
    // Places an object of a kind with a click at a point of a band.
    TWZPrintable *place(TDesignKind kind, int bandIndex, QPoint inBand)
    {
        // The point is relative to the band's top left corner on screen, which is why the tests
        // can expect the same numbers back from LeftPix and TopPix.
        const QPoint at = box->BandRectOnScreen(bandIndex).topLeft() + inBand;
        return placeAt(kind, at);
    }
    // Arms the surface with a kind, then presses and releases at one point. The result is whatever
    // is selected afterwards, which relies on placing an object also selecting it.
    TWZPrintable *placeAt(TDesignKind kind, QPoint at)
    {
        box->SetAddType(kind);
        box->SetAdding(true);
        press(at);
        release(at);
        return box->SelectedObject();
    }
    // Measures the letter in Arial 8 on a one-pixel image, so the expected height follows the
    // fonts of the machine running the test instead of a fixed number.
    static int textHeightOfI()
    {
        QImage scratch(1, 1, QImage::Format_RGB32);
        TCanvas canvas(&scratch);
        canvas.Font.Name = QStringLiteral("Arial");
        canvas.Font.setSize(8);
        return canvas.TextHeight(QStringLiteral("I"));
    }

    int deletions = 0;
    // A QPointer turns null when its object is destroyed, so a proposed object that is deleted
    // later cannot leave a dangling pointer for a comparison.
    QPointer<TWZPrintable> nextAfterDeletion;
};

// Sets a locale with a decimal comma for one test.
class CommaLocale {
public:
    // Saves the current default before replacing it. The destructor restores it even when a failed
    // ASSERT returns early from the test, so the comma does not leak into later tests.
    CommaLocale() : m_saved(QLocale()) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~CommaLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// Places each kind on the data band, on a totals band and on the bare page, under a locale that
// would write 15,875. Report text has to keep the point, or it could not be read back on a machine
// with another locale.
TEST_F(SurfaceClipboardGui, EveryPaletteKindIsPlacedWithItsClassAndSizeInPointNumbers)
{
    const CommaLocale comma;
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    // The expected height of every new object: one line of text plus 3 pixels.
    const int height = textHeightOfI() + 3;
    using K = TDesignKind;
    struct Case {
        TDesignKind kind;
        const char *className;
    };
    const Case cases[] = {{K::Label, "TWZLabel"},           {K::DBText, "TWZDBText"},
                          {K::Expression, "TWZExpression"}, {K::Image, "TWZImage"},
                          {K::DBImage, "TWZDBImage"},       {K::Shape, "TWZShape"},
                          {K::CheckBox, "TWZCheckbox"},     {K::DBCheckBox, "TWZDBCheckbox"},
                          {K::FileText, "TWZFileText"},     {K::FileImage, "TWZFileImage"},
                          {K::FileIcon, "TWZFileIcon"}};
    const QString pageLevel = QStringLiteral("page");
    for (const Case &c : cases) {
        // Minus one stands for the page itself: the click then goes to a fixed surface point
        // instead of a point in a band, and the owner must be the report.
        for (int where : {int(bData), 6, -1}) {
            SCOPED_TRACE(std::string(c.className) + " on " + std::to_string(where));
            TWZPrintable *obj = where >= 0 ? place(c.kind, where, QPoint(115, 5)) : placeAt(c.kind, QPoint(600, 1000));
            ASSERT_NE(obj, nullptr);
            // The meta-object's name carries its namespace; taking the part after the last colon
            // leaves the bare class name.
            EXPECT_EQ(QString::fromLatin1(obj->metaObject()->className()).section(u':', -1),
                      QLatin1String(c.className));
            if (where >= 0)
                EXPECT_EQ(obj->Owner(), report->Bands[where]);
            else
                EXPECT_EQ(obj->Owner(), report.get());
            EXPECT_EQ(obj->LeftPix(), where >= 0 ? 115 : 600);
            EXPECT_EQ(obj->TopPix(), where >= 0 ? 5 : 1000);
            // 60 pixels at 96 per inch are 60 * 25.4 / 96 = 15.875 mm, the very number looked for
            // in the creation text below.
            EXPECT_EQ(obj->WidthPix(), 60);
            EXPECT_EQ(obj->HeightPix(), height);
            // The text the new object was read from: its class, and every
            // length with a point although the locale writes a comma.
            const QString text = createdText();
            EXPECT_TRUE(text.contains(QLatin1String(c.className))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("WidthMM = 15.875\r\n"))) << text.toStdString();
            EXPECT_FALSE(text.contains(u',')) << text.toStdString();
            const QString stored = ComponentToText(obj);
            EXPECT_TRUE(stored.contains(QLatin1String(": ") + QLatin1String(c.className))) << stored.toStdString();
            EXPECT_FALSE(stored.contains(u',')) << stored.toStdString();
            EXPECT_TRUE(report->Modified());
            // Reset so that the next placement has to set the flag by itself.
            report->SetModified(false);
        }
    }
}

TEST_F(SurfaceClipboardGui, KindsWithoutAPaletteButtonCarryTheRegisteredClassNames)
{
    using K = TDesignKind;
    const std::pair<TDesignKind, const char *> cases[] = {
        {K::Barcode, "TWZBarcode"},     {K::DBBarcode, "TWZDBBarcode"}, {K::Chart, "TWZChart"},
        {K::DBChart, "TWZDBChart"},     {K::RichText, "TWZRichText"},   {K::DBRichText, "TWZDBRichText"},
        {K::Printable, "TWZPrintable"}, {K::None, "TWZPrintable"}};
    // These kinds are checked through the name lookup alone. Both Printable and None map to the
    // base class.
    for (const auto &[kind, name] : cases)
        EXPECT_EQ(DesignKindClassName(kind), QLatin1String(name)) << int(kind);
    // A registered class places as any other kind.
    TWZPrintable *barcode = place(K::Barcode, bData, QPoint(115, 5));
    ASSERT_NE(barcode, nullptr);
    // Unlike the shortened names above, inherits() compares the full name with its namespace.
    EXPECT_TRUE(barcode->inherits("tabulix::TWZBarcode"));
}

TEST_F(SurfaceClipboardGui, AnExpressionOnATotalsBandGetsItsCalculationKind)
{
    // Pairs of band index and expected calculation kind. The data band and the bTotals band expect
    // 0, and for 0 the creation text must not mention CalcType at all.
    const std::pair<int, int> cases[] = {{6, 1}, {5, 2}, {11, 3}, {12, 4}, {bTotals, 0}, {bData, 0}};
    for (const auto &[band, calc] : cases) {
        auto *expr = qobject_cast<TWZExpression *>(place(TDesignKind::Expression, band, QPoint(115, 5)));
        ASSERT_NE(expr, nullptr) << band;
        EXPECT_EQ(expr->CalcType(), calc) << band;
        EXPECT_EQ(createdText().contains(QLatin1String("CalcType")), calc != 0) << band;
    }
}

TEST_F(SurfaceClipboardGui, PlacedObjectsAreNamedOnAndCanBeDraggedAtOnce)
{
    const QPoint click = box->BandRectOnScreen(bData).topLeft() + QPoint(115, 5);
    QStringList events;
    box->BeforeAddingObject = [&](QObject *) { events << QStringLiteral("before"); };
    box->AfterAddingObject = [&](QObject *) {
        events << QStringLiteral("after ") + (box->SelectedObject() ? box->SelectedObject()->Name() : QString());
    };
    box->SetAddType(TDesignKind::Label);
    box->SetAdding(true);
    press(click);
    // Both callbacks have run by the time the press returns, before any release, and the second
    // one already finds the new object selected and named.
    EXPECT_EQ(events, (QStringList{QStringLiteral("before"), QStringLiteral("after Label1")}));
    TWZPrintable *first = box->SelectedObject();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), QStringLiteral("Label1"));
    EXPECT_FALSE(box->Adding());
    // The press that placed it also picked it up.
    dragTo(click + QPoint(16, 0));
    release(click + QPoint(16, 0));
    EXPECT_EQ(first->LeftPix(), 115 + 16);
    // Placing and moving are separate steps although one press began both, so a single undo puts
    // the label back where it was placed without removing it.
    EXPECT_EQ(undoSteps(), 2);
    // Column processing went off in the placing step, not in the move.
    EXPECT_FALSE(report->ReportOptions()->EnableColumns());
    // The first undo takes back only the move, so columns stay off; the second takes back the
    // placing and with it the change to the columns.
    box->Undo();
    EXPECT_FALSE(report->ReportOptions()->EnableColumns());
    box->Undo();
    EXPECT_TRUE(report->ReportOptions()->EnableColumns());

    TWZPrintable *again = place(TDesignKind::Label, bData, QPoint(300, 5));
    // The undo above removed the first Label1, so its name is free again; the next label finds it
    // taken and gets the number 2.
    EXPECT_EQ(again->Name(), QStringLiteral("Label1"));
    TWZPrintable *second = place(TDesignKind::Label, bData, QPoint(400, 5));
    EXPECT_EQ(second->Name(), QStringLiteral("Label2"));
}

TEST_F(SurfaceClipboardGui, UndoTakesAPlacedObjectAwayAndRedoBringsTheSameBack)
{
    TWZPrintable *obj = place(TDesignKind::Label, bData, QPoint(115, 5));
    // Kept as text because redo may build a new object: the comparison is then by content and does
    // not depend on the old pointer.
    const QString before = ComponentToText(obj);
    const int count = report->Bands[bData]->ComponentCount();
    ASSERT_TRUE(box->CanUndo());
    ASSERT_TRUE(box->IsObjectSelected(obj));
    box->Undo();
    EXPECT_TRUE(box->SelectedObjects().isEmpty());
    EXPECT_EQ(report->Bands[bData]->ComponentCount(), count - 1);
    EXPECT_TRUE(box->CanRedo());
    box->Redo();
    EXPECT_FALSE(box->CanRedo());
    ASSERT_EQ(report->Bands[bData]->ComponentCount(), count);
    // The restored object is expected at the end of the band's components, where the placed one
    // stood.
    auto *back = qobject_cast<TWZPrintable *>(report->Bands[bData]->Components(count - 1));
    EXPECT_EQ(ComponentToText(back), before);
    keepArtefact(picture(), QStringLiteral("designer"), QStringLiteral("surface-placed-label"));
}

TEST_F(SurfaceClipboardGui, CopyTakesTheObjectsOfTheFirstOwnerAndPasteOffsetsThemInTheSameBand)
{
    box->SelectReportObject(texts[0], false);
    box->SelectReportObject(texts[1], true);
    box->SelectReportObject(texts[2], true);
    // The title is selected too but has another owner than the first object, so it must be missing
    // from the copied text.
    box->SelectReportObject(title, true);
    box->CopySelection();
    // The texts follow one another in the order of selection with nothing in between. Copying
    // changes nothing, so there is no undo step and no modified flag.
    EXPECT_EQ(clipboardText(), ComponentToText(texts[0]) + ComponentToText(texts[1]) + ComponentToText(texts[2]));
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_FALSE(report->Modified());
    EXPECT_TRUE(box->ClipboardHasObject());

    // Back into the data band: 8 pixels on, with new names.
    box->SelectReportObject(texts[0], false);
    // The selected object decides the band that receives the copies. As it is the band they came
    // from, each is shifted by 8 pixels both ways and does not hide its original.
    TWZBand *data = report->Bands[bData];
    const int count = data->ComponentCount();
    box->Paste();
    ASSERT_EQ(data->ComponentCount(), count + 3);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_TRUE(report->Modified());
    QList<TWZPrintable *> copies;
    for (int i = 0; i < 3; ++i) {
        auto *copy = qobject_cast<TWZPrintable *>(data->Components(count + i));
        copies.append(copy);
        EXPECT_EQ(copy->LeftPix(), texts[i]->LeftPix() + 8);
        EXPECT_EQ(copy->TopPix(), texts[i]->TopPix() + 8);
        EXPECT_NE(copy->Name(), texts[i]->Name());
    }
    EXPECT_EQ(box->SelectedObjects(), copies);
    // The last copy becomes the main selected object, and the selection lists the copies in the
    // order they were pasted.
    EXPECT_EQ(box->SelectedObject(), copies.last());
    keepArtefact(picture(), QStringLiteral("designer"), QStringLiteral("surface-pasted"));

    // One undo step takes every copy away and leaves none selected.
    box->Undo();
    EXPECT_EQ(data->ComponentCount(), count);
    EXPECT_TRUE(box->SelectedObjects().isEmpty());
    box->Redo();
    EXPECT_EQ(data->ComponentCount(), count + 3);
    for (TWZPrintable *obj : box->SelectedObjects())
        EXPECT_EQ(obj->Owner(), data);
}

TEST_F(SurfaceClipboardGui, PasteIntoAnotherBandKeepsThePositionsPulledInsideIt)
{
    texts[2]->SetTopPix(20);
    report->Bands[bTotals]->SetHeightMM(4);
    // 4 mm * 96 / 25.4 is 15.1, rounded to 15 pixels.
    ASSERT_EQ(report->Bands[bTotals]->HeightPix(), 15);
    box->SelectReportObject(texts[1], false);
    box->SelectReportObject(texts[2], true);
    box->CopySelection();
    // Selecting an object of the totals band makes that band the target, so this paste keeps the
    // copied positions instead of adding the offset.
    box->SelectReportObject(sums[0], false);
    const int before = undoSteps();
    box->Paste();
    EXPECT_EQ(undoSteps(), before + 1);
    const QList<TWZPrintable *> pasted = box->SelectedObjects();
    ASSERT_EQ(pasted.size(), 2);
    EXPECT_EQ(pasted[0]->Owner(), report->Bands[bTotals]);
    EXPECT_EQ(pasted[0]->LeftPix(), texts[1]->LeftPix());
    EXPECT_EQ(pasted[0]->TopPix(), texts[1]->TopPix());
    // 20 lies below the 15-pixel band: the copy is pulled up into it.
    EXPECT_EQ(pasted[1]->TopPix(), 0);
    EXPECT_EQ(pasted[1]->LeftPix(), texts[2]->LeftPix());
}

TEST_F(SurfaceClipboardGui, CuttingOneOrTwoAndDeletingOnlyBands)
{
    box->SelectReportObject(texts[0], false);
    // Watches the object itself: it turns null only if cutting really destroys it, not merely
    // takes it out of the band.
    const QPointer<TWZPrintable> first = texts[0];
    box->CutSelection();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(nextAfterDeletion, texts[1]) << "the one after it in its band";
    EXPECT_EQ(box->SelectType().Kind, TDesignKind::None);
    EXPECT_TRUE(report->Modified());
    EXPECT_TRUE(clipboardText().contains(QStringLiteral("object DBText1: TWZDBText")));
    // Cutting from a column band is a free-form change: columns go off in
    // the same step.
    EXPECT_FALSE(report->ReportOptions()->EnableColumns());
    EXPECT_EQ(undoSteps(), 1);

    int reportSelected = 0;
    // Counts the calls that pass no object, which is how the surface announces that the report
    // itself is now selected.
    box->OnSelectObject = [&](QObject *, TWZPrintable *obj, bool, bool, bool, bool, bool, bool, bool) {
        if (!obj)
            ++reportSelected;
    };
    box->SelectReportObject(texts[1], false);
    box->SelectReportObject(texts[2], true);
    box->CutSelection();
    // With two objects cut, the deletion callback stays silent and the selection goes to the
    // report once instead of to a neighbour.
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(reportSelected, 1);
    EXPECT_TRUE(box->SelectedObjects().isEmpty());
    const int steps = undoSteps();
    EXPECT_EQ(steps, 2);

    // Bands only: nothing is deleted, marked or unselected.
    box->SelectAllBands();
    report->SetModified(false);
    box->DeleteSelection();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_FALSE(report->Modified());
    // All 13 bands are still selected, so the refused deletion did not disturb the selection
    // either.
    EXPECT_EQ(box->SelectedObjects().size(), 13);
    // Deleting an object of the page leaves columns as they are.
    report->ReportOptions()->SetEnableColumns(true);
    box->SelectReportObject(shape, false);
    box->DeleteSelection();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(nextAfterDeletion, pageLabel) << "the next object of the page, past no band";
    // Only the page label is left; the count does not include the bands.
    EXPECT_EQ(report->ComponentCount(), 1);
    // The last object of the page hands the selection on to none.
    box->SelectReportObject(pageLabel, false);
    box->DeleteSelection();
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(nextAfterDeletion, nullptr);
    EXPECT_TRUE(report->ReportOptions()->EnableColumns());
}

// Leading blanks and upper case are accepted, and so is an object without a name. A missing space
// after the keyword or a class such as TForm is refused.
TEST_F(SurfaceClipboardGui, TheClipboardHoldsObjectsOnlyWhenItsTextBeginsWithOne)
{
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("object Label1: TWZLabel\r\nend\r\n"), true},
        {QStringLiteral("  OBJECT Label1: TWZLabel\r\nend\r\n"), true},
        {QStringLiteral("object TWZLabel\r\nend"), true},
        {QStringLiteral("objectLabel1: TWZLabel\r\nend\r\n"), false},
        {QStringLiteral("object Form1: TForm\r\nend\r\n"), false},
        {QStringLiteral("object AVeryLongComponentNameThatRunsOnAndOn: TWZLabel\r\nend"), false},
        {QStringLiteral("Label1 TWZLabel"), false},
    };
    for (const auto &[text, expected] : cases) {
        setClipboardText(text);
        EXPECT_EQ(box->ClipboardHasObject(), expected) << text.toStdString();
    }
    // A clipboard that holds only a picture, or nothing at all, has to give a plain no and not an
    // error.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    EXPECT_FALSE(box->ClipboardHasObject());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(box->ClipboardHasObject());
}

TEST_F(SurfaceClipboardGui, ABusyClipboardIsAskedThreeTimesWithGrowingWaits)
{
    QList<int> waits;
    // Replaces the real pause, so the test records the waiting times without spending them.
    box->ClipboardRetryWait = [&](int ms) { waits.append(ms); };
    int failures = 0;
    int calls = 0;
    setClipboardTextReader([&]() -> QString {
        ++calls;
        // The first calls up to the number of failures throw. With failures at 2, calls 1 and 2
        // throw and call 3 returns the text.
        if (calls <= failures)
            throw EInvalidOperation(QStringLiteral("Cannot open clipboard"));
        return QStringLiteral("object Label1: TWZLabel\r\nend\r\n");
    });
    failures = 2;
    EXPECT_TRUE(box->ClipboardHasObject());
    EXPECT_EQ(waits, (QList<int>{100, 200}));
    EXPECT_EQ(calls, 3);

    waits.clear();
    calls = 0;
    failures = 3;
    // After the third refusal the exception reaches the caller, and no third wait comes before it.
    EXPECT_THROW(box->ClipboardHasObject(), EInvalidOperation);
    EXPECT_EQ(waits, (QList<int>{100, 200}));
    EXPECT_EQ(calls, 3);
}

TEST_F(SurfaceClipboardGui, AFailedPasteClosesItsStepAndLaterChangesStillMarkTheReport)
{
    // A known block before the unknown one: nothing of the two lands.
    setClipboardText(ComponentToText(texts[1])
                     + QStringLiteral("object Thing1: TWZNoSuchClass\r\n  LeftMM = 1\r\nend\r\n"));
    box->SelectReportObject(texts[0], false);
    const int count = report->Bands[bData]->ComponentCount();
    EXPECT_THROW(box->Paste(), EReadError);
    // A step or loading flag left open by the exception would affect every later change, so both
    // are checked before the report is touched again.
    EXPECT_FALSE(report->UndoRedoManager()->InTransaction());
    EXPECT_FALSE(ReportLoading);
    EXPECT_EQ(report->Bands[bData]->ComponentCount(), count);
    EXPECT_EQ(undoSteps(), 0);
    report->SetModified(false);
    // An ordinary change after the failure: it must set the flag that was cleared just before.
    texts[1]->SetLeftPix(texts[1]->LeftPix() + 4);
    EXPECT_TRUE(report->Modified());
    // Registered classes that are no objects of a band or the page.
    const int steps = undoSteps();
    for (const char *foreign :
         {"object R: TWZReport\r\nend\r\n", "object B: TWZBand\r\nend\r\n", "object C: TConnectionAttrs\r\nend\r\n"}) {
        setClipboardText(QString::fromLatin1(foreign));
        // Selected afresh on each round, so every paste has the data band as its target whatever
        // the failed one before did to the selection.
        box->SelectReportObject(texts[0], false);
        EXPECT_THROW(box->Paste(), EReadError) << foreign;
        EXPECT_EQ(report->Bands[bData]->ComponentCount(), count) << foreign;
        EXPECT_EQ(undoSteps(), steps) << foreign;
    }
    // An empty or foreign text creates nothing and leaves no selection.
    setClipboardText(QStringLiteral("just words"));
    box->SelectReportObject(texts[0], false);
    box->Paste();
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_TRUE(box->SelectedObjects().isEmpty());
}

TEST_F(SurfaceClipboardGui, TheSelectionAsTextIsItsObjectsOrTheWholeReport)
{
    box->SelectReportObject(report->Bands[bData], false);
    box->SelectReportObject(texts[1], true);
    // The objects are written in the order they were selected, a band the same way as a label.
    EXPECT_EQ(box->GetSelectedAsString(), ComponentToText(report->Bands[bData]) + ComponentToText(texts[1]));
    // With the report itself selected, the text is that of the whole report.
    box->SelectReport();
    EXPECT_EQ(box->GetSelectedAsString(), ComponentToText(report.get()));
}

} // namespace
} // namespace tabulix::test
