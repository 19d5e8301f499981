#include "app/designer/DesignerDocking.h"

#include "app/designer/DesignerCommands.h"
#include "app/designer/DesignerToolWindow.h"
#include "app/designer/DesignerViews.h"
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
    : FWindow(Window), FCommands(Commands), FToolWindows(ToolWindows)
{
    // The client area: the four docks, the left panel of the tool windows
    // with its splitter, and the surface in what is left.
    FClientArea = new QWidget(&FWindow);
    FClientArea->setObjectName(QStringLiteral("ClientArea"));
    FWindow.setCentralWidget(FClientArea);
    auto dock = [this](const char *name, TAlign align) {
        auto *d = new TwzDock(FClientArea);
        d->setObjectName(QString::fromLatin1(name));
        d->SetRowSize(31);
        d->SetAlign(align);
        return d;
    };
    FDock = dock("Dock", alTop);
    FDockBottom = dock("DockBottom", alBottom);
    FDockLeft = dock("DockLeft", alLeft);
    FLeftDockPanel = new TRepDockPanel(FClientArea);
    FLeftDockPanel->resize(0, FLeftDockPanel->height());
    SetControlAlign(FLeftDockPanel, alLeft);
    FLeftDockPanel->hide();
    FVSplitter = new TwzSplitter(FClientArea);
    FVSplitter->setObjectName(QStringLiteral("VSplitter"));
    FVSplitter->SetMinSize(126);
    FVSplitter->SetAlign(alLeft);
    FVSplitter->hide();
    FDockRight = dock("DockRight", alRight);
    FLeftDockPanel->OnDockOver = [this](QWidget *source, QPoint pos, QRect &rect) {
        return LeftDockPanelDockOver(source, pos, rect);
    };
    FLeftDockPanel->OnDockDrop = [this](QWidget *source, QPoint pos) { LeftDockPanelDockDrop(source, pos); };
    FLeftDockPanel->OnUnDock = [this](QWidget *client) { LeftDockPanelUnDock(client); };
    FLeftDockPanel->OnFloat = [this](QWidget *client, QPoint topLeft) { FloatToolWindow(client, topLeft); };
}

void TDesignerDocking::AddToolWindow(TDesignerToolWindow *ToolWindow)
{
    FLeftDockPanel->AddDockable(ToolWindow);
    ToolWindow->Grip()->SetSite(FLeftDockPanel);
}

void TDesignerDocking::ShowToolWindow(TDesignerToolWindow *ToolWindow)
{
    if (FLeftDockPanel->IsDocked(ToolWindow) && (FLeftDockPanel->isHidden() || FLeftDockPanel->width() == 0))
        ShowDockPanel(FLeftDockPanel, true, ToolWindow);
    else
        ToolWindow->show();
}

void TDesignerDocking::ToolWindowShown(TDesignerToolWindow *ToolWindow)
{
    if (ToolWindow->Docked() && (FLeftDockPanel->isHidden() || FLeftDockPanel->width() == 0))
        ShowDockPanel(FLeftDockPanel, true, nullptr);
}

void TDesignerDocking::ToolWindowClosed(TDesignerToolWindow *ToolWindow)
{
    // The panel stays while another docked window shows.
    if (ToolWindow->Docked() && FLeftDockPanel->VisibleDockClientCount() == 0)
        ShowDockPanel(FLeftDockPanel, false, nullptr);
}

void TDesignerDocking::FloatAfterClose(TDesignerToolWindow *ToolWindow, QPoint TopLeft)
{
    FLeftDockPanel->RemoveClient(ToolWindow);
    LeftDockPanelUnDock(ToolWindow);
    FloatToolWindow(ToolWindow, TopLeft);
}

int TDesignerDocking::DockingWidth() const
{
    // The wider of the tree and the inspector, at most a quarter of the
    // client area.
    return qMin(qMax(FToolWindows.TreeWindow()->width(), FToolWindows.InspectorWindow()->width()),
                FClientArea->width() / 4);
}

