/*
 * Lays out the designer window's client area and moves the tree and the inspector between the left
 * panel and floating windows. The panel's callbacks lead to the LeftDockPanel methods and
 * FloatToolWindow, and opening or closing the panel ends in SetLeftPanelWidth, which treats width
 * 0 as closed. ReadPlacement and WritePlacement carry the window, the toolbars, the tool windows
 * and the panel's zones to and from the settings, and have to agree on key names and byte layout.
 * The toolbars and the tree and inspector commands must exist before a placement is read. A
 * counter shared by all instances tells the first opening of a run from later ones.
 */
#include "app/designer/DesignerDocking.h"

#include "app/designer/DesignerCommands.h"
#include "app/designer/DesignerToolWindow.h"
#include "app/designer/DesignerViews.h"
#include "app/designer/DockExtension.h"
#include "app/designer/RepDockPanel.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/services/MainSettings.h"
#include "wzcommon/controls/wzAlign.h"
#include "wzcommon/controls/wzDock.h"
#include "wzcommon/controls/wzSplitter.h"

#include <QAction>
#include <QCheckBox>
#include <QMainWindow>
#include <QSettings>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <climits>
#include <utility>

namespace tabulix {

namespace {
namespace repPlacement {

const QString kPlacement = QStringLiteral("Placement");
// Openings of the designer in this run.
int openings = 0;

} // namespace repPlacement
} // namespace

TDesignerDocking::TDesignerDocking(QMainWindow &Window, TDesignerCommands &Commands,
                                   const IDesignerToolWindows &ToolWindows)
    : m_window(Window), m_commands(Commands), m_toolWindows(ToolWindows)
{
    // The client area: the four docks, the left panel of the tool windows
    // with its splitter, and the surface in what is left.
    m_clientArea = new QWidget(&m_window);
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    m_window.setCentralWidget(m_clientArea);
    auto dock = [this](const char *name, TAlign align) {
        auto *d = new TwzDock(m_clientArea);
        d->setObjectName(QString::fromLatin1(name));
        d->SetRowSize(31);
        d->SetAlign(align);
        return d;
    };
    m_dock = dock("Dock", alTop);
    m_dockBottom = dock("DockBottom", alBottom);
    m_dockLeft = dock("DockLeft", alLeft);
    m_leftDockPanel = new TRepDockPanel(m_clientArea);
    // No width and hidden is the closed state of the panel. The splitter beside it is hidden as
    // well, and SetLeftPanelWidth later switches the two together.
    m_leftDockPanel->resize(0, m_leftDockPanel->height());
    SetControlAlign(m_leftDockPanel, alLeft);
    m_leftDockPanel->hide();
    m_vSplitter = new TwzSplitter(m_clientArea);
    m_vSplitter->setObjectName(QStringLiteral("VSplitter"));
    // ReadPlacement also uses this minimum, as the least width of a restored panel that has a
    // docked window to show.
    m_vSplitter->SetMinSize(126);
    m_vSplitter->SetAlign(alLeft);
    m_vSplitter->hide();
    m_dockRight = dock("DockRight", alRight);
    // A window narrower or shorter than its toolbars keeps their commands
    // in reach.
    for (TwzDock *each : {m_dock, m_dockBottom, m_dockLeft, m_dockRight})
        new TDockExtension(*each);
    // These callbacks capture this object, so it has to live as long as the panel can still call
    // them.
    m_leftDockPanel->OnDockOver = [this](QWidget *source, QPoint pos, QRect &rect) {
        return LeftDockPanelDockOver(source, pos, rect);
    };
    m_leftDockPanel->OnDockDrop = [this](QWidget *source, QPoint pos) { LeftDockPanelDockDrop(source, pos); };
    m_leftDockPanel->OnUnDock = [this](QWidget *client) { LeftDockPanelUnDock(client); };
    m_leftDockPanel->OnFloat = [this](QWidget *client, QPoint topLeft) { FloatToolWindow(client, topLeft); };
}

void TDesignerDocking::AddToolWindow(TDesignerToolWindow *ToolWindow)
{
    m_leftDockPanel->AddDockable(ToolWindow);
    ToolWindow->Grip()->SetSite(m_leftDockPanel);
}

// Showing a docked window is not enough while its panel is closed, so the panel is opened first
// and the window handed over as the client to show.
void TDesignerDocking::ShowToolWindow(TDesignerToolWindow *ToolWindow)
{
    if (m_leftDockPanel->IsDocked(ToolWindow) && (m_leftDockPanel->isHidden() || m_leftDockPanel->width() == 0))
        ShowDockPanel(m_leftDockPanel, true, ToolWindow);
    else
        ToolWindow->show();
}

// Opens a closed panel around a docked window. No client is passed, so the window's own visibility
// is left alone.
void TDesignerDocking::ToolWindowShown(TDesignerToolWindow *ToolWindow)
{
    if (ToolWindow->Docked() && (m_leftDockPanel->isHidden() || m_leftDockPanel->width() == 0))
        ShowDockPanel(m_leftDockPanel, true, nullptr);
}

void TDesignerDocking::ToolWindowClosed(TDesignerToolWindow *ToolWindow)
{
    // The panel stays while another docked window shows.
    if (ToolWindow->Docked() && m_leftDockPanel->VisibleDockClientCount() == 0)
        ShowDockPanel(m_leftDockPanel, false, nullptr);
}

void TDesignerDocking::FloatAfterClose(TDesignerToolWindow *ToolWindow, QPoint TopLeft)
{
    // The window has to leave the panel first: LeftDockPanelUnDock closes the panel only when it
    // finds no clients left.
    m_leftDockPanel->RemoveClient(ToolWindow);
    LeftDockPanelUnDock(ToolWindow);
    FloatToolWindow(ToolWindow, TopLeft);
}

// With a tree 200 wide and an inspector 260 wide, a client area of 1200 gives 260, since the limit
// is 300, while one of 800 gives 200.
int TDesignerDocking::DockingWidth() const
{
    // The wider of the tree and the inspector, at most a quarter of the
    // client area.
    return qMin(qMax(m_toolWindows.TreeWindow()->width(), m_toolWindows.InspectorWindow()->width()),
                m_clientArea->width() / 4);
}

// The next ReadPlacement then counts as the first opening again and may follow the main window to
// its monitor.
void TDesignerDocking::ResetOpeningCount()
{
    repPlacement::openings = 0;
}

QRect TDesignerDocking::NormalBounds() const
{
    // While the window is maximized or minimized, its geometry is not the one it returns to, so
    // the normal geometry is taken instead.
    return m_window.isMaximized() || m_window.isMinimized() ? m_window.normalGeometry() : m_window.geometry();
}

// The order of the steps matters. The commands' check marks are set before DockedToolWindowShown
// reads them, and the window gets its bounds before the floating tool windows are compared with
// its monitor.
void TDesignerDocking::ReadPlacement(const QString &SettingsFile)
{
    using namespace repPlacement;
    TRegistryKey key(SettingsFile);
    const QRect current = NormalBounds();
    const int left = key.ReadInteger(kPlacement, QStringLiteral("RBuilderLeft"), current.x());
    const int top = key.ReadInteger(kPlacement, QStringLiteral("RBuilderTop"), current.y());
    // Right and bottom are stored as position plus size, one more than QRect's own right() and
    // bottom(). The plain difference is therefore the size: left 80 and right 1080 give a width of
    // 1000.
    const int right = key.ReadInteger(kPlacement, QStringLiteral("RBuilderRight"), current.x() + current.width());
    const int bottom = key.ReadInteger(kPlacement, QStringLiteral("RBuilderBottom"), current.y() + current.height());
    const bool maximized = key.ReadBool(kPlacement, QStringLiteral("RBuilderMaximized"), false);
    // Computed in 64 bits so that extreme stored values cannot overflow. An empty, negative or too
    // large size falls back to the current bounds.
    const qint64 w = qint64(right) - left;
    const qint64 h = qint64(bottom) - top;
    QRect bounds = w > 0 && h > 0 && w <= INT_MAX && h <= INT_MAX ? QRect(left, top, int(w), int(h)) : current;

    // Only the first opening of a run follows the main window to its monitor,
    // where the window's frame fills the work area.
    if (openings++ == 0) {
        const QWidget *main = m_window.parentWidget() ? m_window.parentWidget()->window() : nullptr;
        const int mine = MonitorFromRect(bounds);
        const int mainMonitor = main ? MonitorFromRect(main->geometry()) : mine;
        // A negative index stands for no monitor. Without a main window both indexes are equal, so
        // only bounds on no monitor cause a move, and that goes to the primary one.
        if (mine != mainMonitor || mine < 0) {
            const int target = mainMonitor >= 0 ? mainMonitor : PrimaryMonitor();
            if (target >= 0) {
                // setGeometry takes the inside of the window, without its frame, so the work area
                // is shrunk by the frame on each side. With a title bar of 30 pixels the inside
                // starts 30 below the top of the work area.
                const QRect frame = m_window.frameGeometry();
                const QRect inner = m_window.geometry();
                bounds = Monitors().at(target).WorkArea.adjusted(inner.left() - frame.left(), inner.top() - frame.top(),
                                                                 inner.right() - frame.right(),
                                                                 inner.bottom() - frame.bottom());
            }
        }
    }

    // The inspector's data offset has no visible control, only its setting.
    m_toolWindows.InspectorWindow()->OffsetCheck->setChecked(
        key.ReadBool(QStringLiteral("Settings"), QStringLiteral("Data Offset"), false));

    // The toolbars and the tool windows.
    QSettings *store = key.Store();
    if (store) {
        for (int id = 0; id < int(TToolBarId::Count); ++id)
            if (TwzToolBar *toolbar = m_commands.ToolBar(TToolBarId(id)))
                LoadToolBarLayout(toolbar, *store);
        for (TwzDock *dock : {m_dock, m_dockLeft, m_dockBottom, m_dockRight})
            dock->AdjustBounds();
        const std::pair<TDesignerToolWindow *, TCommandId> toolWindows[] = {
            {m_toolWindows.TreeWindow(), TCommandId::NTree}, {m_toolWindows.InspectorWindow(), TCommandId::NInsp}};
        for (const auto &[window, command] : toolWindows) {
            bool visible = true;
            // Kept from before the load, to go back to if the stored size is below the window's
            // minimum.
            const QRect floating = window->geometry();
            LoadToolWindowLayout(window, *store, visible);
            // A docked size means nothing to the floating window.
            if (window->width() < window->minimumWidth() || window->height() < window->minimumHeight())
                window->setGeometry(floating);
            m_commands.Command(command)->setChecked(visible);
        }
    }

    // The left panel's zones, then its width.
    bool loaded = false;
    int panelWidth = 0;
    const int size = key.ReadInteger(kPlacement, QStringLiteral("ReportLeftDockSize"), 0);
    // The last 4 bytes hold the panel's width and those before them its zones, so 4 or less means
    // no zones. A size of 60 is 56 bytes of zones and 4 of width.
    if (size > 4) {
        const QByteArray hex = key.ReadString(kPlacement, QStringLiteral("ReportLeftDock"), QString()).toLatin1();
        // QByteArray::fromHex skips characters that are not hex digits instead of failing. Here
        // such a string gives an empty array, which cannot match the size.
        const bool isHex = hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [](char c) {
                               return std::isxdigit(static_cast<unsigned char>(c));
                           });
        const QByteArray bytes = isHex ? QByteArray::fromHex(hex) : QByteArray();
        // A size that does not match the bytes, or zones that do not parse,
        // load nothing: the defaults below apply.
        if (bytes.size() == size && m_leftDockPanel->LoadLayout(bytes.left(size - 4))) {
            loaded = true;
            panelWidth = qFromLittleEndian<qint32>(bytes.constData() + size - 4);
            const bool anyVisible = DockedToolWindowShown();
            // A panel saved while hidden has width 0. If a docked window is to be shown now, that
            // becomes the splitter's minimum of 126; otherwise it stays 0.
            if (panelWidth < m_vSplitter->MinSize() && !m_leftDockPanel->DockClients().isEmpty() && anyVisible)
                panelWidth = m_vSplitter->MinSize();
            panelWidth = qMax(0, panelWidth);
        }
    }

