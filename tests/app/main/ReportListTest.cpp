// The report list and the report's events: templates of unknown engine
// versions refused, newer ones loaded after a warning; the look of the list;
// leaving a row only when the changed report allows it; folders and files
// dropped on the list; the commands that follow the modified flag; the user's
// name written into a changed report once; the warnings check before a
// preview.
#include "app/dialogs/PropReplace.h"
#include "app/main/MainDataPanel.h"
#include "app/main/Unit1.h"
#include "app/services/myutils.h"
#include "platform/rtl/StringList.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/main/MainWindowInput.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>

using namespace tabulix;
using tabulix::test::savePrepared;

namespace {

// A main window whose later dialogs are recorded.
class ListForm : public TForm1 {
public:
    // The report file commands stay off until their work is wired; these
    // tests check when they are offered once they do something.
    ListForm()
    {
        // Binding any action makes a command count as wired, so its enabled state then follows the
        // report. The action only logs the command's name. The loop variable is captured by value
        // because the action outlives the loop.
        for (const TCommand command : {TCommand::NSave, TCommand::NSaveAs, TCommand::NRename, TCommand::NDuplicate,
                                       TCommand::NEmail, TCommand::NFindRep, TCommand::NFindRepNext})
            Commands().Bind(command, [this, command] { calls << MainCommands::Name(command); });
    }
    // One log, in order of arrival, for bound commands and the overridden questions below. Entries
    // look like "save 0", "warnings 1" or "keys one.dtt"; tests clear it or filter it by the first
    // word.
    QStringList calls;
    // False plays a user who does not let the changed report go, which must keep the list on its
    // row.
    bool saveAnswer = true;
    bool warningsAnswer = true;
    // Key values answered per question; an empty entry cancels.
    QStringList keyAnswers;
    bool CheckReportToSave(bool CanCancel) override
    {
        // The flag is logged as a digit, so a question that cannot be cancelled reads "save 0".
        calls << QStringLiteral("save %1").arg(CanCancel);
        return saveAnswer;
    }
    bool ShowReportWarningsDialog(const TWarningDescrs &Warnings, QWidget *) override
    {
        calls << QStringLiteral("warnings %1").arg(Warnings.size());
        return warningsAnswer;
    }
    bool ShowImportReportFields(TwzReportRepository *, const QString &FileName, TStrings &FieldValues) override
    {
        calls << QStringLiteral("keys ") + QFileInfo(FileName).fileName();
        // Each question uses up one answer. With none left the answer is empty, which cancels, so
        // a test that sets no answers refuses the first question.
        const QString answer = keyAnswers.isEmpty() ? QString() : keyAnswers.takeFirst();
        if (answer.isEmpty())
            return false;
        // Replaces whatever was proposed with a single pair: the answer "R1" becomes "ID=R1",
        // after the key column of the test's table.
        FieldValues.Clear();
        FieldValues.Add(QStringLiteral("ID=") + answer);
        return true;
    }
};

// A template of an engine version: the older engines' form before 4, else
// this engine's own form with the version put in.
void writeTemplate(const QString &path, const QString &description, const QString &engine)
{
    QByteArray bytes;
    if (engine.section('.', 0, 0).toInt() < 4) {
        bytes = QStringLiteral("object WZReport1: TWZReport\n  Description = '%1'\n  EngineVersion = '%2'\nend\n")
                    .arg(description, engine)
                    .toUtf8();
    } else {
        TWZReport report;
        report.ReportOptions()->SetDescription(description);
        bytes = report.GetAsText().toUtf8();
        // The version has to be found exactly as the report writes it, since it is swapped as
        // plain text in the finished template.
        const QByteArray current = "EngineVersion = '" + report.ReportOptions()->EngineVersion().toUtf8() + "'";
        // A replace that finds nothing leaves the bytes as they are. Without this check the
        // template would keep the current version and the test would measure the wrong thing.
        ASSERT_TRUE(bytes.contains(current)) << bytes.constData();
        bytes.replace(current, QByteArray("EngineVersion = '" + engine.toUtf8() + "'"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void saveTemplate(const QString &path, const QString &description)
{
    TWZReport report;
    report.ReportOptions()->SetDescription(description);
    report.SaveToFile(path);
}

// Drops local files on a widget as a file manager does.
void dropFiles(QWidget *target, const QStringList &files)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << QUrl::fromLocalFile(file);
    mime.setUrls(urls);
    // A point inside the list, the same for both events.
    const QPointF at(20, 30);
    // A widget accepts a drag on entering before it is given the drop, so both events are sent in
    // that order. sendEvent returns only after handling, so the mime data on the stack lives long
    // enough.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

bool sameFiles(const QString &a, const QString &b)
{
    // cmp -s prints nothing and ends with 0 only for equal contents. A file that is not there also
    // gives false.
    return QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b}) == 0;
}

class ReportListGui : public tabulix::test::AppGuiTest {
protected:
    QString folder;
    // As at the program's start: report options change through undoable
    // commands while the designer's undo is on.
    static void SetUpTestSuite()
    {
        // This static function hides the base class's one, so the base setup has to be called by
        // name.
        AppGuiTest::SetUpTestSuite();
        // Done once for the suite, before any window or report is made, because undo needs the
        // model classes registered.
        RegisterReportModelClasses();
    }

    int rowOf(const TForm1 &form, const QString &name) const
    {
        // Row 0 is the heading. A row may have no description object, so that is checked before
        // its file name is read. A result of -1 means the report is not listed.
        for (int row = 1; row < form.Grid->RowCount(); ++row)
            if (form.RowDescr(row) && QFileInfo(form.RowDescr(row)->FileName).fileName() == name)
                return row;
        return -1;
    }
    // Moves the list's selection as a click would.
    void select(TForm1 &form, const QString &name)
    {
        const int row = rowOf(form, name);
        ASSERT_GT(row, 0) << name.toStdString();
        // The window may refuse the move, for instance when the changed report is not let go.
        // Tests that expect this compare Grid->Row() afterwards.
        form.Grid->FocusCell(1, row, true);
    }
    // A folder of reports by file name and description (".stt": prepared),
    // opened in the window.
    void openFolder(TForm1 &form, const QString &name, const QList<QPair<QString, QString>> &reports)
    {
        folder = home.path(name);
        QDir().mkpath(folder);
        // The files are written before ChangeDir, which reads the folder and fills the list from
        // what it finds.
        for (const auto &[file, description] : reports) {
            if (file.endsWith(".stt"))
                savePrepared(folder + "/" + file, description);
            else
                saveTemplate(folder + "/" + file, description);
        }
        // Opening the folder also loads the report of the first row, so prompts can already be
        // raised here.
        form.ChangeDir(folder, name, "Report files");
    }
    QStringList messages() const
    {
        QStringList list;
        for (const TPromptRequest &prompt : prompts)
            list << prompt.Message;
        return list;
    }
};

TEST_F(ReportListGui, UnknownEngineVersionsAreRefusedAndNewerOnesWarned)
{
    folder = home.path("versions");
    QDir().mkpath(folder);
    saveTemplate(folder + "/a.dtt", "Current");
    const struct {
        const char *file, *engine;
        bool loads;
        bool warned;
    } cases[] = {
        {"b13.dtt", "1.3.0.0", false, false}, {"c141.dtt", "1.4.1.0", false, false},
        {"d91.dtt", "91.0", false, false},    {"e1407.dtt", "1.4.0.7", true, false},
        {"f20.dtt", "2.0", true, false},      {"g4021.dtt", "4.0.2.1", true, false},
        {"h50.dtt", "5.0", true, true},
    };
    for (const auto &c : cases)
        writeTemplate(folder + "/" + c.file, QString::fromLatin1(c.file), QString::fromLatin1(c.engine));

    // A refused template listed first leaves the pages disabled too.
    {
        const QString single = home.path("single");
        QDir().mkpath(single);
        writeTemplate(single + "/old.dtt", "Old", "1.3.0.0");
        ListForm first;
        // The only row is loaded as the folder opens, so the refusal comes out of this call with
        // no click.
        first.ChangeDir(single, "Single", "Report files");
        EXPECT_FALSE(first.Pages->isEnabled());
        ASSERT_FALSE(prompts.isEmpty());
        EXPECT_EQ(prompts.first().Message, "Unknown data format.");
        prompts.clear();
    }

    ListForm form;
    form.ChangeDir(folder, "Versions", "Report files");
    // One heading, the good report and the seven cases.
    ASSERT_EQ(form.Grid->RowCount(), 9);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.engine);
        // A good report first, with text in the editors to be emptied.
        select(form, "a.dtt");
        ASSERT_EQ(form.Report()->ReportOptions()->Description(), "Current");
        ASSERT_TRUE(form.Pages->isEnabled());
        // Text left over from the good report would look as if it belonged to the refused one, so
        // the editors are filled here to show that they are emptied.
        form.DescrMemo->setText("typed");
        form.DataPanel().Controls().ParamEdit->setText("p=1");
        // Cleared after the good report is loaded, so that what follows belongs to this case
        // alone.
        prompts.clear();
        select(form, QString::fromLatin1(c.file));
        // The selection moves even to a template that cannot be loaded; only its contents are
        // refused.
        EXPECT_EQ(form.Grid->Row(), rowOf(form, QString::fromLatin1(c.file)));
        if (!c.loads) {
            ASSERT_FALSE(prompts.isEmpty());
            EXPECT_EQ(prompts[0].Message, "Unknown data format.");
            EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
            EXPECT_FALSE(form.Pages->isEnabled()) << "the pages stay disabled";
            EXPECT_TRUE(form.DescrMemo->text().isEmpty());
            EXPECT_TRUE(form.ReportMemo->text().isEmpty());
            EXPECT_TRUE(form.DataPanel().Controls().ParamEdit->text().isEmpty());
            // The emptying must not count as an edit, or leaving the row would ask to save a
            // report that was never loaded.
            EXPECT_FALSE(form.DescrMemo->isModified());
            EXPECT_NE(form.Report()->ReportOptions()->Description(), QString::fromLatin1(c.file));
        } else {
            EXPECT_EQ(form.Report()->ReportOptions()->Description(), QString::fromLatin1(c.file));
            EXPECT_TRUE(form.Pages->isEnabled());
            if (c.warned) {
                // Exactly one prompt: the warning informs and the report is loaded all the same.
                ASSERT_EQ(prompts.size(), 1);
                EXPECT_EQ(prompts[0].Message, "The report template was created in a newer Gridwise Pro / Tabulix "
                                              "version. Some of report properties may be loaded incorrectly.");
                EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
            } else {
                EXPECT_TRUE(prompts.isEmpty()) << messages().join(" | ").toStdString();
            }
        }
    }
}

TEST_F(ReportListGui, TheListShowsKindsColoursIconsAndOneLineTexts)
{
    folder = home.path("look");
    QDir().mkpath(folder);
    // The line break is there for the multi-line setting: the description column is set from the
    // top while the others are centred.
    saveTemplate(folder + "/a.dtt", "A template with a description\nthat goes on over two lines");
    savePrepared(folder + "/b.stt", "A prepared report");
    saveTemplate(folder + "/???.dtt", "Lost");
    ListForm form;
    form.Settings.ShowIcons = true;
    form.Settings.MultilineDescr = true;
    form.ChangeDir(folder, "Look", "Report files");
    form.resize(900, 500);
    tabulix::test::showActive(&form);
    ASSERT_EQ(form.Grid->RowCount(), 4);
    const int templateRow = rowOf(form, "a.dtt"), preparedRow = rowOf(form, "b.stt"), lostRow = rowOf(form, "???.dtt");
    select(form, "???.dtt");
    const int last = form.Grid->ColCount() - 1;

    TCellParams params;
    // Asks the window for a cell's look as the grid does when it paints. The parameters start
    // afresh each time so nothing carries over from the cell before, and the current row is passed
    // as selected.
    auto prepare = [&](int col, int row) {
        params = TCellParams();
        params.Text = form.Grid->Cells(col, row);
        params.State = row == form.Grid->Row() ? TGridDrawState(gdSelected) : 0u;
        form.GridGetCellParams(col, row, params);
    };
    prepare(1, 0);
    EXPECT_EQ(params.Font.Name, "Tahoma");
    EXPECT_EQ(params.Font.Size(), 8);
    EXPECT_TRUE(params.Font.Style.contains(fsBold));
    // TColor keeps blue in the high byte, so 0x800000 is the web colour #000080. Read the same
    // way, 0xEBCE87 below is #87CEEB.
    EXPECT_EQ(params.Font.Color, TColor(0x800000)) << "#000080 is navy";

    prepare(1, templateRow);
    EXPECT_EQ(params.BackColor, TColor(0x8FBC8F));
    EXPECT_EQ(params.Layout, tlCenter);
    prepare(last, templateRow);
    EXPECT_EQ(params.Layout, tlTop) << "only the description wraps";
    prepare(1, preparedRow);
    EXPECT_EQ(params.BackColor, TColor(0xEBCE87)) << "#87CEEB";
    prepare(0, templateRow);
    ASSERT_TRUE(params.Bitmap.has_value());
    EXPECT_EQ(params.Bitmap->size(), QSize(16, 16));
    // The text moves right to clear the 16-pixel icon; without icons the offset is 2, as the end
    // of the test checks.
    EXPECT_EQ(params.TextOffset, 20);
    EXPECT_EQ(params.Font.Color, clGray);
    const QImage templateIcon = *params.Bitmap;
    prepare(0, preparedRow);
    ASSERT_TRUE(params.Bitmap.has_value());
    EXPECT_NE(*params.Bitmap, templateIcon) << "the two kinds have their own icons";

    // "???" is red unless the row is selected.
    select(form, "a.dtt");
    // The selection has just moved to a.dtt, so this row is unselected and shows its own colour.
    prepare(1, lostRow);
    EXPECT_EQ(params.Font.Color, clRed);
    prepare(1, templateRow);
    // On the selected row the highlight wins over the colour of the report's kind.
    EXPECT_EQ(params.BackColor, clHighlight);
    EXPECT_EQ(params.Font.Color, clHighlightText);

    // The picture: the rows' colours and the icons beside the kind.
    QCoreApplication::processEvents();
    const QImage shot = tabulix::test::grabImage(form.Grid);
    tabulix::test::keepArtefact(shot, "app", "report-list");
    const QRect prepared = form.Grid->CellRect(1, preparedRow);
    // A corner two pixels inside the cell lies clear of both the text and the cell's border, so it
    // shows the plain background.
    EXPECT_EQ(tabulix::test::pixelColor(shot, prepared.right() - 2, prepared.bottom() - 2), TColor(0xEBCE87));
    const QRect lost = form.Grid->CellRect(1, lostRow);
    // Smoothed letters have few pixels of pure red, so a handful is enough.
    EXPECT_GT(tabulix::test::countPixels(shot, lost, qRgb(255, 0, 0)), 5) << "the red text";
    const QRect kind = form.Grid->CellRect(0, preparedRow);
    const QRect icon(kind.left(), kind.top(), 18, kind.height());
    // Pixels of the strip that are not background must belong to the icon; the 18-pixel width
    // covers the icon and stops before the text at 20.
    EXPECT_GT(icon.width() * icon.height() - tabulix::test::countPixels(shot, icon, qRgb(0x87, 0xCE, 0xEB)), 40)
        << "an icon stands in the kind's cell";

    // A damaged colour setting falls back to the window colour, silently.
    form.Settings.DttColor = "#GG0000";
    prompts.clear();
    prepare(1, lostRow);
    EXPECT_EQ(params.BackColor, clWindow);
    EXPECT_TRUE(prompts.isEmpty());

    // Without icons: no picture, the text at its usual place.
    form.Settings.ShowIcons = false;
    prepare(0, templateRow);
    EXPECT_FALSE(params.Bitmap.has_value());
    EXPECT_EQ(params.TextOffset, 2);
}

// Long descriptions never cut the file names: the name column is as wide
// as its widest name, in the window as it opens and maximised, and the
// description takes what is left.
TEST_F(ReportListGui, TheNameColumnFitsItsNames)
{
    const QString longText = QStringLiteral("Every order of the year by month with the customer, the region, the "
                                            "amount and the running total of each month");
    ListForm form;
    // Descriptions on one line want the most width, which is what presses on the name column.
    form.Settings.MultilineDescr = false;
    openFolder(form, "names",
               {{"orders-by-month.dtt", longText},
                {"customers-by-region-and-year.dtt", longText},
                {"stock.stt", QStringLiteral("Stock")}});
    const int nameCol = 1;
    const int last = form.Grid->ColCount() - 1;
    const auto expectWholeNames = [&](const char *where) {
        SCOPED_TRACE(where);
        // Lets the pending resize and layout run before any width is measured.
        QCoreApplication::processEvents();
        for (int row = 1; row < form.Grid->RowCount(); ++row) {
            TCellParams params;
            params.Text = form.Grid->Cells(nameCol, row);
            // The handler sets the font and the text offset of the cell. Measuring with the
            // widget's own font could give another width than the one painted.
            form.GridGetCellParams(nameCol, row, params);
            const QFontMetrics metrics(params.Font.toQFont(params.Font.PixelsPerInch()));
            const QRect cell = form.Grid->CellRect(nameCol, row);
            // The cell must hold the text, the offset on its left and two pixels more on its
            // right.
            EXPECT_GE(cell.width(), metrics.horizontalAdvance(params.Text) + params.TextOffset + 2)
                << params.Text.toStdString();
        }
        // The columns fill the list without running past it.
        int total = 0;
        for (int col = 0; col <= last; ++col)
            total += form.Grid->ColWidths(col);
        // Wider than the viewport would mean scrolling sideways to read the description.
        EXPECT_LE(total, form.Grid->viewport()->width());
        // The last column takes what is left, but never less than the grid's minimum.
        EXPECT_GE(form.Grid->ColWidths(last), form.Grid->MinColWidth());
    };
    form.resize(900, 500);
    tabulix::test::showActive(&form);
    expectWholeNames("as opened");
    tabulix::test::keepArtefact(tabulix::test::grabImage(&form), "app", "report-list-names");
    form.resize(1600, 1000);
    expectWholeNames("large");
    // Small comes after large on purpose: widths gained in the big window must be given back.
    form.resize(700, 500);
    expectWholeNames("small");
}

TEST_F(ReportListGui, ARowIsLeftOnlyWhenTheChangedReportAllows)
{
    ListForm form;
    openFolder(form, "rows", {{"a.dtt", "First"}, {"b.dtt", "Second"}});
    select(form, "a.dtt");
    ASSERT_EQ(form.Report()->ReportOptions()->Description(), "First");

    form.saveAnswer = false;
    form.calls.clear();
    select(form, "b.dtt");
    // Asked exactly once, and as a question that cannot be cancelled. Moving the selection back
    // must not ask again.
    EXPECT_EQ(form.calls, QStringList({"save 0"}));
    EXPECT_EQ(form.Grid->Row(), rowOf(form, "a.dtt"));
    // The report must still match the selected row, or edits would go to the wrong file.
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "First");

