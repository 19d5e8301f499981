// The main window's own events: resizing, showing and closing, the keys it
// sees before its controls, the status bar and its connection panel, the
// switching of the Design, Preview and Export pages, the View and Options
// commands, printer setup and the panel of tool buttons that do not fit.
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"

#include "app/dialogs/ExpOptions.h"
#include "app/main/MainFind.h"
#include "app/main/MainHelp.h"
#include "app/main/ToolbarOverflow.h"
#include "app/main/help/HelpCommands.h"
#include "app/preview/repview.h"
#include "app/services/AppStartup.h"
#include "app/services/CommandLine.h"
#include "app/services/myutils.h"
#include "platform/graphics/Canvas.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDBGrid.h"
#include "wzcommon/controls/wzDBGridEx.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace tabulix {

// Panel 4 of the status bar: the connection picture and its text.
class TConnectionPanel : public QLabel {
public:
    explicit TConnectionPanel(TForm1 *form, QWidget *parent) : QLabel(parent), m_form(form) {}

protected:
    // Paints picture and text itself instead of leaving them to QLabel, and reads the data sheet's
    // state at the moment of painting. No image is stored, so a change of state shows as soon as
    // the panel is repainted.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        TCanvas canvas(static_cast<QPaintDevice *>(this));
        const QImage bitmap = ProgramBitmap(m_form->DataSheet().IsOpen() ? 6001 : 6002);
        // Centred vertically: a picture 16 pixels high in a panel 20 pixels high starts at (20 -
        // 16) / 2 = 2. Source and target have the same size, so nothing is scaled, and the fuchsia
        // pixels are left out.
        const QRect picture(1, (height() - bitmap.height()) / 2, bitmap.width(), bitmap.height());
        canvas.TransparentStretchBlt(picture, bitmap, bitmap.rect(), clFuchsia);
        canvas.Brush.Style = bsClear;
        canvas.Font.Color = clWindowText;
        // QRect::right() is the last pixel inside the rectangle. A picture 16 wide at x = 1 has
        // right() = 16, so the text starts at 22, five pixels after it, and its width of width() -
        // 22 ends exactly at the panel's edge.
        QRect textRect(picture.right() + 1 + 5, 0, width() - picture.right() - 6, height());
        canvas.DrawText(text(), textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }

private:
    // Not owned, and read at every paint, so the form has to outlive the panel's last paint.
    TForm1 *m_form;
};

// The panel class is local to this source, so callers get it as a plain QLabel and set its text as
// usual.
QLabel *TForm1::CreateConnectionPanel(QWidget *parent)
{
    return new TConnectionPanel(this, parent);
}

// Brings what mirrors the data sheet into line after it was opened or closed: the status panels,
// the pressed look of OpenDSBtn and the connection text.
void TForm1::UpdateStatus()
{
    StatusPanels[1]->clear();
    m_dataSheet->FollowData();
    m_dataPanel->Controls().OpenDSBtn->SetDown(m_dataSheet->IsOpen());
    UpdateConnectionText();
    // The picture depends on the sheet's state and not on the label's text, so a repaint is
    // requested even if the text stayed the same.
    StatusPanels[4]->update();
}

// Creates the overflow helper before it connects the handlers, because FormResize, FormKeyDown and
// HidePopupPanel use m_toolbarOverflow without a null check.
void TForm1::BuildEvents()
{
    m_toolbarOverflow = std::make_unique<ToolbarOverflow>(*this, *DesignToolPanel, *MoreBtn2, *Panel4,
                                                          *m_dataPanel->Controls().DatasetLabel);
    // Moving the splitter does not resize the window, so FormResize is run by hand. The pop-up
    // panel is hidden first, as the layout decides anew which buttons fit.
    Splitter1->OnMoved = [this](QObject *) {
        Guarded([this] {
            HidePopupPanel();
            FormResize();
        });
    };
    StatusPanels[4]->installEventFilter(this);
    // A filter on the application object sees events of the whole user interface before their
    // receivers do, so the handler has to let through whatever it does not take itself.
    qApp->installEventFilter(this);

    Grid->OnSelectCell = [this](QObject *, int col, int row, bool &canSelect) {
        Guarded([&] { GridSelectCell(col, row, canSelect); });
    };
    Grid->OnSelectionMove = [this](QObject *) { Guarded([this] { GridSelectionMove(); }); };
    Grid->OnColumnSizeChanged = [this](QObject *) { Guarded([this] { GridColumnSizeChanged(); }); };
    Grid->OnGetCellParams = [this](QObject *, int col, int row, TCellParams &params) {
        GridGetCellParams(col, row, params);
    };
    Grid->OnDropFiles = [this](QObject *, int x, int y, const QStringList &files) {
        Guarded([&] { GridDropFiles(x, y, files); });
    };

    // The signal also fires when code changes the page. NPreviewClick relies on this, and so does
    // PagesChange when it goes back to DesignSheet.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int) { Guarded([this] { PagesChange(); }); });
    for (QMenu *menu : {NFile, NView, NTools, NService})
        connect(menu, &QMenu::aboutToShow, this, [this] { Guarded([this] { ClosePreview(); }); });

    connect(Command(TCommand::NPreview), &QAction::triggered, this, [this] { Guarded([this] { NPreviewClick(); }); });
}