    if (!loaded) {
        // Without a usable panel layout the bounds worked out above are dropped too. A primary
        // screen of 1920 by 1080 gives a window of 1600 by 900 at (80, 60).
        const QRect screen = PrimaryMonitor() >= 0 ? Monitors().at(PrimaryMonitor()).Bounds : QRect(0, 0, 1024, 768);
        bounds = QRect(80, 60, screen.width() / 6 * 5, screen.height() / 6 * 5);
    }
    m_window.setGeometry(bounds);
    // Maximizing comes after setGeometry, so the bounds just set remain the ones the window
    // returns to.
    if (maximized)
        m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);

    // Floating tool windows off this window's monitor come onto it: the
    // tree at its top left, the inspector a third of its height lower.
    const int monitor = MonitorFromRect(NormalBounds());
    if (monitor >= 0) {
        const QRect area = Monitors().at(monitor).Bounds;
        const std::pair<TDesignerToolWindow *, int> toolWindows[] = {{m_toolWindows.TreeWindow(), 0},
                                                                     {m_toolWindows.InspectorWindow(),
                                                                      area.height() / 3}};
        for (const auto &[window, top] : toolWindows) {
            if (window->Docked() || MonitorFromRect(window->geometry()) == monitor)
                continue;
            window->setGeometry(area.left(), area.top() + top, area.width() / 4, area.height() / 3);
        }
    }

    // If the layout did not load but the panel already has clients, neither branch runs and they
    // keep their places.
    if (loaded) {
        // No tool window to show: the panel waits at no width until one is.
        SetLeftPanelWidth(DockedToolWindowShown() ? panelWidth : 0);
    } else if (m_leftDockPanel->DockClients().isEmpty()) {
        // The tree docks at the top of the panel and the inspector below
        // it, the panel as wide as the inspector needs to show its captions
        // and values whole.
        m_leftDockPanel->DockClient(m_toolWindows.TreeWindow(), nullptr, TDockSide::Top);
        // The tree is docked first because it is the target the inspector is placed below.
        m_leftDockPanel->DockClient(m_toolWindows.InspectorWindow(), m_toolWindows.TreeWindow(), TDockSide::Bottom);
        SetLeftPanelWidth(DockedToolWindowShown() ? m_toolWindows.InspectorWindow()->OpeningWidth() + 4 : 0);
    }
}