void TDesignerDocking::ResetOpeningCount()
{
    repPlacement::openings = 0;
}

QRect TDesignerDocking::NormalBounds() const
{
    return FWindow.isMaximized() || FWindow.isMinimized() ? FWindow.normalGeometry() : FWindow.geometry();
}

void TDesignerDocking::ReadPlacement(const QString &SettingsFile)
{
    using namespace repPlacement;
    TRegistryKey key(SettingsFile);
    const QRect current = NormalBounds();
    const int left = key.ReadInteger(kPlacement, QStringLiteral("RBuilderLeft"), current.x());
    const int top = key.ReadInteger(kPlacement, QStringLiteral("RBuilderTop"), current.y());
    const int right = key.ReadInteger(kPlacement, QStringLiteral("RBuilderRight"), current.x() + current.width());
    const int bottom = key.ReadInteger(kPlacement, QStringLiteral("RBuilderBottom"), current.y() + current.height());
    const bool maximized = key.ReadBool(kPlacement, QStringLiteral("RBuilderMaximized"), false);
    const qint64 w = qint64(right) - left;
    const qint64 h = qint64(bottom) - top;
    QRect bounds = w > 0 && h > 0 && w <= INT_MAX && h <= INT_MAX ? QRect(left, top, int(w), int(h)) : current;

    // Only the first opening of a run follows the main window to its monitor,
    // where the window's frame fills the work area.
    if (openings++ == 0) {
        const QWidget *main = FWindow.parentWidget() ? FWindow.parentWidget()->window() : nullptr;
        const int mine = MonitorFromRect(bounds);
        const int mainMonitor = main ? MonitorFromRect(main->geometry()) : mine;
        if (mine != mainMonitor || mine < 0) {
            const int target = mainMonitor >= 0 ? mainMonitor : PrimaryMonitor();
            if (target >= 0) {
                const QRect frame = FWindow.frameGeometry();
                const QRect inner = FWindow.geometry();
                bounds = Monitors().at(target).WorkArea.adjusted(inner.left() - frame.left(), inner.top() - frame.top(),
                                                                 inner.right() - frame.right(),
                                                                 inner.bottom() - frame.bottom());
            }
        }
    }

    // The inspector's data offset has no visible control, only its setting.
    FToolWindows.InspectorWindow()->OffsetCheck->setChecked(
        key.ReadBool(QStringLiteral("Settings"), QStringLiteral("Data Offset"), false));

    // The toolbars and the tool windows.
    QSettings *store = key.Store();
    if (store) {
        for (int id = 0; id < int(TToolBarId::Count); ++id)
            if (TwzToolBar *toolbar = FCommands.ToolBar(TToolBarId(id)))
                LoadToolBarLayout(toolbar, *store);
        for (TwzDock *dock : {FDock, FDockLeft, FDockBottom, FDockRight})
            dock->AdjustBounds();
        const std::pair<TDesignerToolWindow *, TCommandId> toolWindows[] = {
            {FToolWindows.TreeWindow(), TCommandId::NTree}, {FToolWindows.InspectorWindow(), TCommandId::NInsp}};
        for (const auto &[window, command] : toolWindows) {
            bool visible = true;
            const QRect floating = window->geometry();
            LoadToolWindowLayout(window, *store, visible);
            // A docked size means nothing to the floating window.
            if (window->width() < window->minimumWidth() || window->height() < window->minimumHeight())
                window->setGeometry(floating);
            FCommands.Command(command)->setChecked(visible);
        }
    }

    // The left panel's zones, then its width.
    bool loaded = false;
    int panelWidth = 0;
    const int size = key.ReadInteger(kPlacement, QStringLiteral("ReportLeftDockSize"), 0);
    if (size > 4) {
        const QByteArray hex = key.ReadString(kPlacement, QStringLiteral("ReportLeftDock"), QString()).toLatin1();
        const bool isHex = hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [](char c) {
                               return std::isxdigit(static_cast<unsigned char>(c));
                           });
        const QByteArray bytes = isHex ? QByteArray::fromHex(hex) : QByteArray();
        // A size that does not match the bytes, or zones that do not parse,
        // load nothing: the defaults below apply.
        if (bytes.size() == size && FLeftDockPanel->LoadLayout(bytes.left(size - 4))) {
            loaded = true;
            panelWidth = qFromLittleEndian<qint32>(bytes.constData() + size - 4);
            const bool anyVisible = DockedToolWindowShown();
            if (panelWidth < FVSplitter->MinSize() && !FLeftDockPanel->DockClients().isEmpty() && anyVisible)
                panelWidth = FVSplitter->MinSize();
            panelWidth = qMax(0, panelWidth);
        }
    }

    if (!loaded) {
        const QRect screen = PrimaryMonitor() >= 0 ? Monitors().at(PrimaryMonitor()).Bounds : QRect(0, 0, 1024, 768);
        bounds = QRect(80, 60, screen.width() / 6 * 5, screen.height() / 6 * 5);
    }
    FWindow.setGeometry(bounds);
    if (maximized)
        FWindow.setWindowState(FWindow.windowState() | Qt::WindowMaximized);

    // Floating tool windows off this window's monitor come onto it: the
    // tree at its top left, the inspector a third of its height lower.
    const int monitor = MonitorFromRect(NormalBounds());
    if (monitor >= 0) {
        const QRect area = Monitors().at(monitor).Bounds;
        const std::pair<TDesignerToolWindow *, int> toolWindows[] = {{FToolWindows.TreeWindow(), 0},
                                                                     {FToolWindows.InspectorWindow(),
                                                                      area.height() / 3}};
        for (const auto &[window, top] : toolWindows) {
            if (window->Docked() || MonitorFromRect(window->geometry()) == monitor)
                continue;
            window->setGeometry(area.left(), area.top() + top, area.width() / 4, area.height() / 3);
        }
    }

    if (loaded) {
        // No tool window to show: the panel waits at no width until one is.
        SetLeftPanelWidth(DockedToolWindowShown() ? panelWidth : 0);
    } else if (FLeftDockPanel->DockClients().isEmpty()) {
        // The tree docks at the top of the panel and the inspector below
        // it, the panel as wide as the inspector needs to show its captions
        // and values whole.
        FLeftDockPanel->DockClient(FToolWindows.TreeWindow(), nullptr, TDockSide::Top);
        FLeftDockPanel->DockClient(FToolWindows.InspectorWindow(), FToolWindows.TreeWindow(), TDockSide::Bottom);
        SetLeftPanelWidth(DockedToolWindowShown() ? FToolWindows.InspectorWindow()->OpeningWidth() + 4 : 0);
    }
}

