#include "app/preview/PreviewStatusBar.h"

#include "platform/graphics/Canvas.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace tabulix {

TPreviewStatusBar::TPreviewStatusBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setFixedHeight(sizeHint().height());
}

QSize TPreviewStatusBar::sizeHint() const
{
    return QSize(500, fontMetrics().height() + 8);
}

void TPreviewStatusBar::SetPanelText(int index, const QString &text)
{
    if (m_texts.at(index) == text)
        return;
    m_texts.at(index) = text;
    // A wider text can move the panels after it.
    update();
    if (index == 0 && OnProgressChange)
        OnProgressChange(m_texts[0], m_progress);
}

void TPreviewStatusBar::SetPanelWidth(int index, int width)
{
    m_widths.at(index) = std::max(0, width);
    update();
}

void TPreviewStatusBar::SetProgress(int percent)
{
    if (m_progress == percent)
        return;
    m_progress = percent;
    update(PanelRect(0));
    if (OnProgressChange)
        OnProgressChange(m_texts[0], m_progress);
}

void TPreviewStatusBar::SetRightReserve(int width)
{
    m_rightReserve = std::max(0, width);
    update();
}

// The sunken panels never cut their text: each is at least as wide as its
// text in the bar's font and the text's margins (3 left, 2 right, 1 bevel).
// Panel 0 takes what they leave of its width before the right reserve.
int TPreviewStatusBar::shownWidth(int index) const
{
    if (index == 0) {
        int others = 0;
        for (int i = 1; i < 4; ++i)
            others += shownWidth(i) + 2;
        return std::clamp(width() - m_rightReserve - others, 0, m_widths[0]);
    }
    if (m_texts.at(index).isEmpty())
        return m_widths.at(index);
    return std::max(m_widths.at(index), fontMetrics().horizontalAdvance(m_texts.at(index)) + 6);
}

QRect TPreviewStatusBar::PanelRect(int index) const
{
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += shownWidth(i) + 2;
    return QRect(left, 2, shownWidth(index), height() - 2);
}

QRect TPreviewStatusBar::ProgressRect() const
{
    return m_texts[0].isEmpty() ? QRect() : StatusProgressRect(PanelRect(0), m_progress);
}

void TPreviewStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.end();
    TCanvas canvas(static_cast<QPaintDevice *>(this));
    canvas.Font = FontFromQFont(font(), clWindowText);
    canvas.SetBkMode(TRANSPARENT);
    for (int i = 1; i < 4; ++i) {
        const QRect r = PanelRect(i);
        canvas.Pen = TPen{clBtnShadow, 1, psSolid, pmCopy};
        canvas.MoveTo(r.left(), r.bottom());
        canvas.LineTo(r.left(), r.top());
        canvas.LineTo(r.right() + 1, r.top());
        canvas.Pen.Color = clBtnHighlight;
        canvas.MoveTo(r.right(), r.top() + 1);
        canvas.LineTo(r.right(), r.bottom());
        canvas.LineTo(r.left(), r.bottom());
        QRect text = r.adjusted(3, 1, -2, -1);
        canvas.DrawText(m_texts.at(i), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    // Panel 0 is drawn by the window: the text near its corner and the
    // percentage bar at its right, only while it has text. The text stops
    // before the bar, cut with an ellipsis, never running under it.
    const QRect r = PanelRect(0);
    m_hintRect = QRect();
    if (m_texts[0].isEmpty())
        return;
    const QRect bar = ProgressRect();
    const int room = (bar.isEmpty() ? r.left() + r.width() : bar.left() - 4) - (r.left() + 1);
    const QString shown = FitTextWithEllipsis(m_texts[0], canvas, room);
    const int textWidth = canvas.TextWidth(shown);
    if (textWidth <= room) {
        canvas.TextOut(r.left() + 1, r.top() + 1, shown);
        m_hintRect = QRect(r.left() + 1, r.top() + 1, textWidth, canvas.TextHeight(shown));
    }
    DrawStatusProgress(canvas, r, m_progress);
}

void TPreviewStatusBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->position().x() > PanelRect(2).right() && OnDblClickRight)
        OnDblClickRight();
}

} // namespace tabulix