    // A template text that does not load keeps the row too.
    form.saveAnswer = true;
    form.SetDesignTab(TDesignTab::EditAsText);
    ASSERT_EQ(form.DesignTab(), TDesignTab::EditAsText);
    // Not a valid template, so applying the text on leaving the row fails.
    form.ReportMemo->setText("object TWZReport\n  Nonsense = 1\nend\n");
    // Marks the text as the user's edit, which is what makes leaving the row load it into the
    // report.
    form.ReportMemo->setModified(true);
    prompts.clear();
    select(form, "b.dtt");
    EXPECT_EQ(form.Grid->Row(), rowOf(form, "a.dtt"));
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_TRUE(prompts[0].Message.startsWith("An error occurred while loading template."));

    // A good text lets the row go, and the new row's report is loaded.
    form.ReportMemo->setText(form.Report()->GetAsText());
    form.ReportMemo->setModified(true);
    select(form, "b.dtt");
    EXPECT_EQ(form.Grid->Row(), rowOf(form, "b.dtt"));
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), "Second");
    // The flag must be gone with the old row, or the next move would load the text again.
    EXPECT_FALSE(form.ReportMemo->isModified());
}

TEST_F(ReportListGui, DeleteRemovesTheReportOrSaysWhyNot)
{
    TForm1 form;
    ASSERT_NO_FATAL_FAILURE(tabulix::test::showStarted(form));
    openFolder(form, "delete", {{"a.dtt", "First"}, {"b.dtt", "Second"}, {"c.dtt", "Third"}});
    select(form, "a.dtt");
    QAction *del = form.Command("NDelete");
    ASSERT_TRUE(del->isEnabled());

    // "No" keeps everything.
    answer = IDNO;
    tabulix::test::clickCommand(form, del);
    EXPECT_TRUE(QFileInfo::exists(folder + "/a.dtt"));
    // Three reports and the heading row.
    EXPECT_EQ(form.Grid->RowCount(), 4);

    // "Yes" takes the file out of the folder and its row out of the list,
    // and the row now selected is the one whose report is loaded.
    answer = IDYES;
    prompts.clear();
    tabulix::test::clickCommand(form, del);
    EXPECT_EQ(messages(), QStringList({"Delete report?\n\na.dtt"}));
    EXPECT_FALSE(QFileInfo::exists(folder + "/a.dtt"));
    EXPECT_EQ(rowOf(form, "a.dtt"), -1);
    EXPECT_EQ(form.Grid->RowCount(), 3);
    const TwzReportDescr *selected = form.RowDescr(form.Grid->Row());
    ASSERT_NE(selected, nullptr);
    // Compared with whichever row is selected now, so the test does not settle which neighbour the
    // list picks.
    EXPECT_EQ(form.Report()->ReportOptions()->Description(), selected->Description);

    // A file that went away behind the list's back cannot be deleted: the
    // user is told which one, and the list shows what is there.
    select(form, "c.dtt");
    // Removed directly on disk, so the list still shows a row for it.
    ASSERT_TRUE(QFile::remove(folder + "/c.dtt"));
    prompts.clear();
    tabulix::test::clickCommand(form, del);
    const QStringList shown = messages();
    // The confirmation comes first, still answered with Yes, and the failure second.
    ASSERT_EQ(shown.size(), 2) << shown.join('|').toStdString();
    EXPECT_EQ(shown[1], "The report could not be deleted:\n\"" + folder + "/c.dtt\"");
    // A failed delete reads the folder again too, so the stale row disappears.
    EXPECT_EQ(rowOf(form, "c.dtt"), -1);
    EXPECT_TRUE(QFileInfo::exists(folder + "/b.dtt"));
    tabulix::test::keepArtefact(tabulix::test::grabImage(&form), "app", "after-delete");
}

