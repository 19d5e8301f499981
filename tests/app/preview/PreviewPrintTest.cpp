// Printing from the preview against a private scheduler with two queues:
// "TabulixPdf" (A4, A5 and Letter, three bins, duplex; the default) and
// "TabulixPlain" (Letter only, no bins, no duplex). Both queues are stopped,
// so each job waits in the spool folder as the program sent it. Exports from the preview through the
// export options dialog; the spreadsheets read back by openpyxl and LibreOffice.
#include "app/preview/DesktopOpener.h"
#include "app/preview/PreviewStatusBar.h"
#include "app/preview/repview.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/preview/PreviewTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "tests/support/OfficeConversion.h"
#include "tests/support/PrivateCups.h"
#include "tests/wzreport/engine/PageTestSupport.h"

#include "app/dialogs/ExpOptions.h"
#include "app/dialogs/GetFile.h"
#include "app/dialogs/PrnPrompt.h"
#include "app/services/CommandLine.h"
#include "app/services/MainSettings.h"
#include "app/services/Prompt.h"
#include "platform/graphics/Printer.h"
#include "platform/os/UserPrompt.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzcommon/foundation/wzPrinterUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/export/wzReportExportTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// No test opens an exported file with the desktop's program: the opener
// runs on after its test, and its failure message would then stop another
// test of this program in a modal box. Tests that watch the opener install
// their own and put this one back.
class NoDesktopOpener : public testing::Environment {
public:
    void SetUp() override
    {
        SetExportFileOpener([](const QString &) { return true; });
    }
};
[[maybe_unused]] testing::Environment *const noDesktopOpener = testing::AddGlobalTestEnvironment(new NoDesktopOpener);

const QString pdfQueue = QStringLiteral("TabulixPdf");
const QString plainQueue = QStringLiteral("TabulixPlain");

class PreviewPrintGui : public PageTest {
protected:
    static void SetUpTestSuite() { pinGuiLook(); }

    void SetUp() override
    {
        PageTest::SetUp();
        pinFontSubstitutes();
        MainSettings() = TMainSettings();
        MainSettings().ExportOpenFile = false;
        path = dir.filePath("rows.db");
        {
            SqliteFixture db(path);
            db.exec("create table t(id integer, name text)");
            db.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                   "insert into t select i, 'name ' || i from n")
                        .arg(rows()));
        }
        openSQLiteReportData(report, path, "select id, name from t order by id");
        showBands(report, {0, 4}, 5);
        report.Bands[0]->SetOnFirstPage(true);
        place<TWZLabel>(report.Bands[0], "Order list");
        place<TWZExpression>(report.Bands[4], "dataset_field_val(1, 'name')");
        place<TWZExpression>(report.Bands[0], "'page ' + to_string(page_number)", 80);
        report.ReportOptions()->SetDocumentTitle(QStringLiteral("Order list"));
    }
    void TearDown() override
    {
        ResetCommandLineState();
        SetPrintRequestHandler(nullptr);
        // The process-wide printer must not outlive the private scheduler.
        SetPrinterBackend(std::make_unique<FakePrinterBackend>());
        PageTest::TearDown();
    }

    // The rows of the report's table.
    virtual int rows() const { return 200; }

    bool addQueues(PrivateCups &cups)
    {
        spool = cups.spoolFolder();
        return cups.addQueue(plainQueue, fixturePath("app/printers/tabulix-plain.ppd"), QString(), false)
               && cups.addA4Queue(pdfQueue);
    }

    // A separate preview with the report formatted.
    std::unique_ptr<TPreviewFrm> formattedPreview()
    {
        UpdatePageMetrics();
        auto preview = std::make_unique<TPreviewFrm>(host, &report);
        showActive(preview.get());
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!preview->Formatting, 30000); }();
        return preview;
    }

    // Gives a print command as the user does: the Print button prints at
    // once; its drop-down menu holds the print dialog and the printer file.
    static void print(TPreviewFrm &preview, TPrintCommand command)
    {
        if (command == TPrintCommand::Quick) {
            ASSERT_TRUE(preview.PrintBtn->isVisible() && preview.PrintBtn->isEnabled());
            QTest::mouseClick(preview.PrintBtn, Qt::LeftButton, {}, QPoint(8, 8));
            return;
        }
        chooseFromDropDown(preview.PrintBtn, preview.PrintPopup,
                           command == TPrintCommand::Dialog ? preview.NPrint : preview.NPrintFromFile);
    }

    // The documents of the jobs queued so far, oldest first.
    QStringList jobFiles() const
    {
        QStringList files = QDir(spool).entryList({QStringLiteral("d*-001")}, QDir::Files, QDir::Name);
        for (QString &file : files)
            file = spool + QLatin1Char('/') + file;
        return files;
    }
    // Waits for the job after the `before` first ones to be queued on the
    // queue; returns its document as the program sent it.
    QByteArray printed(int before, const QString &queue = pdfQueue) const
    {
        for (int i = 0; i < 300; ++i) {
            const QStringList files = jobFiles();
            if (files.size() > before
                && runCupsTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}).contains(queue)) {
                QFile file(files.at(before));
                if (file.open(QIODevice::ReadOnly))
                    return file.readAll();
            }
            QTest::qWait(100);
        }
        return QByteArray();
    }
    // Keeps a queued document as a file of the test.
    QString keep(const QByteArray &bytes, const char *name)
    {
        const QString file = dir.filePath(QString::fromLatin1(name));
        QFile out(file);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        return file;
    }
    static QString tool(const QString &program, const QStringList &args) { return runCupsTool(program, args); }
    int printerChangeQuestions() const
    {
        return int(std::count_if(prompts.begin(), prompts.end(),
                                 [](const TPromptRequest &request) { return request.Dialog == u"PrinterChange"; }));
    }
    int promptsWith(const QString &text) const
    {
        int count = 0;
        for (const TPromptRequest &request : prompts)
            if (request.Message.contains(text))
                ++count;
        return count;
    }

    TemporaryHome home;
    QList<TPromptRequest> prompts;
    // The answer to the printer-change question; none for the dialog.
    std::optional<int> printerChangeAnswer = IDCANCEL;
    TScopedPromptHandler handler{[this](const TPromptRequest &request) -> std::optional<int> {
        // The export options are answered in the dialog itself.
        // The export options and the print dialog are answered in the
        // dialogs themselves.
        if (request.Dialog == u"ExportOptions" || request.Dialog == u"GetFile" || request.Dialog == u"Print")
            return std::nullopt;
        prompts << request;
        if (request.Dialog == u"PrinterChange")
            return printerChangeAnswer;
        return EscapeAnswer(request.Buttons);
    }};
    QTemporaryDir dir;
    TPreviewTestHost host;
    TWZReport report;
    QString spool;
    QString path;
};

#define START_QUEUES(cups)                                                                                             \
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);                                                                                \
    ASSERT_TRUE(addQueues(cups)) << cups.error.toStdString();                                                          \
    SetPrinterBackend(nullptr);                                                                                        \
    ASSERT_EQ(Printer().PrinterName(), pdfQueue) << Printer().Printers().join(',').toStdString()

} // namespace

