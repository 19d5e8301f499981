// The export options: the page of each type, the file name following the
// type, the recent files kept in the settings file, the options stored on
// OK, the page-range and password checks, and the embedded form.
#include "app/dialogs/ExpOptions.h"
#include "app/services/AppStartup.h"
#include "platform/os/UserPrompt.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Checks TExpOptionsFrm in its three forms: shown by open() without a modal loop, run modally by
// ShowExportOptions with whenShown armed beforehand, and embedded in a sheet widget, where
// EmbeddedExportOptions gives access to it. The dialogs read and write shared state: the fixture's
// report, MainSettings, ExportDocumentInfo and the settings file in the temporary home. SetUp
// therefore puts the first three into a known state for each test. Recent files reach the settings
// file when a dialog is destroyed, so tests that read them back end the dialog's life first.
class ExpOptionsGui : public DialogGuiTest {
protected:
    void SetUp() override
    {
        // The base resets MainSettings as a whole, so it must run before the export folder is set
        // below; the other way round the folder would be lost.
        DialogGuiTest::SetUp();
        report.SetPageCount(5);
        // Page 3 of 5 is neither the first nor the last, so a stored range tells the current page
        // from the whole report.
        report.SetCurrentPage(3);
        // The file itself is not created; the dialog needs just its name to propose "orders" with
        // the extension of the type.
        report.SetTemplateFileName(home.path("orders.dtt"));
        report.ReportOptions()->SetAuthor(QStringLiteral("Ann Lee"));
        report.ReportOptions()->SetDocumentTitle(QStringLiteral("Orders"));
        MainSettings().LastExportFolder = home.path();
        // This record outlives a dialog, so without the reset an author or title stored by one
        // test would still be there in the next.
        ExportDocumentInfo() = TExportDocumentInfo();
    }
    // Runs after tests that embedded nothing and after one that has already freed its dialog, so
    // the call has to accept that there is none. The report still exists at this point, since
    // fixture members are destroyed after TearDown.
    void TearDown() override { FreeEmbeddedExportOptions(); }

    // A modal dialog of a type, shown without its own event loop.
    std::unique_ptr<TExpOptionsFrm> open(TwzReportExportType type)
    {
        auto dialog = std::make_unique<TExpOptionsFrm>(nullptr, &report);
        // The type is set before the dialog shows, so page, controls and proposed file name are in
        // place when a test first looks.
        dialog->SetExportType(type, false);
        showActive(dialog.get());
        return dialog;
    }

    // The path that the dialogs' settings are written to, for tests that read the file without
    // going through the dialog.
    QString storeFile() const { return SettingsStoreFile(AppEnvironment().MajorVersion); }

    // Clicks OK as the user does, showing the dialog again when an earlier
    // OK closed it; true when the dialog took what it holds and closed.
    static bool clickOk(TExpOptionsFrm *dialog)
    {
        if (!dialog->isVisible())
            showActive(dialog);
        // The result of an earlier OK would still be there, and a refused click would then pass
        // for an accepted one.
        dialog->setResult(mrNone);
        clickButton(dialog->OKBtn);
        // Closing alone is not enough, as a cancelled dialog closes too; the result has to be OK
        // as well.
        return !dialog->isVisible() && dialog->result() == mrOk;
    }
    // Confirms with Enter in the box that has the focus, which the box keeps.
    static bool pressEnter(TExpOptionsFrm *dialog)
    {
        dialog->setResult(mrNone);
        QWidget *box = QApplication::focusWidget();
        EXPECT_TRUE(box && dialog->isAncestorOf(box));
        QTest::keyClick(box, Qt::Key_Return);
        return !dialog->isVisible() && dialog->result() == mrOk;
    }

    TWZReport report;
};

// Climbs from the parent of the widget to the nearest ancestor whose object name starts with "ts",
// as the page names "tsPDF" and "tsHTML" do. The widget's own name is not looked at, and nullptr
// means that it lies on no page.
QWidget *pageOf(QWidget *w)
{
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (p->objectName().startsWith(QLatin1String("ts")))
            return p;
    return nullptr;
}

} // namespace

