// What the preview window does with the page it shows: paging, zoom, the
// keys and the wheel, find with its highlight, links, copying and the
// frame of the printer's non-printable area.
#include "app/preview/repview.h"

#include "app/preview/FindDialog.h"
#include "app/preview/PreviewStatusBar.h"
#include "app/services/myutils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Printer.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace tabulix {

namespace {

QString lng(int id, const char *english)
{
    return GetLngText(id, QString::fromUtf8(english));
}

// Inverts the pixels of a rectangle of a picture; inverting again restores them.
void invertRect(QImage &image, const QRect &rect)
{
    // Clipping comes first because the loops below write straight into the scan lines. A rectangle
    // that is empty or lies wholly off the picture ends here without touching a pixel.
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty())
        return;
    // The loop takes a pixel as one 32-bit QRgb, so a picture stored in any other layout is
    // converted before a line is fetched.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_RGB32);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // The exclusive-or flips red, green and blue and leaves the top byte alone, so alpha
        // survives: 0xFF102030 becomes 0xFFEFDFCF, and a second pass gives 0xFF102030 again.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            line[x] ^= 0x00FFFFFF;
    }
}

// A frame 2 pixels wide inside the rectangle: the top and bottom strips,
// then the sides between them.
void invertFrame(QImage &image, const QRect &r)
{
    invertRect(image, QRect(r.left(), r.top(), r.width(), 2));
    invertRect(image, QRect(r.left(), r.top() + r.height() - 2, r.width(), 2));
    // The sides start 2 pixels down and are 4 shorter than the rectangle, since a corner inverted
    // twice would look untouched. For a 100 x 40 rectangle the strips are 100 x 2 and the sides 2
    // x 36.
    invertRect(image, QRect(r.left(), r.top() + 2, 2, r.height() - 4));
    invertRect(image, QRect(r.left() + r.width() - 2, r.top() + 2, 2, r.height() - 4));
}

// The page rectangle on the scaled page image: the page is drawn onto it
// less 4 pixels each way, from (1, 1).
QRect scaledRect(const QRect &pageRect, const QSize &page, const QSize &small)
{
    // A page without a size would mean a division by zero; the empty rectangle returned instead
    // makes invertRect do nothing.
    if (page.width() <= 0 || page.height() <= 0)
        return QRect();
    // With a page 800 wide and a small image 404 wide, x = 100 gives 1 + 100 * 400 / 800 = 51.
    const auto sx = [&](int x) { return 1 + qRound(double(x) * (small.width() - 4) / page.width()); };
    const auto sy = [&](int y) { return 1 + qRound(double(y) * (small.height() - 4) / page.height()); };
    // The right and bottom edges are scaled as positions, not as a width and height, so rectangles
    // that touch on the page neither overlap nor leave a gap here. Left 100 and width 50 in the
    // example above run from 51 to 1 + 75 - 1 = 75.
    return QRect(QPoint(sx(pageRect.left()), sy(pageRect.top())),
                 QPoint(sx(pageRect.left() + pageRect.width()) - 1, sy(pageRect.top() + pageRect.height()) - 1));
}

} // namespace

// Draws the page the window shows; while formatting, the report's own
// page comes back afterwards.
static void drawShownPage(TPreviewFrm &frm)
{
    TWZReport &report = *frm.Report();
    const int formatterPage = report.CurrentPage();
    report.SetCurrentPage(frm.CurPage);
    struct Restore {
        TPreviewFrm &frm;
        int page;
        ~Restore()
        {
            // Formatting is read when the drawing is over, not when it starts. The page goes back
            // only if the formatter still needs its place; otherwise the report stays on the page
            // shown. Being a destructor, this also runs when DrawPage throws.
            if (frm.Formatting)
                frm.Report()->SetCurrentPage(page);
        }
    } restore{frm, formatterPage};
    report.DrawPage(false, false, frm.CurPage, frm.ZoomFactor, &frm.Image1->Image(),
                    frm.Image2 ? &frm.Image2->Image() : nullptr, nullptr);
}

// --- paging ---------------------------------------------------------------------------