TEST_F(PreviewPrintGui, QuickPrintDrawsTextOrStretchedPicturesOnTheCurrentPrinter)
{
    START_QUEUES(cups);
    auto preview = formattedPreview();
    const int pages = report.PageCount();
    ASSERT_GT(pages, 2);
    EXPECT_TRUE(preview->PrintBtn->isEnabled());
    EXPECT_TRUE(preview->SaveBtn->isEnabled());
    EXPECT_EQ(preview->NPrintQuick->text(), "Print (TabulixPdf)");
    EXPECT_EQ(preview->PrintBtn->toolTip(), "Print (TabulixPdf)");
    EXPECT_EQ(preview->NPopupPrint->defaultAction(), preview->NPrintQuick);
    preview->MoveToPage(TPageMove::Next);
    preview->MoveToPage(TPageMove::Next);
    ASSERT_EQ(preview->CurPage, 3);

    // Drawn on the printer: the text itself, every page, in order.
    QTest::mouseClick(preview->PrintBtn, Qt::LeftButton, {}, QPoint(8, 8));
    const QByteArray drawn = printed(0);
    ASSERT_TRUE(drawn.startsWith("%PDF")) << cups.log().toStdString();
    const QString file = keep(drawn, "drawn.pdf");
    int exitCode = -1;
    runCupsTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    const QString info = tool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages)))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           Order list"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();
    const QString text = tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    const qsizetype title = text.indexOf(QStringLiteral("Order list"));
    const qsizetype first = text.indexOf(QStringLiteral("name 1\n"));
    const qsizetype last = text.indexOf(QStringLiteral("name 200"));
    EXPECT_GE(title, 0);
    EXPECT_LT(title, first);
    EXPECT_LT(first, last);
    EXPECT_LT(text.indexOf(QStringLiteral("page 1")), text.indexOf(QStringLiteral("page %1").arg(pages)));
    EXPECT_TRUE(tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).count(QLatin1Char('\n')) <= 2);
    // The page shown before stays the report's current page; the status
    // bar is free again.
    EXPECT_EQ(report.CurrentPage(), 3);
    EXPECT_TRUE(preview->StatusBar->isEnabled());
    EXPECT_EQ(preview->PanelText(0), QString());
    EXPECT_FALSE(host.Running);

    // Stretched: one picture per page and no text.
    MainSettings().StretchPrinting = true;
    print(*preview, TPrintCommand::Quick);
    const QByteArray stretched = printed(1);
    ASSERT_TRUE(stretched.startsWith("%PDF"));
    const QString file2 = keep(stretched, "stretched.pdf");
    const QStringList images = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file2})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);
    EXPECT_EQ(images.size(), pages);
    EXPECT_EQ(tool(QStringLiteral("pdftotext"), {file2, QStringLiteral("-")}).trimmed(), QString());
}

TEST_F(PreviewPrintGui, ThePrintDialogWithTheSamePrinterPrintsItsRangeWithoutAskingOrFormattingAgain)
{
    START_QUEUES(cups);
    MainSettings().StretchPrinting = true;
    auto preview = formattedPreview();
    const int pages = report.PageCount();
    QPointer<TPreviewPageImage> image = preview->Image1;
    TPrintRequest asked;
    SetPrintRequestHandler([&](TPrintRequest &request) -> std::optional<bool> {
        asked = request;
        request.PageNumbers = true;
        request.FromPage = 2;
        request.ToPage = 3;
        return true;
    });
    print(*preview, TPrintCommand::Dialog);
    EXPECT_EQ(asked.PrinterName, pdfQueue);
    EXPECT_EQ(asked.MinPage, 1);
    EXPECT_EQ(asked.MaxPage, pages);
    EXPECT_EQ(asked.FromPage, 1);
    EXPECT_EQ(asked.ToPage, pages);
    EXPECT_EQ(asked.Orientation, DMORIENT_PORTRAIT);
    const QByteArray bytes = printed(0);
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    const QString file = keep(bytes, "range.pdf");
    EXPECT_TRUE(tool(QStringLiteral("pdfinfo"), {file}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    // Drawn on the printer whatever stretch printing says: text, pages 2
    // and 3.
    const QString text = tool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("page 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("page 3")));
    EXPECT_FALSE(text.contains(QStringLiteral("page 1\n")));
    EXPECT_FALSE(preview->FPrinterChanged);
    for (const TPromptRequest &request : prompts)
        EXPECT_NE(request.Dialog, "PrinterChange");
    // The same page image: nothing was formatted again.
    EXPECT_TRUE(image);
    EXPECT_EQ(report.PageCount(), pages);

    // Cancel prints nothing.
    SetPrintRequestHandler([](TPrintRequest &) -> std::optional<bool> { return false; });
    print(*preview, TPrintCommand::Dialog);
    QTest::qWait(500);
    EXPECT_EQ(jobFiles().size(), 1);
}

TEST_F(PreviewPrintGui, AnotherPrinterAsksFirstAndPrintsTheCutRangeOnItOnlyWhenConfirmed)
{
    START_QUEUES(cups);
    // The report wants A5, Tray 1 and long-edge duplex, which TabulixPdf has.
    report.PageOptions()->SetPaperSizeName(QStringLiteral("A5"));
    report.ReportOptions()->SetPaperSourceName(QStringLiteral("Tray 1"));
    report.ReportOptions()->SetDuplexMode(dpmVert);
    report.ApplyPageSettings(QString());
    report.ApplyPrinterSettings(0, QString());
    {
        TDeviceMode mode = *Printer().DeviceMode();
        mode.dmCopies = 2;
        mode.dmFields |= DM_COPIES;
        Printer().SetDeviceMode(mode);
    }
    auto preview = formattedPreview();
    const int a5Pages = report.PageCount();
    SetPrintRequestHandler([&](TPrintRequest &request) -> std::optional<bool> {
        request.PrinterName = plainQueue;
        request.PageNumbers = true;
        request.FromPage = 2;
        request.ToPage = a5Pages;
        return true;
    });

    // Cancelled: TabulixPdf with its copies and paper stays, nothing queued.
    printerChangeAnswer = IDCANCEL;
    print(*preview, TPrintCommand::Dialog);
    EXPECT_TRUE(preview->FPrinterChanged);
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_EQ(prompts.last().Dialog, "PrinterChange");
    EXPECT_EQ(Printer().PrinterName(), pdfQueue);
    EXPECT_EQ(Printer().DeviceMode()->dmCopies, 2);
    EXPECT_EQ(GetPrinterPaperName(), "A5");
    EXPECT_EQ(report.PageCount(), a5Pages);
    QTest::qWait(500);
    EXPECT_TRUE(runCupsTool(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed().isEmpty());
    EXPECT_TRUE(jobFiles().isEmpty());

    // Confirmed: formatted again for Letter, fewer pages, the range cut to
    // them, printed on TabulixPlain.
    printerChangeAnswer = IDOK;
    print(*preview, TPrintCommand::Dialog);
    EXPECT_EQ(Printer().PrinterName(), plainQueue);
    EXPECT_EQ(preview->NPrintQuick->text(), "Print (TabulixPlain)");
    const int letterPages = report.PageCount();
    EXPECT_LT(letterPages, a5Pages);
    EXPECT_EQ(preview->PanelText(2), QStringLiteral("Page 1 of %1").arg(letterPages));
    const QByteArray bytes = printed(0, plainQueue);
    ASSERT_TRUE(bytes.startsWith("%PDF")) << cups.log().toStdString();
    const QString file = keep(bytes, "plain.pdf");
    const QString info = tool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(letterPages - 1))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 792"))) << info.toStdString();
    EXPECT_EQ(jobFiles().size(), 1);
}

// One page of a PDF as pdftotext reads it, blanks folded.
QString pageText(const QString &pdf, int page)
{
    const QString text = runCupsTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                      QString::number(page), pdf, QStringLiteral("-")});
    return text.simplified();
}

// Through the genuine print dialog, on a generic PDF printer's queue on
// Letter and on the fixture's queue on A4. Printed on the queue it was
// previewed on, the report goes out as it stands without a question; on the
// other queue it is formatted again for that one's paper, and the job holds
// every page of it, the last one ending with the totals.
TEST_F(PreviewPrintGui, ThePrintDialogPrintsEveryPageAsFormattedForThePaperItPrintsOn)
{
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);
    spool = cups.spoolFolder();
    const QString letterQueue = QStringLiteral("TabulixLetter");
    const QString genericPpd = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");
    ASSERT_TRUE(QFileInfo::exists(genericPpd));
    ASSERT_TRUE(cups.addQueue(letterQueue, genericPpd, QString(), false)) << cups.error.toStdString();
    ASSERT_TRUE(cups.addA4Queue(pdfQueue)) << cups.error.toStdString();
    SetPrinterBackend(nullptr);
    showBands(report, {0, 4, 7}, 5);
    place<TWZLabel>(report.Bands[7], "All rows: 200");
    printerChangeAnswer = IDOK;

    int jobs = 0;
    // The job's page count and last page against the preview's, exported
    // by the report's own exporter.
    const auto checkJob = [&](TPreviewFrm &preview, const QString &queue, const char *paper) {
        const int pages = report.PageCount();
        const QByteArray bytes = printed(jobs++, queue);
        ASSERT_TRUE(bytes.startsWith("%PDF")) << cups.log().toStdString();
        const QString job = keep(bytes, "dialog.pdf");
        const QString info = tool(QStringLiteral("pdfinfo"), {job});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))))
            << info.toStdString() << " preview: " << pages;
        EXPECT_TRUE(info.contains(QString::fromLatin1(paper))) << info.toStdString();
        const QString exported = dir.filePath("preview.pdf");
        QFile::remove(exported);
        MainSettings().ExportPageEnd = 0;
        ASSERT_TRUE(preview.ExportReport(retPdf, exported));
        const QString last = pageText(job, pages);
        EXPECT_TRUE(last.contains(QStringLiteral("All rows: 200"))) << last.toStdString();
        EXPECT_TRUE(last.contains(QStringLiteral("name 200"))) << last.toStdString();
        // The export has the job's pages, on the same paper (A4 once came
        // out 596 points wide), each with the same text.
        const QString exportedInfo = tool(QStringLiteral("pdfinfo"), {exported});
        EXPECT_TRUE(exportedInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))))
            << exportedInfo.toStdString();
        EXPECT_TRUE(exportedInfo.contains(QString::fromLatin1(paper))) << exportedInfo.toStdString();
        for (int page = 1; page <= pages; ++page)
            EXPECT_EQ(pageText(job, page).toStdString(), pageText(exported, page).toStdString()) << "page " << page;
    };

    struct Leg {
        QString from, to;
        const char *fromPaper, *toPaper;
    } legs[] = {{pdfQueue, letterQueue, "595 x 842", "612 x 792"}, {letterQueue, pdfQueue, "612 x 792", "595 x 842"}};
    for (const Leg &leg : legs) {
        SCOPED_TRACE(leg.from.toStdString() + " to " + leg.to.toStdString());
        Printer().SetPrinterIndex(int(Printer().Printers().indexOf(leg.from)));
        ASSERT_EQ(Printer().PrinterName(), leg.from);
        auto preview = formattedPreview();
        const int before = report.PageCount();

        // Nothing changed in the dialog: no question, the same pages.
        prompts.clear();
        QPointer<TPreviewPageImage> image = preview->Image1;
        answerPrintDialog(leg.from);
        print(*preview, TPrintCommand::Dialog);
        EXPECT_EQ(printerChangeQuestions(), 0);
        EXPECT_TRUE(image) << "not formatted again";
        EXPECT_EQ(report.PageCount(), before);
        checkJob(*preview, leg.from, leg.fromPaper);

        // The other queue: asked once, formatted again for its paper.
        prompts.clear();
        answerPrintDialog(leg.to);
        print(*preview, TPrintCommand::Dialog);
        EXPECT_EQ(printerChangeQuestions(), 1);
        EXPECT_NE(report.PageCount(), before) << "formatted again for the other paper";
        checkJob(*preview, leg.to, leg.toPaper);
        preview->close();
    }
}