TEST_F(ReportListGui, CommandsWithoutTheirWorkStayDisabled)
{
    // The plain window is used here, not ListForm, because ListForm binds these commands itself.
    TForm1 form;
    openFolder(form, "unbuilt", {{"a.dtt", "First"}, {"b.dtt", "Second"}});
    select(form, "a.dtt");
    form.ReportChange(form.Report());
    // Switched on and off again so that the commands are updated both ways and end with an
    // unmodified report.
    form.Report()->SetModified(true);
    form.Report()->SetModified(false);
    // The file commands follow the report: nothing to save, a file to rename.
    for (const char *name : {"NSave", "NDuplicate"})
        EXPECT_FALSE(form.Command(QString::fromLatin1(name))->isEnabled()) << name;
    for (const char *name : {"NSaveAs", "NRename"})
        EXPECT_TRUE(form.Command(QString::fromLatin1(name))->isEnabled()) << name;
    for (const char *name : {"SaveRepBtn"}) {
        const QWidget *button = form.findChild<QWidget *>(QString::fromLatin1(name));
        // Fatal, since the next line uses the pointer.
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->isEnabled()) << name;
    }
    // Wired commands stay as their rules say.
    EXPECT_TRUE(form.Command("NDelete")->isEnabled());
    EXPECT_TRUE(form.Command("NExit")->isEnabled());
    for (const char *name : {"NFindRep", "NFindRepNext"})
        EXPECT_TRUE(form.Command(QString::fromLatin1(name))->isEnabled()) << name;
}