bool TDesignerDocking::DockedToolWindowShown() const
{
    return (FCommands.Command(TCommandId::NTree)->isChecked() && FLeftDockPanel->IsDocked(FToolWindows.TreeWindow()))
           || (FCommands.Command(TCommandId::NInsp)->isChecked()
               && FLeftDockPanel->IsDocked(FToolWindows.InspectorWindow()));
}

void TDesignerDocking::SetLeftPanelWidth(int width)
{
    FLeftDockPanel->resize(width, FLeftDockPanel->height());
    FLeftDockPanel->setVisible(width > 0);
    FVSplitter->setVisible(width > 0);
    AlignControls(FClientArea);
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
    key.WriteBool(kPlacement, QStringLiteral("RBuilderMaximized"), FWindow.isMaximized());
    key.WriteBool(QStringLiteral("Settings"), QStringLiteral("Data Offset"),
                  FToolWindows.InspectorWindow()->OffsetCheck->isChecked());
    if (QSettings *store = key.Store()) {
        SaveToolWindowLayout(FToolWindows.TreeWindow(), *store);
        SaveToolWindowLayout(FToolWindows.InspectorWindow(), *store);
        for (int id = 0; id < int(TToolBarId::Count); ++id)
            if (TwzToolBar *toolbar = FCommands.ToolBar(TToolBarId(id))) {
                SaveToolBarLayout(toolbar, *store);
                if (toolbar->IsFloat())
                    toolbar->SetIsVisible(false);
            }
    }
    QByteArray bytes = FLeftDockPanel->SaveLayout();
    const qint32 width = FLeftDockPanel->isHidden() ? 0 : FLeftDockPanel->width();
    char widthBytes[4];
    qToLittleEndian<qint32>(width, widthBytes);
    bytes.append(widthBytes, 4);
    key.WriteInteger(kPlacement, QStringLiteral("ReportLeftDockSize"), int(bytes.size()));
    key.WriteString(kPlacement, QStringLiteral("ReportLeftDock"), QString::fromLatin1(bytes.toHex().toUpper()));
    key.Flush();
}

