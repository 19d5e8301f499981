// The printer-change question and the printer settings against a private
// scheduler with two queues: "TabulixPdf" (A4, A5 and Letter, three bins,
// duplex; the default) and "TabulixPlain" (Letter only, no bins, no duplex).
#include "app/dialogs/PrnPrompt.h"
#include "app/dialogs/PrnSettings.h"
#include "app/dialogs/PrnSetup.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/PrivateCups.h"
#include "wzcommon/controls/wzButton.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The warnings test spells both queue names out again in its table, so a renamed queue has to be
// changed there as well.
const QString pdfQueue = QStringLiteral("TabulixPdf");
const QString plainQueue = QStringLiteral("TabulixPlain");

// Stops at the first queue that cannot be added; START_QUEUES then fails the test with cups.error.
bool addQueues(PrivateCups &cups)
{
    // Both queues write to files in the scheduler's own folder, so no real device is involved.
    const QString device = QStringLiteral("file://") + cups.folder();
    return cups.addQueue(plainQueue, fixturePath("app/printers/tabulix-plain.ppd"), device + "/plain.out", false)
           && cups.addA4Queue(pdfQueue, device + "/pdf.out");
}

// Both queues on a scheduler of the test's own, the printer layer reading it.
#define START_QUEUES(cups)                                                                                             \
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);                                                                                \
    ASSERT_TRUE(addQueues(cups)) << cups.error.toStdString();                                                          \
    SetPrinterBackend(nullptr);                                                                                        \
    ASSERT_EQ(Printer().PrinterName(), pdfQueue) << Printer().Printers().join(',').toStdString()

// The helpers change the one printer that Printer() hands to the dialogs and the tests alike, so
// the order of calls matters: choose the printer first, then its paper or mode. Their ASSERTs
// leave only the helper; the test is marked as failed but runs on.
class PrintDialogsGui : public DialogGuiTest {
protected:
    // The process-wide printer must not outlive the private scheduler.
    void TearDown() override { SetPrinterBackend(std::make_unique<FakePrinterBackend>()); }

    static void selectPrinter(const QString &name)
    {
        // indexOf gives -1 for a name that is not listed, which the next line catches before it
        // can be used as an index.
        const int index = Printer().Printers().indexOf(name);
        ASSERT_GE(index, 0) << name.toStdString();
        Printer().SetPrinterIndex(index);
    }
    static void changeMode(const std::function<void(TDeviceMode &)> &change)
    {
        // Works on a copy of the current mode and sets it back whole, so settings the callback
        // leaves alone keep their values. It needs a selected printer, as the pointer is
        // dereferenced unchecked.
        TDeviceMode mode = *Printer().DeviceMode();
        change(mode);
        Printer().SetDeviceMode(mode);
    }
    static void selectPaper(const QString &name)
    {
        int paper = 0;
        // The name is looked up for the current printer, so a paper that only another queue has
        // fails here.
        ASSERT_TRUE(FindPrinterPaperByName(name, paper)) << name.toStdString();
        SetPrinterPaperSize(paper);
    }
};

// Pixels darker than mid gray inside a rectangle: text drawn there.
int darkPixels(const QImage &image, const QRect &rect)
{
    int count = 0;
    // Clipping keeps pixel() inside the image. A rectangle wholly outside becomes empty, the loops
    // do not run and the count is 0.
    const QRect r = rect.intersected(image.rect());
    // QRect's bottom() and right() are the last row and column inside it, hence the <=: a height
    // of 10 from 0 ends at 9.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++count;
    return count;
}

// The rectangle of a child in the dialog's coordinates.
QRect rectIn(QWidget *dialog, QWidget *child)
{
    // mapTo adds up the offsets of the parents in between, so the child may sit inside a nested
    // container but must descend from the dialog.
    return QRect(child->mapTo(dialog, QPoint(0, 0)), child->size());
}

