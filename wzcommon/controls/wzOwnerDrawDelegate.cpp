/*
 * Lets a list control paint its own rows: the view asks for size and painting, and both are passed
 * to functions given at construction. Those functions must be set and stay callable as long as the
 * delegate lives.
 */
#include "wzcommon/controls/wzOwnerDrawDelegate.h"

#include <QPainter>

namespace tabulix {

TwzOwnerDrawDelegate::TwzOwnerDrawDelegate(QObject *parent, THeightFunc height, TPaintFunc paint)
    : QStyledItemDelegate(parent)
    , m_height(std::move(height))
    , m_paint(std::move(paint))
{
}

QSize TwzOwnerDrawDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height is asked for on each call, not stored.
    return QSize(option.rect.width(), m_height());
}

void TwzOwnerDrawDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const QRect rect = option.rect;
    // An empty rectangle would give a null image with nothing to paint on.
    if (rect.isEmpty())
        return;
    TOwnerDrawState state;
    if (option.state & QStyle::State_Selected)
        state |= odSelected;
    if (option.state & QStyle::State_HasFocus)
        state |= odFocused;
    if (!(option.state & QStyle::State_Enabled))
        state |= odDisabled;
    // Drawn off-screen first, so the canvas keeps its own coordinates.
    QImage face(rect.size(), QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    {
        TCanvas canvas(&face);
        m_paint(canvas, index.row(), QRect(QPoint(0, 0), rect.size()), state);
    }
    painter->drawImage(rect.topLeft(), face);
}

} // namespace tabulix
