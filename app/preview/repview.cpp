// The preview window: its controls and menus, its placement, the formatting
// of the report with its progress, and its opening and closing.
#include "app/preview/repview.h"
#include "app/dialogs/RepWarn.h"

#include "app/preview/PreviewStatusBar.h"
#include "app/services/AppStartup.h"
#include "app/services/CommandLine.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Printer.h"
#include "platform/os/SystemInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzMenus.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzReportHelpers.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace tabulix {

namespace {

// Posted to itself at creation; formats the report in the separate mode.
const QEvent::Type StartFormatEvent = QEvent::Type(QEvent::User + 1000);

// The newest preview, set by the constructor. Release and the destructor clear it only when it
// still names the window concerned, so an old preview that goes away late does not wipe out its
// successor.
TPreviewFrm *currentPreview = nullptr;
// The window the report's formatting events go to.
TPreviewFrm *boundPreview = nullptr;
// Only the first preview of a run is moved to the main window's monitor.
bool firstPreviewOfRun = true;

THyperlinkOpener &hyperlinkOpener()
{
    // A local static is built at its first use, so the opener can be set or read during start-up
    // without depending on the order in which globals are initialised.
    static THyperlinkOpener opener;
    return opener;
}

QString lng(int id, const char *english)
{
    return GetLngText(id, QString::fromUtf8(english));
}

// "Page %s of %s" with the page and the count, in the order they stand.
QString PageNumberText(int page, int count)
{
    QString text = lng(40782, "Page %s of %s");
    // The numbers are put in one at a time, each at the first placeholder left: for page 3 of 12
    // the text becomes "Page 3 of %s", then "Page 3 of 12". A translation with fewer placeholders
    // simply shows fewer numbers.
    for (const int number : {page, count}) {
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at >= 0)
            text.replace(at, 2, QString::number(number));
    }
    return text;
}

} // namespace

TPreviewFrm *PreviewFrm()
{
    return currentPreview;
}

THyperlinkOpener SetHyperlinkOpener(THyperlinkOpener opener)
{
    // The previous opener goes back to the caller, who can put it in place again later. Setting an
    // empty one makes OpenHyperlink fall back to the desktop service.
    THyperlinkOpener previous = std::move(hyperlinkOpener());
    hyperlinkOpener() = std::move(opener);
    return previous;
}

// Accepts only http, https and mailto, and returns an empty QUrl for everything else. Surrounding
// blanks are dropped and the scheme is compared in lower case, while strict parsing rejects
// malformed text instead of repairing it.
QUrl OpenableHyperlink(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"mailto"))
        return QUrl();
    // A mail address has no host part, so only the web schemes are required to have one.
    if (scheme != u"mailto" && url.host().isEmpty())
        return QUrl();
    return url;
}

bool OpenHyperlink(const QUrl &url)
{
    // The address goes through the same filter again, because a caller may pass a QUrl that did
    // not come from OpenableHyperlink. A refused one, such as a local file, reaches neither the
    // installed opener nor the desktop.
    if (!OpenableHyperlink(url.toString()).isValid())
        return false;
    if (hyperlinkOpener())
        return hyperlinkOpener()(url);
    return QDesktopServices::openUrl(url);
}

// Pairs the names and values of two switches by position. "/varnames=A%#%B" with "/varvalues=1%#%
// 2 " gives "A=1" and "B=2". Until both a name list and a value list have been found, a repeated
// switch replaces the earlier one; after that the scan stops.
QStringList CommandLineVariableValues(const QStringList &arguments)
{
    QString names;
    QString values;
    for (const QString &argument : arguments) {
        // Read as the command line reads its switches: "-" stands for "/".
        if (!IsCommandLineSwitch(argument))
            continue;
        const QString normal = NormalizeCommandLineSwitch(argument);
        if (normal.startsWith(QLatin1String("/varnames=")))
            names = normal.mid(10).trimmed();
        else if (normal.startsWith(QLatin1String("/varvalues=")))
            values = normal.mid(11);
        if (!names.isEmpty() && !values.isEmpty())
            break;
    }
    QStringList result;
    if (names.trimmed().isEmpty())
        return result;
    const QString separator = QStringLiteral("%#%");
    const QStringList nameParts = names.split(separator);
    const QStringList valueParts = values.split(separator);
    TStringList listed;
    for (int i = 0; i < nameParts.size(); ++i) {
        const QString name = nameParts[i].trimmed();
        // QStringList::value returns an empty string past the end, so names without a matching
        // value become "name=" and surplus values are ignored.
        QString value = valueParts.value(i);
        // The last value is trimmed, the others stay as they stand.
        if (i == nameParts.size() - 1 || i == valueParts.size() - 1)
            value = value.trimmed();
        // The check receives the pairs accepted so far along with the new name. A rejected name
        // drops its own value too; the later pairs keep their positions, since both lists are read
        // with the same index.
        if (!IsValidNewVariableName(name, listed))
            continue;
        listed.Add(name + QLatin1Char('=') + value);
        result << name + QLatin1Char('=') + value;
    }
    return result;
}

// Climbs 25, 50, 75, 100, 125 and then wraps to 25. A factor outside these steps also goes to 25:
// 95, reached with the wheel, does not continue to 100, and 10 lands on 25 the same way.
int ZoomInStep(int zoom)
{
    switch (zoom) {
    case 25: return 50;
    case 50: return 75;
    case 75: return 100;
    case 100: return 125;
    default: return 25;
    }
}