void TForm1::FormResize()
{
    // A resize can arrive before the controls are built. value(1) then gives null where indexing
    // would fail.
    if (!Panel3 || !StatusPanels.value(1))
        return;
    const QWidget *refresh = m_buttons.value(QStringLiteral("RefreshBtn"));
    const QWidget *add = m_buttons.value(QStringLiteral("AddBtn"));
    // Keeps room up to the right edge of RefreshBtn plus twice the left offset of AddBtn. With
    // right() = 199 and x() = 4 the minimum is 199 + 1 + 8 = 208.
    if (refresh && add)
        Panel3->setMinimumWidth(refresh->geometry().right() + 1 + 2 * add->x());
    StatusPanels[1]->setFixedWidth(std::max(0, width() - DesignPages->width()));
    LayoutToolbarOverflow();
    RefreshGrid();
    if (!m_dataSheet->IsOpen())
        m_dataSheet->Grid()->viewport()->update();
}

void TForm1::FormShow()
{
    // The pictures are loaded on the first show; later shows find the list filled and leave it
    // alone.
    if (!ExportTypeImages.isEmpty())
        return;
    auto picture = [](const QString &ext) {
        const QIcon icon = GetFileTypeIcon(ext);
        return icon.isNull() ? QImage() : icon.pixmap(16, 16).toImage();
    };
    // Every extension adds exactly one image, so a position in the list stands for a kind: .stt is
    // 0, .pdf is 1, .emf is 10. Skipping a missing icon would shift all pictures after it.
    for (const char *ext : {".stt", ".pdf", ".xlsx", ".html", ".xls", ".txt", ".bmp", ".png", ".jpg", ".gif", ".emf"}) {
        QImage image = picture(QString::fromLatin1(ext));
        if (image.isNull())
            image = picture(QString());
        if (image.isNull()) {
            // No icon theme knows the kind: an empty picture keeps its place.
            image = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        }
        ExportTypeImages << image;
    }
}

// Returns false to keep the window open. The help is taken down last, after the save question can
// no longer stop the closing, so a cancelled close leaves it working.
bool TForm1::FormCloseQuery()
{
    ClosePreview();
    if (!CheckReportToSave(CloseMayBeCancelled()))
        return false;
    if (m_help)
        m_help->Uninstall();
    CloseAllHelp();
    return true;
}

bool TForm1::FormKeyDown(QKeyEvent *event)
{
    const int key = event->key();
    // Drops other flags such as the keypad's, so the comparisons below are exact: Ctrl+F matches
    // the search, Ctrl+Shift+F does not.
    const Qt::KeyboardModifiers shift = event->modifiers()
                                        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // One press does one thing: it ends a running preview first, and a further press hides the
    // overflow panel. With neither to do, false passes Escape on to the control.
    if (key == Qt::Key_Escape && shift == Qt::NoModifier) {
        if (PreviewRunning) {
            PreviewRunning = false;
            return true;
        }
        if (m_toolbarOverflow->IsOpen()) {
            m_toolbarOverflow->Hide();
            return true;
        }
        return false;
    }
    // The focus can sit on the grid or on its viewport, and both count as being in the report
    // list.
    const bool inList = Grid->hasFocus() || Grid->viewport()->hasFocus();
    if (key == Qt::Key_F && shift == Qt::ControlModifier && inList && Command(TCommand::NFindRep)->isEnabled()) {
        m_find->FindRepBtnClick();
        return true;
    }
    if (key == Qt::Key_F3 && shift == Qt::NoModifier && inList && Command(TCommand::NFindRepNext)->isEnabled()) {
        m_find->EFindNextClick();
        return true;
    }
    if (key == Qt::Key_F1 && shift == Qt::NoModifier) {
        // A control with a help topic or a help context on F1 shows that one.
        const QWidget *focus = QApplication::focusWidget();
        if (focus && (!focus->property("HelpTopic").toString().isEmpty() || HelpContextOfKey(focus, *event) != 0))
            return false;
        m_help->ShowContents();
        return true;
    }
    return false;
}

