/*
 * Provides drawing helpers, guarded calls of assigned handlers and the common behaviour of a
 * mouse-driven control. CallHandler catches the program's and the standard exceptions, and their
 * messages go to one replaceable error handler. TwzGraphicControl turns Qt events into its own
 * hooks, such as MouseEnter and FontChanged, after Qt's own handling of entering, leaving and
 * state changes. Its caption sets the mnemonic shortcut that event() later recognises by its id.
 */
#include "wzcommon/controls/wzControlKit.h"

#include "platform/rtl/Exceptions.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QEnterEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QShortcutEvent>
#include <QtDebug>

namespace tabulix {

// Qt reports -1 for whichever of point and pixel size was not set. A pixel size is passed as a
// negative height, the GDI way to ask for character height rather than cell height.
TFont FontFromQFont(const QFont &font, TColor color)
{
    TFont result;
    result.Name = font.family();
    if (font.pointSize() > 0)
        result.setSize(font.pointSize());
    else if (font.pixelSize() > 0)
        result.setHeight(-font.pixelSize());
    result.Style.set(fsBold, font.bold());
    result.Style.set(fsItalic, font.italic());
    result.Style.set(fsUnderline, font.underline());
    result.Style.set(fsStrikeOut, font.strikeOut());
    result.Color = color;
    return result;
}

QImage PaintFace(QSize size, const TFont &font, const std::function<void(TCanvas &)> &paint)
{
    // A null image cannot be painted on, hence at least 1 by 1 pixel; a new QImage's pixels are
    // uninitialised until filled.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    TCanvas canvas(&image);
    canvas.Font = font;
    paint(canvas);
    return image;
}

// Counts square glyphs side by side: 64 by 16 gives 4, but 96 by 16 would give 6 and is taken as
// one picture. A width that is no multiple of the height, such as 20 by 16, keeps the current
// count.
int GlyphCountOfStrip(const QImage &strip, int currentCount)
{
    const int w = strip.width(), h = strip.height();
    if (w <= 0 || h <= 0 || w % h != 0)
        return currentCount;
    const int count = w / h;
    return count < 6 ? count : 1;
}

void SetBackgroundColor(QWidget *widget, TColor color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, ColorToQColor(color));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

// XOR with white inverts the pixels, so drawing the same line again restores them. Antialiasing is
// off because blended edge pixels would not invert cleanly.
void DrawXorLine(TCanvas &canvas, QPoint from, QPoint to, int width)
{
    QPainter &painter = canvas.painter();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(QColor(255, 255, 255), width, Qt::DotLine, Qt::FlatCap));
    painter.drawLine(from, to);
    painter.restore();
}

void DrawFocusRect(TCanvas &canvas, const QRect &rect)
{
    if (rect.isEmpty())
        return;
    QPainter &painter = canvas.painter();
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.right();
    const int b = rect.bottom();
    const QColor white(Qt::white);
    // Walk the edge clockwise so the dots keep their rhythm at the corners.
    int step = 0;
    auto dot = [&](int x, int y) {
        if (step++ % 2 == 0)
            painter.fillRect(x, y, 1, 1, white);
    };
    // Each side leaves its last corner to the next one. In a rectangle at least 2 pixels wide and
    // high no pixel is met twice, which matters because a second XOR would erase its dot. A 5 by 3
    // rectangle takes 4 + 2 + 4 + 2 = 12 steps and gets 6 dots.
    for (int x = l; x < r; ++x)
        dot(x, t);
    for (int y = t; y < b; ++y)
        dot(r, y);
    for (int x = r; x > l; --x)
        dot(x, b);
    for (int y = b; y > t; --y)
        dot(l, y);
    painter.restore();
}

void DrawRaisedFrame(QPainter &painter, const QRect &rect)
{
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.left() + rect.width() - 1;
    const int b = rect.top() + rect.height() - 1;
    painter.setPen(ColorToQColor(clBtnHighlight));
    painter.drawLine(l, t, r, t);
    painter.drawLine(l, t, l, b);
    // The shadow is drawn last, so it also takes the top right and bottom left corners. The
    // painter keeps this pen afterwards.
    painter.setPen(ColorToQColor(clBtnShadow));
    painter.drawLine(l, b, r, b);
    painter.drawLine(r, t, r, b);
}