TEST_F(ReportListGui, DroppedFoldersAndFilesReachTheFolderRepository)
{
    folder = home.path("target");
    QDir().mkpath(folder);
    saveTemplate(folder + "/a.dtt", "Kept");
    const QString outside = home.path("outside");
    QDir().mkpath(outside);
    saveTemplate(outside + "/a.dtt", "Replacement");
    saveTemplate(outside + "/new.dtt", "New");
    savePrepared(outside + "/run.stt", "Run");

    ListForm form;
    form.ChangeDir(folder, "Target", "Report files");
    ASSERT_EQ(form.Grid->RowCount(), 2);

    // An existing name asks; No leaves it alone, the others arrive.
    answer = IDNO;
    // Four paths: one whose name is taken, a template, a prepared report, and one that does not
    // exist.
    dropFiles(form.Grid->viewport(),
              {outside + "/a.dtt", outside + "/new.dtt", outside + "/run.stt", outside + "/missing.dtt"});
    // Only the taken name raises a question; the path without a file passes without a prompt.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message,
              "File " + QDir::toNativeSeparators(folder + "/a.dtt") + " already exists. Overwrite?");
    EXPECT_EQ(prompts[0].Buttons, MB_YESNO);
    EXPECT_EQ(prompts[0].DefaultButton, 2) << "Enter must not replace the file";
    EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
    // The heading, the kept a.dtt and the two that arrived.
    EXPECT_EQ(form.Grid->RowCount(), 4) << "the list was read again";
    EXPECT_TRUE(sameFiles(outside + "/new.dtt", folder + "/new.dtt"));
    EXPECT_TRUE(sameFiles(outside + "/run.stt", folder + "/run.stt"));
    // The two templates differ in their description, so unequal contents show that No left the old
    // file alone.
    EXPECT_FALSE(sameFiles(outside + "/a.dtt", folder + "/a.dtt"));

    // Yes replaces it, and no temporary file is left beside it.
    answer = IDYES;
    prompts.clear();
    dropFiles(form.Grid->viewport(), {outside + "/a.dtt"});
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_TRUE(sameFiles(outside + "/a.dtt", folder + "/a.dtt"));
    // All files of the folder are counted, not just reports, so a leftover of any name would make
    // it more than three.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);

    // A single folder becomes the current repository.
    dropFiles(form.Grid->viewport(), {outside});
    // Canonical paths are compared because either side may be spelled through a symbolic link.
    EXPECT_EQ(QDir(form.RepositoryFolder()).canonicalPath(), QDir(outside).canonicalPath());
    EXPECT_EQ(form.Grid->RowCount(), 4);
}