void TPreviewFrm::MoveToPage(TPageMove move)
{
    if (!Image1)
        return;
    // The page is drawn afresh, which wipes the highlight. A rectangle kept beyond that would make
    // the next HighlightFound invert clean pixels instead of restoring them.
    FFoundRect = QRect();
    int page = CurPage;
    switch (move) {
    case TPageMove::First: page = 1; break;
    case TPageMove::Previous: page = std::max(1, CurPage - 1); break;
    // There is no upper bound here; ShowPage clamps the number to the last page that may be shown.
    case TPageMove::Next: page = CurPage + 1; break;
    // While formatting, this goes one page short of LastShownPage: with 5 pages counted it shows
    // page 3. With one or two counted it stays on the current page.
    case TPageMove::Last: {
        const int count = m_report->PageCount();
        if (!Formatting)
            page = count;
        else if (count > 2)
            page = count - 2;
        break;
    }
    }
    ShowPage(page);
}

// The result is at least 1 even for a report without pages, which keeps the range valid for
// std::clamp in ShowPage. With 5 pages counted it is 4 while formatting and 5 afterwards.
int TPreviewFrm::LastShownPage() const
{
    // While formatting the last counted page is still being laid out.
    const int count = m_report->PageCount();
    return Formatting ? std::max(1, count - 1) : std::max(1, count);
}

// The page buttons offer what the pages done so far allow.
void TPreviewFrm::UpdateNavigation()
{
    const int shown = LastShownPage();
    FirstBtn->setEnabled(CurPage > 1);
    PrevBtn->setEnabled(CurPage > 1);
    NextBtn->setEnabled(CurPage < shown);
    LastBtn->setEnabled(CurPage < shown);
}

// Draws first and decorates after: the link frame and the edge frame are inversions on the
// picture, so they depend on the page having just been drawn without them.
void TPreviewFrm::ShowPage(int page)
{
    CurPage = std::clamp(page, 1, LastShownPage());
    drawShownPage(*this);
    // The new drawing carries no link frame, so the rectangle is dropped without inverting.
    // RemoveMouseFrame would paint a frame here instead of removing one.
    FMouseRect = QRect();
    UpdateNavigation();
    // DrawEdge toggles, so it must run once for each fresh drawing.
    if (ShowEdge)
        DrawEdge();
    SyncImages();
    ShowPageNumber();
}

// --- zoom -------------------------------------------------------------------------------

void TPreviewFrm::Zoom(int sz)
{
    FFoundRect = QRect();
    // The menu items carry their percentage negated: the item with -75 is the one checked for a
    // zoom of 75.
    for (QAction *item : ZoomItems)
        item->setChecked(-item->data().toInt() == sz);
    ZoomFactor = sz;
    if (Image1)
        Image1->Image().SetVisible(sz == 100);
    // Image1 is drawn at full size along with every other zoom, so going back to 100 needs no new
    // drawing, just the scaled image hidden.
    if (sz == 100) {
        if (Image2)
            Image2->Image().SetVisible(false);
    } else if (Image1) {
        if (!Image2) {
            Image2 = new TPreviewPageImage(m_pageHost);
            Image2->setObjectName(QStringLiteral("Image2"));
            Image2->OnClick = [this](QMouseEvent *event) {
                Guarded([this, event] { ImageClick(event->position().toPoint()); });
            };
        }
        // A new picture each time; the object stays, since a running
        // formatting may hold it.
        Image2->Image() = TPreviewImage();
        // The scaled size comes from the full-size image, so Image1 must have its bounds by now.
        // At 75 percent, 800 x 1100 becomes 600 x 825.
        Image2->Image().SetBounds(6, 6, qRound(sz * Image1->Image().Width() / 100.0),
                                  qRound(sz * Image1->Image().Height() / 100.0));
        Image2->Image().SetVisible(true);
        Image2->lower();
        // Both images are redrawn, so a link frame or highlight left on Image1 goes as well; that
        // is why the rectangles can simply be cleared.
        drawShownPage(*this);
        FMouseRect = QRect();
        if (ShowEdge)
            DrawEdge();
    }
    SizeBtn->SetCaption(QString::number(sz) + QLatin1Char('%'));
    UpdateZoomCommands();
    SyncImages();
}

// These limits also hold for Ctrl with plus or minus, since FormKeyDown asks the two actions
// whether they are enabled.
void TPreviewFrm::UpdateZoomCommands()
{
    NZoomIn->setEnabled(ZoomFactor < 125);
    NZoomOut->setEnabled(ZoomFactor > 10);
}

// Ctrl alone zooms, and any further modifier means scrolling. Only the sign of delta counts when
// scrolling: one event moves six single steps, however large its angle.
void TPreviewFrm::MouseWheel(int delta, Qt::KeyboardModifiers modifiers)
{
    if (delta == 0)
        return;
    if ((modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier))
        == Qt::ControlModifier) {
        const int zoom = WheelZoomStep(ZoomFactor, delta < 0);
        // At the end of the range the step returns the same zoom. Skipping it saves a redraw and
        // keeps the found place, which Zoom would forget.
        if (zoom != ZoomFactor)
            Zoom(zoom);
        return;
    }
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    bar->setValue(bar->value() + (delta < 0 ? 6 : -6) * bar->singleStep());
}