QImage LoadResourceBitmap(const QString &name)
{
    return QImage(QStringLiteral(":/controls/bitmaps/") + name + QStringLiteral(".png"));
}

// Alpha is left out of the comparison, so a half-transparent pixel of the same colour is cleared
// too. scanLine detaches the copy, which leaves the caller's image unchanged.
QImage WithTransparentColor(const QImage &image, QRgb transparent)
{
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] & 0xFFFFFFu) == (transparent & 0xFFFFFFu))
                line[x] = 0;
    }
    return result;
}

namespace {

TControlErrorHandler &errorHandler()
{
    static TControlErrorHandler handler;
    return handler;
}

void reportFailure(const QString &message)
{
    if (errorHandler())
        errorHandler()(message);
    else
        qWarning().noquote() << message;
}

} // namespace

// Qt does not support exceptions passing through its event delivery, so they are caught here. The
// silent abort has to come first, as the first matching clause is the one that runs.
void CallHandler(const std::function<void()> &handler)
{
    if (!handler)
        return;
    try {
        handler();
    } catch (const EAbort &) {
        // The silent abort: whoever raised it has told the user already.
    } catch (const Exception &e) {
        reportFailure(e.message());
    } catch (const std::exception &e) {
        reportFailure(QString::fromLocal8Bit(e.what()));
    }
}

// Returns the former handler so that the caller can put it back; an empty one brings back the
// warning output.
TControlErrorHandler SetControlErrorHandler(TControlErrorHandler handler)
{
    TControlErrorHandler previous = std::move(errorHandler());
    errorHandler() = std::move(handler);
    return previous;
}

TwzGraphicControl::TwzGraphicControl(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

void TwzGraphicControl::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void TwzGraphicControl::SetFontColor(TColor color)
{
    if (color == m_fontColor)
        return;
    m_fontColor = color;
    FontChanged();
}

void TwzGraphicControl::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    // The old shortcut is released first, or its key would remain grabbed. "&Open" grabs Alt+O; a
    // caption without a mnemonic leaves the id at 0.
    if (m_shortcutId)
        releaseShortcut(m_shortcutId);
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    m_shortcutId = mnemonic.isEmpty() ? 0 : grabShortcut(mnemonic);
    CaptionChanged();
}

bool TwzGraphicControl::IsControlAt(QPoint globalPos) const
{
    if (!isVisible())
        return false;
    const QWidget *top = window();
    // childAt gives the topmost child at the point, so a control covered by another one there
    // answers false.
    return top->childAt(top->mapFromGlobal(globalPos)) == this;
}

void TwzGraphicControl::BroadcastButtonPressed(int groupIndex)
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    // Iterating over a copy of the list keeps the loop valid when a ButtonPressed hook adds or
    // removes siblings.
    const QObjectList children = owner->children();
    for (QObject *child : children) {
        auto *control = qobject_cast<TwzGraphicControl *>(child);
        if (control && control != this)
            control->ButtonPressed(groupIndex, this);
    }
}

void TwzGraphicControl::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_lastMousePos = event->globalPosition().toPoint();
    MouseEnter();
}

void TwzGraphicControl::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    MouseLeave();
}

void TwzGraphicControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        EnabledChanged();
        break;
    case QEvent::FontChange:
        FontChanged();
        break;
    case QEvent::PaletteChange:
        SysColorChanged();
        break;
    default:
        break;
    }
}

void TwzGraphicControl::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_popupMenu) {
        m_popupMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

bool TwzGraphicControl::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Shortcut: {
        auto *shortcut = static_cast<QShortcutEvent *>(event);
        // Id 0 means no shortcut and must not match. A matching key is consumed even when the
        // control is disabled or hidden.
        if (shortcut->shortcutId() == m_shortcutId && m_shortcutId != 0) {
            if (isEnabled() && isVisible() && parentWidget() && parentWidget()->isVisible())
                DialogChar();
            return true;
        }
        break;
    }
    case QEvent::ToolTip:
        // Left ignored, the tooltip event is offered to the parent widget, which may show its own
        // hint.
        if (!m_showHint) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

int ScreenWidthOf(const QWidget *widget)
{
    const QScreen *screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_wzControlKit.cpp"