TEST_F(ReportListGui, ADatabaseRepositoryTakesOnlyReportFilesUnderKeyValues)
{
    const QString file = home.path("store.sqlite");
    // The primary key makes the database refuse a second record with the same ID.
    ASSERT_TRUE(tabulix::test::createSQLiteTable(file, "CREATE TABLE reports (ID TEXT PRIMARY KEY, REPORT BLOB)"));
    const QString outside = home.path("outside");
    QDir().mkpath(outside);
    saveTemplate(outside + "/one.dtt", "One");
    // The upper-case extension is deliberate: it must be accepted as a report as well.
    saveTemplate(outside + "/two.DTT", "Two");
    QFile text(outside + "/notes.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a report");
    text.close();

    ListForm form;
    TwzReportRepository *repo = tabulix::test::addStoredRepository(*form.DBConnectionInfoList(),
                                                                   *form.ReportRepositoryList(), file, "ID");
    ASSERT_TRUE(form.SetRepository("Stored"));

    // A text file is not asked for; cancelling the first question adds none.
    dropFiles(form.Grid->viewport(), {outside + "/notes.txt"});
    EXPECT_TRUE(form.calls.filter("keys").isEmpty());
    // keyAnswers is empty, so the first question is cancelled. That ends the whole drop: two.DTT
    // is not asked for.
    dropFiles(form.Grid->viewport(), {outside + "/one.dtt", outside + "/two.DTT"});
    EXPECT_EQ(form.calls.filter("keys"), QStringList({"keys one.dtt"}));
    EXPECT_TRUE(repo->GetReportList(true).isEmpty());

    // A taken key is refused with its error and asked again.
    form.calls.clear();
    // one.dtt takes R1. two.DTT tries R1 as well, is refused, is asked again and takes R2. That
    // makes three questions and one error.
    form.keyAnswers = {"R1", "R1", "R2"};
    dropFiles(form.Grid->viewport(), {outside + "/one.dtt", outside + "/two.DTT", outside + "/notes.txt"});
    // notes.txt is skipped in a mixed drop too, with no question of its own.
    EXPECT_EQ(form.calls.filter("keys"), QStringList({"keys one.dtt", "keys two.DTT", "keys two.DTT"}));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "WZR-11003: A record with such key field values already exists.");
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    ASSERT_EQ(form.Grid->RowCount(), 3);
    EXPECT_EQ(form.Grid->Cells(1, 1), "R1");
    EXPECT_EQ(form.Grid->Cells(2, 1), "One");
    EXPECT_EQ(form.Grid->Cells(1, 2), "R2");
    EXPECT_EQ(form.Grid->Cells(2, 2), "Two");

    // A record has no file: Duplicate instead of Rename, while unchanged.
    form.Grid->FocusCell(1, 2, true);
    ASSERT_EQ(form.Report()->ReportOptions()->Description(), "Two");
    form.ReportChange(form.Report());
    EXPECT_TRUE(form.Command("NDuplicate")->isEnabled());
    EXPECT_FALSE(form.Command("NRename")->isEnabled());
    EXPECT_FALSE(form.Command("NEditGridwiseTool")->isEnabled());
    // The copy would be made of the stored record, so Duplicate goes off as soon as there are
    // unsaved changes, and Save comes on.
    form.Report()->SetModified(true);
    EXPECT_FALSE(form.Command("NDuplicate")->isEnabled());
    EXPECT_TRUE(form.Command("NSave")->isEnabled());
}