TEST_F(PreviewPrintGui, EscAfterTheFirstPageCancelsTheJob)
{
    START_QUEUES(cups);
    auto preview = formattedPreview();
    ASSERT_GT(report.PageCount(), 2);
    // Esc reaches the window while the first page is out.
    QTimer::singleShot(0, preview.get(), [&] { QTest::keyClick(preview.get(), Qt::Key_Escape); });
    print(*preview, TPrintCommand::Quick);
    EXPECT_TRUE(Printer().Aborted());
    EXPECT_FALSE(Printer().Printing());
    EXPECT_EQ(preview->PanelText(0), "Printing canceled by user");
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(preview->StatusBar->isEnabled());
    QTest::qWait(1000);
    // Stopped, nothing waits to be printed.
    EXPECT_TRUE(runCupsTool(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed().isEmpty());
}

TEST_F(PreviewPrintGui, APrinterFileReachesThePrinterByteForByte)
{
    START_QUEUES(cups);
    auto preview = formattedPreview();
    QByteArray data(200000, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(QRandomGenerator::global()->bounded(256));
    data.replace(0, 4, "\x1b%-1");
    const QString prn = dir.filePath("report.prn");
    {
        QFile out(prn);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
    }
    // The file-name dialog asks; its browse button finds the file.
    QList<FileRequest> requests;
    ScopedFileRequestHandler files([&](const FileRequest &request) -> std::optional<QString> {
        requests << request;
        return prn;
    });
    QString prompt;
    whenShown<TFileFrm>([&prompt](TFileFrm *dialog) {
        prompt = dialog->Label1->text();
        QTest::mouseClick(dialog->BrowseBtn, Qt::LeftButton);
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    print(*preview, TPrintCommand::PrinterFile);
    EXPECT_EQ(prompt, "Specify a PRN file, to which report was printed:");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, "Select a file");
    EXPECT_EQ(printed(0), data) << cups.log().toStdString();
    ASSERT_EQ(jobFiles().size(), 1);
    int exitCode = -1;
    runCupsTool(QStringLiteral("cmp"), {prn, jobFiles().at(0)}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    // One raw job named after the program and the file.
    const QString jobs = runCupsTool(QStringLiteral("lpstat"), {QStringLiteral("-l"), QStringLiteral("-o")});
    EXPECT_TRUE(jobs.contains(pdfQueue + QStringLiteral("-"))) << jobs.toStdString();
    EXPECT_EQ(promptsWith(QString()), 0);

    // A file that is not there.
    const QString missing = dir.filePath("gone.prn");
    preview->PrintPrnFile(missing, Printer().PrinterIndex());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, QStringLiteral("File does not exist:\n\"%1\"").arg(missing));
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    // A queue that refuses the job gives the print system's message.
    EXPECT_FALSE(SendRawPrintJob(QStringLiteral("NoSuchQueue"), QStringLiteral("x"), data).isEmpty());
}

TEST_F(PreviewPrintGui, ThePrintAskedForOnTheCommandLineFollowsTheFormatting)
{
    START_QUEUES(cups);
    TCommandLineState &state = CommandLineState();
    state.Print = true;
    state.StretchPrint = true;
    state.PrinterName = pdfQueue;
    auto preview = formattedPreview();
    const int pages = report.PageCount();
    const QByteArray bytes = printed(0);
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    const QString file = keep(bytes, "command-line.pdf");
    // Every page, stretched as the command line asked.
    const QStringList images = runCupsTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);
    EXPECT_EQ(images.size(), pages);
    EXPECT_TRUE(state.Printed);
    EXPECT_FALSE(state.Print);
    EXPECT_TRUE(state.PrinterName.isEmpty());
    EXPECT_EQ(host.PrinterOptionsApplied, 1);
    // Without "/closewhendone" the preview stays, and so does its host.
    EXPECT_EQ(host.HostCloses, 0);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(report.InPreview());
    EXPECT_EQ(preview->PanelText(2), QStringLiteral("Page 1 of %1").arg(pages));
    // Formatting again prints no more.
    preview->CloseReport(true);
    preview->InitImage();
    preview->FormatReport();
    host.Running = false;
    QTest::qWait(300);
    EXPECT_EQ(jobFiles().size(), 1);

    // Not stretched, the job is written while the pages are formatted: the
    // same document the preview's own print sends of the formatted pages.
    state.Print = true;
    state.StretchPrint = false;
    state.PrinterName = pdfQueue;
    preview->CloseReport(true);
    preview->InitImage();
    preview->FormatReport();
    host.Running = false;
    const QByteArray whileFormatted = printed(1);
    ASSERT_TRUE(whileFormatted.startsWith("%PDF"));
    EXPECT_TRUE(state.Printed);
    EXPECT_FALSE(state.Print);
    print(*preview, TPrintCommand::Quick);
    const QByteArray afterwards = printed(2);
    const auto undated = [](QByteArray pdf) {
        const qsizetype at = pdf.indexOf("/CreationDate (D:");
        return at < 0 ? pdf : pdf.remove(at, pdf.indexOf(')', at) - at + 1);
    };
    EXPECT_EQ(undated(whileFormatted), undated(afterwards));
    const QString text = tool(QStringLiteral("pdftotext"),
                              {keep(whileFormatted, "pipelined.pdf"), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("name 200"))) << text.right(300).toStdString();
}

TEST_F(PreviewPrintGui, AnUnattendedPrintRefusesACopyCountItCannotHonour)
{
    START_QUEUES(cups);
    // A prepared report carries its count in its header.
    report.ReportOptions()->SetPrinterCopies(70000);
    {
        TPreviewImage image;
        ASSERT_TRUE(report.FormatPages(100, &image, nullptr, nullptr, nullptr));
        report.SaveStaticReport(dir.filePath("copies.stt"));
        report.UnloadPreview();
    }
    TWZReport prepared;
    prepared.HeaderFromFile(dir.filePath("copies.stt"));
    ASSERT_EQ(prepared.ReportOptions()->PrinterCopies(), 70000);

    struct Case {
        const char *name;
        TWZReport *report;
        int copies;
        int commandLineCopies;
        QString refusal;
    };
    const QString range = QStringLiteral("The number of copies must be between 1 and 9999: ");
    const QList<Case> cases{
        // 70,000 would wrap to 4,464 in the printer's 16 bits.
        {"template", &report, 70000, 0, range + "70000."},
        {"template at the limit", &report, 10000, 0, range + "10000."},
        {"template without copies", &report, 0, 0, range + "0."},
        {"prepared report", &prepared, 70000, 0, range + "70000."},
        // Also where the command line's count would stand for the file's.
        {"command line", &prepared, 70000, 2, range + "70000."},
        {"template in range", &report, 9999, 0, QString()},
    };
    int queued = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.report == &report)
            report.ReportOptions()->SetPrinterCopies(c.copies);
        ResetCommandLineState();
        TCommandLineState &state = CommandLineState();
        state.Print = true;
        state.CloseWhenDone = true;
        state.PrintAndCloseRun = true;
        state.PreviewRunning = true;
        state.Copies = c.commandLineCopies;
        state.PrinterName = pdfQueue;
        prompts.clear();
        UpdatePageMetrics();
        const int applied = host.PrinterOptionsApplied;
        const int closes = host.HostCloses;
        auto preview = std::make_unique<TPreviewFrm>(host, c.report);
        // The run closes the preview once it is done: it is only shown.
        preview->show();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!state.Print && !preview->Formatting, 30000); }();
        EXPECT_FALSE(preview->isVisible());
        // "/closewhendone" closes the host too; a refused print never gets
        // as far as the printer options.
        EXPECT_EQ(host.HostCloses, closes + 1);
        EXPECT_EQ(host.PrinterOptionsApplied, applied + (c.refusal.isEmpty() ? 1 : 0));
        if (c.refusal.isEmpty()) {
            ++queued;
            EXPECT_TRUE(state.Printed);
            EXPECT_TRUE(printed(queued - 1).startsWith("%PDF"));
            EXPECT_TRUE(prompts.isEmpty()) << prompts.value(0).Message.toStdString();
        } else {
            EXPECT_FALSE(state.Printed);
            ASSERT_EQ(prompts.size(), 1);
            EXPECT_EQ(prompts[0].Message, c.refusal);
            EXPECT_EQ(prompts[0].Icon, int(MB_ICONSTOP));
        }
        preview.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Nothing else went out.
    QTest::qWait(300);
    EXPECT_EQ(jobFiles().size(), queued);
}

