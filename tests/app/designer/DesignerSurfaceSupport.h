/*
 * Builds one fixed report in SetUp and shows it in a bare window, so that a test can work the
 * surface with mouse events and read back the report, the undo list or a picture. SetUp pins the
 * screen first, then fills the report, and only then creates the box and hands it the finished
 * report. The mouse helpers of one base class send their events to whatever viewport the fixture
 * returns, in that viewport's coordinates. The report outlives the window that shows it, and
 * TearDown takes the steps in reverse. A fixture built on this one calls this SetUp before its own
 * work.
 */
#pragma once

// The designer surface on an A4 template at 96 dpi in a bare window that
// fills the host's name lists: 10 mm margins, a page header (20 mm) with a
// label, a column header (8 mm) with three labels, a data band (6 mm) with
// three database texts, totals (8 mm) with three expressions standing as
// columns, a page footer (10 mm), and a shape and a label on the page.

#include "app/designer/wzReportDesignerBox.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/wzreport/engine/ReportTestSupport.h"
#include "wzcommon/controls/wzHints.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzShape.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>

namespace tabulix::test {

// Band indexes of the fixture.
enum : int { bPageHeader = 0, bColumnHeader = 2, bData = 4, bTotals = 7, bPageFooter = 8 };

// Records what the viewport repaints.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Regions add up over several paint events, so a test sees the union of the repaints since
        // it last cleared the member.
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        // False passes the event on to the widget, so watching a repaint does not suppress it.
        return false;
    }
};

// The mouse on a surface's viewport as a user moves it: presses, moves
// with the left button held or none, and releases.
class SurfaceMouse {
public:
    virtual ~SurfaceMouse() = default;

protected:
    // Asked anew for each event, so a derived fixture decides which widget gets the mouse.
    virtual QWidget *vp() const = 0;
    void press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mousePress(vp(), Qt::LeftButton, mods, p);
    }
    // Moves the pointer with the left button held.
    void dragTo(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) { move(p, Qt::LeftButton, mods); }
    void hover(QPoint p) { move(p, Qt::NoButton, Qt::NoModifier); }
    void release(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseRelease(vp(), Qt::LeftButton, mods, p);
    }
    // Sends a single move between press and release, with the same modifiers held throughout;
    // there are no points in between.
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(from, mods);
        dragTo(to, mods);
        release(to, mods);
    }

private:
    void move(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
    {
        // A move changes no button, hence Qt::NoButton for the cause, while the held ones go into
        // the button state. The global point is mapped from the local one so that the two agree.
        QMouseEvent event(QEvent::MouseMove, p, vp()->mapToGlobal(p), Qt::NoButton, buttons, mods);
        QCoreApplication::sendEvent(vp(), &event);
    }
};