// Goes by the check marks and not by the widgets' visibility, because a docked window is not
// visible while its panel is still hidden. A checked command whose window floats does not count.
bool TDesignerDocking::DockedToolWindowShown() const
{
    return (m_commands.Command(TCommandId::NTree)->isChecked() && m_leftDockPanel->IsDocked(m_toolWindows.TreeWindow()))
           || (m_commands.Command(TCommandId::NInsp)->isChecked()
               && m_leftDockPanel->IsDocked(m_toolWindows.InspectorWindow()));
}

// Sets the width and the visibility of panel and splitter together, then aligns the client area
// again so that the other controls fit the new width.
void TDesignerDocking::SetLeftPanelWidth(int width)
{
    m_leftDockPanel->resize(width, m_leftDockPanel->height());
    m_leftDockPanel->setVisible(width > 0);
    m_vSplitter->setVisible(width > 0);
    AlignControls(m_clientArea);
}

void TDesignerDocking::WritePlacement(const QString &SettingsFile)
{
    using namespace repPlacement;
    TRegistryKey key(SettingsFile);
    const QRect normal = NormalBounds();
    key.WriteInteger(kPlacement, QStringLiteral("RBuilderLeft"), normal.x());
    key.WriteInteger(kPlacement, QStringLiteral("RBuilderTop"), normal.y());
    key.WriteInteger(kPlacement, QStringLiteral("RBuilderRight"), normal.x() + normal.width());
    key.WriteInteger(kPlacement, QStringLiteral("RBuilderBottom"), normal.y() + normal.height());
    key.WriteBool(kPlacement, QStringLiteral("RBuilderMaximized"), m_window.isMaximized());
    key.WriteBool(QStringLiteral("Settings"), QStringLiteral("Data Offset"),
                  m_toolWindows.InspectorWindow()->OffsetCheck->isChecked());
    if (QSettings *store = key.Store()) {
        SaveToolWindowLayout(m_toolWindows.TreeWindow(), *store);
        SaveToolWindowLayout(m_toolWindows.InspectorWindow(), *store);
        for (int id = 0; id < int(TToolBarId::Count); ++id)
            if (TwzToolBar *toolbar = m_commands.ToolBar(TToolBarId(id))) {
                SaveToolBarLayout(toolbar, *store);
                // Hidden only after its layout is saved, so that the hiding does not get into the
                // stored layout.
                if (toolbar->IsFloat())
                    toolbar->SetIsVisible(false);
            }
    }
    QByteArray bytes = m_leftDockPanel->SaveLayout();
    const qint32 width = m_leftDockPanel->isHidden() ? 0 : m_leftDockPanel->width();
    char widthBytes[4];
    qToLittleEndian<qint32>(width, widthBytes);
    bytes.append(widthBytes, 4);
    // The size includes the 4 width bytes and counts bytes, not digits: 60 bytes are written as
    // 120 hex digits. ReadPlacement rejects the layout if the two disagree.
    key.WriteInteger(kPlacement, QStringLiteral("ReportLeftDockSize"), int(bytes.size()));
    key.WriteString(kPlacement, QStringLiteral("ReportLeftDock"), QString::fromLatin1(bytes.toHex().toUpper()));
    key.Flush();
}