TEST_F(PreviewPrintGui, WithoutAPrinterEveryPrintCommandSaysSo)
{
    SetPrinterBackend(std::make_unique<FakePrinterBackend>());
    ASSERT_TRUE(Printer().Printers().isEmpty());
    auto preview = formattedPreview();
    EXPECT_EQ(preview->NPrintQuick->text(), "Print");
    bool asked = false;
    SetPrintRequestHandler([&](TPrintRequest &) -> std::optional<bool> {
        asked = true;
        return true;
    });
    ScopedFileRequestHandler files([&](const FileRequest &) -> std::optional<QString> {
        asked = true;
        return QString();
    });
    for (TPrintCommand command : {TPrintCommand::Quick, TPrintCommand::Dialog, TPrintCommand::PrinterFile}) {
        prompts.clear();
        print(*preview, command);
        ASSERT_EQ(prompts.size(), 1) << int(command);
        EXPECT_EQ(prompts[0].Message, "There is no printer currently selected.");
        EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    }
    EXPECT_FALSE(asked);
}

// --- exports ---------------------------------------------------------------------------------

namespace {

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(PreviewPrintGui, ExportsThroughTheOptionsDialogWriteWhatTheExportersWrite)
{
    auto preview = formattedPreview();
    const int pages = report.PageCount();
    ASSERT_GT(pages, 2);
    QStringList opened;
    const TFileOpener previous = SetExportFileOpener([&](const QString &file) {
        opened << file;
        return true;
    });
    const struct {
        QAction *item;
        TwzReportExportType type;
        const char *file;
        QByteArray magic;
    } exports[] = {
        {preview->NPDF, retPdf, "list.pdf", "%PDF"}, {preview->NXLSX, retXlsx, "list.xlsx", "PK\x03\x04"},
        {preview->NHTML, retHtml, "list.html", ""},  {preview->NXLS, retXls, "list.xls", ""},
        {preview->NText, RetText, "list.txt", ""},   {preview->NPNG, retPng, "list.png", "\x89PNG"},
        {preview->NSTT, retStt, "list.stt", ""},
    };
    for (const auto &e : exports) {
        SCOPED_TRACE(e.file);
        prompts.clear();
        opened.clear();
        const QString file = dir.filePath(QString::fromLatin1(e.file));
        answerExportOptions(file, e.type == retPdf);
        chooseExport(*preview, e.item);
        ASSERT_TRUE(QFileInfo::exists(file));
        const QByteArray bytes = contents(file);
        EXPECT_TRUE(bytes.startsWith(e.magic));
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message, QStringLiteral("File %1 has been created.").arg(file));
        EXPECT_EQ(prompts[0].Icon, MB_ICONINFORMATION);
        EXPECT_EQ(MainSettings().LastExportType, e.type);
        EXPECT_EQ(opened, e.type == retPdf ? QStringList{file} : QStringList());
        EXPECT_EQ(preview->PanelText(0), QString());

        // The same exporter, run directly with the options the dialog
        // stored, writes the same.
        const TMainSettings &s = MainSettings();
        const int end = s.ExportPageEnd == 0 ? pages : s.ExportPageEnd;
        const QString direct = dir.filePath(QStringLiteral("direct-") + QString::fromLatin1(e.file));
        if (e.type == retPng) {
            ExportReportToImage(&report, direct, e.type, s.ExportSeparateFiles, false, s.ExportGrayScale,
                                s.ExportPageStart, end, nullptr);
            EXPECT_EQ(QImageReader(file).size(), QImageReader(direct).size());
            EXPECT_EQ(QImage(file), QImage(direct));
        } else if (e.type == RetText || e.type == retHtml || e.type == retXls) {
            ExportReport(&report, direct, e.type, s.ExportSeparatePages, s.ExportHorzCellDiff, s.ExportVertCellDiff,
                         ExportDocumentInfo().DocTitle, ExportDocumentInfo().Author, s.ExportTextSeparator,
                         s.ExportLineSeparator, s.ExportEncoding, s.ExportPageStart, end, s.ExportSuppressBlankRows,
                         s.ExportSuppressBlankCols, nullptr, s.ExportTargetImageFormat, s.ExportLayout);
            EXPECT_EQ(bytes, contents(direct));
        }
    }