// The printer-change prompt is as tall as what it shows: below the last
// thing shown (the question, the check box or the warnings) no more than
// the gap above the buttons, and nothing drawn there.
void expectSizedToContent(TPrnPromptFrm *dialog, QWidget *last, const QImage &picture)
{
    const QRect content = rectIn(dialog, last);
    // bottom() is the last row of the content, so the gap starts one below it. With content ending
    // at row 99 and the button at 112 the band is 12, within the 8 to 16 allowed.
    const int band = dialog->OKBtn->y() - (content.bottom() + 1);
    EXPECT_GE(band, 8);
    EXPECT_LE(band, 16);
    EXPECT_EQ(darkPixels(picture, QRect(0, content.bottom() + 1, dialog->width(), band)), 0);
    // The window ends 8 pixels below the OK button, so hidden controls must not leave extra height
    // there either.
    EXPECT_EQ(dialog->height(), dialog->OKBtn->geometry().bottom() + 1 + 8);
}

} // namespace

TEST_F(PrintDialogsGui, PrinterSettingsShowEachQueueAsTheSchedulerDescribesIt)
{
    START_QUEUES(cups);

    TPrnSettingsFrm pdf;
    pdf.Fill();
    EXPECT_EQ(pdf.windowTitle(), "Printer");
    EXPECT_EQ(pdf.Label1->text(), "Printer:");
    EXPECT_EQ(pdf.Label9->text(), "Duplex mode:");
    EXPECT_EQ(pdf.Label2->text(), pdfQueue);
    // Splits a text such as "A4 (100 x 200 pixels)" into the paper name, 100 and 200, so the
    // numbers can be compared with the printer's own.
    const QRegularExpression size(QStringLiteral("^(.*) \\((\\d+) x (\\d+) pixels\\)$"));
    QRegularExpressionMatch m = size.match(pdf.Label4->text());
    ASSERT_TRUE(m.hasMatch()) << pdf.Label4->text().toStdString();
    EXPECT_EQ(m.captured(1), "A4");
    const int width = m.captured(2).toInt();
    const int height = m.captured(3).toInt();
    // The label must agree with the printer exactly. The check in inches that follows is looser:
    // 595 / 72 is about 8.26, and half an inch either way leaves room for margins.
    EXPECT_EQ(width, Printer().PageWidth());
    EXPECT_EQ(height, Printer().PageHeight());
    // A4 is 595 x 842 points; whatever the margins, the page stands upright
    // and is about as wide as A4 at the printer's resolution.
    EXPECT_NEAR(double(width) / Printer().PixelsPerInchX(), 595.0 / 72, 0.5);
    EXPECT_GT(height, width);
    EXPECT_EQ(pdf.Label6->text(), "Portrait");
    EXPECT_EQ(pdf.Label8->text(), "Tray 1");
    EXPECT_EQ(pdf.Label10->text(), "Simplex");
    showActive(&pdf);
    QImage picture = grabImage(&pdf);
    keepArtefact(picture, "dialogs", "printer-settings-pdf");
    // The texts were compared above; this shows that they are also painted, not hidden or covered.
    for (QLabel *value : {pdf.Label2, pdf.Label4, pdf.Label6, pdf.Label8, pdf.Label10})
        EXPECT_GT(darkPixels(picture, rectIn(&pdf, value)), 20) << value->objectName().toStdString();

    // The job's settings as they change: landscape swaps the page, the bin
    // and the duplex mode follow the device mode.
    selectPaper("A5");
    changeMode([](TDeviceMode &mode) {
        mode.dmOrientation = DMORIENT_LANDSCAPE;
        mode.dmDuplex = DMDUP_VERTICAL;
        // dmFields says which members of the mode are in use, so each value set here needs its
        // flag as well.
        mode.dmFields |= DM_ORIENTATION | DM_DUPLEX;
    });
    int manual = 0;
    ASSERT_TRUE(FindPrinterBinByName("Manual Feed", manual));
    SetPrinterBin(manual);
    // Fill reads the printer anew into the form that is already open, replacing the labels of the
    // first run.
    pdf.Fill();
    m = size.match(pdf.Label4->text());
    ASSERT_TRUE(m.hasMatch()) << pdf.Label4->text().toStdString();
    EXPECT_EQ(m.captured(1), "A5");
    // Landscape turns the page, so the first number is now the larger one.
    EXPECT_GT(m.captured(2).toInt(), m.captured(3).toInt());
    EXPECT_EQ(pdf.Label6->text(), "Landscape");
    EXPECT_EQ(pdf.Label8->text(), "Manual Feed");
    EXPECT_EQ(pdf.Label10->text(), "Vertical");

    selectPrinter(plainQueue);
    TPrnSettingsFrm plain;
    plain.Fill();
    EXPECT_EQ(plain.Label2->text(), plainQueue);
    EXPECT_TRUE(plain.Label4->text().startsWith("US Letter (")) << plain.Label4->text().toStdString();
    // The landscape mode set on the other queue did not carry over to this one.
    EXPECT_EQ(plain.Label6->text(), "Portrait");
    EXPECT_EQ(plain.Label8->text(), ""); // no bins listed
    EXPECT_EQ(plain.Label10->text(), "This function is not supported by the printer");
    showActive(&plain);
    picture = grabImage(&plain);
    keepArtefact(picture, "dialogs", "printer-settings-plain");
    // The long duplex text is shown whole inside the window.
    EXPECT_LE(plain.Label10->x() + plain.Label10->fontMetrics().horizontalAdvance(plain.Label10->text()),
              plain.width());
    EXPECT_GT(darkPixels(picture, rectIn(&plain, plain.Label10)), 100);
}