TEST_F(ExpOptionsGui, EachTypeShowsItsOwnPageAndControls)
{
    // Each row names the page expected for a type and then the controls expected to show on it.
    // For HTML these are the file panel, the separate-pages box, the encoding and the title, but
    // not the picture panel, the Unicode box or the separators.
    const struct {
        TwzReportExportType type;
        const char *page;
        bool filePanel, picturePanel, unicode, separate, encoding, separator, title;
    } cases[] = {
        {retStt, "tsSTT", false, false, false, false, false, false, false},
        {retPdf, "tsPDF", false, false, true, false, false, false, true},
        {retXlsx, "tsXLSX", true, false, false, true, false, false, false},
        {retHtml, "tsHTML", true, false, false, true, true, false, true},
        {retXls, "tsXLS", true, false, false, true, false, false, false},
        {RetText, "tsText", true, false, false, true, false, true, false},
        {retBmp, "tsBMP", false, true, false, true, false, false, false},
        {retPng, "tsPNG", false, true, false, true, false, false, false},
        {retJpeg, "tsJPEG", false, true, false, true, false, false, false},
        {retGif, "tsGIF", false, true, false, true, false, false, false},
        // A metafile has no page of its own: the Text page, with the picture
        // options.
        {retEmf, "tsText", false, true, false, true, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        auto dialog = open(c.type);
        QWidget *page = dialog->pgcFileType->currentWidget();
        EXPECT_EQ(page->objectName(), c.page);
        // In the modal form the tab of the chosen type is the one tab to show, so the user cannot
        // switch to another type there.
        for (int i = 0; i < dialog->pgcFileType->count(); ++i)
            EXPECT_EQ(dialog->pgcFileType->isTabVisible(i), dialog->pgcFileType->widget(i) == page) << i;
        EXPECT_EQ(dialog->FilePanel->isVisible(), c.filePanel);
        EXPECT_EQ(dialog->PicturePanel->isVisible(), c.picturePanel);
        EXPECT_EQ(dialog->chkUnicode->isVisible(), c.unicode);
        EXPECT_EQ(dialog->chkSeparatePages->isVisible(), c.separate);
        EXPECT_EQ(dialog->EncodeEdit->isVisible(), c.encoding);
        // The image format has no column of its own: it is expected exactly where the encoding is,
        // on the HTML page.
        EXPECT_EQ(dialog->TrgImgFmtCombo->isVisible(), c.encoding);
        EXPECT_EQ(dialog->SepGrp->isVisible(), c.separator);
        EXPECT_EQ(dialog->DocTitleEdit->isVisible(), c.title);
        // These controls exist once and serve several pages, so a visible one must have been moved
        // to the page now shown. Hidden ones may sit anywhere and are passed over.
        for (QWidget *shown : std::initializer_list<QWidget *>{dialog->FilePanel, dialog->PicturePanel,
                                                               dialog->chkSeparatePages, dialog->DocTitleEdit}) {
            if (shown->isVisible()) {
                EXPECT_EQ(pageOf(shown), page) << shown->objectName().toStdString();
            }
        }
        // The file name: the template's name with the type's extension, in
        // the last export folder.
        EXPECT_EQ(dialog->FileEdit->currentText(), home.path("orders") + ExportTypeToExt(c.type, true));
        EXPECT_TRUE(dialog->OKBtn->isEnabled());
        EXPECT_EQ(dialog->FPageCount, 5);
        if (c.type == retPdf || c.type == retHtml || c.type == RetText || c.type == retPng)
            keepArtefact(grabImage(dialog.get()), "dialogs",
                         QStringLiteral("export-options-") + ExportTypeToName(c.type).toLower());
    }

    // The PDF page starts from the report's author and title; on the HTML
    // page the title stands below the image format.
    auto pdf = open(retPdf);
    EXPECT_EQ(pdf->AuthorEdit->text(), "Ann Lee");
    EXPECT_EQ(pdf->DocTitleEdit->text(), "Orders");
    EXPECT_GT(pdf->DocTitleEdit->y(), pdf->AuthorEdit->geometry().bottom());
    auto html = open(retHtml);
    // Positions are relative to the parent widget, so the title's parent is checked before its
    // place is compared with that of the image format.
    EXPECT_EQ(html->DocTitleEdit->parentWidget(), html->FilePanel);
    EXPECT_GT(html->DocTitleEdit->y(), html->TrgImgFmtCombo->geometry().bottom());
    EXPECT_GT(html->FilePanel->y(), html->rbLayoutDivs->geometry().bottom());
}

// Every field a page shows lies wholly inside the page, in the modal dialog
// and in the Export page; a page smaller than the dialog scrolls it, and
// scrolled to its end the last field shows whole.
TEST_F(ExpOptionsGui, EveryFieldOfEveryPageIsReachable)
{
    // The fields of the page shown that are cut by the page's edges.
    const auto cutFields = [](QWidget *page) {
        // Each entry holds the field's name and its bottom edge in page coordinates, so a failure
        // tells which field is cut and how low it reaches.
        QStringList cut;
        for (QWidget *field : page->findChildren<QWidget *>()) {
            const bool input = qobject_cast<QLineEdit *>(field) || qobject_cast<QComboBox *>(field)
                               || qobject_cast<QAbstractButton *>(field) || qobject_cast<QSpinBox *>(field)
                               || qobject_cast<QLabel *>(field);
            // isVisibleTo passes over fields hidden on purpose. The line edit inside a spin box or
            // combo box is skipped because its owner is measured as a whole.
            if (!input || !field->isVisibleTo(page) || field->parentWidget()->inherits("QAbstractSpinBox")
                || field->parentWidget()->inherits("QComboBox"))
                continue;
            // Fields may sit in panels or groups inside the page, so their position is mapped to
            // the page before it is compared with the page's bounds.
            const QRect placed(field->mapTo(page, QPoint(0, 0)), field->size());
            if (!page->rect().contains(placed))
                cut << field->objectName() + QLatin1Char(' ') + QString::number(placed.bottom());
        }
        return cut;
    };
    // PNG stands for the picture types here; the others in the list each have a page of their own.
    for (const TwzReportExportType type : {retStt, retPdf, retXlsx, retHtml, retXls, RetText, retPng}) {
        SCOPED_TRACE(ExportTypeToName(type).toStdString());
        auto dialog = open(type);
        QWidget *page = dialog->pgcFileType->currentWidget();
        // The list is compared as text, so that a failure prints the cut fields and not just their
        // number.
        EXPECT_EQ(cutFields(page).join(", ").toStdString(), "");
        // Nothing below the tabs overlaps them.
        EXPECT_GT(dialog->lbl1->y(), dialog->pgcFileType->geometry().bottom());
        EXPECT_LE(dialog->OKBtn->geometry().bottom(), dialog->height());
    }

    // Embedded in a page smaller than it, the dialog scrolls.
    QWidget sheet;
    sheet.resize(640, 300);
    showActive(&sheet);
    QString name;
    ShowExportOptions(nullptr, retHtml, true, &sheet, name, nullptr, &report);
    TExpOptionsFrm *dialog = EmbeddedExportOptions();
    ASSERT_TRUE(dialog);
    auto *area = sheet.findChild<QScrollArea *>();
    ASSERT_TRUE(area);
    // Layout and scroll bar ranges are brought up to date through events, so these must be handled
    // before anything is measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(cutFields(dialog->tsHTML).join(", ").toStdString(), "");
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    // The button's place is taken relative to the viewport, which already counts the scrolling, so
    // this holds only if the button is wholly in sight.
    EXPECT_TRUE(area->viewport()->rect().contains(
        QRect(dialog->OKBtn->mapTo(area->viewport(), QPoint(0, 0)), dialog->OKBtn->size())));
    keepArtefact(grabImage(&sheet), "dialogs", "export-options-embedded-small");
    // A page large enough shows it all without a scroll bar.
    sheet.resize(900, 700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    const QRect title(dialog->DocTitleEdit->mapTo(area->viewport(), QPoint(0, 0)), dialog->DocTitleEdit->size());
    EXPECT_TRUE(area->viewport()->rect().contains(title));
}

TEST_F(ExpOptionsGui, FileNameIsNewAndEmptyNameCannotBeConfirmed)
{
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement. With "orders.pdf" and "orders1.pdf" taken, the first free name is
    // "orders2.pdf".
    QFile(home.path("orders.pdf")).open(QIODevice::WriteOnly);
    QFile(home.path("orders1.pdf")).open(QIODevice::WriteOnly);
    auto dialog = open(retPdf);
    EXPECT_EQ(dialog->FileEdit->currentText(), home.path("orders2.pdf"));
    // The search for a free name goes by the extension: no "orders.xls" exists, so no number is
    // added.
    EXPECT_EQ(dialog->InitFileName(home.path(), ".xls"), home.path("orders.xls"));

    report.SetTemplateFileName(QString());
    // The dialog is already open when the template name is cleared, so InitFileName must read it
    // from the report at each call; without one the name is "Report".
    EXPECT_EQ(dialog->InitFileName(home.path(), ".pdf"), home.path("Report.pdf"));

    // A name of blanks counts as empty, so OK is disabled.
    dialog->FileEdit->setEditText(QStringLiteral("   "));
    EXPECT_FALSE(dialog->OKBtn->isEnabled());
    dialog->FileEdit->setEditText(QStringLiteral("x.pdf"));
    EXPECT_TRUE(dialog->OKBtn->isEnabled());
}

// Before any export the file goes next to the report, or to the user's
// documents without one: never to the folder the program was started from.
TEST_F(ExpOptionsGui, TheFirstExportGoesToTheReportsFolderOrTheDocuments)
{
    // SetUp has filled in a last export folder, which would be used before the folders tested
    // here.
    MainSettings().LastExportFolder.clear();
    const QString shell = home.path("shell");
    QDir().mkpath(shell);
    QDir().mkpath(home.path("reports"));
    QDir().mkpath(home.path("Documents"));
    // The program's current folder is moved to one that appears in no expected path, so a name
    // built from it would fail the comparison.
    ScopedCurrentFolder started(shell);
    // The report's folder counts only if it exists: "gone" was not created, so that file goes to
    // the documents but keeps the name "orders". With no report at all the name falls back to
    // "Report" too.
    const struct {
        QString templateFile;
        QString expected;
    } cases[] = {
        {home.path("reports/orders.dtt"), home.path("reports/orders.pdf")},
        {home.path("gone/orders.dtt"), home.path("Documents/orders.pdf")},
        {QString(), home.path("Documents/Report.pdf")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.templateFile.toStdString());
        report.SetTemplateFileName(c.templateFile);
        auto dialog = open(retPdf);
        EXPECT_EQ(dialog->FileEdit->currentText(), c.expected);
    }
}

TEST_F(ExpOptionsGui, ChangingTheTypeGivesTheNameItsExtension)
{
    // A fitting extension is kept in whatever case it was typed, as "a.Html" and "a.XLSX" show.
    // For HTML ".htm" also passes, but only in lower case: ".HTM" becomes ".html". Only the last
    // extension is replaced, so "a.b.pdf" becomes "a.b.txt", and the dot in the folder "/r.d" is
    // not taken for one.
    const struct {
        TwzReportExportType type;
        QString name, result;
    } cases[] = {
        {retHtml, "/r/a.htm", "/r/a.htm"},  {retHtml, "/r/a.HTM", "/r/a.html"},    {retHtml, "/r/a.Html", "/r/a.Html"},
        {retXlsx, "/r/a.txt", "/r/a.xlsx"}, {retXlsx, "/r/a.XLSX", "/r/a.XLSX"},   {retPdf, "/r/a", "/r/a.pdf"},
        {retPdf, "/r.d/a", "/r.d/a.pdf"},   {RetText, "/r/a.b.pdf", "/r/a.b.txt"},
    };
    // The embedded form is used because its tabs can be switched; the modal one shows a single
    // tab.
    QWidget sheet;
    sheet.resize(600, 500);
    showActive(&sheet);
    QString name;
    EXPECT_FALSE(ShowExportOptions(nullptr, retStt, true, &sheet, name, nullptr, &report));
    TExpOptionsFrm *dialog = EmbeddedExportOptions();
    ASSERT_NE(dialog, nullptr);
    for (const auto &c : cases) {
        // Going back to the STT page first makes the next switch a real change. Two HTML rows in a
        // row would otherwise select the page that is already current, and the tab widget sends no
        // signal for that. The name is set after this step so that the step cannot alter it.
        dialog->pgcFileType->setCurrentIndex(TExpOptionsFrm::PageIndexOf(retStt));
        dialog->FileEdit->setEditText(c.name);
        dialog->pgcFileType->setCurrentIndex(TExpOptionsFrm::PageIndexOf(c.type));
        EXPECT_EQ(dialog->ExportType, c.type);
        EXPECT_EQ(dialog->FileEdit->currentText(), c.result) << c.name.toStdString();
    }
}

TEST_F(ExpOptionsGui, RecentFilesKeepOneEntryPerFileAndFortyInTheSettingsFile)
{
    QString chosen;
    {
        auto dialog = open(retPdf);
        // The third name is the first one in capitals. It counts as the same file, so it replaces
        // that entry and moves to the front, which leaves two entries.
        for (const QString &name :
             {QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b.pdf"), QStringLiteral("/TMP/A.PDF")}) {
            dialog->FileEdit->setEditText(name);
            ASSERT_TRUE(clickOk(dialog.get()));
        }
        ASSERT_EQ(dialog->FExportFiles.size(), 2);
        EXPECT_EQ(dialog->FExportFiles[0].FileName, "/TMP/A.PDF");
        EXPECT_EQ(dialog->FExportFiles[1].FileName, "/tmp/b.pdf");
        EXPECT_EQ(dialog->FileEdit->count(), 2);
        // The folder follows the last confirmed name, in the case it was typed.
        EXPECT_EQ(MainSettings().LastExportFolder, "/TMP");
        // 39 more of another type: the list holds 41 until it is written.
        dialog->SetExportType(retXlsx, false);
        // The 39 names join the two PDF files, so the list ends one over the 40 that are kept in
        // the file.
        for (int i = 0; i < 39; ++i) {
            dialog->FileEdit->setEditText(QStringLiteral("/tmp/x%1.xlsx").arg(i));
            ASSERT_TRUE(clickOk(dialog.get()));
        }
        EXPECT_EQ(dialog->FExportFiles.size(), 41);
        // Only the type's own files are offered.
        EXPECT_EQ(dialog->FileEdit->count(), 39);
        // The newest file comes first, and the last one confirmed was number 38.
        EXPECT_EQ(dialog->FileEdit->itemText(0), "/tmp/x38.xlsx");
    }

    // Another program reads the group as the newest 40 entries.
    QProcess python;
    // An independent INI reader checks the format itself, which reading the file back through the
    // dialog could not do. The dialog above has gone out of scope by now, so its list is written.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys\n"
                                 "c=configparser.ConfigParser(interpolation=None)\n"
                                 "c.optionxform=str\n"
                                 "c.read(sys.argv[1])\n"
                                 "s=c['RecentReportExportFiles']\n"
                                 "print(len(s)); print(list(s)[0], list(s)[-1]); print(s['00']); print(s['39'])\n"),
                  storeFile()});
    ASSERT_TRUE(python.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    ASSERT_GE(lines.size(), 4) << python.readAllStandardError().toStdString();
    EXPECT_EQ(lines[0], "40");
    // The keys are two-digit numbers from 00 to 39, written in the order of the list.
    EXPECT_EQ(lines[1], "00 39");
    // The settings file quotes a text holding ";".
    EXPECT_EQ(lines[2], "\"XLSX;/tmp/x38.xlsx\"");
    // The files x38 to x0 take the keys 00 to 38, so the last key goes to "/TMP/A.PDF". The older
    // "/tmp/b.pdf" would be number 40 and is dropped.
    EXPECT_EQ(lines[3], "\"PDF;/TMP/A.PDF\"");

    // The next dialog reads them back in order; the oldest is gone.
    auto again = open(retPdf);
    ASSERT_EQ(again->FExportFiles.size(), 40);
    EXPECT_EQ(again->FExportFiles[0].ExportType, retXlsx);
    EXPECT_EQ(again->FExportFiles[0].FileName, "/tmp/x38.xlsx");
    EXPECT_EQ(again->FExportFiles[39].ExportType, retPdf);
    EXPECT_EQ(again->FExportFiles[39].FileName, "/TMP/A.PDF");
    // Of the two PDF files just one is left after the cut, so the PDF page offers a single name.
    EXPECT_EQ(again->FileEdit->count(), 1);
}

TEST_F(ExpOptionsGui, OptionsAreReadAndStoredByType)
{
    TMainSettings &settings = MainSettings();
    // The words are given in lower case on purpose: reading them ignores case, while the dialog
    // writes them back in capitals, as "DIVISIONS" and "JPEG" below.
    settings.ExportLayout = QStringLiteral("table");
    settings.ExportTargetImageFormat = QStringLiteral("png");
    settings.ExportHorzCellDiff = 40;
    settings.ExportVertCellDiff = 5;
    settings.ExportTextSeparator = u'|';
    {
        auto dialog = open(retHtml);
        EXPECT_TRUE(dialog->rbLayoutTable->isChecked());
        EXPECT_EQ(dialog->TrgImgFmtCombo->currentText(), "PNG");
        // The stored 40 is more than the box takes and comes out as 12, while the 5 is kept as it
        // is.
        EXPECT_EQ(dialog->Edit1->value(), 12);
        EXPECT_EQ(dialog->Edit2->value(), 5);
        // No button stands for "|", so the button for another separator is chosen and its box
        // holds the character.
        EXPECT_TRUE(dialog->SepBtn5->isChecked());
        EXPECT_EQ(dialog->SepEdit->text(), "|");
        EXPECT_TRUE(dialog->VirtBox->isEnabled());
        // Divisions leave no cell tolerances to set.
        dialog->rbLayoutDivs->setChecked(true);
        EXPECT_FALSE(dialog->VirtBox->isEnabled());
        dialog->TrgImgFmtCombo->setCurrentIndex(1);
        dialog->EncodeEdit->setText(QStringLiteral("windows-1252"));
        dialog->DocTitleEdit->setText(QStringLiteral("Web orders"));
        dialog->chkSeparatePages->setChecked(true);
        ASSERT_TRUE(clickOk(dialog.get()));
        EXPECT_EQ(settings.ExportLayout, "DIVISIONS");
        EXPECT_EQ(settings.ExportTargetImageFormat, "JPEG");
        EXPECT_EQ(settings.ExportEncoding, "windows-1252");
        // The title goes to the shared document information, not to the settings as the other
        // options do.
        EXPECT_EQ(ExportDocumentInfo().DocTitle, "Web orders");
        EXPECT_TRUE(settings.ExportSeparatePages);
        // OK stores what the box shows, so the 40 set above is replaced by the reduced 12.
        EXPECT_EQ(settings.ExportHorzCellDiff, 12);
        // The separator belongs to Text and STT only.
        EXPECT_EQ(settings.ExportTextSeparator, u'|');
        // No page range was chosen, which means the whole report of 5 pages.
        EXPECT_EQ(settings.ExportPageStart, 1);
        EXPECT_EQ(settings.ExportPageEnd, 5);
    }
    settings.ExportTargetImageFormat = QStringLiteral("gif");
    // A stored format that the list does not offer falls back to JPEG. The dialog lives until the
    // end of this statement, long enough to read its combo box.
    EXPECT_EQ(open(retHtml)->TrgImgFmtCombo->currentText(), "JPEG");

    // Each row names a button through a pointer to member, since a new dialog is opened for every
    // row. The box for another separator stores its character, as with "#"; left empty or holding
    // a blank it stores a tab.
    const struct {
        QRadioButton *TExpOptionsFrm::*button;
        QString another;
        QChar stored;
    } separators[] = {
        {&TExpOptionsFrm::SepBtn1, "", u'\t'}, {&TExpOptionsFrm::SepBtn2, "", u' '},
        {&TExpOptionsFrm::SepBtn3, "", u','},  {&TExpOptionsFrm::SepBtn4, "", u';'},
        {&TExpOptionsFrm::SepBtn5, "#", u'#'}, {&TExpOptionsFrm::SepBtn5, " ", u'\t'},
        {&TExpOptionsFrm::SepBtn5, "", u'\t'},
    };
    for (const auto &s : separators) {
        auto dialog = open(RetText);
        (dialog.get()->*s.button)->setChecked(true);
        // The box can be typed into only while its own button is chosen.
        EXPECT_EQ(dialog->SepEdit->isEnabled(), s.button == &TExpOptionsFrm::SepBtn5);
        dialog->SepEdit->setText(s.another);
        ASSERT_TRUE(clickOk(dialog.get()));
        EXPECT_EQ(settings.ExportTextSeparator, s.stored) << s.another.toStdString();
    }

    auto pdf = open(retPdf);
    pdf->AuthorEdit->setText(QStringLiteral("Bo"));
    ASSERT_TRUE(clickOk(pdf.get()));
    EXPECT_EQ(ExportDocumentInfo().Author, "Bo");
    // The PDF page started from the report's title and stored it on OK, so "Web orders" from the
    // HTML export is gone.
    EXPECT_EQ(ExportDocumentInfo().DocTitle, "Orders");

    // A cell tolerance left empty holds 1.
    auto xls = open(retXls);
    xls->Edit1->setFocus();
    // Clearing the line edit inside the spin box leaves it empty, as a user would by deleting the
    // number. The value is put right when the focus leaves the box, which the next step brings
    // about.
    xls->Edit1->findChild<QLineEdit *>()->clear();
    xls->chkOpenFile->setFocus();
    EXPECT_EQ(xls->Edit1->value(), 1);
}

TEST_F(ExpOptionsGui, PageRangeOfPicturesIsChecked)
{
    // The report has 5 pages, so 6 and 7 are out of range. An empty start page is refused, but an
    // empty end page takes the start page: "5" with nothing gives 5 to 5. When the two are in the
    // wrong order, the focus goes to the start page.
    const struct {
        const char *start, *end;
        QString message;
        const char *focus;
        int storedStart, storedEnd;
    } cases[] = {
        {"", "2", "Enter the number.", "Edit3", 0, 0},
        {"6", "6", "Number is out of limit.", "Edit3", 0, 0},
        {"2", "7", "Number is out of limit.", "Edit4", 0, 0},
        {"4", "2", "The end page must not be less than the start page.", "Edit3", 0, 0},
        {"2", "4", "", "", 2, 4},
        {"5", "", "", "", 5, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.start) + "-" + c.end);
        prompts.clear();
        // No page has the number 0, so a 0 left in place shows that a refused dialog stored
        // nothing.
        MainSettings().ExportPageStart = MainSettings().ExportPageEnd = 0;
        auto dialog = open(retPng);
        EXPECT_EQ(dialog->Edit3->text(), "1");
        EXPECT_EQ(dialog->Edit4->text(), "5");
        // The highest page number, 5, has one digit, and the box takes no more than that.
        EXPECT_EQ(dialog->Edit3->maxLength(), 1);
        EXPECT_FALSE(dialog->Edit3->isEnabled());
        // The click goes to the round mark at the left edge, because the middle of a wide radio
        // button may lie beyond its text, where a click does not count.
        QTest::mouseClick(dialog->RBtn3, Qt::LeftButton, {}, QPoint(8, dialog->RBtn3->height() / 2));
        ASSERT_TRUE(dialog->Edit3->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), dialog->Edit3);
        dialog->Edit3->setText(QString::fromLatin1(c.start));
        dialog->Edit4->setText(QString::fromLatin1(c.end));
        // Enter in the start box: an empty box is not filled in first.
        const bool accepted = pressEnter(dialog.get());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(accepted);
            EXPECT_TRUE(prompts.isEmpty());
            EXPECT_EQ(MainSettings().ExportPageStart, c.storedStart);
            EXPECT_EQ(MainSettings().ExportPageEnd, c.storedEnd);
            continue;
        }
        EXPECT_FALSE(accepted);
        // Just one message appears, so checking stops at the first error: in "6" to "6" both pages
        // are wrong, but the start page alone is reported.
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message, c.message);
        EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(MainSettings().ExportPageStart, 0);
        // A refused file must not enter the recent files. The refused rows come before the
        // accepted ones in the table, because a name accepted earlier would be read back here and
        // the list would not be empty.
        EXPECT_TRUE(dialog->FExportFiles.isEmpty());
    }

    auto current = open(retJpeg);
    current->RBtn2->setChecked(true);
    ASSERT_TRUE(clickOk(current.get()));
    // The current page is stored as a range of one page, 3 to 3.
    EXPECT_EQ(MainSettings().ExportPageStart, 3);
    EXPECT_EQ(MainSettings().ExportPageEnd, 3);
    auto all = open(retGif);
    ASSERT_TRUE(clickOk(all.get()));
    EXPECT_EQ(MainSettings().ExportPageStart, 1);
    EXPECT_EQ(MainSettings().ExportPageEnd, 5);

    // A page field left empty holds 1.
    auto range = open(retBmp);
    range->RBtn3->setChecked(true);
    // The box is put right when the focus leaves it, so it has to get the focus, be emptied and
    // lose it again. Enter, used in the table above, leaves the focus where it is and so skips
    // this step.
    range->Edit4->setFocus();
    range->Edit4->clear();
    range->Edit3->setFocus();
    EXPECT_EQ(range->Edit4->text(), "1");
}