    // The PDF's text, in order.
    int exitCode = -1;
    runCupsTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), dir.filePath("list.pdf")}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    const QString text = runCupsTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), dir.filePath("list.pdf"), QStringLiteral("-")});
    EXPECT_LT(text.indexOf(QStringLiteral("name 1\n")), text.indexOf(QStringLiteral("name 200")));
    EXPECT_TRUE(QString::fromUtf8(contents(dir.filePath("list.txt"))).contains(QStringLiteral("name 200")));
    EXPECT_TRUE(QString::fromUtf8(contents(dir.filePath("list.html"))).contains(QStringLiteral("name 200")));

    // The prepared report opens with the same pages.
    TWZReport prepared;
    prepared.HeaderFromFile(dir.filePath("list.stt"));
    TPreviewImage target;
    ASSERT_TRUE(prepared.FormatPages(100, &target, nullptr, nullptr, nullptr));
    EXPECT_EQ(prepared.PageCount(), pages);
    prepared.UnloadPreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetExportFileOpener(previous);
}

namespace {

// The spreadsheets exported from the preview, read by programs other than
// the exporters: openpyxl reads the XLSX, LibreOffice turns the XLS into CSV.
class PreviewExportOfficeInterop : public PreviewPrintGui {
protected:
    QString exportFrom(TPreviewFrm &preview, QAction *item, const char *name)
    {
        prompts.clear();
        const QString file = dir.filePath(QString::fromLatin1(name));
        answerExportOptions(file, false);
        chooseExport(preview, item);
        EXPECT_EQ(prompts.size(), 1);
        EXPECT_EQ(preview.PanelText(0), QString());
        return file;
    }
};

// The text of every filled cell of every sheet, in sheet and row order.
QStringList workbookCells(const QString &file)
{
    const char *script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(json.dumps([str(c.value) for ws in wb.worksheets for row in ws.iter_rows() for c in row
                  if c.value is not None]))
)PY";
    const ProgramRun r = runWithTimeLimit(QStringLiteral("/usr/bin/python3"),
                                          {QStringLiteral("-c"), QString::fromUtf8(script), file}, 60000);
    EXPECT_TRUE(r.succeeded()) << r.err.toStdString();
    QStringList cells;
    for (const QJsonValue &v : QJsonDocument::fromJson(r.out).array())
        cells << v.toString().trimmed();
    return cells;
}

} // namespace