class SurfaceTest : public GuiTest, public SurfaceMouse {
protected:
    void SetUp() override
    {
        m_screen.emplace();
        RegisterReportModelClasses();
        report = std::make_unique<TWZReport>();
        TwzReportPageOptions &page = *report->PageOptions();
        page.SetLeftMarginMM(10);
        page.SetRightMarginMM(10);
        page.SetTopMarginMM(10);
        page.SetBottomMarginMM(10);
        // A4 in pixels: 210 mm * 96 / 25.4 = 793.7, rounded to 794, and 297 mm gives 1122.5,
        // rounded to 1123.
        report->Sizing(794, 1123);
        // Every band is hidden first, so that just the five listed below end up visible.
        for (TWZBand *band : report->Bands)
            band->SetVisible(false);
        const std::pair<int, float> heights[] = {
            {bPageHeader, 20}, {bColumnHeader, 8}, {bData, 6}, {bTotals, 8}, {bPageFooter, 10}};
        for (const auto &[index, mm] : heights) {
            report->Bands[index]->SetVisible(true);
            report->Bands[index]->SetHeightMM(mm);
        }
        title = make<TWZLabel>(report->Bands[bPageHeader], "Title", 200, 10, 120, 20);
        // Left edges 10, 130 and 250 with a width of 100 leave gaps of 20 pixels. The three bands
        // share them, which makes the objects stand as columns.
        for (int i = 0; i < 3; ++i) {
            heads[i] = make<TWZLabel>(report->Bands[bColumnHeader], "Head" + std::to_string(i + 1), 10 + 120 * i, 5,
                                      100, 18);
            texts[i] = make<TWZDBText>(report->Bands[bData], "DBText" + std::to_string(i + 1), 10 + 120 * i, 2, 100,
                                       18);
            sums[i] = make<TWZExpression>(report->Bands[bTotals], "Sum" + std::to_string(i + 1), 10 + 120 * i, 5, 100,
                                          18);
        }
        // Owned by the report and not by a band, so it belongs to the page.
        shape = make<TWZShape>(report.get(), "Shape1", 300, 700, 150, 80);
        pageLabel = make<TWZLabel>(report.get(), "Note", 100, 900, 200, 20);
        report->ReportOptions()->SetEnableColumns(true);
        report->SetModified(false);
        report->LoadBuilder();

        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        // Without margins the box fills the window, so ViewSize is the box's size too.
        layout->setContentsMargins(0, 0, 0, 0);
        box = new TwzReportDesignerBox(window.get());
        layout->addWidget(box);
        // Indexed by band number, so the order must match the enum above: 0 is the page header, 4
        // the data band, 7 the totals.
        box->BandNames = {QStringLiteral("Page header"),    QStringLiteral("Report title"),
                          QStringLiteral("Column header"),  QStringLiteral("Group 1 header"),
                          QStringLiteral("Data"),           QStringLiteral("Group 1 totals"),
                          QStringLiteral("Page totals"),    QStringLiteral("Totals"),
                          QStringLiteral("Page footer"),    QStringLiteral("Group 2 header"),
                          QStringLiteral("Group 3 header"), QStringLiteral("Group 2 totals"),
                          QStringLiteral("Group 3 totals")};
        box->ObjectTypeNames = {QStringLiteral("Page"),
                                QStringLiteral("Band"),
                                QStringLiteral("Label"),
                                QStringLiteral("Database text"),
                                QStringLiteral("Expression"),
                                QStringLiteral("Image"),
                                QStringLiteral("Database image"),
                                QStringLiteral("Shape"),
                                QStringLiteral("File text"),
                                QStringLiteral("File image"),
                                QStringLiteral("File icon"),
                                QStringLiteral("Check box"),
                                QStringLiteral("Database check box")};
        box->SpecialHints = {QStringLiteral("Hold CTRL to move a column"), QStringLiteral("one"), QStringLiteral("two"),
                             QStringLiteral("Columns are on")};
        resize(ViewSize());
        box->SetReport(report.get());
        box->SetPageWidth(794);
        box->SetPageHeight(1123);
        showActive(window.get());
        box->setFocus();
        // Lets pending layout and paint events finish before a test measures positions.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The box in this window works on the report, so the window goes first.
        window.reset();
        report.reset();
        m_screen.reset();
    }

    // The window's size: large enough for the whole page unless a suite
    // asks for scrolling.
    virtual QSize ViewSize() const { return QSize(900, 1200); }
    void resize(QSize size) { window->resize(size); }

    // The new object is handed its owner at construction and the fixture never deletes it.
    // Position and size are in pixels.
    template <class T>
    T *make(TComponent *owner, const std::string &name, int left, int top, int width, int height)
    {
        auto *obj = new T(owner);
        obj->ChangeName(QString::fromStdString(name));
        obj->SetLeftPix(left);
        obj->SetTopPix(top);
        obj->SetWidthPix(width);
        obj->SetHeightPix(height);
        return obj;
    }

    QWidget *vp() const override { return box->viewport(); }
    QPoint centre(TWZPrintable *obj) const { return box->ItemRect(obj).center(); }
    // Tests compare this count before and after an action instead of relying on its absolute
    // value.
    int undoSteps() const { return int(report->UndoRedoManager()->UndoList().size()); }
    // Presses on a handle of the selected item and drags it.
    void dragHandle(QPoint handle, QPoint to)
    {
        hover(handle);
        // Any cursor but the arrow shows that the point hit a handle. A failure leaves this helper
        // only, before the press, and the calling test goes on.
        ASSERT_NE(vp()->cursor().shape(), Qt::ArrowCursor);
        press(handle);
        dragTo(to);
        release(to);
    }
    QImage picture()
    {
        QCoreApplication::processEvents();
        return grabImage(vp());
    }

    std::unique_ptr<TWZReport> report;
    std::unique_ptr<QWidget> window;
    TwzReportDesignerBox *box = nullptr;
    TWZLabel *title = nullptr;
    // These pointers do not own their objects, and a command that makes objects anew leaves them
    // stale; after one, take the objects from the surface's selection.
    TWZLabel *heads[3]{};
    TWZDBText *texts[3]{};
    TWZExpression *sums[3]{};
    TWZShape *shape = nullptr;
    TWZLabel *pageLabel = nullptr;

private:
    // Optional, so that the pin starts in SetUp and ends in TearDown and not with the fixture
    // object itself.
    std::optional<PinnedScreen> m_screen;
};

} // namespace tabulix::test