TEST_F(ReportListGui, ChangesDriveTheCommandsAndWriteTheChangerOnce)
{
    ListForm form;
    form.Settings.ReportChangedBy = "Mira";
    openFolder(form, "changes", {{"a.dtt", "Changes"}, {"b.stt", "Prepared"}});
    select(form, "a.dtt");
    TWZReport *report = form.Report();
    // Nothing has been changed yet, so there is nothing to save and the file may be renamed.
    EXPECT_FALSE(form.Command("NSave")->isEnabled());
    EXPECT_TRUE(form.Command("NRename")->isEnabled());
    EXPECT_FALSE(form.Command("NDuplicate")->isEnabled()) << "a folder repository";
    EXPECT_TRUE(form.Command("NFindRep")->isEnabled());
    EXPECT_TRUE(form.Command("NFindRepNext")->isEnabled());

    // The designer's undo is on; a change writes the changer after it.
    report->LoadBuilder();
    report->ReportOptions()->SetDescription("Changed");
    EXPECT_TRUE(form.Command("NSave")->isEnabled());
    EXPECT_FALSE(form.Command("NRename")->isEnabled());
    EXPECT_FALSE(form.Command("NEditGridwiseTool")->isEnabled());
    // The name is written later, from the event loop. Writing it inside the change event would put
    // another change in the middle of the one being recorded.
    EXPECT_TRUE(report->ReportOptions()->ChangedBy().isEmpty()) << "not from inside the change event";
    // A second change before the event loop runs; both together must lead to a single write of the
    // name.
    report->ReportOptions()->SetAuthor("Someone");
    // The waiting write of the name happens here.
    QCoreApplication::processEvents();
    EXPECT_EQ(report->ReportOptions()->ChangedBy(), "Mira");
    const int steps = report->UndoRedoManager()->UndoList().size();
    EXPECT_EQ(steps, 3) << "description, author and the changer, each its own step";
    // The changer was written last, so one step back removes the name and leaves the author.
    report->Undo();
    EXPECT_TRUE(report->ReportOptions()->ChangedBy().isEmpty());
    EXPECT_EQ(report->ReportOptions()->Author(), "Someone");
    // Undoing does not write the name again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(report->ReportOptions()->ChangedBy().isEmpty());

    // Saved (not modified): Save off, Rename back on.
    report->SetModified(false);
    EXPECT_FALSE(form.Command("NSave")->isEnabled());
    EXPECT_TRUE(form.Command("NRename")->isEnabled());

    // A prepared report is never left modified.
    select(form, "b.stt");
    ASSERT_TRUE(form.Report()->Static());
    // Set by hand and followed by the change handler, which must clear the flag again for a
    // prepared report.
    form.Report()->SetModified(true);
    form.ReportChange(form.Report());
    EXPECT_FALSE(form.Report()->Modified());
}