// A one-sheet export holds the detail rows once each, in the report's
// order, without the page header repeated between them.
TEST_F(PreviewExportOfficeInterop, TheSpreadsheetsHoldTheReportsRows)
{
    auto preview = formattedPreview();
    ASSERT_GT(report.PageCount(), 2);
    QStringList rows;
    for (int i = 1; i <= 200; ++i)
        rows << QStringLiteral("name %1").arg(i);

    const QStringList xlsx = workbookCells(exportFrom(*preview, preview->NXLSX, "list.xlsx"));
    EXPECT_EQ(xlsx, rows) << xlsx.join('|').toStdString();

    const QString xls = exportFrom(*preview, preview->NXLS, "list.xls");
    const OfficeConversion csv = convertWithOffice(xls, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                                   dir.filePath(QStringLiteral("csv")), {}, QStringLiteral("csv"));
    ASSERT_TRUE(csv.ok) << csv.log.toStdString();
    QFile in(csv.outputFile);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QStringList fields;
    for (const QString &line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n')))
        for (QString field : line.split(QLatin1Char(',')))
            if (!(field = field.remove(QLatin1Char('"')).trimmed()).isEmpty())
                fields << field;
    EXPECT_EQ(fields, rows) << fields.join('|').toStdString();
}

// Characters no font on the machine has: the PDF keeps them as text, and
// the message that the file was written says once which they were.
TEST_F(PreviewPrintGui, APdfWithCharactersWithoutAGlyphSaysWhichOnce)
{
    const QString han = QString::fromUtf8("A\u6F22\u5B57B");
    place<TWZLabel>(report.Bands[4], han, 120)->SetFontName(QStringLiteral("Arial"));
    auto preview = formattedPreview();
    const QString file = dir.filePath("glyphs.pdf");
    answerExportOptions(file, true);
    chooseExport(*preview, preview->NPDF);
    ASSERT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(prompts.size(), 1);
    const QString &message = prompts[0].Message;
    EXPECT_TRUE(message.startsWith(QStringLiteral("File %1 has been created.\n\n").arg(file))) << message.toStdString();
    EXPECT_EQ(message.count(QString::fromUtf8("\u6F22")), 1) << message.toStdString();
    EXPECT_EQ(prompts[0].Icon, MB_ICONEXCLAMATION);
    const QString text = runCupsTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // One on every row of the 200.
    EXPECT_EQ(text.count(han), 200) << text.left(2000).toStdString();
}

// A long export keeps the window alive: the progress goes by pages, the
// window's timers fire and it repaints meanwhile, and Esc or the status
// bar's Cancel button stops the export with no file left behind and the
// preview as it was, ready for the next export.
namespace {
class PreviewLongExportGui : public PreviewPrintGui {
protected:
    int rows() const override { return 10000; }
};
} // namespace

TEST_F(PreviewLongExportGui, ALongExportShowsItsProgressAndStopsOnEscOrCancelWithoutAFile)
{
    auto preview = formattedPreview();
    ASSERT_GT(report.PageCount(), 50);
    preview->MoveToPage(TPageMove::Next);
    const int shownPage = preview->CurPage;
    EXPECT_FALSE(preview->CancelExportBtn->isVisible());

    // What the user sees while an export runs.
    QList<int> percents;
    preview->StatusBar->OnProgressChange = [&percents](const QString &, int percent) {
        if (percent > 0 && (percents.isEmpty() || percents.last() != percent))
            percents << percent;
    };
    // The status bar while Cancel and the progress bar show, at the
    // window's width and narrowed: the hint stops before the progress bar,
    // drawn where the bar says (its last ink), and the panels end before
    // Cancel.
    int layoutsChecked = 0;
    QString layoutCheck;
    const auto checkStatusBar = [&](const QString &name) {
        TPreviewStatusBar *bar = preview->StatusBar;
        const QImage picture = grabImage(bar).convertToFormat(QImage::Format_RGB32);
        keepArtefact(picture, "app/preview", name);
        ++layoutsChecked;
        const QRect hint = bar->HintRect(), progress = bar->ProgressRect();
        const QRect cancel = preview->CancelExportBtn->geometry();
        ASSERT_FALSE(hint.isEmpty()) << "the hint shows";
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_LT(hint.right(), progress.left()) << "the hint runs under the progress bar";
        EXPECT_LT(progress.right(), bar->PanelRect(1).left());
        EXPECT_LT(bar->PanelRect(3).right(), cancel.left()) << "a panel runs under Cancel";
        EXPECT_LT(cancel.right(), bar->width());
        int ink = -1;
        for (int x = 0; x < progress.left(); ++x)
            for (int y = hint.top(); y <= hint.bottom(); ++y)
                if (qGray(picture.pixel(x, y)) < 128)
                    ink = x;
        EXPECT_GE(ink, hint.right() - bar->fontMetrics().horizontalAdvance(QStringLiteral(".")) - 1);
        EXPECT_LE(ink, hint.right() + 1);
    };
    enum class Stop { None, Escape, Cancel };
    int ticks = 0;
    int ticksWhileWriting = 0;
    int paintsWhileWriting = 0;
    int cancelShown = 0;
    bool pictured = false;
    Stop stopAt = Stop::None;
    int stopPercent = 0;
    QTimer timer(preview.get());
    timer.setInterval(5);
    timer.callOnTimeout([&] {
        ++ticks;
        if (percents.isEmpty() || percents.last() >= 100)
            return;
        ++ticksWhileWriting;
        if (preview->CancelExportBtn->isVisible() && ++cancelShown == 1 && !pictured) {
            pictured = true;
            keepArtefact(grabImage(preview.get()), "app/preview", "export-cancel");
        }
        if (!layoutCheck.isEmpty() && preview->CancelExportBtn->isVisible()
            && !preview->StatusBar->ProgressRect().isEmpty()) {
            checkStatusBar(layoutCheck);
            layoutCheck.clear();
        }
        if (stopAt == Stop::None || percents.last() < stopPercent)
            return;
        if (stopAt == Stop::Escape)
            QTest::keyClick(preview->ScrollBox1->viewport(), Qt::Key_Escape);
        else if (preview->CancelExportBtn->isVisible())
            QTest::mouseClick(preview->CancelExportBtn, Qt::LeftButton);
        stopAt = Stop::None;
    });
    struct PaintCounter : QObject {
        int *count;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &paintsWhileWriting;
    timer.start();

    const struct {
        QAction *item;
        const char *file;
        Stop stop;
    } runs[] = {
        {preview->NXLSX, "many.xlsx", Stop::None},        {preview->NXLSX, "stopped.xlsx", Stop::Escape},
        {preview->NPDF, "stopped.pdf", Stop::Escape},     {preview->NText, "stopped.txt", Stop::Escape},
        {preview->NXLSX, "cancelled.xlsx", Stop::Cancel}, {preview->NPDF, "cancelled.pdf", Stop::Cancel},
        {preview->NText, "cancelled.txt", Stop::Cancel},  {preview->NPDF, "after.pdf", Stop::None},
    };
    // The first run is checked at the window's width, the second with the
    // window as narrow as it goes.
    const QSize wide = preview->size();
    const auto barWidthIs = [&](auto accept) {
        return QTest::qWaitFor([&] { return accept(preview->StatusBar->width()); });
    };
    for (const auto &run : runs) {
        const bool narrow = &run == &runs[1];
        layoutCheck = &run == &runs[0] ? QStringLiteral("export-cancel-status-bar")
                      : narrow         ? QStringLiteral("export-cancel-status-bar-narrow")
                                       : QString();
        if (narrow) {
            preview->resize(1, wide.height());
            EXPECT_TRUE(barWidthIs([&](int width) { return width < wide.width() - 80; }));
        }
        SCOPED_TRACE(run.file);
        const QString file = dir.filePath(QString::fromLatin1(run.file));
        prompts.clear();
        percents.clear();
        ticksWhileWriting = 0;
        paintsWhileWriting = 0;
        cancelShown = 0;
        stopAt = run.stop;
        stopPercent = 20;
        preview->StatusBar->installEventFilter(&counter);
        answerExportOptions(file, false);
        chooseExport(*preview, run.item);
        preview->StatusBar->removeEventFilter(&counter);
        if (narrow) {
            preview->resize(wide);
            EXPECT_TRUE(barWidthIs([&](int width) { return width == wide.width(); }));
        }

        ASSERT_GE(percents.size(), 2) << "progress by pages";
        EXPECT_GT(ticksWhileWriting, 0) << "the window's timer fired while the file was written";
        EXPECT_GT(paintsWhileWriting, 0) << "the progress was painted while the file was written";
        EXPECT_GT(cancelShown, 0) << "Cancel was there while the file was written";
        EXPECT_FALSE(preview->CancelExportBtn->isVisible());
        EXPECT_EQ(preview->PanelText(0), QString());
        EXPECT_TRUE(preview->ToolPanel->isEnabled());
        // Nor a temporary file beside it.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
        if (run.stop == Stop::None) {
            EXPECT_EQ(percents.last(), 100);
            ASSERT_EQ(prompts.size(), 1);
            EXPECT_EQ(prompts[0].Message, QStringLiteral("File %1 has been created.").arg(file));
            EXPECT_TRUE(QFileInfo::exists(file));
            continue;
        }
        EXPECT_EQ(stopAt, Stop::None) << "the export was stopped";
        EXPECT_LT(percents.last(), 100);
        EXPECT_TRUE(prompts.isEmpty()) << prompts.value(0).Message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
        // The preview goes on where it was.
        EXPECT_TRUE(preview->isVisible());
        EXPECT_EQ(preview->CurPage, shownPage);
        EXPECT_TRUE(report.InPreview());
    }
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(layoutsChecked, 2);
    clickButton(preview->NextBtn);
    EXPECT_EQ(preview->CurPage, shownPage + 1);
}

TEST_F(PreviewPrintGui, AnExportThatCannotBeWrittenSaysWhyAndLeavesNoFile)
{
    auto preview = formattedPreview();
    QStringList opened;
    const TFileOpener previous = SetExportFileOpener([&](const QString &file) {
        opened << file;
        return true;
    });
    MainSettings().LastExportType = retStt;
    for (const char *name : {"list.pdf", "list.txt"}) {
        SCOPED_TRACE(name);
        prompts.clear();
        const QString file = dir.filePath(QStringLiteral("missing/") + QString::fromLatin1(name));
        answerExportOptions(file, true);
        chooseExport(*preview, QString::fromLatin1(name).endsWith(u".pdf") ? preview->NPDF : preview->NText);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].Message.startsWith(QStringLiteral("Cannot write the file.\nMessage:\n\n")))
            << prompts[0].Message.toStdString();
        EXPECT_GT(prompts[0].Message.size(), QStringLiteral("Cannot write the file.\nMessage:\n\n").size());
        EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(preview->PanelText(0), QString());
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(MainSettings().LastExportType, retStt);
    // The preview stays usable.
    EXPECT_TRUE(preview->isVisible());
    EXPECT_TRUE(report.InPreview());
    SetExportFileOpener(previous);
}

TEST_F(PreviewPrintGui, AFileTheDesktopCannotOpenIsReportedWithTheOpenersReason)
{
    auto preview = formattedPreview();
    // This test watches the real opener instead of the program's stand-in.
    const TFileOpener standIn = SetExportFileOpener({});
    const auto restoreStandIn = qScopeGuard([&standIn] { SetExportFileOpener(standIn); });
    // The desktop's own opener, found on the PATH: one that says it has no
    // handler among lines of noise, one whose handler refuses silently, one
    // that opens, and none. A failure is one message: the reason in a
    // sentence, the opener's last words in brackets, never its whole output.
    const QString bin = dir.filePath("bin");
    QDir().mkpath(bin);
    const QByteArray savedPath = qgetenv("PATH");
    const auto restorePath = qScopeGuard([&savedPath] { qputenv("PATH", savedPath); });
    const auto opener = [&bin](const QByteArray &script) {
        QFile file(bin + "/xdg-open");
        file.remove();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    struct Case {
        QByteArray script;
        QString reason;
    };
    const QList<Case> cases{
        {"echo 'Error: no \"view\" rule for type \"application/pdf\" passed its test case' >&2\n"
         "echo '/usr/bin/xdg-open: 882: www-browser: not found' >&2\n"
         "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n",
         "No program to open files of this kind is set up on this desktop (no method available for opening "
         "'%1')."},
        {"exit 4\n", "The program the desktop chose for it could not open it."},
        // A browser's log line or the shell's trace is no reason a user can read.
        {"echo '/usr/bin/xdg-open: 882: firefox: not found' >&2\n"
         "echo '[1208:1208:1217/044836.064778:ERROR:zygote_host_impl_linux.cc:103] Running as root without "
         "--no-sandbox is not supported.' >&2\nexit 4\n",
         "The program the desktop chose for it could not open it."},
        // Nor is the signal that ended the browser, however the shell words it.
        {"/bin/sh -c 'kill -TRAP $$'\nexit 4\n", "The program the desktop chose for it could not open it."},
        {"echo '/usr/bin/xdg-open: line 1063: 4242 Trace/breakpoint trap (core dumped) firefox \"$@\"' >&2\n"
         "exit 4\n",
         "The program the desktop chose for it could not open it."},
        {"echo 'Segmentation fault (core dumped)' >&2\nexit 4\n",
         "The program the desktop chose for it could not open it."},
        {"echo \"$1\" > '" + QFile::encodeName(bin) + "/opened'\nexit 0\n", QString()},
        {QByteArray(), "The desktop has no program to open files with (xdg-open was not found)."},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(i);
        if (c.script.isEmpty())
            QFile::remove(bin + "/xdg-open");
        else
            opener(c.script);
        qputenv("PATH", bin.toUtf8());
        prompts.clear();
        const QString file = dir.filePath(QStringLiteral("opened-%1.pdf").arg(i));
        answerExportOptions(file, true);
        chooseExport(*preview, preview->NPDF);
        ASSERT_TRUE(QFileInfo::exists(file));
        ASSERT_GE(prompts.size(), 1);
        EXPECT_EQ(prompts[0].Message, QStringLiteral("File %1 has been created.").arg(file));
        if (c.reason.isEmpty()) {
            // QTRY_ only waits here; the check after it decides.
            [&] { QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(bin + "/opened"), 10000); }();
            ASSERT_TRUE(QFileInfo::exists(bin + "/opened"));
            QFile opened(bin + "/opened");
            ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromLocal8Bit(opened.readAll()).trimmed(), file);
            // An opener that did its work adds nothing.
            QTest::qWait(300);
            EXPECT_EQ(prompts.size(), 1);
            continue;
        }
        [&] { QTRY_COMPARE_WITH_TIMEOUT(prompts.size(), 2, 10000); }();
        ASSERT_EQ(prompts.size(), 2);
        const QString reason = c.reason.contains("%1") ? c.reason.arg(file) : c.reason;
        EXPECT_EQ(prompts[1].Message, QStringLiteral("File %1 could not be opened. %2").arg(file, reason));
        EXPECT_EQ(prompts[1].Icon, MB_ICONEXCLAMATION);
    }
}

