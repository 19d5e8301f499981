#include "app/dialogs/ExpOptions.h"
#include "app/dialogs/RepWarn.h"
#include "app/preview/FindDialog.h"
#include "app/preview/PreviewStatusBar.h"
#include "app/preview/repview.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/app/preview/PreviewTestSupport.h"
#include "tests/app/services/AppTestSupport.h"
#include "tests/support/DiskFloorSupport.h"
#include "tests/support/ServerClients.h"
#include "tests/wzreport/engine/PageTestSupport.h"

#include "app/services/AppStartup.h"
#include "app/services/CommandLine.h"
#include "platform/data/SqlConnection.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Printer.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzMenus.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Chooses a zoom from the zoom button's drop-down, as the user does.
void chooseZoom(TPreviewFrm &preview, int zoom)
{
    const QByteArray name = "NZoom" + QByteArray::number(zoom);
    chooseFromDropDown(preview.SizeBtn, preview.SizePopup, namedPart<QAction>(preview, name.constData()));
    QCoreApplication::processEvents();
}

} // namespace

// --- rules of the window -------------------------------------------------------------------

TEST(PreviewRules, ZoomStepsOfTheCommandsAndTheWheel)
{
    const struct {
        int from, in, out;
    } steps[] = {{10, 25, 100},  {25, 50, 10},   {50, 75, 25}, {75, 100, 50},
                 {100, 125, 75}, {125, 25, 100}, {95, 25, 100}};
    for (const auto &s : steps) {
        EXPECT_EQ(ZoomInStep(s.from), s.in) << s.from;
        EXPECT_EQ(ZoomOutStep(s.from), s.out) << s.from;
    }
    // Down from 100 in fives to 5, then 4, where it stops.
    QList<int> down;
    for (int zoom = 100, next; (next = WheelZoomStep(zoom, true)) != zoom; zoom = next)
        down << next;
    QList<int> expected;
    for (int zoom = 95; zoom >= 5; zoom -= 5)
        expected << zoom;
    expected << 4;
    EXPECT_EQ(down, expected);
    // Up never passes 100, from anywhere.
    EXPECT_EQ(WheelZoomStep(4, false), 9);
    EXPECT_EQ(WheelZoomStep(98, false), 100);
    EXPECT_EQ(WheelZoomStep(100, false), 100);
    EXPECT_EQ(WheelZoomStep(125, false), 125);
}