TEST_F(ExpOptionsGui, PreparedReportPasswordMustBeConfirmed)
{
    // A password the report already has ticks the box and fills both fields, so that OK without a
    // change keeps it.
    report.SetStaticPassword(QStringLiteral("old"));
    auto dialog = open(retStt);
    EXPECT_TRUE(dialog->chkPasswordProtection->isChecked());
    EXPECT_EQ(dialog->Edit5->text(), "old");
    EXPECT_EQ(dialog->Edit6->text(), "old");
    EXPECT_EQ(dialog->Edit5->echoMode(), QLineEdit::Password);

    dialog->Edit5->setText(QStringLiteral("n3w"));
    dialog->Edit6->setText(QStringLiteral("new"));
    EXPECT_FALSE(clickOk(dialog.get()));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Passwords are not identical.");
    // The focus goes to the second field, where the password is repeated.
    EXPECT_EQ(QApplication::focusWidget(), dialog->Edit6);
    // The report gets the password only once OK is accepted; after a refusal it still has the old
    // one.
    EXPECT_EQ(report.StaticPassword(), "old");

    dialog->Edit6->setText(QStringLiteral("n3w"));
    ASSERT_TRUE(clickOk(dialog.get()));
    EXPECT_EQ(report.StaticPassword(), "n3w");

    auto off = open(retStt);
    QTest::mouseClick(off->chkPasswordProtection, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_FALSE(off->chkPasswordProtection->isChecked());
    EXPECT_FALSE(off->Edit5->isEnabled());
    // With the protection off the two fields are no longer compared: "old" and "ignored" differ,
    // yet OK is accepted and the report's password is removed.
    off->Edit6->setText(QStringLiteral("ignored"));
    ASSERT_TRUE(clickOk(off.get()));
    EXPECT_TRUE(report.StaticPassword().isEmpty());

    QTest::mouseClick(off->chkPasswordProtection, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_TRUE(off->Edit5->isEnabled());
}

TEST_F(ExpOptionsGui, ModalDialogGivesTheFileOnOkOnly)
{
    // The pictures serve as icons for the tabs. Their content does not matter, since the test asks
    // only whether a tab has an icon.
    const QList<QImage> images(10, QImage(16, 16, QImage::Format_ARGB32));
    QString fileName;
    whenShown<TExpOptionsFrm>([this](TExpOptionsFrm *dialog) {
        EXPECT_FALSE(dialog->pgcFileType->tabIcon(1).isNull());
        // The blanks around the name are trimmed before it is handed to the caller.
        dialog->FileEdit->setEditText(QStringLiteral("  ") + home.path("out.pdf") + QStringLiteral(" "));
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(ShowExportOptions(nullptr, retPdf, false, nullptr, fileName, &images, &report));
    EXPECT_EQ(fileName, home.path("out.pdf"));
    // The modal dialog is announced to the prompt handler before it runs. The fixture records the
    // request and gives no answer, which lets the dialog open.
    EXPECT_EQ(dialogs.last().Dialog, "ExportOptions");

    QString cancelled = QStringLiteral("kept");
    whenShown<TExpOptionsFrm>([](TExpOptionsFrm *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_FALSE(ShowExportOptions(nullptr, retPdf, false, nullptr, cancelled, nullptr, &report));
    EXPECT_EQ(cancelled, "kept");

    // With an answer set the dialog does not open at all. The call returns what the answer means,
    // and the file name stays as it was even for OK, since nobody chose one.
    dialogAnswer = IDCANCEL;
    EXPECT_FALSE(ShowExportOptions(nullptr, retPdf, false, nullptr, cancelled, nullptr, &report));
    dialogAnswer = IDOK;
    EXPECT_TRUE(ShowExportOptions(nullptr, retPdf, false, nullptr, cancelled, nullptr, &report));
    EXPECT_EQ(cancelled, "kept");
}

TEST_F(ExpOptionsGui, BrowseOffersTheTypesFilesAndTakesTheChoice)
{
    QList<FileRequest> requests;
    QString answer;
    // The handler takes the place of the system's file dialog. It captures the answer by
    // reference, so each step below can set what the next request returns.
    ScopedFileRequestHandler files([&](const FileRequest &request) -> std::optional<QString> {
        requests << request;
        return answer;
    });
    auto dialog = open(retPng);
    answer = home.path("pictures/p.png");
    QTest::mouseClick(dialog->BrowseBtn, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].kind, FileRequest::Save);
    EXPECT_EQ(requests[0].title, "Save Picture");
    EXPECT_TRUE(requests[0].filter.contains("*.png")) << requests[0].filter.toStdString();
    // The file dialog starts from the name already in the box, here the one proposed for PNG.
    EXPECT_EQ(QFileInfo(requests[0].fileName).fileName(), "orders.png");
    EXPECT_EQ(dialog->FileEdit->currentText(), answer);

    auto xls = open(retXls);
    // An empty answer stands for a cancelled file dialog, after which the proposed name must stay
    // in the box.
    answer.clear();
    QTest::mouseClick(xls->BrowseBtn, Qt::LeftButton);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].title, "Export report to file");
    EXPECT_TRUE(requests[1].filter.contains("*.xlsb"));
    EXPECT_EQ(xls->FileEdit->currentText(), home.path("orders.xls"));
}

TEST_F(ExpOptionsGui, EmbeddedDialogExportsFromThePageAndIsFreedWithIt)
{
    QWidget sheet;
    sheet.resize(640, 520);
    showActive(&sheet);
    QString name;
    // The embedded form returns at once, before the user can choose anything, so the result is
    // false and a file is reported later through OnExport.
    EXPECT_FALSE(ShowExportOptions(nullptr, retHtml, true, &sheet, name, nullptr, &report));
    // A QPointer turns null when its object is deleted, which lets the test see below that the
    // dialog is really gone.
    QPointer<TExpOptionsFrm> dialog = EmbeddedExportOptions();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->Embedded());
    EXPECT_EQ(dialog->window(), &sheet);
    EXPECT_EQ(dialog->OKBtn->text(), "Export");
    EXPECT_EQ(dialog->OKBtn->x(), dialog->chkOpenFile->x());
    EXPECT_FALSE(dialog->CancelBtn->isVisible());
    EXPECT_FALSE(dialog->CancelBtn->isEnabled());
    EXPECT_FALSE(dialog->HelpBtn->isVisible());
    // Here the user picks the type by its tab, so each tab shows, unlike in the modal form.
    for (int i = 0; i < dialog->pgcFileType->count(); ++i)
        EXPECT_TRUE(dialog->pgcFileType->isTabVisible(i));
    EXPECT_EQ(dialog->pgcFileType->currentWidget(), dialog->tsHTML);
    // The dialog fills the page and follows its size.
    auto *area = sheet.findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->geometry(), sheet.rect());
    // QRect's right() is the last pixel inside, hence the 1 added to get the width used. The name
    // box and the browse button next to it end as far from the right edge as the label starts from
    // the left.
    EXPECT_EQ(dialog->FileEdit->geometry().right() + 1 + dialog->BrowseBtn->width(),
              dialog->width() - dialog->lbl1->x());
    sheet.resize(700, 560);
    QTest::qWait(10);
    EXPECT_EQ(area->geometry(), sheet.rect());
    keepArtefact(grabImage(&sheet), "dialogs", "export-options-embedded-html");

    QList<QPair<TwzReportExportType, QString>> exports;
    // Takes the place of a modal result: the button passes on the type and the file name, and the
    // dialog stays open for another export.
    dialog->OnExport = [&](TwzReportExportType type, const QString &file) { exports.append({type, file}); };
    dialog->pgcFileType->setCurrentWidget(dialog->tsPDF);
    EXPECT_EQ(dialog->ExportType, retPdf);
    EXPECT_TRUE(dialog->chkUnicode->isVisible());
    // Switching the tab changes the type and gives the proposed name the new extension, so
    // "orders.html" becomes "orders.pdf".
    EXPECT_EQ(dialog->FileEdit->currentText(), home.path("orders.pdf"));
    keepArtefact(grabImage(&sheet), "dialogs", "export-options-embedded-pdf");
    // The blank at the end must be gone from the name that OnExport receives.
    dialog->FileEdit->setEditText(home.path("orders.pdf "));
    QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(exports[0].first, retPdf);
    EXPECT_EQ(exports[0].second, home.path("orders.pdf"));
    // Export keeps the page, and so does Escape: there is nothing to cancel.
    EXPECT_TRUE(dialog && dialog->isVisible());
    QTest::keyClick(dialog->FileEdit, Qt::Key_Escape);
    EXPECT_TRUE(dialog && dialog->isVisible());

    FreeEmbeddedExportOptions();
    // The pointer is null with no events handled in between, so the dialog is deleted at once and
    // not later by the event loop. The scroll area around it goes too, and the sheet can be used
    // for something else.
    EXPECT_FALSE(dialog);
    EXPECT_EQ(EmbeddedExportOptions(), nullptr);
    EXPECT_EQ(sheet.findChild<QScrollArea *>(), nullptr);
    // Freed, it wrote its recent file.
    QSettings store(storeFile(), QSettings::IniFormat);
    // QSettings removes the quotes that the file has around a text with ";", so the value is
    // compared without them.
    EXPECT_EQ(store.value("RecentReportExportFiles/00").toString(), "PDF;" + home.path("orders.pdf"));
}