bool TForm1::CreatePreviewWindow(const TPreviewRequest &Request)
{
    return CreateMainPreview(*this, Request.Integrated, Request.BuilderEnabled, Request.PrintCaption, Request.ExpType,
                             Request.ExpFileName);
}

bool TForm1::ExecutePreviewWindow()
{
    return ExecuteMainPreview();
}

void TForm1::FreePreviewWindow()
{
    FreeMainPreview();
}

// Says that the window exists, not that it is visible; the searches ask for both.
bool TForm1::PreviewWindowExists() const
{
    return PreviewFrm() != nullptr;
}

void TForm1::ShowExportOptions()
{
    QString fileName;
    // The namespace is needed: without it the name would find this method and not the free
    // function. The images are passed as null while FormShow has not filled them.
    tabulix::ShowExportOptions(this, Settings.LastExportType, true, ExportSheet, fileName,
                               ExportTypeImages.isEmpty() ? nullptr : &ExportTypeImages, Report());
    // Export formats the report out of sight and exports it when done; the
    // user stays on the page, which shows the progress.
    if (TExpOptionsFrm *dialog = EmbeddedExportOptions()) {
        dialog->OnExport = [this](TwzReportExportType Type, const QString &FileName) {
            Guarded([&] { RunPreview(Type, FileName.trimmed()); });
        };
        // Cancelling clears the same flag as Escape does in FormKeyDown.
        dialog->OnCancelExport = [this] { PreviewRunning = false; };
    }
}

void TForm1::ExportPageFollowsReport()
{
    if (Pages->currentWidget() != ExportSheet)
        return;
    if (TExpOptionsFrm *dialog = EmbeddedExportOptions())
        dialog->ReportSelected();
}

void TForm1::FreeExportOptions()
{
    FreeEmbeddedExportOptions();
}

void TForm1::PagesChange()
{
    QWidget *page = Pages->currentWidget();
    if (page == PreviewSheet) {
        FreeExportOptions();
        // Caught here and not left to Guarded, so that the return to DesignSheet below also
        // happens after a failed preview.
        try {
            RunPreview();
        } catch (const Exception &e) {
            ShowErrorMessage(e.message());
        }
        // Without the integrated preview the page is just a trigger. Setting the page emits
        // currentChanged, so PagesChange runs again, nested, through its DesignSheet branch.
        if (!Settings.IntegratedPreview)
            Pages->setCurrentWidget(DesignSheet);
    } else if (page == ExportSheet) {
        ClosePreview();
        ShowExportOptions();
    } else if (page == DesignSheet) {
        FreeExportOptions();
        ClosePreview();
        const TDesignTab tab = DesignTab();
        // The report's data is loaded again only while none of the three editors is visible; the
        // ReportBuilder tab is left out.
        if (tab != TDesignTab::ReportBuilder && !DescrMemo->isVisible() && !DSMemo->isVisible()
            && !ReportMemo->isVisible())
            UpdateReportData(Grid->Row(), tab, false);
    }
}

void TForm1::NPreviewClick()
{
    // Setting the page that is already current emits no signal, so the preview is run directly. In
    // the other case the signal does it, and a direct call as well would run it twice.
    if (Pages->currentWidget() == PreviewSheet)
        PagesChange();
    else
        Pages->setCurrentWidget(PreviewSheet);
}

// Toggles the data sheet. UpdateStatus is called here only after a successful opening, so a failed
// one leaves the panels as they were.
void TForm1::StatusBarDblClick()
{
    ClosePreview();
    if (m_dataSheet->IsOpen())
        m_dataSheet->Close();
    else if (m_dataSheet->Open())
        UpdateStatus();
    statusBar()->update();
}

// --- the panel of tool buttons that do not fit ----------------------------------

void TForm1::LayoutToolbarOverflow()
{
    m_toolbarOverflow->Layout();
}

void TForm1::MoreBtnClick(QObject *Sender)
{
    m_toolbarOverflow->Toggle(Sender);
}

void TForm1::HidePopupPanel()
{
    m_toolbarOverflow->Hide();
}

TwzPanel *TForm1::PopupPanel() const
{
    return m_toolbarOverflow->Panel();
}

} // namespace tabulix
