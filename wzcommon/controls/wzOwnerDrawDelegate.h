#pragma once

// The item painter of the owner-drawn lists (edit and pick lists, combo
// boxes, list boxes): every item is drawn by the control's own step on a
// canvas of the item's size, in rows of the control's item height.

#include "wzcommon/controls/wzMenus.h"

#include <QStyledItemDelegate>

#include <functional>

namespace tabulix {

class TwzOwnerDrawDelegate : public QStyledItemDelegate {
public:
    using THeightFunc = std::function<int()>;
    // Draws item row in rect (0, 0, width, height); the state holds
    // odSelected, odFocused and odDisabled as the view shows the item.
    using TPaintFunc = std::function<void(TCanvas &canvas, int row, const QRect &rect, TOwnerDrawState state)>;

    TwzOwnerDrawDelegate(QObject *parent, THeightFunc height, TPaintFunc paint);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    THeightFunc m_height;
    TPaintFunc m_paint;
};

} // namespace tabulix