bool TDesignerDocking::LeftDockPanelGetSiteInfo(QWidget *DockClient) const
{
    return m_leftDockPanel->CanDock(DockClient);
}

bool TDesignerDocking::LeftDockPanelDockOver(QWidget *Source, QPoint GlobalPos, QRect &DockRect) const
{
    if (!LeftDockPanelGetSiteInfo(Source))
        return false;
    // The panel's place in the client area, also while it has no width.
    const int x = m_dockLeft->isHidden() ? 0 : m_dockLeft->geometry().right() + 1;
    // QRect's bottom() is the last row inside the dock, hence the 1 added. The lower dock's top()
    // is already the first row outside the free space. A hidden dock takes no room.
    const int y = m_dock->isHidden() ? 0 : m_dock->geometry().bottom() + 1;
    const int bottom = m_dockBottom->isHidden() ? m_clientArea->height() : m_dockBottom->geometry().top();
    const int width = DockingWidth();
    DockRect = QRect(m_clientArea->mapToGlobal(QPoint(x, y)), QSize(width, qMax(0, bottom - y)));
    // The drop counts over the place the panel would take and also over the panel as it stands,
    // which the user may have made wider than DockingWidth.
    QRect hit = DockRect;
    if (!m_leftDockPanel->isHidden())
        hit = hit.united(QRect(m_leftDockPanel->mapToGlobal(QPoint(0, 0)), m_leftDockPanel->size()));
    return hit.contains(GlobalPos);
}