// --- keys ---------------------------------------------------------------------------------

bool TPreviewFrm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Other modifier bits, such as the one Qt sets for the keypad, are masked out. Otherwise Ctrl
    // with the keypad's minus would not compare equal to Ctrl.
    const Qt::KeyboardModifiers shift = modifiers
                                        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                           | Qt::MetaModifier);
    const bool ctrl = shift == Qt::ControlModifier;
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    switch (key) {
    case Qt::Key_Escape:
        // Clearing the flag is what stops running work: the print loop and the export progress
        // look at it between pages. The branches below decide only what else Esc does, and the
        // window closes when neither an export nor a print is running.
        m_host.RunFlag() = false;
        if (m_exporting) {
            // The export ends before its next page; the user stays here.
        } else if (Printer().Printing() && !Printer().Aborted()) {
            SetPanel(0, lng(40785, "Printing canceled by user"));
            ProgressValue = 0;
            PrevProgress = 0;
            StatusBar->SetProgress(0);
            StatusBar->repaint();
        } else {
            close();
        }
        return true;
    case Qt::Key_PageUp: bar->setValue(bar->value() - 28 * bar->singleStep()); return true;
    case Qt::Key_PageDown: bar->setValue(bar->value() + 28 * bar->singleStep()); return true;
    case Qt::Key_Home: bar->setValue(bar->minimum()); return true;
    case Qt::Key_End: bar->setValue(bar->maximum()); return true;
    case Qt::Key_C:
        if (ctrl && CopyBtn->isEnabled()) {
            CopyPage(false);
            return true;
        }
        return false;
    case Qt::Key_F:
        if (ctrl && FindBtn->isEnabled()) {
            FindBtnClick();
            return true;
        }
        return false;
    case Qt::Key_F1:
        if (shift == Qt::NoModifier) {
            ShowHelp();
            return true;
        }
        return false;
    case Qt::Key_Equal:
        if (ctrl && NZoomIn->isEnabled()) {
            NZoomIn->trigger();
            return true;
        }
        return false;
    case Qt::Key_Minus:
        if (ctrl && NZoomOut->isEnabled()) {
            NZoomOut->trigger();
            return true;
        }
        return false;
    default: return false;
    }
}

void TPreviewFrm::keyPressEvent(QKeyEvent *event)
{
    bool used = false;
    Guarded([&] { used = FormKeyDown(event->key(), event->modifiers()); });
    if (!used)
        QDialog::keyPressEvent(event);
}