TEST_F(PrintDialogsGui, PrinterSettingsRunModallyAndNeedAPrinter)
{
    START_QUEUES(cups);

    // OK, which is also the cancel button, closes it.
    bool seen = false;
    // The callback runs while ShowPrinterSettings is still open, and it must close the dialog or
    // the call would not return.
    whenShown<TPrnSettingsFrm>([&seen](TPrnSettingsFrm *dialog) {
        seen = dialog->Label2->text() == pdfQueue && dialog->CancelBtn->text() == "OK";
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    ShowPrinterSettings(nullptr);
    // Fails if the dialog was never shown, which the callback alone could not report.
    EXPECT_TRUE(seen);
    whenShown<TPrnSettingsFrm>([](TPrnSettingsFrm *dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    ShowPrinterSettings(nullptr);

    // Every run is asked through the seam first; here it answers.
    dialogAnswer = IDOK;
    ShowPrinterSettings(nullptr);
    // Two runs that opened a window and one that the seam answered.
    ASSERT_EQ(dialogs.size(), 3);
    for (const TPromptRequest &request : dialogs)
        EXPECT_EQ(request.Dialog, "PrinterSettings");
    EXPECT_TRUE(prompts.isEmpty());

    // With no printer there is an error message and no further request: dialogs stays at 3, so the
    // printer is checked before the seam is asked.
    SetPrinterBackend(std::make_unique<FakePrinterBackend>());
    ShowPrinterSettings(nullptr);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "There is no printer currently selected.");
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_EQ(dialogs.size(), 3);
}

// Printer setup over two office printers says what it is (a setup, no
// print), opens on the current printer with its paper, source and
// orientation, lists another printer's own papers and sources once that
// printer is chosen, and makes the choice the printer's settings on OK
// only. Without a printer it says there is none.
TEST_F(PrintDialogsGui, PrinterSetupChoosesPrinterPaperSourceAndOrientation)
{
    const auto items = [](const QComboBox *combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    // The first fields say what is chosen in the dialog, those from hasPrinter on what the printer
    // must report afterwards. A null source leaves the source list alone, as the label printer has
    // none to pick.
    const struct {
        const char *what;
        const char *printer, *paper, *source;
        bool landscape;
        bool ok;
        // What the printer then has.
        const char *hasPrinter, *hasPaper, *hasSource;
        bool hasLandscape;
    } cases[] = {
        {"cancelled", "Label", "Label 62 x 100", nullptr, true, false, "Laser", "A4", "Tray 1", false},
        {"paper, source, landscape", "Laser", "Letter", "Manual Feed", true, true, "Laser", "Letter", "Manual Feed",
         true},
        {"another printer", "Label", "Label 62 x 100", nullptr, false, true, "Label", "Label 62 x 100", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new pair of printers for each case; otherwise the second case would leave Laser on
        // Letter and landscape for the third, which expects to open on A4 and portrait.
        SetPrinterBackend(officePrinters());
        ASSERT_EQ(Printer().PrinterName(), "Laser");
        // Filled in by the callback and checked once the dialog has closed. They live outside the
        // lambda, which holds them by reference until RunPrinterSetupDialog returns.
        QString title, okText;
        QStringList printers, papers, sources, otherPapers;
        bool portrait = false;
        bool sourcesOff = false;
        whenShown<TPrnSetupFrm>([&](TPrnSetupFrm *dialog) {
            title = dialog->windowTitle();
            okText = dialog->OKBtn->text();
            // The lists are read before any choice is made, since choosing another printer
            // replaces the papers and sources.
            printers = items(dialog->PrinterCombo);
            papers = items(dialog->PaperCombo);
            sources = items(dialog->SourceCombo);
            EXPECT_EQ(dialog->PrinterCombo->currentText(), "Laser");
            EXPECT_EQ(dialog->PaperCombo->currentText(), "A4");
            EXPECT_EQ(dialog->SourceCombo->currentText(), "Tray 1");
            portrait = dialog->PortraitBtn->isChecked();
            const QImage picture = grabImage(dialog);
            keepArtefact(picture, "dialogs", "printer-setup");
            // Every caption reads whole.
            for (QWidget *caption : std::initializer_list<QWidget *>{dialog->Label1, dialog->Label2, dialog->Label3,
                                                                     dialog->PortraitBtn, dialog->LandscapeBtn})
                EXPECT_LE(caption->sizeHint().width(), caption->width()) << caption->objectName().toStdString();

            // The printer comes first because the paper is then picked from that printer's own
            // list; "Label 62 x 100" is not among Laser's.
            chooseInList(dialog->PrinterCombo, QString::fromLatin1(c.printer));
            otherPapers = items(dialog->PaperCombo);
            sourcesOff = !dialog->SourceCombo->isEnabled();
            chooseInList(dialog->PaperCombo, QString::fromLatin1(c.paper));
            if (c.source)
                chooseInList(dialog->SourceCombo, QString::fromLatin1(c.source));
            // Clicks near the left edge, at the round mark. A radio button takes clicks on its
            // mark and text, so the middle of a wide one can miss.
            QTest::mouseClick(c.landscape ? dialog->LandscapeBtn : dialog->PortraitBtn, Qt::LeftButton, {},
                              QPoint(8, 10));
            QTest::mouseClick(c.ok ? dialog->OKBtn : dialog->CancelBtn, Qt::LeftButton);
        });
        EXPECT_EQ(RunPrinterSetupDialog(nullptr), c.ok);
        EXPECT_EQ(title, "Printer Setup");
        EXPECT_EQ(okText, "OK");
        EXPECT_EQ(printers, (QStringList{"Label", "Laser"}));
        EXPECT_EQ(papers, (QStringList{"A4", "Letter", "A5"}));
        EXPECT_EQ(sources, (QStringList{"Automatic", "Tray 1", "Manual Feed"}));
        EXPECT_TRUE(portrait);
        // QLatin1String compares the characters; a plain == on the two char pointers would compare
        // addresses.
        if (QLatin1String(c.printer) == QLatin1String("Label")) {
            EXPECT_EQ(otherPapers, QStringList{"Label 62 x 100"});
            EXPECT_TRUE(sourcesOff);
        }
        // In the cancelled case Label, its paper and landscape were all picked, yet the printer
        // must still be Laser with A4, Tray 1 and portrait.
        EXPECT_EQ(Printer().PrinterName(), c.hasPrinter);
        EXPECT_EQ(GetPrinterPaperName(), c.hasPaper);
        EXPECT_EQ(GetPrinterBinName(), c.hasSource);
        // The next line dereferences the mode, so a missing one has to stop the test here.
        ASSERT_TRUE(Printer().DeviceMode());
        EXPECT_EQ(Printer().DeviceMode()->dmOrientation, c.hasLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        EXPECT_TRUE(prompts.isEmpty());
    }

    SetPrinterBackend(std::make_unique<FakePrinterBackend>());
    EXPECT_FALSE(RunPrinterSetupDialog(nullptr));
    // Each case above ended with no prompts, so this single one comes from the run without a
    // printer.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "There is no printer currently selected.");
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
}

TEST_F(PrintDialogsGui, WarningsNameWhatTheCurrentPrinterCannotTake)
{
    START_QUEUES(cups);
    // The two leading spaces belong to the message; the prompt lists these lines indented under
    // "Warning:".
    const QString paper = "  Paper size 'A5' is not supported by the printer.";
    const QString bin = "  Paper source 'Tray 1' is not supported by the printer.";
    const QString duplex = "  Duplex mode: This function is not supported by the printer.";
    // An empty paper or bin name and dpmNone ask for nothing and give no warning, but dpmSimplex
    // still warns on a queue without duplex. Several warnings come as paper, source, duplex, with
    // a line break between them and none at the end.
    const struct {
        const char *printer, *paper, *bin;
        TDuplexMode duplex;
        QString expected;
    } cases[] = {
        {"TabulixPdf", "A5", "Tray 1", dpmVert, ""},
        {"TabulixPdf", "a5", "manual feed", dpmHorz, ""}, // names in any case
        {"TabulixPdf", "Tabloid", "", dpmNone, "  Paper size 'Tabloid' is not supported by the printer."},
        {"TabulixPlain", "A5", "Tray 1", dpmVert, paper + '\n' + bin + '\n' + duplex},
        {"TabulixPlain", "US Letter", "", dpmNone, ""},
        {"TabulixPlain", "", "", dpmSimplex, duplex},
        {"TabulixPlain", "", "Auto", dpmNone, "  Paper source 'Auto' is not supported by the printer."},
    };
    for (const auto &c : cases) {
        // PrinterSettingsWarnings takes no printer, so what it reports depends on the queue
        // selected here.
        selectPrinter(c.printer);
        EXPECT_EQ(PrinterSettingsWarnings(c.paper, c.bin, c.duplex), c.expected)
            << c.printer << " " << c.paper << " " << c.bin;
    }

    // The plain queue is still selected from the last case, so a report with the same three
    // settings must give the same three lines.
    TWZReport report;
    report.PageOptions()->SetPaperSizeName("A5");
    report.ReportOptions()->SetPaperSourceName("Tray 1");
    report.ReportOptions()->SetDuplexMode(dpmVert);
    EXPECT_EQ(ReportPrinterWarnings(report), paper + '\n' + bin + '\n' + duplex);
}

TEST_F(PrintDialogsGui, AnotherPrinterAsksWithTheCheckBoxAndWarningsAndCancelKeepsThePrinter)
{
    START_QUEUES(cups);
    TWZReport report;
    report.PageOptions()->SetPaperSizeName("A5");
    report.ReportOptions()->SetPaperSourceName("Tray 1");
    report.ReportOptions()->SetDuplexMode(dpmVert);

    // The printer before the print dialog: A5, two copies, landscape.
    selectPaper("A5");
    changeMode([](TDeviceMode &mode) {
        mode.dmCopies = 2;
        mode.dmOrientation = DMORIENT_LANDSCAPE;
        mode.dmFields |= DM_COPIES | DM_ORIENTATION;
    });
    // Taken after copies, orientation and paper are set, so these and not the queue's defaults are
    // what Cancel has to bring back.
    const TPrinterChoice before = TPrinterChoice::Current();
    EXPECT_FALSE(before.Changed());
    selectPrinter(plainQueue);
    EXPECT_TRUE(before.Changed());

    bool checked = false;
    whenShown<TPrnPromptFrm>([&checked](TPrnPromptFrm *dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Printer was changed");
        EXPECT_EQ(dialog->Label1->text(),
                  "Changing printer or its properties will cause the report reformatting. Continue?");
        EXPECT_TRUE(dialog->ChkApplySettings->isVisible());
        checked = dialog->ChkApplySettings->isChecked();
        EXPECT_EQ(dialog->ChkApplySettings->text(), "Apply report settings to the new printer");
        EXPECT_TRUE(dialog->Label2->isVisible());
        const QStringList lines = dialog->Label2->text().split('\n');
        EXPECT_EQ(lines, QStringList({"Warning:", "  Paper size 'A5' is not supported by the printer.",
                                      "  Paper source 'Tray 1' is not supported by the printer.",
                                      "  Duplex mode: This function is not supported by the printer."}));

        const QImage picture = grabImage(dialog);
        keepArtefact(picture, "dialogs", "printer-prompt-warnings");
        // The check mark, and each of the four lines, drawn where they stand
        // and above the buttons.
        const QRect box = rectIn(dialog, dialog->ChkApplySettings);
        // The square at the left end of the box, as wide as the box is high, holds the mark and
        // not the caption.
        EXPECT_GT(darkPixels(picture, QRect(box.left(), box.top(), box.height(), box.height())), 8);
        const QRect label = rectIn(dialog, dialog->Label2);
        const int lineHeight = dialog->Label2->fontMetrics().lineSpacing();
        for (int i = 0; i < 4; ++i)
            EXPECT_GT(darkPixels(picture, QRect(label.left(), label.top() + i * lineHeight, label.width(), lineHeight)),
                      30)
                << "line " << i;
        // Guards against long warnings running under the buttons: four line heights from the top
        // of the label must end at or above them.
        EXPECT_LE(label.top() + 4 * lineHeight, dialog->OKBtn->y());
        EXPECT_LE(dialog->OKBtn->geometry().bottom(), dialog->height());
        expectSizedToContent(dialog, dialog->Label2, picture);
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    // Starts as true so that the false expected after Cancel must have been written by the call,
    // although the box was ticked.
    bool apply = true;
    EXPECT_FALSE(ConfirmPrinterChange(nullptr, before, &report, apply));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(apply);

    // Cancel: the printer, its copies, orientation and paper as they were.
    EXPECT_EQ(Printer().PrinterName(), pdfQueue);
    EXPECT_EQ(Printer().DeviceMode()->dmCopies, 2);
    EXPECT_EQ(Printer().DeviceMode()->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(GetPrinterPaperName(), "A5");
    // Changed compares the snapshot with the printer as it is now, so it turns false again once
    // everything is restored.
    EXPECT_FALSE(before.Changed());
    // lpstat -o lists waiting jobs; empty output shows that asking and cancelling sent nothing to
    // a queue.
    EXPECT_EQ(runCupsTool("lpstat", {"-o"}).trimmed(), "");
}

TEST_F(PrintDialogsGui, ConfirmedChangeTellsWhetherToApplyTheReportSettings)
{
    START_QUEUES(cups);
    // Left as created, with no paper, source or duplex mode set by the test, so that the plain
    // queue gives no warnings.
    TWZReport report;
    const TPrinterChoice before = TPrinterChoice::Current();
    selectPrinter(plainQueue);

    // A report the new printer takes: the box but no warnings.
    whenShown<TPrnPromptFrm>([](TPrnPromptFrm *dialog) {
        EXPECT_TRUE(dialog->ChkApplySettings->isVisible());
        EXPECT_FALSE(dialog->Label2->isVisible());
        const QImage picture = grabImage(dialog);
        keepArtefact(picture, "dialogs", "printer-prompt-another-printer");
        expectSizedToContent(dialog, dialog->ChkApplySettings, picture);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    // Starts as false, so the true below must come from the box, which is left as it opens.
    bool apply = false;
    EXPECT_TRUE(ConfirmPrinterChange(nullptr, before, &report, apply));
    EXPECT_TRUE(apply);
    EXPECT_EQ(Printer().PrinterName(), plainQueue);

    // The snapshot still names the first queue, so the same change is asked about again. One click
    // clears the box, and confirming then gives false for apply but keeps the new printer.
    whenShown<TPrnPromptFrm>([](TPrnPromptFrm *dialog) {
        QTest::mouseClick(dialog->ChkApplySettings, Qt::LeftButton);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    EXPECT_TRUE(ConfirmPrinterChange(nullptr, before, &report, apply));
    EXPECT_FALSE(apply);
    EXPECT_EQ(Printer().PrinterName(), plainQueue);

    // Answered through the seam: OK with the box as it starts, Cancel
    // bringing the printer back.
    dialogAnswer = IDOK;
    EXPECT_TRUE(ConfirmPrinterChange(nullptr, before, &report, apply));
    EXPECT_TRUE(apply);
    dialogAnswer = IDCANCEL;
    // The earlier confirmations left the snapshot as it was, so Cancel can still go back to the
    // first queue.
    EXPECT_FALSE(ConfirmPrinterChange(nullptr, before, &report, apply));
    EXPECT_FALSE(apply);
    EXPECT_EQ(Printer().PrinterName(), pdfQueue);
    // Two prompts that were shown and two that the seam answered.
    ASSERT_EQ(dialogs.size(), 4);
    for (const TPromptRequest &request : dialogs)
        EXPECT_EQ(request.Dialog, "PrinterChange");
}

TEST_F(PrintDialogsGui, SamePrinterInAnotherOrientationAsksWithoutCheckBoxOrWarnings)
{
    START_QUEUES(cups);
    TWZReport report;
    report.PageOptions()->SetPaperSizeName("Tabloid"); // unknown, but the printer stays
    report.ReportOptions()->SetDuplexMode(dpmVert);
    const TPrinterChoice before = TPrinterChoice::Current();

    // Copies alone are no change; another page size or orientation is.
    changeMode([](TDeviceMode &mode) {
        mode.dmCopies = 3;
        mode.dmFields |= DM_COPIES;
    });
    EXPECT_FALSE(before.Changed());
    selectPaper("US Letter");
    EXPECT_TRUE(before.Changed());
    selectPaper("A4");
    // Only the values count: setting another paper and then the first one again is no change.
    EXPECT_FALSE(before.Changed());
    changeMode([](TDeviceMode &mode) {
        mode.dmOrientation = DMORIENT_LANDSCAPE;
        mode.dmFields |= DM_ORIENTATION;
    });
    // An ASSERT, because the prompts below make sense only if there is a change to ask about.
    ASSERT_TRUE(before.Changed());

    whenShown<TPrnPromptFrm>([](TPrnPromptFrm *dialog) {
        EXPECT_FALSE(dialog->ChkApplySettings->isVisible());
        EXPECT_FALSE(dialog->Label2->isVisible());
        const QImage picture = grabImage(dialog);
        keepArtefact(picture, "dialogs", "printer-prompt-orientation");
        // The buttons right below the question: no room left for the box
        // and the warnings that are not shown.
        expectSizedToContent(dialog, dialog->Label1, picture);
        EXPECT_GT(darkPixels(picture, rectIn(dialog, dialog->Label1)), 100);
        QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
    });
    // Starts as true. With the same printer there is no box to tick, so the call must set it to
    // false even on OK.
    bool apply = true;
    EXPECT_TRUE(ConfirmPrinterChange(nullptr, before, &report, apply));
    EXPECT_FALSE(apply);
    EXPECT_EQ(Printer().DeviceMode()->dmOrientation, DMORIENT_LANDSCAPE);

    // Cancelled, portrait and one copy come back.
    dialogAnswer = IDCANCEL;
    // The confirmed run left landscape and three copies in place, so this Cancel has something to
    // undo.
    EXPECT_FALSE(ConfirmPrinterChange(nullptr, before, &report, apply));
    EXPECT_EQ(Printer().DeviceMode()->dmOrientation, DMORIENT_PORTRAIT);
    // Copies do not count as a change by themselves, yet they are part of the snapshot and go back
    // from 3 to 1 with the rest.
    EXPECT_EQ(Printer().DeviceMode()->dmCopies, 1);
}