// What the desktop's opener says comes as one message, never on top of
// another one: an opener that fails while the next export's message is on
// the screen is told once that message has been answered. Help that cannot
// be opened says so.
TEST_F(PreviewPrintGui, AnOpenersFailureWaitsForTheMessageOnTheScreenAndHelpSaysWhenItCannotOpen)
{
    auto preview = formattedPreview();
    const TFileOpener standIn = SetExportFileOpener({});
    const auto restoreStandIn = qScopeGuard([&standIn] { SetExportFileOpener(standIn); });
    const QString bin = dir.filePath("bin");
    QDir().mkpath(bin);
    const QByteArray savedPath = qgetenv("PATH");
    const auto restorePath = qScopeGuard([&savedPath] { qputenv("PATH", savedPath); });
    {
        QFile file(bin + "/xdg-open");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nsleep 0.5\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("PATH", (bin + QLatin1Char(':') + QString::fromLocal8Bit(savedPath)).toLocal8Bit());

    // Every message is recorded with whether a message box was open then;
    // the second export's message is a real box, answered after a while.
    struct Told {
        QString message;
        bool overABox;
    };
    QList<Told> told;
    const TScopedPromptHandler recorder([&](const TPromptRequest &request) -> std::optional<int> {
        if (request.Dialog == u"ExportOptions")
            return std::nullopt;
        told << Told{request.Message, TPromptFrm::Current() != nullptr};
        if (request.Message.contains(u"second.txt"))
            return std::nullopt;
        return EscapeAnswer(request.Buttons);
    });
    const QString first = dir.filePath("first.pdf");
    const QString second = dir.filePath("second.txt");
    answerExportOptions(first, true);
    chooseExport(*preview, preview->NPDF);
    // The user reads the second message for a second and a half.
    QTimer reader;
    reader.setInterval(100);
    int reading = 0;
    reader.callOnTimeout([&] {
        TPromptFrm *box = TPromptFrm::Current();
        if (!box || ++reading < 15)
            return;
        reader.stop();
        for (TWZButton *button : box->findChildren<TWZButton *>())
            if (button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            }
    });
    reader.start();
    answerExportOptions(second, false);
    chooseExport(*preview, preview->NText);
    [&] { QTRY_COMPARE_WITH_TIMEOUT(told.size(), 3, 10000); }();
    ASSERT_EQ(told.size(), 3);
    EXPECT_EQ(told[0].message, QStringLiteral("File %1 has been created.").arg(first));
    EXPECT_EQ(told[1].message, QStringLiteral("File %1 has been created.").arg(second));
    EXPECT_EQ(told[2].message,
              QStringLiteral("File %1 could not be opened. No program to open files of this kind is set up on this "
                             "desktop (no method available for opening '%1').")
                  .arg(first));
    EXPECT_FALSE(told[2].overABox) << "told on top of the second export's message";

    // Help: the page the opener cannot open is told in a sentence.
    told.clear();
    InstallDesktopHelpOpener();
    const auto restoreHelp = qScopeGuard([] {
        SetHelpOpener({});
        SetOnlineHelpBaseAddress(QString());
    });
    SetOnlineHelp(true);
    SetOnlineHelpBaseAddress(QStringLiteral("https://help.example.org/docs/"));
    {
        QFile file(bin + "/xdg-open");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\necho '[1316:1316:1217/044839.329379:ERROR:zygote_host_impl_linux.cc:103] Running as "
                   "root without --no-sandbox is not supported.' >&2\nexit 4\n");
    }
    QTest::mouseClick(preview->HelpBtn, Qt::LeftButton);
    [&] { QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 10000); }();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].message,
              QStringLiteral("Help could not be shown. The program the desktop chose for it could not open it."));
}