bool TPreviewFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The event is consumed even when the zoom does not change, so the scroll area does not scroll
    // by its own amount as well.
    if (event->type() == QEvent::Wheel && ScrollBox1 && watched == ScrollBox1->viewport()) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        Guarded([&] { MouseWheel(wheel->angleDelta().y(), wheel->modifiers()); });
        return true;
    }
    // The window sees the keys before its controls.
    if (event->type() == QEvent::KeyPress && watched != this && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // An unused key travels from the focused control up through its parents, and this filter
        // may see it at each of them. Acting for the focused control alone handles one key press
        // once; keys sent to the window itself arrive through keyPressEvent.
        if (widget == QApplication::focusWidget() && isAncestorOf(widget) && widget->window() == window()) {
            auto *key = static_cast<QKeyEvent *>(event);
            bool used = false;
            Guarded([&] { used = FormKeyDown(key->key(), key->modifiers()); });
            if (used)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- copy, frame, properties, edit, help -------------------------------------------------------

void TPreviewFrm::CopyPage(bool shift)
{
    if (!Image1)
        return;
    // The reduced picture is copied only on request and while the full-size image is hidden, which
    // is when the zoom is not 100. In the other cases the clipboard gets the full-size page.
    const bool small = shift && !Image1->Image().Visible() && Image2;
    QApplication::clipboard()->setImage(small ? Image2->Image().Picture() : Image1->Image().Picture());
}

// One DrawEdge call serves both directions: it puts the frame on when the flag has just been set
// and takes it off when it has been cleared.
void TPreviewFrm::ToggleEdge()
{
    ShowEdge = !ShowEdge;
    DrawEdge();
    SyncImages();
}

// A dash-dot frame inverted onto the page; drawing it twice removes it.
void TPreviewFrm::DrawEdge()
{
    if (!Image1 || Image1->Image().Picture().isNull())
        return;
    QImage &picture = Image1->Image().Picture();
    const int w = picture.width();
    const int h = picture.height();
    const int ox = m_report->PageOptions()->osx;
    const int oy = m_report->PageOptions()->osy;
    TCanvas canvas(&picture);
    canvas.SetBkMode(TRANSPARENT);
    canvas.Pen = TPen{clBlack, 1, psDashDot, pmNotXor};
    // The fifth point repeats the first to close the frame. With a width of 800 and an offset of
    // 20 the vertical lines stand at x = 20 and x = 779, equally far from both edges.
    canvas.Polyline(QPolygon({QPoint(ox, oy), QPoint(w - ox - 1, oy), QPoint(w - ox - 1, h - oy - 1),
                              QPoint(ox, h - oy - 1), QPoint(ox, oy)}));
    canvas.Pen = TPen{clBlack, 1, psSolid, pmCopy};
}

void TPreviewFrm::ShowReportInfo()
{
    const TwzReportReportOptions &options = *m_report->ReportOptions();
    const QString text = lng(40079, "Report Properties") + QStringLiteral(":\n\n") + lng(40001, "Description")
                         + QStringLiteral(": ") + options.Description() + QStringLiteral("\n\n")
                         + lng(40021, "Report version") + QStringLiteral(": ") + options.ReportVersion()
                         + QStringLiteral("\n\n") + lng(40010, "Author") + QStringLiteral(": ") + options.Author()
                         + QStringLiteral("\n\n") + lng(40015, "Changed by") + QStringLiteral(": ")
                         + options.ChangedBy() + QStringLiteral("\n\n") + lng(40003, "Engine version")
                         + QStringLiteral(": ") + options.EngineVersion();
    // The bar would split the text into message and caption.
    PromptMessage(QString(text).replace(QLatin1Char('|'), QStringLiteral(" | ")), QString(), MB_OK, 0);
}

void TPreviewFrm::EditReport()
{
    if (m_integrated) {
        // The main window closes the preview and opens the designer once
        // this command has returned.
        if (OnDesignRequest)
            QTimer::singleShot(0, this, [request = OnDesignRequest] { request(); });
        return;
    }
    // The modal preview ends with Accepted, which its caller can tell from an ordinary close.
    done(Accepted);
}

void TPreviewFrm::ShowHelp()
{
    ShowHelpCommand(QStringLiteral("report-builder"));
}

// --- find ----------------------------------------------------------------------------------------

void TPreviewFrm::FindBtnClick()
{
    // The window the user sees: the main window for the integrated preview,
    // the modal preview window itself otherwise.
    TFindDialog *dialog = SharedFindDialog(window());
    dialog->SetDirectionEnabled(true);
    dialog->Present();
}

// Takes the old highlight off, searches page by page, then shows and marks the hit. There is no
// wrap-around: the search ends after the last shown page, or before page 1 when going up.
void TPreviewFrm::NFindNextClick()
{
    if (!Image1)
        return;
    TFindDialog *dialog = SharedFindDialog(window());
    const QString text = dialog->FindText();
    const bool down = dialog->Down();
    // The highlight goes first.
    if (!FFoundRect.isEmpty())
        HighlightFound();
    // From the hit shown on through the pages in the direction chosen; a
    // page after the first is searched from its top (its end going up).
    const int formatterPage = m_report->CurrentPage();
    const int last = LastShownPage();
    int page = CurPage;
    QRect from = FFoundRect;
    QRect hit;
    for (;;) {
        m_report->SetCurrentPage(page);
        hit = m_report->PreviewFindTextStatic(from, text, down, dialog->MatchCase(), dialog->WholeWord());
        // The page moves on even after a hit, so the loop has one exit test. A search from page 3
        // with a hit on page 4 leaves the loop with 5, and the step back below makes it 4 again.
        page += down ? 1 : -1;
        if (!hit.isEmpty() || page < 1 || page > last)
            break;
        from = QRect();
    }
    // The search moved the report's current page, which the formatter relies on, so it is put back
    // before a message or a drawing can come in between.
    if (Formatting)
        m_report->SetCurrentPage(formatterPage);
    if (hit.isEmpty()) {
        FFoundRect = QRect();
        SyncImages();
        PromptMessage(lng(108, "String '%s' not found.").replace(QLatin1String("%s"), text), QString(), MB_OK,
                      MB_ICONINFORMATION);
        return;
    }
    page -= down ? 1 : -1;
    // The page must be drawn before the highlight goes on, since drawing replaces the picture. A
    // hit on the page already shown needs no drawing, because the old highlight was inverted away
    // at the start.
    if (page != CurPage)
        ShowPage(page);
    FFoundRect = hit;
    HighlightFound();
    // The hit is in full-size page coordinates, which match the scroll area only at 100 percent.
    if (ZoomFactor == 100)
        ScrollToRect(FFoundRect);
    SyncImages();
    KeepFindDialogOffHit(*dialog);
}

void TPreviewFrm::KeepFindDialogOffHit(TFindDialog &dialog)
{
    if (!dialog.isVisible() || FFoundRect.isEmpty())
        return;
    // The same choice of image as in HighlightFound, so the dialog keeps clear of the place that
    // was really marked.
    TPreviewPageImage *image = ZoomFactor == 100 || !Image2 ? Image1 : Image2;
    const QRect onImage = image == Image1 ? FFoundRect
                                          : scaledRect(FFoundRect, Image1->Image().Picture().size(),
                                                       Image2->Image().Picture().size());
    dialog.KeepOff(QRect(image->mapToGlobal(onImage.topLeft()), onImage.size()));
}

// Inverts the found text on the image shown.
void TPreviewFrm::HighlightFound()
{
    if (ZoomFactor == 100 || !Image2) {
        invertRect(Image1->Image().Picture(), FFoundRect);
        Image1->update();
        return;
    }
    invertRect(Image2->Image().Picture(),
               scaledRect(FFoundRect, Image1->Image().Picture().size(), Image2->Image().Picture().size()));
    Image2->update();
}

void TPreviewFrm::ScrollToRect(const QRect &rect)
{
    // Moves the bar as little as needed. With a view of 600, an extent of 1100 and a hit from 700
    // to 720, position 0 becomes 120. The low edge is checked last, so a hit larger than the view
    // shows its beginning.
    const auto follow = [](QScrollBar *bar, int low, int high, int client, int extent) {
        int position = bar->value();
        if (position < high - client)
            position = std::min(high - client, extent - client);
        if (low < position)
            position = std::max(low, 0);
        bar->setValue(position);
    };
    const QSize client = ScrollBox1->viewport()->size();
    follow(ScrollBox1->verticalScrollBar(), rect.top(), rect.top() + rect.height(), client.height(), Image1->height());
    follow(ScrollBox1->horizontalScrollBar(), rect.left(), rect.left() + rect.width(), client.width(), Image1->width());
}

// --- links ---------------------------------------------------------------------------------------

bool TPreviewFrm::LinksActive() const
{
    return ZoomFactor == 100 && !Formatting && !m_host.RunFlag() && !Printer().Printing();
}

// Inverting the same frame again restores the pixels, so this must run on the picture the frame
// was drawn on.
void TPreviewFrm::RemoveMouseFrame()
{
    if (FMouseRect.isEmpty())
        return;
    invertFrame(Image1->Image().Picture(), FMouseRect);
    FMouseRect = QRect();
    Image1->update();
}

void TPreviewFrm::ImageMouseMove(QPoint pos)
{
    if (!Image1 || !LinksActive())
        return;
    // Moves within the framed link end here, which saves a search through the page's objects on
    // every mouse move.
    if (!FMouseRect.isEmpty() && FMouseRect.contains(pos))
        return;
    if (!FMouseRect.isEmpty()) {
        RemoveMouseFrame();
        Image1->unsetCursor();
    }
    std::unique_ptr<TWZPrintable> object = m_report->PreviewObjectAtPos(pos, false);
    if (!object || object->HyperLink().isEmpty())
        return;
    // The rectangle is kept because it is the sole record of where the frame lies;
    // RemoveMouseFrame needs exactly the same one.
    FMouseRect = object->ClientRect();
    invertFrame(Image1->Image().Picture(), FMouseRect);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->update();
}

void TPreviewFrm::ImageClick(QPoint pos)
{
    // The highlight goes with the found place, so that no stale one stays.
    if (Image1 && !FFoundRect.isEmpty())
        HighlightFound();
    FFoundRect = QRect();
    if (!Image1 || !LinksActive())
        return;
    std::unique_ptr<TWZPrintable> object = m_report->PreviewObjectAtPos(pos, false);
    if (!object || object->HyperLink().isEmpty())
        return;
    // Only web and mail addresses open; anything else could run a program
    // or open a local file.
    const QUrl url = OpenableHyperlink(object->HyperLink());
    if (!url.isValid())
        return;
    OpenHyperlink(url);
}

} // namespace tabulix