// Descends 100, 75, 50, 25, 10. Everything else goes to 100, which serves both 125 on its way down
// and 10, where the steps wrap round; a wheel factor such as 60 goes to 100 as well.
int ZoomOutStep(int zoom)
{
    switch (zoom) {
    case 25: return 10;
    case 50: return 25;
    case 75: return 50;
    case 100: return 75;
    default: return 100;
    }
}

// Moves by 5 and stops at 4 and 100: 7 goes down to 4, and 98 goes up to 100. A factor already
// beyond a limit is left alone in that direction, so 125 stays at 125 going up but becomes 120
// going down.
int WheelZoomStep(int zoom, bool down)
{
    if (down)
        return zoom > 4 ? std::max(zoom - 5, 4) : zoom;
    return zoom < 100 ? std::min(zoom + 5, 100) : zoom;
}

// --- the page images ---------------------------------------------------------------

TPreviewPageImage::TPreviewPageImage(QWidget *parent) : QWidget(parent)
{
    // Without tracking Qt sends move events only while a button is held, and OnMouseMove would
    // miss plain hovering.
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so paintEvent has to supply the pixels
    // itself; that is why it fills the widget with white while there is no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewPageImage::Sync()
{
    // Carries position, size and visibility from the image object to the widget. Changes to the
    // image show up only after this call, which SyncImages makes for both pages. The size is held
    // to at least one pixel each way.
    setGeometry(m_image.Left(), m_image.Top(), std::max(1, m_image.Width()), std::max(1, m_image.Height()));
    setVisible(m_image.Visible());
    update();
}

void TPreviewPageImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_image.Picture().isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawImage(0, 0, m_image.Picture());
}

void TPreviewPageImage::mouseReleaseEvent(QMouseEvent *event)
{
    // A click counts on release and only inside the widget, so a press can be abandoned by
    // dragging off the page before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick(event);
}

void TPreviewPageImage::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMove)
        OnMouseMove(event);
}

void TPreviewPageImage::leaveEvent(QEvent *)
{
    if (OnMouseLeave)
        OnMouseLeave();
}

// --- the window ---------------------------------------------------------------------

TPreviewFrm::TPreviewFrm(TPreviewHost &host, TWZReport *report, QWidget *owner)
    : QDialog(owner), m_host(host), m_report(report)
{
    setObjectName(QStringLiteral("PreviewFrm"));
    currentPreview = this;
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setSizeGripEnabled(false);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ColorToQColor(clBtnHighlight));
    setPalette(colours);
    resize(527, 347);
    setMinimumSize(543, 385);
    // The first argument is the program itself and is left out. The rest is kept for the variable
    // values that FormatReport reads when the preview comes from the command line.
    Arguments = QCoreApplication::arguments().mid(1);
    CommandLinePreview = m_host.CommandLine().PreviewRunning;

    // The canvas draws into this image through a plain pointer, so the image has to exist before
    // the canvas and must not be replaced while the canvas is in use.
    m_formCanvasImage = std::make_unique<QImage>(ScreenMeasureImage());
    m_formCanvas = std::make_unique<TCanvas>(m_formCanvasImage.get());
    m_formCanvas->Font = FontFromQFont(font(), clWindowText);

    // Creation.
    ZoomFactor = 100;
    ExternalExpType = retNone;
    ExternalExpFileName.clear();
    FFoundRect = QRect();
    FMouseRect = QRect();
    FPrinterChanged = false;
    ShowEdge = false;
    // The order matters: BuildMenus attaches the drop-downs to buttons made here, ApplyTexts
    // labels both buttons and menu items, and InitImage puts the page into the host widget made
    // here.
    BuildControls();
    BuildMenus();
    ReadPlacement();
    ApplyTexts();
    EdgeBtn->setEnabled(!Printer().Printers().isEmpty());
    InitImage();

    // The callbacks capture this window, and assigning them takes the report over from an earlier
    // preview. The destructor therefore removes them only while boundPreview is still this window;
    // otherwise it would unhook a newer one.
    m_report->OnAfterFormatPage = [this](QObject *, qint32 pageCount, bool &needAbort) {
        ReportAfterFormatPage(pageCount, needAbort);
    };
    m_report->OnFormatProgress = [this](QObject *, qint32 recCount) { ReportFormatProgress(recCount); };
    boundPreview = this;

    Formatting = true;
    CurPage = 1;
    SetPanel(0, lng(40783, "Formatting... (Press Esc to cancel)"));
    ApplyFormStyle(this);
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { FollowActivation(); });
    // Posting instead of calling lets the constructor return first. The owner can then embed the
    // window with MakeIntegrated before the event arrives, and the formatting runs from the event
    // loop. Qt takes ownership of the event.
    QCoreApplication::postEvent(this, new QEvent(StartFormatEvent));
}

// Keeps a separate preview above other windows only while it has the focus, and lets it drop back
// as soon as the focus goes elsewhere. An integrated preview is a plain child widget and is left
// out.
void TPreviewFrm::FollowActivation()
{
    if (m_integrated)
        return;
    const QWindow *own = windowHandle();
    if (own && isVisible() && QGuiApplication::focusWindow() == own)
        SetWindowTopMost(this);
    else
        SetWindowNoTopMost(this);
}

TPreviewFrm::~TPreviewFrm()
{
    // The window's end changes the focus window; the rule above no longer
    // applies to a window being destroyed.
    disconnect(qApp, nullptr, this, nullptr);
    // The filter was installed on the whole application in the constructor and is taken off before
    // the members it might use are destroyed.
    qApp->removeEventFilter(this);
    if (!m_integrated)
        WritePlacement();
    if (m_report && boundPreview == this) {
        boundPreview = nullptr;
        m_report->OnAfterFormatPage = nullptr;
        m_report->OnFormatProgress = nullptr;
    }
    if (currentPreview == this)
        currentPreview = nullptr;
}