TEST_F(PreviewPrintGui, TheMainWindowsPdfIsWrittenWhileThePagesAreFormatted)
{
    UpdatePageMetrics();
    MainSettings().ExportPageStart = 1;
    MainSettings().ExportPageEnd = 0;
    const QString file = dir.filePath("while.pdf");
    TPreviewFrm preview(host, &report);
    preview.ExternalExpType = retPdf;
    preview.ExternalExpFileName = file;
    showActive(&preview);
    QTRY_VERIFY_WITH_TIMEOUT(!preview.Formatting, 30000);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, QStringLiteral("File %1 has been created.").arg(file));
    // The same document as the export of the formatted pages, but for the
    // time it was made.
    const QString afterwards = dir.filePath("afterwards.pdf");
    const std::unique_ptr<TwzReportExport> exporter = CreateReportExport(&report, afterwards, retPdf, false, 0, 0,
                                                                         ExportDocumentInfo().DocTitle,
                                                                         ExportDocumentInfo().Author, ',',
                                                                         QStringLiteral("\n"), QString(), -1, -1, false,
                                                                         false, {}, QString(), QString());
    ASSERT_TRUE(exporter->Execute());
    const auto undated = [](QByteArray pdf) {
        const qsizetype at = pdf.indexOf("/CreationDate (D:");
        return at < 0 ? pdf : pdf.remove(at, pdf.indexOf(')', at) - at + 1);
    };
    const QByteArray written = contents(file);
    EXPECT_EQ(undated(written), undated(contents(afterwards)));
    EXPECT_TRUE(written.startsWith("%PDF"));
    const QString text = tool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("name 200"))) << text.toStdString();
}

TEST_F(PreviewPrintGui, TheMainWindowsExportRunsOnceAfterFormatting)
{
    UpdatePageMetrics();
    // An end page of 0 is the last page.
    MainSettings().ExportPageEnd = 0;
    const QString file = dir.filePath("after.txt");
    TPreviewFrm preview(host, &report);
    preview.ExternalExpType = RetText;
    preview.ExternalExpFileName = file;
    showActive(&preview);
    QTRY_VERIFY_WITH_TIMEOUT(!preview.Formatting, 30000);
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(QString::fromUtf8(contents(file)).contains(QStringLiteral("name 200")));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, QStringLiteral("File %1 has been created.").arg(file));
    // Formatting again (another printer) exports no more.
    QFile::remove(file);
    preview.CloseReport(true);
    preview.InitImage();
    preview.FormatReport();
    host.Running = false;
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(prompts.size(), 1);
}

// A report on a paper other than the queue's default: the print dialog left
// as it was asks nothing and prints on that paper; a paper chosen in the
// dialog's page settings is asked about and printed on.
TEST_F(PreviewPrintGui, OnlyAPaperChosenInThePrintDialogChangesThePaper)
{
    TABULIX_REQUIRE_PRIVATE_CUPS(cups);
    spool = cups.spoolFolder();
    const QString letterQueue = QStringLiteral("TabulixLetter");
    ASSERT_TRUE(cups.addQueue(letterQueue, QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"),
                              QString(), true))
        << cups.error.toStdString();
    SetPrinterBackend(nullptr);
    int jobs = 0;
    const struct {
        const char *paper, *points;
    } papers[] = {{"A4", "595 x 842"}, {"A5", "420 x 595"}, {"Legal", "612 x 1008"}};
    for (const auto &paper : papers) {
        SCOPED_TRACE(paper.paper);
        report.PageOptions()->SetPaperSizeName(QString::fromLatin1(paper.paper));
        report.ApplyPageSettings(QString());
        auto preview = formattedPreview();
        prompts.clear();
        answerPrintDialog(letterQueue);
        print(*preview, TPrintCommand::Dialog);
        EXPECT_EQ(printerChangeQuestions(), 0);
        EXPECT_EQ(GetPrinterPaperName(), QString::fromLatin1(paper.paper));
        const QString job = keep(printed(jobs++, letterQueue), "kept.pdf");
        EXPECT_TRUE(tool(QStringLiteral("pdfinfo"), {job}).contains(QString::fromLatin1(paper.points)));
        preview->close();
    }

    // Letter chosen in the page settings: asked, formatted again, printed
    // on Letter.
    auto preview = formattedPreview();
    prompts.clear();
    printerChangeAnswer = IDOK;
    whenShown<QPrintDialog>([&](QPrintDialog *dialog) {
        whenShown<QDialog>([](QDialog *settings) {
            bool picked = false;
            for (QComboBox *box : settings->findChildren<QComboBox *>()) {
                const int index = box->findText(QStringLiteral("Letter"));
                if (box->objectName() == u"pageSizeCombo" && index >= 0) {
                    box->setCurrentIndex(index);
                    picked = true;
                }
            }
            EXPECT_TRUE(picked);
            auto *buttons = settings->findChild<QDialogButtonBox *>();
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        auto *properties = dialog->findChild<QPushButton *>(QStringLiteral("properties"));
        ASSERT_NE(properties, nullptr);
        QTest::mouseClick(properties, Qt::LeftButton);
        QCoreApplication::processEvents();
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    print(*preview, TPrintCommand::Dialog);
    EXPECT_EQ(printerChangeQuestions(), 1);
    EXPECT_EQ(GetPrinterPaperName(), "Letter");
    const QString job = keep(printed(jobs++, letterQueue), "letter.pdf");
    const QString info = tool(QStringLiteral("pdfinfo"), {job});
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 792"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(report.PageCount()))));
}