TEST_F(ReportListGui, ARefusedWarningsCheckStopsThePreview)
{
    ListForm form;
    TWZReport *report = form.Report();
    ASSERT_TRUE(report->OnBeforePreview);
    TWarningDescrs warnings(1);
    warnings[0].ComponentName = "WZLabel1";
    warnings[0].ProblemName = "Unknown variable";

    bool needAbort = false;
    // The handler is called directly, as the report does before a preview, with an empty list of
    // warnings.
    report->OnBeforePreview(report, {}, needAbort);
    EXPECT_FALSE(needAbort);
    EXPECT_TRUE(form.calls.isEmpty()) << "no warnings, no dialog";

    form.warningsAnswer = true;
    report->OnBeforePreview(report, warnings, needAbort);
    EXPECT_FALSE(needAbort);
    form.warningsAnswer = false;
    // The refusal comes back through needAbort, which the report reads to give up the preview.
    report->OnBeforePreview(report, warnings, needAbort);
    EXPECT_TRUE(needAbort);
    // Two entries for three calls: the one without warnings never reached the dialog.
    EXPECT_EQ(form.calls, QStringList({"warnings 1", "warnings 1"}));
    EXPECT_EQ(form.ReportWarnings().size(), 1) << "kept for the preview";

    // With the setting off the warnings are kept but not shown.
    form.Settings.ShowReportWarnings = false;
    // Still true from the refusal above, so it is reset for the last check to mean anything.
    needAbort = false;
    report->OnBeforePreview(report, warnings, needAbort);
    EXPECT_FALSE(needAbort);
    EXPECT_EQ(form.calls.size(), 2);
}