void TDesignerDocking::LeftDockPanelDockDrop(QWidget *Source, QPoint GlobalPos)
{
    TDockSide side = TDockSide::Bottom;
    QWidget *target = m_leftDockPanel->DropTarget(GlobalPos, Source, side);
    // A window that is already docked stays where it is when the drop has no target. A new one
    // without a target is still docked.
    if (m_leftDockPanel->IsDocked(Source) && !target)
        return;
    // The size from before docking is given back because DockingWidth derives the panel's width
    // from the widths of the tree and the inspector. ResetBounds comes last, after the panel has
    // its width.
    const QSize floatingSize = Source->size();
    m_leftDockPanel->DockClient(Source, target, side);
    Source->resize(floatingSize);
    Source->show();
    if (m_leftDockPanel->DockClients().size() == 1)
        ShowDockPanel(m_leftDockPanel, true, nullptr);
    m_leftDockPanel->ResetBounds();
}

void TDesignerDocking::LeftDockPanelUnDock(QWidget *)
{
    if (m_leftDockPanel->DockClients().isEmpty())
        ShowDockPanel(m_leftDockPanel, false, nullptr);
}

void TDesignerDocking::FloatToolWindow(QWidget *ToolWindow, QPoint TopLeft)
{
    // setParent with window flags hides the widget, so it is shown again at the end. A size of 200
    // by 20 with a minimum of 150 by 100 becomes 200 by 100.
    const QSize size = ToolWindow->size();
    ToolWindow->setParent(&m_window, Qt::Tool);
    ToolWindow->setGeometry(QRect(TopLeft, size.expandedTo(ToolWindow->minimumSize())));
    ToolWindow->show();
}

void TDesignerDocking::ShowDockPanel(QWidget *APanel, bool MakeVisible, QWidget *Client)
{
    if (APanel != m_leftDockPanel)
        return;
    // A request to close is ignored while two or more docked windows show; with one or none the
    // panel closes.
    if (!MakeVisible && m_leftDockPanel->VisibleDockClientCount() > 1)
        return;
    if (!MakeVisible) {
        SetLeftPanelWidth(0);
        return;
    }
    // DockingWidth is 0 in a client area less than 4 pixels wide, and SetLeftPanelWidth would take
    // 0 as closing, so at least 1 is passed.
    SetLeftPanelWidth(qMax(1, DockingWidth()));
    if (Client)
        Client->show();
}

} // namespace tabulix