TEST(PreviewRules, OnlyWebAndMailAddressesOpen)
{
    const struct {
        const char *link;
        bool opens;
    } links[] = {
        {"https://example.org/a?b=1", true},
        {"HTTP://example.org", true},
        {"mailto:someone@example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"example.org", false},
        {"ftp://example.org/file", false},
        {"http://", false},
        {"", false},
    };
    for (const auto &l : links)
        EXPECT_EQ(OpenableHyperlink(QString::fromUtf8(l.link)).isValid(), l.opens) << l.link;

    QList<QUrl> opened;
    const THyperlinkOpener previous = SetHyperlinkOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    EXPECT_FALSE(OpenHyperlink(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_TRUE(OpenHyperlink(QUrl(QStringLiteral("https://example.org"))));
    SetHyperlinkOpener(previous);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org"))});
}

TEST(PreviewRules, VariableStartValuesOfTheCommandLine)
{
    const struct {
        QStringList arguments;
        QStringList values;
    } cases[] = {
        // Names trimmed; values as they stand, the last one trimmed.
        {{"report.wzr", "/varnames=A%#%B", "/varvalues= 1 %#% 2 "}, {"A= 1 ", "B=2"}},
        {{"/VARVALUES=x%#%y", "/VarNames= first %#% second "}, {"first=x", "second=y"}},
        // The first of each kind counts once both are found.
        {{"/varnames=A", "/varvalues=1", "/varnames=B", "/varvalues=2"}, {"A=1"}},
        // Invalid and repeated names are left out; a missing value is empty.
        {{"/varnames=A%#%1X%#%a%#%B%#%C", "/varvalues=1%#%2%#%3%#%4"}, {"A=1", "B=4", "C="}},
        {{"/varnames=  ", "/varvalues=1"}, {}},
        {{"/varvalues=1"}, {}},
        // The "-" form of the switches, as the command line accepts it.
        {{"-varnames=A%#%B", "-VarValues=1%#%2"}, {"A=1", "B=2"}},
        {{"-varnames=A", "/varvalues=x"}, {"A=x"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CommandLineVariableValues(c.arguments), c.values) << c.arguments.join(' ').toStdString();
}

// --- the window over a report of 1,000 rows -------------------------------------------------

TEST_F(PreviewGui, TheSeparateWindowShowsTheEnginesFirstPageAndItsCount)
{
    engineRun({1, 2});
    ASSERT_GT(enginePages, 10);

    TPreviewFrm preview(host, &report);
    EXPECT_TRUE(preview.Formatting);
    EXPECT_EQ(preview.PanelText(0), "Formatting... (Press Esc to cancel)");
    preview.show();
    // The start message formats once.
    QTRY_VERIFY(!preview.Formatting);
    QCoreApplication::processEvents();
    EXPECT_TRUE(preview.isVisible());
    EXPECT_FALSE(host.Running);
    EXPECT_EQ(report.PageCount(), enginePages);
    EXPECT_EQ(preview.PanelText(2), QStringLiteral("Page 1 of %1").arg(enginePages));
    EXPECT_EQ(preview.PanelText(3), "0 warning(s)");
    EXPECT_EQ(preview.PanelText(0), "Use Ctrl + mouse wheel to zoom in/out");
    EXPECT_TRUE(preview.PanelText(1).contains(':'));
    EXPECT_FALSE(preview.FirstBtn->isEnabled());
    EXPECT_TRUE(preview.NextBtn->isEnabled());
    EXPECT_TRUE(preview.LastBtn->isEnabled());
    EXPECT_TRUE(preview.PrintBtn->isEnabled());
    EXPECT_TRUE(preview.SaveBtn->isEnabled());
    // The context menu, opened by a right click on the page, follows the buttons.
    rightClick(preview.Image1, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.PopupMenu->isVisible(); })) << "the context menu opens";
    EXPECT_FALSE(preview.NFirstPage->isEnabled());
    EXPECT_TRUE(preview.NNextPage->isEnabled());
    EXPECT_TRUE(preview.NLastPage->isEnabled());
    EXPECT_TRUE(preview.NExport->isEnabled());
    EXPECT_TRUE(preview.NPopupPrint->isEnabled());
    EXPECT_TRUE(preview.NZoom->isEnabled());
    EXPECT_TRUE(preview.NFind->isEnabled());
    QTest::keyClick(preview.PopupMenu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview.PopupMenu->isVisible(); }));
    // The zoom button's drop-down is built anew from the Zoom items each
    // time it opens.
    for (int opening = 0; opening < 2; ++opening) {
        QTest::mouseClick(preview.SizeBtn, Qt::LeftButton, {},
                          QPoint(preview.SizeBtn->width() - 4, preview.SizeBtn->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview.SizePopup->isVisible(); })) << "the drop-down opens";
        QTest::keyClick(preview.SizePopup, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !preview.SizePopup->isVisible(); }));
    }
    EXPECT_EQ(preview.SizePopup->actions(), preview.NZoom->actions());
    EXPECT_EQ(preview.SizePopup->actions().size(), 9);

    const QImage page1 = preview.Image1->Image().Picture();
    EXPECT_EQ(differingPixels(page1, enginePictures[1]), 0);
    // What the control paints is that picture.
    const QImage shown = grabImage(preview.Image1).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(differingPixels(shown, enginePictures[1].convertToFormat(QImage::Format_RGB32)), 0);
    keepArtefact(grabImage(&preview), "app/preview", "separate-page1");
    // Under a real X server (xvfb-run with QT_QPA_PLATFORM=xcb) the screen
    // as a person would see it.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QTest::qWait(200);
        keepArtefact(preview.screen()->grabWindow(0).toImage(), "app/preview", "separate-screen");
    }

    clickButton(preview.NextBtn);
    EXPECT_EQ(preview.CurPage, 2);
    EXPECT_EQ(differingPixels(preview.Image1->Image().Picture(), enginePictures[2]), 0);
    EXPECT_EQ(preview.PanelText(2), QStringLiteral("Page 2 of %1").arg(enginePages));
    EXPECT_TRUE(preview.FirstBtn->isEnabled());
    clickButton(preview.LastBtn);
    EXPECT_EQ(preview.CurPage, enginePages);
    EXPECT_FALSE(preview.NextBtn->isEnabled());
    EXPECT_FALSE(preview.LastBtn->isEnabled());
    clickButton(preview.FirstBtn);
    EXPECT_EQ(differingPixels(preview.Image1->Image().Picture(), enginePictures[1]), 0);

    // Closing ends the report's preview state.
    EXPECT_TRUE(report.InPreview());
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_FALSE(report.InPreview());
}

TEST_F(PreviewGui, StatusPanelsShowTheirWholeTextsAndPrintShowsAPrinter)
{
    TPreviewFrm preview(host, &report);
    preview.show();
    QTRY_VERIFY(!preview.Formatting);
    ASSERT_FALSE(preview.Formatting);
    QCoreApplication::processEvents();
    ASSERT_EQ(preview.PanelText(3), "0 warning(s)");

    // Each sunken panel's text ends inside the panel, drawn whole: its last
    // ink lies where the text measured in the bar's font ends.
    const QImage bar = grabImage(preview.StatusBar).convertToFormat(QImage::Format_RGB32);
    const QFontMetrics metrics = preview.StatusBar->fontMetrics();
    for (int panel = 1; panel <= 3; ++panel) {
        SCOPED_TRACE(panel);
        const QString text = preview.PanelText(panel);
        ASSERT_FALSE(text.isEmpty());
        const QRect r = preview.StatusBar->PanelRect(panel);
        const int textEnd = r.left() + 3 + metrics.horizontalAdvance(text);
        EXPECT_LE(textEnd, r.right() - 1);
        EXPECT_LE(r.right(), preview.StatusBar->width());
        int ink = -1;
        for (int x = r.left() + 1; x < r.right(); ++x)
            for (int y = r.top() + 1; y < r.bottom(); ++y)
                if (qGray(bar.pixel(x, y)) < 128)
                    ink = x;
        EXPECT_GE(ink, textEnd - metrics.horizontalAdvance(text.right(1)) - 1);
        EXPECT_LE(ink, textEnd + 1);
    }
    keepArtefact(bar, "app/preview", "status-bar");

    // The print button shows the program's printer (as the editors' print
    // command does, tests/app/main/MainPreviewTest.cpp), not the list
    // picture it had.
    EXPECT_EQ(preview.PrintBtn->Glyph(), ControlImage(17));
    EXPECT_NE(preview.PrintBtn->Glyph(),
              preview.style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16).toImage());
    keepArtefact(grabImage(preview.ToolPanel), "app/preview", "tool-bar");
}