void TPreviewFrm::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolPanel = new TwzPanel(this);
    ToolPanel->setObjectName(QStringLiteral("ToolPanel"));
    ToolPanel->setFixedHeight(33);
    layout->addWidget(ToolPanel);

    const auto glyph = [this](QStyle::StandardPixmap icon) {
        return style()->standardIcon(icon, nullptr, this).pixmap(16, 16).toImage();
    };
    int x = 4;
    // Lays the buttons out from left to right with x as the running position. FirstBtn stands at
    // 4, PrevBtn at 4 + 25 + 1 = 30 and LastBtn at 82; its wider gap of 8 puts SaveBtn at 115. The
    // order of the calls below is thus the order on the panel.
    const auto place = [&](TwzSoftButton *button, const char *name, QStyle::StandardPixmap icon, int width,
                           int gapAfter) {
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(width, 25);
        button->SetFlat(true);
        button->SetGlyph(glyph(icon));
        button->move(x, 4);
        x += width + gapAfter;
    };
    FirstBtn = new TwzSoftButton(ToolPanel);
    place(FirstBtn, "FirstBtn", QStyle::SP_MediaSkipBackward, 25, 1);
    PrevBtn = new TwzSoftButton(ToolPanel);
    place(PrevBtn, "PrevBtn", QStyle::SP_MediaSeekBackward, 25, 1);
    NextBtn = new TwzSoftButton(ToolPanel);
    place(NextBtn, "NextBtn", QStyle::SP_MediaSeekForward, 25, 1);
    LastBtn = new TwzSoftButton(ToolPanel);
    place(LastBtn, "LastBtn", QStyle::SP_MediaSkipForward, 25, 8);
    const std::array<TwzSoftButton *, 4> navigation{FirstBtn, PrevBtn, NextBtn, LastBtn};
    for (int i = 0; i < 4; ++i) {
        // The cast relies on the enumerators standing in the order of the array above: first,
        // previous, next, last. The value is captured by copy because the loop variable is gone
        // when the button is clicked.
        const TPageMove move = TPageMove(i);
        navigation[i]->setEnabled(false);
        navigation[i]->OnClick = [this, move](QObject *) { Guarded([this, move] { MoveToPage(move); }); };
    }
    SaveBtn = new TwzPopupButton(ToolPanel);
    place(SaveBtn, "SaveBtn", QStyle::SP_DialogSaveButton, 38, 1);
    CopyBtn = new TwzSoftButton(ToolPanel);
    place(CopyBtn, "CopyBtn", QStyle::SP_FileLinkIcon, 25, 1);
    CopyBtn->OnClick = [this](QObject *) {
        Guarded([this] { CopyPage(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    };
    PrintBtn = new TwzPopupButton(ToolPanel);
    PrintBtn->SetSeparateDropDown(true);
    place(PrintBtn, "PrintBtn", QStyle::SP_FileDialogDetailedView, 40, 8);
    PrintBtn->SetGlyph(ControlImage(17));
    SizeBtn = new TwzPopupButton(ToolPanel);
    place(SizeBtn, "SizeBtn", QStyle::SP_FileDialogContentsView, 62, 8);
    // The zoom button shows the factor as its caption, so the picture that the placing helper gave
    // it is taken away again.
    SizeBtn->SetGlyph(QImage());
    SizeBtn->SetCaption(QStringLiteral("100%"));
    EdgeBtn = new TwzSoftButton(ToolPanel);
    place(EdgeBtn, "EdgeBtn", QStyle::SP_TitleBarNormalButton, 25, 1);
    EdgeBtn->OnClick = [this](QObject *) { Guarded([this] { ToggleEdge(); }); };
    InfoBtn = new TwzSoftButton(ToolPanel);
    place(InfoBtn, "InfoBtn", QStyle::SP_MessageBoxInformation, 25, 1);
    InfoBtn->OnClick = [this](QObject *) { Guarded([this] { ShowReportInfo(); }); };
    FindBtn = new TwzSoftButton(ToolPanel);
    place(FindBtn, "FindBtn", QStyle::SP_FileDialogContentsView, 25, 1);
    FindBtn->OnClick = [this](QObject *) { Guarded([this] { FindBtnClick(); }); };
    RepBuilderBtn = new TwzSoftButton(ToolPanel);
    place(RepBuilderBtn, "RepBuilderBtn", QStyle::SP_FileDialogListView, 25, 1);
    RepBuilderBtn->OnClick = [this](QObject *) { Guarded([this] { EditReport(); }); };
    HelpBtn = new TwzSoftButton(ToolPanel);
    place(HelpBtn, "HelpBtn", QStyle::SP_TitleBarContextHelpButton, 25, 1);
    HelpBtn->OnClick = [this](QObject *) { Guarded([this] { ShowHelp(); }); };

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setBackgroundRole(QPalette::Button);
    QPalette face = ScrollBox1->palette();
    face.setColor(QPalette::Button, ColorToQColor(clBtnFace));
    face.setColor(QPalette::Window, ColorToQColor(clBtnFace));
    ScrollBox1->setPalette(face);
    ScrollBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The scroll bars follow while dragged.
    ScrollBox1->verticalScrollBar()->setTracking(true);
    ScrollBox1->horizontalScrollBar()->setTracking(true);
    ScrollBox1->verticalScrollBar()->setSingleStep(8);
    ScrollBox1->horizontalScrollBar()->setSingleStep(8);
    // Created without a parent, since setWidget below hands it over to the scroll area. The area
    // does not resize it; SyncImages gives it the extent of the visible pages, and the scroll
    // ranges follow from that.
    m_pageHost = new QWidget;
    m_pageHost->setObjectName(QStringLiteral("PageHost"));
    m_pageHost->setAutoFillBackground(false);
    ScrollBox1->setWidget(m_pageHost);
    ScrollBox1->viewport()->installEventFilter(this);
    layout->addWidget(ScrollBox1, 1);
    connect(ScrollBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The menu items take their enabled state from the buttons just before the menu opens.
        // Code that allows or forbids a command therefore has to set the button; a state set on
        // the item alone would be overwritten here.
        NFirstPage->setEnabled(FirstBtn->isEnabled());
        NPrevPage->setEnabled(PrevBtn->isEnabled());
        NNextPage->setEnabled(NextBtn->isEnabled());
        NLastPage->setEnabled(LastBtn->isEnabled());
        NExport->setEnabled(SaveBtn->isEnabled());
        NPopupPrint->setEnabled(PrintBtn->isEnabled());
        NCopy->setEnabled(CopyBtn->isEnabled());
        NZoom->setEnabled(SizeBtn->isEnabled());
        NNonprintableArea->setEnabled(EdgeBtn->isEnabled());
        NInfo->setEnabled(InfoBtn->isEnabled());
        NFind->setEnabled(FindBtn->isEnabled());
        NEdit->setEnabled(RepBuilderBtn->isEnabled());
        NHelp->setEnabled(HelpBtn->isEnabled());
        PopupMenu->popup(ScrollBox1->viewport()->mapToGlobal(pos));
    });

    StatusBar = new TPreviewStatusBar(this);
    layout->addWidget(StatusBar);
    CancelExportBtn = new TWZButton(StatusBar);
    CancelExportBtn->setObjectName(QStringLiteral("CancelExportBtn"));
    CancelExportBtn->setText(lng(1, "Cancel"));
    // The keys stay with the page, where Esc stops the export too.
    CancelExportBtn->setFocusPolicy(Qt::NoFocus);
    CancelExportBtn->hide();
    // Clicking only lowers the run flag; the export has to notice it and wind itself up. The test
    // for a running export keeps a stray click from stopping something else that uses the same
    // flag.
    CancelExportBtn->OnClick = [this](QObject *) {
        if (m_exporting)
            m_host.RunFlag() = false;
    };
    // The warnings panel: the list of the last formatting, to read only.
    StatusBar->OnDblClickRight = [this] {
        Guarded([this] {
            if (m_host.ReportWarnings().isEmpty())
                return;
            // A window that stays on top could cover the warnings dialog, so this is switched off
            // while the dialog is open. FollowActivation then decides anew from the current focus.
            SetWindowNoTopMost(this);
            ShowReportWarnings(m_host.ReportWarnings(), this, true);
            FollowActivation();
        });
    };
}

void TPreviewFrm::BuildMenus()
{
    PopupMenu = new TwzPopupMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Adds an item without a text, which ApplyTexts sets later. The handler is copied into the
    // connection, so it outlives this method, and it runs through Guarded like the button
    // commands.
    const auto item = [this](QMenu *menu, const char *name, const std::function<void()> &handler) {
        QAction *action = menu->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, handler] { Guarded(handler); });
        return action;
    };
    NFirstPage = item(PopupMenu, "NFirstPage", [this] { MoveToPage(TPageMove::First); });
    NPrevPage = item(PopupMenu, "NPrevPage", [this] { MoveToPage(TPageMove::Previous); });
    NNextPage = item(PopupMenu, "NNextPage", [this] { MoveToPage(TPageMove::Next); });
    NLastPage = item(PopupMenu, "NLastPage", [this] { MoveToPage(TPageMove::Last); });
    for (int i = 0; i < 4; ++i)
        QList<QAction *>{NFirstPage, NPrevPage, NNextPage, NLastPage}[i]->setData(i + 1);
    PopupMenu->addSeparator();
    NExport = PopupMenu->addMenu(QString());
    NExport->setObjectName(QStringLiteral("NExport"));
    NCopy = item(PopupMenu, "NCopy", [this] { CopyPage(QApplication::keyboardModifiers() & Qt::ShiftModifier); });
    NCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    NPopupPrint = PopupMenu->addMenu(QString());
    NPopupPrint->setObjectName(QStringLiteral("NPopupPrint"));
    PopupMenu->addSeparator();
    NZoom = PopupMenu->addMenu(QString());
    NZoom->setObjectName(QStringLiteral("NZoom"));
    auto *zoomGroup = new QActionGroup(this);
    for (const int zoom : {125, 100, 75, 50, 25, 10}) {
        QAction *action = NZoom->addAction(QString::number(zoom));
        action->setObjectName(QStringLiteral("NZoom%1").arg(zoom));
        action->setCheckable(true);
        action->setChecked(zoom == 100);
        // The item carries its factor as a negative number, -125 for 125, and the handler turns
        // the sign round before calling Zoom. Other code that reads this data has to do the same.
        action->setData(-zoom);
        zoomGroup->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, action] { Guarded([this, action] { Zoom(-action->data().toInt()); }); });
        ZoomItems << action;
    }
    // Lets the group have no checked item, which is needed for factors that are not in the list,
    // such as 95 from the mouse wheel.
    zoomGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    NZoom->addSeparator();
    NZoomIn = item(NZoom, "NZoomIn", [this] { Zoom(ZoomInStep(ZoomFactor)); });
    NZoomIn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal));
    NZoomOut = item(NZoom, "NZoomOut", [this] { Zoom(ZoomOutStep(ZoomFactor)); });
    NZoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    NNonprintableArea = item(PopupMenu, "NNonprintableArea", [this] { ToggleEdge(); });
    NInfo = item(PopupMenu, "NInfo", [this] { ShowReportInfo(); });
    NFind = item(PopupMenu, "NFind", [this] { FindBtnClick(); });
    NFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    PopupMenu->addSeparator();
    NEdit = item(PopupMenu, "NEdit", [this] { EditReport(); });
    NHelp = item(PopupMenu, "NHelp", [this] { ShowHelp(); });
    NHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // The keys are the window's own; the menu only shows them.
    for (QAction *action : PopupMenu->findChildren<QAction *>())
        action->setShortcutContext(Qt::WidgetShortcut);
    BuildPrintExportMenus();

    FileTypePopup = new TwzPopupMenu(this);
    FileTypePopup->setObjectName(QStringLiteral("FileTypePopup"));
    SizePopup = new TwzPopupMenu(this);
    SizePopup->setObjectName(QStringLiteral("SizePopup"));
    PrintPopup = new TwzPopupMenu(this);
    PrintPopup->setObjectName(QStringLiteral("PrintPopup"));
    SaveBtn->SetDropDownComponent(FileTypePopup);
    SizeBtn->SetDropDownComponent(SizePopup);
    PrintBtn->SetDropDownComponent(PrintPopup);
    // The drop-down is filled just before it opens, so it reflects what the source submenu holds
    // at that moment.
    SaveBtn->OnPopup = [this](QObject *, bool &) { ShowDropDown(SaveBtn, NExport, FileTypePopup); };
    SizeBtn->OnPopup = [this](QObject *, bool &) { ShowDropDown(SizeBtn, NZoom, SizePopup); };
    PrintBtn->OnPopup = [this](QObject *, bool &) { ShowDropDown(PrintBtn, NPopupPrint, PrintPopup); };
    UpdateZoomCommands();
}