TEST_F(ReportListGui, ObsoleteFunctionsAreReviewedInTheirDialogBeforeTheyAreReplaced)
{
    // The two dialogs named here really run, so that whenShown can work in them; others are still
    // recorded in prompts.
    TScopedPromptHandler dialogsRun(tabulix::test::lettingRun({"ObsoleteFunctions", "ReportWarnings"}, prompts));
    const auto prepare = [](TWZReport *report) {
        // Each round starts from an empty report, because the previous one may have replaced its
        // texts.
        report->Clear();
        auto *label = new TWZLabel(report->Bands[4]);
        label->SetName(QStringLiteral("Label1"));
        label->SetText(QStringLiteral("x"));
        // Four places hold an old function: a script, an expression, a picture's file name and a
        // report option. Each should give the dialog one block.
        label->SetOnPrint(QStringLiteral("X := STR(PAGECOUNT())"));
        auto *expression = new TWZExpression(report->Bands[4]);
        expression->SetName(QStringLiteral("Expr1"));
        expression->SetText(QStringLiteral("FIELDVAL(Name)"));
        auto *image = new TWZFileImage(report->Bands[1]);
        image->SetName(QStringLiteral("Image1"));
        image->SetSource(QStringLiteral("=FILENAME() + '.png'"));
        report->ReportOptions()->SetGroupingExpression2(QStringLiteral("FIELDVAL(Dept)"));
        // Handed back for the checks, since this object shows whether a text was replaced.
        return expression;
    };
    TForm1 form;
    TWZReport *report = form.Report();

    // Apply with an edited proposal: the report takes the edited text.
    TWZExpression *expression = prepare(report);
    QStringList captions;
    // Arranged before the call below, which returns only when the dialog has been closed.
    tabulix::test::whenShown<TPropReplaceFrm>([&captions](TPropReplaceFrm *dialog) {
        for (const TPropReplaceFrm::TBlock &block : dialog->Blocks)
            captions << block.Caption->text();
        for (const TPropReplaceFrm::TBlock &block : dialog->Blocks)
            if (block.Caption->text() == "Expr1.Expression") {
                block.Proposed->setText(QStringLiteral("upper(dataset_field_val(1, 'Name'))"));
            }
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(report->ReplaceObsoleteFunctions());
    captions.sort();
    EXPECT_EQ(captions,
              QStringList({"Expr1.Expression", "Image1.File name", "Label1.On Print", "Report.Grouping expression 2"}));
    EXPECT_EQ(expression->Text(), "upper(dataset_field_val(1, 'Name'))");
    // This block was not edited, so it takes the dialog's own proposal: FIELDVAL(Dept) becomes
    // dataset_field_val(1, 'Dept').
    EXPECT_EQ(report->ReportOptions()->GroupingExpression2(), "dataset_field_val(1, 'Dept')");

    // Ignore keeps the texts; Cancel stops.
    for (const bool ignore : {true, false}) {
        // The pointer is taken anew, because prepare clears the report and builds another
        // expression.
        expression = prepare(report);
        tabulix::test::whenShown<TPropReplaceFrm>([ignore](TPropReplaceFrm *dialog) {
            QTest::mouseClick(ignore ? dialog->IgnoreBtn : dialog->CancelBtn, Qt::LeftButton);
        });
        // Both buttons leave the texts alone; only the result tells them apart. Ignore returns
        // true and the work goes on, Cancel returns false and stops it.
        EXPECT_EQ(report->ReplaceObsoleteFunctions(), ignore);
        EXPECT_EQ(expression->Text(), "FIELDVAL(Name)");
        EXPECT_EQ(report->ReportOptions()->GroupingExpression2(), "FIELDVAL(Dept)");
    }
}

} // namespace