namespace {

// The first column with ink inside a rectangle of a picture, or -1.
int firstInkColumn(const QImage &picture, const QRect &area)
{
    const QRect r = area & picture.rect();
    for (int x = r.left(); x <= r.right(); ++x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (qGray(picture.pixel(x, y)) < 192)
                return x;
    return -1;
}

} // namespace

TEST_F(PreviewGui, ZoomedTextsKeepTheirFirstLetterWhole)
{
    // Words whose first letter has ink at its very left, at 80 mm and a
    // little to its right, one a row, so that once scaled they start at
    // many fractions of a pixel.
    TWZReport zoomed;
    useRows(zoomed);
    zoomed.Bands[0]->SetHeightMM(60);
    const QStringList words{"West", "Total", "Wages", "Tax", "Week", "Trade", "Wool", "Tea", "Wine", "Tin"};
    for (int i = 0; i < words.size(); ++i)
        place<TWZLabel>(zoomed.Bands[0], words[i], 80 + 0.13f * i, 5.0f * i + 12);
    TPreviewFrm preview(host, &zoomed);
    preview.show();
    QTRY_VERIFY(!preview.Formatting);
    ASSERT_FALSE(preview.Formatting);
    QList<QRect> boxes;
    for (const QString &word : words)
        boxes << boxOf(preview, word);

    for (const int zoom : {50, 75, 25}) {
        SCOPED_TRACE(zoom);
        chooseZoom(preview, zoom);
        const QImage page = preview.Image1->Image().Picture();
        const QImage shown = preview.Image2->Image().Picture().convertToFormat(QImage::Format_RGB32);
        // The same words drawn on the same scaling without any clipping.
        QImage unclipped(shown.size(), QImage::Format_RGB32);
        unclipped.fill(Qt::white);
        {
            TCanvas canvas(&unclipped);
            SetCanvasScaling(canvas, page.width(), page.height(), shown.width() - 4, shown.height() - 4);
            canvas.SetViewportOrg(QPoint(1, 1));
            TFont font;
            font.Name = zoomed.ReportOptions()->FontName();
            font.setPixelsPerInch(ScreenPixelsPerInchX);
            font.setHeight(-int(std::lround(8.0 * ScreenPixelsPerInchX / 72)));
            QPainter &painter = canvas.painter();
            painter.setFont(font.toQFont(font.PixelsPerInch()));
            painter.setPen(Qt::black);
            for (int i = 0; i < words.size(); ++i)
                painter.drawText(QRect(boxes[i].left() + 2, boxes[i].top(), 2000, boxes[i].height()),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, words[i]);
        }
        const double sx = double(shown.width() - 4) / page.width();
        const double sy = double(shown.height() - 4) / page.height();
        for (int i = 0; i < words.size(); ++i) {
            SCOPED_TRACE(words[i].toStdString());
            const QRect area(QPoint(int(1 + boxes[i].left() * sx) - 2, int(1 + boxes[i].top() * sy)),
                             QPoint(int(1 + (boxes[i].left() + 40) * sx), int(1 + boxes[i].bottom() * sy)));
            const int expected = firstInkColumn(unclipped, area);
            ASSERT_GE(expected, 0);
            EXPECT_EQ(firstInkColumn(shown, area), expected);
        }
        if (zoom == 50)
            keepArtefact(shown.copy(
                             QRect(QPoint(int(1 + (boxes[0].left() - 20) * sx), int(1 + (boxes[0].top() - 10) * sy)),
                                   QPoint(int(1 + (boxes[0].left() + 120) * sx),
                                          int(1 + (boxes.last().bottom() + 10) * sy)))),
                         "app/preview", "zoom-50-first-letters");
    }
}

TEST_F(PreviewGui, ZoomCommandsKeysAndTheWheel)
{
    TPreviewFrm preview(host, &report);
    showActive(&preview);
    QTRY_VERIFY(!preview.Formatting);
    const QSize page = preview.Image1->Image().Picture().size();

    chooseZoom(preview, 10);
    EXPECT_FALSE(preview.Image1->isVisible());
    ASSERT_TRUE(preview.Image2);
    EXPECT_TRUE(preview.Image2->isVisible());
    EXPECT_EQ(preview.Image2->Image().Picture().size(), QSize(qRound(page.width() * 0.1), qRound(page.height() * 0.1)));
    EXPECT_EQ(preview.Image2->pos(), QPoint(6, 6));
    EXPECT_FALSE(preview.NZoomOut->isEnabled());
    QTest::keyClick(&preview, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(preview.ZoomFactor, 25);
    EXPECT_EQ(preview.SizeBtn->Caption(), "25%");
    EXPECT_TRUE(preview.ZoomItems[4]->isChecked());
    // The small page shows the page: something darker than white inside.
    const QImage small = preview.Image2->Image().Picture();
    EXPECT_LT(countPixels(small, small.rect().adjusted(4, 4, -4, -4), qRgb(255, 255, 255)),
              (small.width() - 8) * (small.height() - 8));
    keepArtefact(grabImage(&preview), "app/preview", "zoom25");

    chooseZoom(preview, 125);
    EXPECT_FALSE(preview.NZoomIn->isEnabled());
    QTest::keyClick(&preview, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(preview.ZoomFactor, 100);
    EXPECT_TRUE(preview.Image1->isVisible());
    EXPECT_FALSE(preview.Image2->isVisible());
    EXPECT_TRUE(preview.ZoomItems[1]->isChecked());

    // Ctrl with the wheel, on the scroll box.
    QWidget *viewport = preview.ScrollBox1->viewport();
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    };
    QList<int> seen;
    for (int i = 0; i < 25; ++i) {
        wheel(-120, Qt::ControlModifier);
        seen << preview.ZoomFactor;
    }
    EXPECT_EQ(seen.mid(0, 3), (QList<int>{95, 90, 85}));
    EXPECT_EQ(seen.mid(17, 4), (QList<int>{10, 5, 4, 4}));
    EXPECT_FALSE(preview.ZoomItems[0]->isChecked() || preview.ZoomItems[5]->isChecked());
    for (int i = 0; i < 30; ++i)
        wheel(120, Qt::ControlModifier);
    EXPECT_EQ(preview.ZoomFactor, 100);
    // Ctrl with Shift is not a zoom; the plain wheel scrolls six steps.
    wheel(-120, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(preview.ZoomFactor, 100);
    QScrollBar *bar = preview.ScrollBox1->verticalScrollBar();
    preview.resize(600, 400);
    QCoreApplication::processEvents();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(bar->value(), std::min(bar->maximum(), 6 * bar->singleStep()));
    // The keys reach the window through whatever holds its focus (after the
    // zoom button's drop-down, that button).
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && preview.isAncestorOf(focus));
    QTest::keyClick(focus, Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(focus, Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), std::max(0, bar->maximum() - 28 * bar->singleStep()));
    QTest::keyClick(focus, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(PreviewGui, LastWhileFormattingAndEscStoppingIt)
{
    engineRun({5});
    TPreviewFrm preview(host, &report);
    QList<int> lastAt;
    const auto inner = report.OnAfterFormatPage;
    report.OnAfterFormatPage = [&](QObject *sender, qint32 count, bool &abort) {
        if (count == 2 || count == 7) {
            // A click on a button still disabled does nothing, as for the user.
            QTest::mouseClick(preview.LastBtn, Qt::LeftButton, {}, preview.LastBtn->rect().center());
            lastAt << preview.CurPage;
        }
        if (count == 7) {
            EXPECT_EQ(differingPixels(preview.Image1->Image().Picture(), enginePictures[5]), 0);
        }
        if (count == 9)
            QCoreApplication::postEvent(preview.ScrollBox1->viewport(),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        inner(sender, count, abort);
        if (count == 8) {
            EXPECT_EQ(preview.PanelText(2), "Page 5 of 8");
        }
    };
    preview.show();
    QTRY_VERIFY(!preview.Formatting);
    // At 2 pages Last stays; at 7 it shows page 5.
    EXPECT_EQ(lastAt, (QList<int>{1, 5}));
    // Esc stopped the formatting at the next page and closed the window.
    EXPECT_EQ(report.PageCount(), 8);
    EXPECT_FALSE(host.Running);
    QTRY_VERIFY(!preview.isVisible());
    EXPECT_FALSE(report.InPreview());
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(PreviewGui, AFormattingErrorIsShownAndClosesTheWindow)
{
    place<TWZExpression>(report.Bands[4], "no_such_function(1)", 100);
    TPreviewFrm preview(host, &report);
    preview.show();
    QTRY_VERIFY(!preview.Formatting);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_EQ(prompts[0].Buttons, MB_OK);
    EXPECT_TRUE(prompts[0].Message.contains("Calculation error")) << prompts[0].Message.toStdString();
    QTRY_VERIFY(!preview.isVisible());
    EXPECT_FALSE(host.Running);
    EXPECT_FALSE(report.InPreview());
}

// A page file that would leave the disk below its floor stops the
// formatting with a message that says why, and the window closes as after
// any other formatting error.
TEST_F(PreviewGui, APageFileAtTheDiskFloorStopsFormattingWithAMessage)
{
    ScopedDiskRoom room(0);
    TPreviewFrm preview(host, &report);
    preview.show();
    QTRY_VERIFY(!preview.Formatting);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_EQ(prompts[0].Message, QStringLiteral("Cannot write the page file. Its disk would keep less than 256 MB "
                                                 "free; make room there and try again."));
    EXPECT_GE(room.Readings(), 1);
    QTRY_VERIFY(!preview.isVisible());
    EXPECT_FALSE(report.InPreview());
}

TEST_F(PreviewGui, IntegratedPreviewFormatsOnlyWhenAskedAndEscEndsIt)
{
    QWidget panel;
    panel.resize(700, 500);
    auto *preview = new TPreviewFrm(host, &report);
    preview->MakeIntegrated(&panel);
    showActive(&panel);
    QCoreApplication::processEvents();
    // The start message is lost: nothing formats on its own.
    EXPECT_TRUE(preview->Formatting);
    EXPECT_FALSE(report.InPreview());
    EXPECT_EQ(preview->parentWidget(), &panel);

    int pagesWhenStopped = 0;
    const auto inner = report.OnAfterFormatPage;
    report.OnAfterFormatPage = [&](QObject *sender, qint32 count, bool &abort) {
        if (count == 3) {
            preview->ScrollBox1->viewport()->setFocus();
            QTest::keyClick(preview->ScrollBox1->viewport(), Qt::Key_Escape);
        }
        inner(sender, count, abort);
        pagesWhenStopped = count;
    };
    preview->FormatReport();
    EXPECT_FALSE(host.Running);
    EXPECT_EQ(pagesWhenStopped, 3);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(report.InPreview());
    QPointer<TPreviewFrm> gone(preview);
    preview->Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(PreviewFrm(), nullptr);
}

TEST_F(PreviewGui, AReleaseDuringFormattingWaitsForIt)
{
    QWidget panel;
    auto *preview = new TPreviewFrm(host, &report);
    preview->MakeIntegrated(&panel);
    QPointer<TPreviewFrm> watched(preview);
    const auto inner = report.OnAfterFormatPage;
    report.OnAfterFormatPage = [&](QObject *sender, qint32 count, bool &abort) {
        if (count == 2)
            preview->Release();
        inner(sender, count, abort);
    };
    preview->FormatReport();
    // Still there when the formatting returned, gone after the loop ran.
    ASSERT_FALSE(watched.isNull());
    EXPECT_FALSE(report.InPreview());
    EXPECT_EQ(report.PageCount(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(PreviewGui, FindHighlightsOnThePageAndAMissRemovesIt)
{
    engineRun({1});
    TPreviewFrm preview(host, &report);
    preview.show();
    QTRY_VERIFY(!preview.Formatting);
    TFindDialog *find = SharedFindDialog();
    find->SetFindText("name 7");
    find->SetWholeWord(true);
    find->SetMatchCase(false);

    QTest::keyClick(preview.ScrollBox1->viewport(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(find->DirectionEnabled());
    // Find Next of the dialog searches the preview's page.
    clickButton(find->FindNextBtn);
    const QRect found = preview.FFoundRect;
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found, boxOf(preview, "name 7"));
    const QImage &picture = preview.Image1->Image().Picture();
    // Inside the box every pixel is inverted, outside nothing changed.
    EXPECT_EQ(differingPixels(picture, enginePictures[1]), found.width() * found.height());
    const QPoint inside = found.center();
    EXPECT_EQ(picture.pixel(inside) & 0xFFFFFF, ~enginePictures[1].pixel(inside) & 0xFFFFFF);
    keepArtefact(grabImage(&preview), "app/preview", "found");

    find->SetFindText("no such text");
    clickButton(find->FindNextBtn);
    EXPECT_TRUE(preview.FFoundRect.isEmpty());
    EXPECT_EQ(differingPixels(preview.Image1->Image().Picture(), enginePictures[1]), 0);

    // At 50 % the highlight goes onto the small page.
    chooseZoom(preview, 50);
    const QImage before = preview.Image2->Image().Picture().copy();
    find->SetFindText("name 7");
    clickButton(find->FindNextBtn);
    ASSERT_FALSE(preview.FFoundRect.isEmpty());
    EXPECT_EQ(differingPixels(preview.Image1->Image().Picture(), enginePictures[1]), 0);
    const int changed = differingPixels(preview.Image2->Image().Picture(), before);
    EXPECT_GT(changed, found.width() * found.height() / 8);
    EXPECT_LT(changed, found.width() * found.height() / 2);
    find->hide();
}

// Find Next as a user drives it, with Return in the find field: the hits
// of a text over several pages one after the other, down and then up, a
// message when there are no more, the dialog back where it was with the
// text ready to type, and never over the text it found.
TEST_F(PreviewGui, FindNextWalksTheHitsThroughThePagesBothWays)
{
    TPreviewFrm preview(host, &report);
    preview.resize(700, 500);
    showActive(&preview);
    QTRY_VERIFY_WITH_TIMEOUT(!preview.Formatting, 30000);
    ASSERT_GT(report.PageCount(), 3);
    QTest::keyClick(preview.ScrollBox1->viewport(), Qt::Key_F, Qt::ControlModifier);
    TFindDialog *find = SharedFindDialog(&preview);
    ASSERT_TRUE(find->isVisible());
    EXPECT_TRUE(find->DirectionEnabled());
    EXPECT_TRUE(find->DownBtn->isChecked());
    find->SetMatchCase(false);
    find->SetWholeWord(false);
    QApplication::setActiveWindow(find);
    EXPECT_EQ(QApplication::focusWidget(), find->FindEdit);
    find->FindEdit->clear();
    QTest::keyClicks(find->FindEdit, "NAME 25");

    struct Hit {
        int page;
        QRect box;
        bool operator==(const Hit &other) const { return page == other.page && box == other.box; }
    };
    // Return until the dialog says there are no more.
    const auto walk = [&] {
        QList<Hit> hits;
        prompts.clear();
        for (int n = 0; n < 50 && prompts.isEmpty(); ++n) {
            QTest::keyClick(find->FindEdit, Qt::Key_Return);
            if (!prompts.isEmpty())
                break;
            hits << Hit{preview.CurPage, preview.FFoundRect};
            const QRect onScreen(preview.Image1->mapToGlobal(preview.FFoundRect.topLeft()), preview.FFoundRect.size());
            EXPECT_FALSE(find->frameGeometry().intersects(onScreen)) << "the dialog covers hit " << n;
        }
        return hits;
    };
    // The first hit lies under the dialog: it moves off it.
    const QRect first = boxOf(preview, "name 25");
    ASSERT_FALSE(first.isEmpty());
    find->move(preview.Image1->mapToGlobal(first.topLeft()) - QPoint(20, 20));
    const QList<Hit> down = walk();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "String 'NAME 25' not found.");
    EXPECT_EQ(prompts[0].Icon, MB_ICONINFORMATION);
    // "name 25" and "name 250" to "name 259", in order, over more than
    // one page.
    ASSERT_EQ(down.size(), 11);
    EXPECT_EQ(down.first().page, 1);
    EXPECT_EQ(down.first().box, first);
    for (int i = 1; i < down.size(); ++i) {
        EXPECT_GE(down[i].page, down[i - 1].page) << i;
        EXPECT_FALSE(down[i] == down[i - 1]) << i;
        if (down[i].page == down[i - 1].page)
            EXPECT_GT(down[i].box.top(), down[i - 1].box.top()) << i;
    }
    EXPECT_GT(down.last().page, 1);
    EXPECT_EQ(preview.CurPage, down.last().page);
    EXPECT_TRUE(preview.FFoundRect.isEmpty()) << "no highlight once there are no more";

    // Up from there: the same hits the other way round.
    QTest::mouseClick(find->UpBtn, Qt::LeftButton);
    QList<Hit> up = walk();
    std::reverse(up.begin(), up.end());
    ASSERT_EQ(up.size(), down.size());
    for (int i = 0; i < up.size(); ++i)
        EXPECT_TRUE(up[i] == down[i]) << i;
    EXPECT_EQ(preview.CurPage, 1);

    // Closed and opened again: in its place, the text ready to type over.
    const QPoint place = find->pos();
    QTest::mouseClick(find->CancelBtn, Qt::LeftButton);
    EXPECT_FALSE(find->isVisible());
    QApplication::setActiveWindow(&preview);
    QTest::keyClick(preview.ScrollBox1->viewport(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(find->isVisible());
    EXPECT_EQ(find->pos(), place);
    QApplication::setActiveWindow(find);
    EXPECT_EQ(QApplication::focusWidget(), find->FindEdit);
    EXPECT_EQ(find->FindEdit->selectedText(), "NAME 25");
    keepArtefact(grabImage(find), "app/preview", "find-dialog");
    find->hide();
}

TEST_F(PreviewGui, LinksOpenAtFullSizeOnlyAndOnlyForTheWeb)
{
    TPreviewFrm preview(host, &report);
    showActive(&preview);
    QTRY_VERIFY(!preview.Formatting);
    const QRect web = boxOf(preview, "web");
    const QRect file = boxOf(preview, "file");
    const QRect script = boxOf(preview, "script");
    ASSERT_FALSE(web.isEmpty());

    // Moving over a link frames it and shows the hand.
    const QImage plain = preview.Image1->Image().Picture().copy();
    QTest::mouseMove(preview.Image1, web.center());
    EXPECT_EQ(preview.FMouseRect, web);
    EXPECT_EQ(preview.Image1->cursor().shape(), Qt::PointingHandCursor);
    const int framed = differingPixels(preview.Image1->Image().Picture(), plain);
    EXPECT_EQ(framed, 2 * 2 * web.width() + 2 * 2 * (web.height() - 4));
    QTest::mouseMove(preview.Image1, QPoint(web.right() + 200, web.bottom() + 300));
    EXPECT_TRUE(preview.FMouseRect.isEmpty());
    EXPECT_EQ(differingPixels(preview.Image1->Image().Picture(), plain), 0);

    QTest::mouseClick(preview.Image1, Qt::LeftButton, {}, web.center());
    QTest::mouseClick(preview.Image1, Qt::LeftButton, {}, file.center());
    QTest::mouseClick(preview.Image1, Qt::LeftButton, {}, script.center());
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.org/web")});

    // At 75 % nothing opens, wherever the click lands.
    chooseZoom(preview, 75);
    opened.clear();
    for (const QPoint at : {web.center(), web.center() * 3 / 4 + QPoint(6, 6)})
        QTest::mouseClick(preview.Image2, Qt::LeftButton, {}, at);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(PreviewGui, CopyEdgeInfoAndCaption)
{
    report.ReportOptions()->SetDescription("Rows | all of them");
    report.ReportOptions()->SetAuthor("Ann");
    TPreviewFrm preview(host, &report);
    showActive(&preview);
    QTRY_VERIFY(!preview.Formatting);

    QTest::keyClick(preview.ScrollBox1->viewport(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(differingPixels(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                              preview.Image1->Image().Picture().convertToFormat(QImage::Format_RGB32)),
              0);

    // The frame of the non-printable area: on and off again leaves the page as it was.
    report.PageOptions()->osx = 20;
    report.PageOptions()->osy = 30;
    const QImage plain = preview.Image1->Image().Picture().copy();
    // The button is offered once a printer is installed.
    preview.EdgeBtn->setEnabled(true);
    clickButton(preview.EdgeBtn);
    EXPECT_TRUE(preview.ShowEdge);
    const QImage &framed = preview.Image1->Image().Picture();
    EXPECT_NE(framed.pixel(21, 30), plain.pixel(21, 30));
    EXPECT_EQ(framed.pixel(21, 31), plain.pixel(21, 31));
    EXPECT_NE(framed.pixel(20, 31), plain.pixel(20, 31));
    EXPECT_GT(differingPixels(framed, plain), framed.width());
    keepArtefact(framed, "app/preview", "edge");
    // A page change draws it again.
    clickButton(preview.NextBtn);
    clickButton(preview.FirstBtn);
    EXPECT_NE(preview.Image1->Image().Picture().pixel(21, 30), plain.pixel(21, 30));
    clickButton(preview.EdgeBtn);
    EXPECT_EQ(differingPixels(preview.Image1->Image().Picture(), plain), 0);

    clickButton(preview.InfoBtn);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message,
              "Report Properties:\n\nDescription: Rows  |  all of them\n\nReport version: "
                  + report.ReportOptions()->ReportVersion()
                  + "\n\nAuthor: Ann\n\nChanged by: \n\nEngine version: " + report.ReportOptions()->EngineVersion());
    EXPECT_EQ(prompts[0].Icon, 0);
    EXPECT_EQ(prompts[0].Buttons, MB_OK);

    // The report builder closes the separate window with OK.
    clickButton(preview.RepBuilderBtn);
    EXPECT_EQ(preview.result(), QDialog::Accepted);
    EXPECT_FALSE(preview.isVisible());
}

TEST_F(PreviewGui, ExportItemsShowThePictureOfTheirFileType)
{
    // One colour per type in the main window's order; the text type has no
    // picture.
    const QList<QColor> colours{Qt::red,  Qt::green, Qt::blue,   Qt::cyan,     Qt::magenta, QColor(),
                                Qt::gray, Qt::black, Qt::yellow, Qt::darkBlue, Qt::darkRed};
    for (const QColor &colour : colours) {
        QImage image;
        if (colour.isValid()) {
            image = QImage(16, 16, QImage::Format_ARGB32);
            image.fill(colour);
        }
        host.Images << image;
    }
    TPreviewFrm preview(host, &report);
    showActive(&preview);
    QTRY_VERIFY(!preview.Formatting);
    const QList<QAction *> items{preview.NSTT, preview.NPDF, preview.NXLSX, preview.NHTML, preview.NXLS, preview.NText,
                                 preview.NBMP, preview.NPNG, preview.NJPG,  preview.NGIF,  preview.NEMF};
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i]->objectName().toStdString());
        if (!colours[i].isValid()) {
            EXPECT_TRUE(items[i]->icon().isNull());
            continue;
        }
        ASSERT_FALSE(items[i]->icon().isNull());
        EXPECT_EQ(items[i]->icon().pixmap(16, 16).toImage().pixelColor(8, 8), colours[i]);
    }
    // The Export button's menu shows the same items.
    QTest::mouseClick(preview.SaveBtn, Qt::LeftButton);
    [&] { QTRY_VERIFY(preview.FileTypePopup->isVisible()); }();
    ASSERT_TRUE(preview.FileTypePopup->isVisible());
    EXPECT_TRUE(preview.FileTypePopup->actions().contains(preview.NPDF));
    keepArtefact(grabImage(preview.FileTypePopup), "app/preview", "export-menu-icons");
    preview.FileTypePopup->close();
}

TEST_F(PreviewGui, CaptionsFollowTheFileOrTheTitle)
{
    const struct {
        const char *file, *title, *caption;
    } cases[] = {
        {"/reports/sales.wzr", "Sales", "sales.wzr - Report Preview"},
        {"", "Sales", "Sales - Report Preview"},
        {"", "", "Report Preview"},
    };
    for (const auto &c : cases) {
        report.SetTemplateFileName(QString::fromUtf8(c.file));
        report.ReportOptions()->SetDocumentTitle(QString::fromUtf8(c.title));
        TPreviewFrm preview(host, &report);
        EXPECT_EQ(preview.windowTitle(), QString::fromUtf8(c.caption));
    }
}

TEST_F(PreviewGui, CommandLineStartValuesReachTheFirstFormattingOnly)
{
    report.ReportOptions()->SetVariables({"A=none", "B=none"});
    place<TWZExpression>(report.Bands[0], "'<' + VARIABLES.A + '|' + VARIABLES.B + '>'", 120);
    QWidget panel;
    // Made while the preview asked for on the command line runs.
    CommandLineState().PreviewRunning = true;
    auto *preview = new TPreviewFrm(host, &report);
    ResetCommandLineState();
    EXPECT_TRUE(preview->CommandLinePreview);
    preview->MakeIntegrated(&panel);
    preview->Arguments = {"sales.wzr", "/varnames=A%#%B", "/varvalues= 1 %#% 2 "};
    preview->FormatReport();
    EXPECT_FALSE(boxOf(*preview, "< 1 |2>").isEmpty());
    EXPECT_FALSE(preview->CommandLinePreview);
    // Formatting again uses the template's own values.
    report.UnloadPreview();
    report.DataOptions()->ActivateDataset();
    preview->FormatReport();
    EXPECT_FALSE(boxOf(*preview, "<none|none>").isEmpty());
    delete preview;
    // A window made outside a command-line run takes none.
    EXPECT_FALSE(TPreviewFrm(host, &report).CommandLinePreview);
}

// The plain host holds no data of its own: asked to close the report's data
// after formatting, it leaves that to the window.
TEST_F(PreviewGui, TheDataClosesAfterFormattingOnlyWhenTheSettingsSaySo)
{
    QWidget panel;
    panel.resize(700, 500);
    showActive(&panel);
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close);
        MainSettings().CloseDatasetAfterFormatting = close;
        const int asked = host.DataCloseRequests;
        auto preview = std::make_unique<TPreviewFrm>(host, &report);
        preview->MakeIntegrated(&panel);
        preview->FormatReport();
        ASSERT_TRUE(report.InPreview());
        EXPECT_EQ(host.DataCloseRequests, asked + (close ? 1 : 0));
        EXPECT_EQ(report.DataOptions()->IsDatasetActive(), !close);
        // The pages stay to be browsed.
        clickButton(preview->LastBtn);
        EXPECT_EQ(preview->CurPage, report.PageCount());
        EXPECT_GT(preview->CurPage, 10);
        preview.reset();
        report.UnloadPreview();
        report.DataOptions()->ActivateDataset();
    }
}

TEST_F(PreviewGui, ADoubleClickOnTheWarningsPanelListsThemToReadOnly)
{
    engineRun({1});
    TPreviewFrm preview(host, &report);
    preview.show();
    QTRY_VERIFY(!preview.Formatting);
    const QPoint warningsPanel(preview.StatusBar->PanelRect(2).right() + 10, preview.StatusBar->height() / 2);

    // No warnings: nothing opens.
    doubleClick(preview.StatusBar, warningsPanel);
    TScopedPromptHandler dialogsRun(tabulix::test::lettingRun({"ReportWarnings"}, prompts));
    TWarningDescr warning;
    warning.WarningType = 13;
    warning.ComponentName = QStringLiteral("Label1");
    host.Warnings << warning;
    bool shown = false;
    whenShown<TRepWarnFrm>([&shown](TRepWarnFrm *dialog) {
        shown = true;
        EXPECT_FALSE(dialog->IgnoreBtn->isVisible());
        EXPECT_EQ(dialog->Button1->text(), "&Close");
        ASSERT_EQ(dialog->ListBox1->count(), 1);
        EXPECT_EQ(dialog->ListBox1->item(0)->text(), "Object 'Label1': text not specified");
        EXPECT_FALSE(dialog->parentWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    doubleClick(preview.StatusBar, warningsPanel);
    EXPECT_TRUE(shown);
    // On top again once it is the active window again (QTRY_ only waits
    // here; the check after it decides).
    preview.activateWindow();
    [&] { QTRY_VERIFY(preview.windowFlags() & Qt::WindowStaysOnTopHint); }();
    EXPECT_TRUE(preview.isActiveWindow());
    EXPECT_TRUE(preview.windowFlags() & Qt::WindowStaysOnTopHint) << "on top again";
    EXPECT_EQ(host.Warnings.size(), 1);
}

TEST_F(PreviewGui, TheSeparateWindowKeepsItsPlacement)
{
    ScopedMonitors monitors(twoMonitors());
    const QRect onSecond(1100, 100, 700, 500);
    {
        TPreviewFrm first(host, &report);
        first.setGeometry(onSecond);
    }
    EXPECT_EQ(ReadRegInteger("Placement", "RPreviewLeft", 0), 1100);
    EXPECT_EQ(ReadRegInteger("Placement", "RPreviewRight", 0), 1800);
    EXPECT_EQ(ReadRegInteger("Placement", "RPreviewBottom", 0), 600);
    EXPECT_FALSE(ReadRegBool("Placement", "RPreviewMaximized", true));
    // A later preview of the run takes the stored rectangle as it stands.
    TPreviewFrm second(host, &report);
    EXPECT_EQ(second.geometry(), onSecond);
    // An integrated preview writes nothing.
    QWidget panel;
    {
        auto *integrated = new TPreviewFrm(host, &report);
        integrated->MakeIntegrated(&panel);
        integrated->setGeometry(0, 0, 300, 200);
        delete integrated;
    }
    EXPECT_EQ(ReadRegInteger("Placement", "RPreviewLeft", 0), 1100);
}

// The first separate preview opens at a good share of the screen, centred;
// a stored rectangle larger than the screen it is on now (a smaller screen,
// a larger scale) is fitted into it.
TEST_F(PreviewGui, TheSeparateWindowOpensAtAShareOfTheScreenAndFitsIt)
{
    TemporaryHome home;
    // 1600 x 1000 pixels at a scale of 2, with a task bar of 28 below.
    const QRect workArea(0, 0, 800, 472);
    ScopedMonitors monitors({{QRect(0, 0, 800, 500), workArea, true}});
    {
        // Most of the work area, with the desktop still showing round it.
        TPreviewFrm first(host, &report);
        const QRect opened = first.geometry();
        EXPECT_TRUE(workArea.contains(opened)) << "inside the primary monitor's work area";
        EXPECT_NE(opened, workArea) << "not the whole work area";
        EXPECT_GE(opened.width(), workArea.width() * 3 / 4);
        EXPECT_GE(opened.height(), workArea.height() * 3 / 4);
        EXPECT_LE((opened.center() - workArea.center()).manhattanLength(), 1) << "centred";
    }
    WriteRegInteger("Placement", "RPreviewLeft", 100);
    WriteRegInteger("Placement", "RPreviewTop", 50);
    WriteRegInteger("Placement", "RPreviewRight", 1900);
    WriteRegInteger("Placement", "RPreviewBottom", 1250);
    TPreviewFrm fitted(host, &report);
    EXPECT_EQ(fitted.geometry(), workArea) << "1800 x 1200 cut to the 800 x 472 it opens on";
}

// --- the same rows on PostgreSQL -------------------------------------------------------------

class PreviewDb : public PreviewGui {};

TEST_F(PreviewDb, ThePreviewOfAServerTableMatchesTheEngine)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    PgRowsTable table(s);
    TWZReport pg;
    table.open(pg);
    layoutRows(pg);

    engineRun({1}, &pg);
    ASSERT_EQ(enginePages, 20);
    TPreviewFrm preview(host, &pg);
    preview.show();
    QTRY_VERIFY(!preview.Formatting);
    EXPECT_EQ(preview.PanelText(2), "Page 1 of 20");
    EXPECT_EQ(differingPixels(preview.Image1->Image().Picture(), enginePictures[1]), 0);
    preview.close();
    EXPECT_FALSE(pg.InPreview());
}