bool TDesignerDocking::LeftDockPanelGetSiteInfo(QWidget *DockClient) const
{
    return FLeftDockPanel->CanDock(DockClient);
}

bool TDesignerDocking::LeftDockPanelDockOver(QWidget *Source, QPoint GlobalPos, QRect &DockRect) const
{
    if (!LeftDockPanelGetSiteInfo(Source))
        return false;
    // The panel's place in the client area, also while it has no width.
    const int x = FDockLeft->isHidden() ? 0 : FDockLeft->geometry().right() + 1;
    const int y = FDock->isHidden() ? 0 : FDock->geometry().bottom() + 1;
    const int bottom = FDockBottom->isHidden() ? FClientArea->height() : FDockBottom->geometry().top();
    const int width = DockingWidth();
    DockRect = QRect(FClientArea->mapToGlobal(QPoint(x, y)), QSize(width, qMax(0, bottom - y)));
    QRect hit = DockRect;
    if (!FLeftDockPanel->isHidden())
        hit = hit.united(QRect(FLeftDockPanel->mapToGlobal(QPoint(0, 0)), FLeftDockPanel->size()));
    return hit.contains(GlobalPos);
}

void TDesignerDocking::LeftDockPanelDockDrop(QWidget *Source, QPoint GlobalPos)
{
    TDockSide side = TDockSide::Bottom;
    QWidget *target = FLeftDockPanel->DropTarget(GlobalPos, Source, side);
    if (FLeftDockPanel->IsDocked(Source) && !target)
        return;
    const QSize floatingSize = Source->size();
    FLeftDockPanel->DockClient(Source, target, side);
    Source->resize(floatingSize);
    Source->show();
    if (FLeftDockPanel->DockClients().size() == 1)
        ShowDockPanel(FLeftDockPanel, true, nullptr);
    FLeftDockPanel->ResetBounds();
}

void TDesignerDocking::LeftDockPanelUnDock(QWidget *)
{
    if (FLeftDockPanel->DockClients().isEmpty())
        ShowDockPanel(FLeftDockPanel, false, nullptr);
}

void TDesignerDocking::FloatToolWindow(QWidget *ToolWindow, QPoint TopLeft)
{
    const QSize size = ToolWindow->size();
    ToolWindow->setParent(&FWindow, Qt::Tool);
    ToolWindow->setGeometry(QRect(TopLeft, size.expandedTo(ToolWindow->minimumSize())));
    ToolWindow->show();
}

void TDesignerDocking::ShowDockPanel(QWidget *APanel, bool MakeVisible, QWidget *Client)
{
    if (APanel != FLeftDockPanel)
        return;
    if (!MakeVisible && FLeftDockPanel->VisibleDockClientCount() > 1)
        return;
    if (!MakeVisible) {
        SetLeftPanelWidth(0);
        return;
    }
    SetLeftPanelWidth(qMax(1, DockingWidth()));
    if (Client)
        Client->show();
}

} // namespace tabulix