// The drop-down menus are built anew from the context menu's sub-items.
void TPreviewFrm::ShowDropDown(TwzPopupButton *, QMenu *source, TwzPopupMenu *target)
{
    // The actions are shared with the source menu, not copied, so checks, enabled states and
    // handlers stay the same in both. QMenu::clear deletes only actions the menu itself owns, so
    // those of the source survive.
    target->clear();
    for (QAction *action : source->actions())
        target->addAction(action);
}

void TPreviewFrm::ApplyTexts()
{
    const QString caption = lng(40731, "Report Preview");
    // The title prefers the file name of the template without its folder, then the document title,
    // for example "Sales - Report Preview". With neither, the caption stands alone.
    QString name = m_report->TemplateFileName().isEmpty() ? QString()
                                                          : QFileInfo(m_report->TemplateFileName()).fileName();
    if (name.isEmpty())
        name = m_report->ReportOptions()->DocumentTitle();
    setWindowTitle(name.isEmpty() ? caption : name + QStringLiteral(" - ") + caption);

    // Each row gives a button and its menu item the same text. Print, Export and Zoom have no
    // action here because they are submenus, whose titles are set after the loop.
    const struct {
        TwzSoftButton *button;
        QAction *action;
        int id;
        const char *english;
    } texts[] = {
        {FirstBtn, NFirstPage, 40732, "First Page"},
        {PrevBtn, NPrevPage, 40733, "Previous Page"},
        {NextBtn, NNextPage, 40734, "Next Page"},
        {LastBtn, NLastPage, 40735, "Last Page"},
        {PrintBtn, nullptr, 40736, "Print"},
        {SaveBtn, nullptr, 40737, "Export"},
        {CopyBtn, NCopy, 40738, "Copy Page to Clipboard"},
        {RepBuilderBtn, NEdit, 40739, "Report Builder"},
        {EdgeBtn, NNonprintableArea, 40740, "Nonprintable Area Borders"},
        {HelpBtn, NHelp, 40741, "Help"},
        {SizeBtn, nullptr, 40763, "Zoom"},
        {FindBtn, NFind, 40497, "Find"},
        {InfoBtn, NInfo, 40079, "Report Properties"},
    };
    for (const auto &t : texts) {
        const QString text = lng(t.id, t.english);
        if (t.button)
            t.button->setToolTip(text);
        if (t.action)
            t.action->setText(t.id == 40741 ? QString(text).remove(QLatin1Char('&')) : text);
    }
    // The loop above has just set the plain text anew, so calling this method again does not add
    // the key twice.
    CopyBtn->setToolTip(CopyBtn->toolTip() + QStringLiteral("  (Ctrl+C)"));
    FindBtn->setToolTip(FindBtn->toolTip() + QStringLiteral("  (Ctrl+F)"));
    NExport->setTitle(lng(40737, "Export"));
    NPopupPrint->setTitle(lng(40736, "Print"));
    NZoom->setTitle(lng(40763, "Zoom"));
    NZoomIn->setText(lng(40745, "Zoom In"));
    NZoomOut->setText(lng(40746, "Zoom Out"));
    UpdatePrintCaptions();
}

namespace {

// A window's first rectangle on a monitor: a good share of its work area,
// centred, so that a page can be read without resizing first.
QRect firstPlacement(const QRect &workArea)
{
    // Takes 80 percent of the width and 85 percent of the height. A work area of 1920 by 1040
    // gives 1536 by 884, moved in by 192 and 78 pixels.
    const QSize size(workArea.width() * 4 / 5, workArea.height() * 17 / 20);
    return QRect(workArea.topLeft()
                     + QPoint((workArea.width() - size.width()) / 2, (workArea.height() - size.height()) / 2),
                 size);
}

} // namespace

// Chooses the opening rectangle: the stored one, or else a centred one on the main window's
// monitor, or on the primary monitor when there is no such window. The first preview of a run may
// then be moved to another monitor, the result is fitted to its monitor, and maximizing comes
// last.
void TPreviewFrm::ReadPlacement()
{
    const QRect own = geometry();
    const QList<TMonitorInfo> monitors = Monitors();
    QWidget *main = m_host.HostWindow();
    const int mainMonitor = main ? MonitorFromRect(main->frameGeometry()) : -1;
    const int homeMonitor = mainMonitor >= 0 ? mainMonitor : PrimaryMonitor();
    // A stored left edge may be 0 or negative on a monitor left of the primary one, so only a
    // value no window can have serves to mean that nothing was stored.
    constexpr int kNothingStored = std::numeric_limits<int>::min();
    const int storedLeft = ReadRegInteger(QStringLiteral("Placement"), QStringLiteral("RPreviewLeft"), kNothingStored);
    QRect stored;
    if (storedLeft == kNothingStored) {
        stored = homeMonitor >= 0 ? firstPlacement(monitors.at(homeMonitor).WorkArea) : own;
    } else {
        stored = RectFromEdges(
            storedLeft, ReadRegInteger(QStringLiteral("Placement"), QStringLiteral("RPreviewTop"), own.top()),
            ReadRegInteger(QStringLiteral("Placement"), QStringLiteral("RPreviewRight"), storedLeft + own.width()),
            ReadRegInteger(QStringLiteral("Placement"), QStringLiteral("RPreviewBottom"), own.top() + own.height()));
    }
    const bool maximized = ReadRegBool(QStringLiteral("Placement"), QStringLiteral("RPreviewMaximized"), false);
    // With a main window, a rectangle on another monitor is replaced by the work area of the main
    // window's one. Without it, the primary work area is used only when the rectangle lies on no
    // monitor. Later previews keep the stored place.
    if (firstPreviewOfRun) {
        firstPreviewOfRun = false;
        const int storedMonitor = MonitorFromRect(stored);
        if (mainMonitor >= 0 && storedMonitor != mainMonitor)
            stored = monitors.at(mainMonitor).WorkArea;
        else if (mainMonitor < 0 && storedMonitor < 0 && PrimaryMonitor() >= 0)
            stored = monitors.at(PrimaryMonitor()).WorkArea;
    }
    // The window fits the monitor it opens on, also where the screen became
    // smaller or its scale larger since the rectangle was stored.
    if (stored.isValid())
        stored = FittedToMonitor(stored);
    if (stored.isValid())
        setGeometry(stored);
    // Maximizing after the geometry is set leaves that rectangle as the one to return to when the
    // user restores the window.
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TPreviewFrm::WritePlacement()
{
    // While the window is maximized its geometry is that of the screen, so the rectangle it would
    // return to is stored instead and the maximized state is kept apart.
    const QRect normal = isMaximized() && !normalGeometry().isEmpty() ? normalGeometry() : geometry();
    WriteRegInteger(QStringLiteral("Placement"), QStringLiteral("RPreviewLeft"), normal.left());
    WriteRegInteger(QStringLiteral("Placement"), QStringLiteral("RPreviewTop"), normal.top());
    // QRect::right() is one less than left plus width. A window at 100 with a width of 800 is
    // stored with 900; storing 899 would make it a pixel narrower with every save and load.
    WriteRegInteger(QStringLiteral("Placement"), QStringLiteral("RPreviewRight"), normal.left() + normal.width());
    WriteRegInteger(QStringLiteral("Placement"), QStringLiteral("RPreviewBottom"), normal.top() + normal.height());
    WriteRegBool(QStringLiteral("Placement"), QStringLiteral("RPreviewMaximized"), isMaximized());
}

// Has to be called before the posted start event is handled, because WMStartFormat checks the flag
// set here and leaves the formatting to the owner. From then on the window neither stores its
// placement nor changes its topmost state.
void TPreviewFrm::MakeIntegrated(QWidget *panel)
{
    m_integrated = true;
    setParent(panel, Qt::Widget);
    setWindowFlags(Qt::Widget);
    // The minimum size of the separate window would otherwise keep the panel from being made
    // smaller.
    setMinimumSize(0, 0);
    if (!panel->layout()) {
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    panel->layout()->addWidget(this);
}

void TPreviewFrm::InitImage()
{
    // Replaces the page image if there is one; deleting null does nothing. FormatReport comes here
    // when CloseReport has removed the image, so both leave Image1 either valid or null.
    delete Image1;
    Image1 = new TPreviewPageImage(m_pageHost);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->Image().SetBounds(0, 0, 1, Image1->Image().Height());
    Image1->Image().SetVisible(ZoomFactor == 100);
    Image1->OnClick = [this](QMouseEvent *event) {
        Guarded([this, event] { ImageClick(event->position().toPoint()); });
    };
    Image1->OnMouseMove = [this](QMouseEvent *event) {
        Guarded([this, event] { ImageMouseMove(event->position().toPoint()); });
    };
    // Leaving brings no position with it, so the cursor's current place is mapped into the image
    // and handled as an ordinary move.
    Image1->OnMouseLeave = [this] { Guarded([this] { ImageMouseMove(Image1->mapFromGlobal(QCursor::pos())); }); };
    SyncImages();
}

void TPreviewFrm::SyncImages()
{
    // Starts at the origin and grows by each visible page, so margins left and above count too.
    // One page at (10, 10) of 800 by 1100 has its right edge at 809 and its bottom at 1109, which
    // makes the host 810 by 1110.
    QRect extent(0, 0, 1, 1);
    for (TPreviewPageImage *image : {Image1, Image2}) {
        if (!image)
            continue;
        image->Sync();
        if (image->Image().Visible())
            extent |= image->geometry();
    }
    m_pageHost->resize(extent.right() + 1, extent.bottom() + 1);
}

void TPreviewFrm::SetPanel(int index, const QString &text)
{
    StatusBar->SetPanelText(index, text);
}

QString TPreviewFrm::PanelText(int index) const
{
    return StatusBar->PanelText(index);
}

// Runs a command on behalf of a Qt handler and turns its exceptions into a message, since they
// must not travel through the event loop. The command's remaining steps are lost, so a result it
// should have set keeps its initial value.
void TPreviewFrm::Guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    } catch (const std::exception &e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

// --- formatting ---------------------------------------------------------------------

void TPreviewFrm::FormatReport()
{
    // One formatting at a time: a preview started while an earlier one
    // still winds down fails instead of formatting inside it.
    if (m_inFormat || ReportFormatting) {
        // The lowered flag tells WMStartFormat to close this window. The formatting already under
        // way reads the flag of its host after each page, so one with the same host stops as well.
        m_host.RunFlag() = false;
        return;
    }
    // Page events are processed during the formatting, so close, done and Release can be called
    // from inside it. While this is set they only note the request, and AfterFormatting carries it
    // out.
    m_inFormat = true;
    PrepareTime = tickCount();
    m_host.RunFlag() = true;
    ProgressValue = 0;
    PrevProgress = 0;
    RepBuilderBtn->setEnabled(!m_report->Static());
    if (!Image1)
        InitImage();

    // Stays null unless the command line gave usable values, and has to live until FormatPages
    // returns, since that gets only the plain pointer.
    std::unique_ptr<TStringList> startValues;
    if (CommandLinePreview) {
        const QStringList values = CommandLineVariableValues(Arguments);
        if (!values.isEmpty()) {
            startValues = std::make_unique<TStringList>();
            for (const QString &value : values)
                startValues->Add(value);
        }
    }

    bool ok = false;
    try {
        // The export is set up before the first page is formatted, and within the try block, so
        // that a failure here is shown and counts as a failed formatting.
        StartExternalPdfExport();
        ok = m_report->FormatPages(ZoomFactor, &Image1->Image(), Image2 ? &Image2->Image() : nullptr,
                                   m_formCanvas.get(), startValues.get());
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    } catch (const std::exception &e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
    // A refusal, a cancelled run and an exception all come together here: the flag tells the
    // caller that there is nothing to preview, and the PDF pipeline is discarded.
    if (!ok) {
        m_host.RunFlag() = false;
        m_pdfPipeline.reset();
    }
    SyncImages();

    if (ok) {
        // The host is asked first, because it may hold the data itself. Only when it says it does
        // not is a still active dataset closed from here.
        if (MainSettings().CloseDatasetAfterFormatting && m_report->DataOptions()->Dataset()) {
            if (!m_host.CloseReportData(m_report) && m_report->DataOptions()->IsDatasetActive())
                m_report->DataOptions()->DeactivateDataset();
        }
        CurPage = 1;
        ShowPageNumber();
        SetPanel(3, lng(40781, "%d warning(s)")
                        .replace(QLatin1String("%d"), QString::number(m_host.ReportWarnings().size())));
        // The view starts at page 1, so only the forward buttons can become available.
        if (m_report->PageCount() > 1) {
            NextBtn->setEnabled(true);
            LastBtn->setEnabled(true);
        }
    }
    Formatting = false;
    ProgressValue = 0;
    StatusBar->SetProgress(0);
    SetPanel(0, lng(161, "Use Ctrl + mouse wheel to zoom in/out"));
    SetPanel(1, ElapsedTimeText(PrepareTime));
    // Later formattings take no start values.
    CommandLinePreview = false;
    // Cleared before the actions that follow, because done() would otherwise only put a close off
    // instead of carrying it out.
    m_inFormat = false;
    if (ok) {
        // Printing ends the preview state; the formatting itself succeeded.
        bool stays = true;
        // The variable starts as true, so an action that throws leaves the finished preview open.
        // The result goes into the run flag, from which WMStartFormat learns whether the window
        // stays.
        Guarded([this, &stays] { stays = RunAfterFormatActions(); });
        m_host.RunFlag() = stays;
    }
    AfterFormatting();
}

// A close or release asked for while the pages were formatted.
void TPreviewFrm::AfterFormatting()
{
    // A release outweighs a close, since it includes one. The flags are reset before done() is
    // called, and by now m_inFormat is false, so the call really ends the dialog instead of noting
    // the request again.
    if (m_releasePending) {
        m_releasePending = false;
        m_closePending = false;
        done(Rejected);
        deleteLater();
        return;
    }
    if (m_closePending) {
        m_closePending = false;
        done(m_pendingResult);
    }
}

void TPreviewFrm::ReportAfterFormatPage(qint32 PageCount, bool &NeedAbort)
{
    SetPanel(2, PageNumberText(CurPage, PageCount));
    SetPanel(1, ElapsedTimeText(PrepareTime));
    // The pages done so far can be browsed while the rest is formatted.
    UpdateNavigation();
    SyncImages();
    // Handles clicks and keys that came in while the page was made, including a cancel, so the
    // flag has to be read after it. Commands can run from inside this call, which is what
    // m_inFormat protects against.
    QCoreApplication::processEvents();
    NeedAbort = !m_host.RunFlag();
}

void TPreviewFrm::ReportFormatProgress(qint32 RecCount)
{
    const int total = m_report->RecordCount();
    // An unknown or empty record count gives 0 instead of dividing by zero. Otherwise the share is
    // rounded: 50 of 200 records give 25, and 2 of 300 give 1.
    ProgressValue = quint16(total > 0 ? qRound(double(RecCount) / total * 100) : 0);
    // Many records fall on the same percentage, so the bar is drawn only when the number changes.
    // It is repainted at once, because a mere update would wait until events are processed after a
    // page.
    if (ProgressValue != PrevProgress) {
        PrevProgress = qint16(ProgressValue);
        StatusBar->SetProgress(ProgressValue);
        StatusBar->repaint();
    }
}

void TPreviewFrm::ShowPageNumber()
{
    SetPanel(2, PageNumberText(CurPage, m_report->PageCount()));
}

// --- opening and closing ---------------------------------------------------------------

bool TPreviewFrm::event(QEvent *event)
{
    if (event->type() == StartFormatEvent) {
        WMStartFormat();
        return true;
    }
    return QDialog::event(event);
}

void TPreviewFrm::WMStartFormat()
{
    // Integrated, the main window formats; a window never formats twice
    // from one start.
    if (m_integrated || m_startHandled)
        return;
    // Set before the formatting starts, since events are processed during it and a second start
    // event could arrive in the meantime.
    m_startHandled = true;
    FormatReport();
    // A flag still raised means that the preview stays; it is lowered because the run is over.
    // Otherwise the window closes, unless it was released: Release has already cleared
    // currentPreview, so such a window is not closed a second time.
    if (m_host.RunFlag())
        m_host.RunFlag() = false;
    else if (currentPreview == this && !m_releasePending)
        close();
}

// Each way of ending the dialog should come through here. During a formatting it only lowers the
// run flag and keeps the result, which AfterFormatting passes back in once the pages are finished.
void TPreviewFrm::done(int r)
{
    if (m_inFormat) {
        // The preview state is never ended under a running formatting.
        m_host.RunFlag() = false;
        m_closePending = true;
        m_pendingResult = r;
        return;
    }
    // The report leaves its preview state before the dialog ends, so whoever waits for the dialog
    // finds the report unloaded.
    if (m_report && m_report->InPreview())
        m_report->UnloadPreview();
    m_host.RunFlag() = false;
    QDialog::done(r);
}

void TPreviewFrm::closeEvent(QCloseEvent *event)
{
    if (m_inFormat) {
        m_host.RunFlag() = false;
        m_closePending = true;
        m_pendingResult = Rejected;
        // Ignoring the event keeps the window open while FormatPages still draws into its images.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Ends the window for good, whereas a close alone leaves the object alive. PreviewFrm() stops
// returning it at once, even if the formatting has yet to wind down. Deletion is left to the event
// loop, as this may be called from one of the window's own handlers.
void TPreviewFrm::Release()
{
    if (currentPreview == this)
        currentPreview = nullptr;
    if (m_inFormat) {
        m_host.RunFlag() = false;
        m_releasePending = true;
        return;
    }
    done(Rejected);
    deleteLater();
}

void TPreviewFrm::CloseReport(bool NeedUnload)
{
    if (Image2)
        Image2->hide();
    m_host.ReportWarnings().clear();
    // The report was given the address of the page image in FormatPages, so the preview is
    // unloaded before the image is deleted. A caller that passes false leaves the preview state as
    // it is.
    if (m_report->InPreview() && NeedUnload)
        m_report->UnloadPreview();
    delete Image1;
    Image1 = nullptr;
    for (int i = 0; i < 4; ++i)
        SetPanel(i, QString());
    for (TwzSoftButton *button : {FirstBtn, PrevBtn, NextBtn, LastBtn})
        button->setEnabled(false);
}

void TPreviewFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ArrangeStatusBar();
}

void TPreviewFrm::ArrangeStatusBar()
{
    // Panel 0 takes half and panel 2 a quarter of the bar, less the Cancel
    // button at its right end while that shows; no panel runs under it.
    const int width = CancelExportBtn->fontMetrics().horizontalAdvance(CancelExportBtn->text()) + 24;
    CancelExportBtn->setGeometry(StatusBar->width() - width - 1, 1, width, StatusBar->height() - 2);
    // Asks whether the button was hidden explicitly. isVisible would also be false as long as the
    // window itself is not shown, and the reserve would then be missing.
    const int reserve = CancelExportBtn->isHidden() ? 0 : width + 2;
    StatusBar->SetRightReserve(reserve);
    // In a bar 800 wide with a button of 70, the reserve is 72 and 728 remain, so panel 0 gets 364
    // and panel 2 gets 182. With the button hidden they get 400 and 200. Showing or hiding the
    // button therefore calls for a new arrangement.
    const int room = StatusBar->width() - reserve;
    StatusBar->SetPanelWidth(0, room / 2);
    StatusBar->SetPanelWidth(2, room / 4);
}

} // namespace tabulix
