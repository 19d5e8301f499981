/*
 * Creates child widgets at fixed pixel places, recolours widgets through their palettes, draws a
 * small icon and switches the screen cursor for the length of a scope. The widgets made here
 * belong to the parent passed in, which frees them with itself, so a caller keeps the pointer only
 * to adjust them. The functions keep no state between calls; the cursor guard alone remembers
 * something, the shape it has to restore.
 */
#include "app/services/DialogKit.h"

#include "app/services/myutils.h"
#include "wzcommon/controls/wzButton.h"

#include <QLabel>
#include <QPainter>

namespace tabulix {

QWidget *VisibleOwner(QWidget *owner)
{
    // window() climbs to the top-level widget, so an owner that is a child control yields the
    // window it sits in.
    return owner && owner->isVisible() ? owner->window() : nullptr;
}

QLabel *MakeLabel(QWidget *parent, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, parent);
    label->move(left, top);
    // No layout sizes this label, so it takes its size from the text once, here; a longer text set
    // later needs another adjustSize().
    label->adjustSize();
    return label;
}

QLabel *MakeMessageLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Qt would otherwise guess the format from the content and could render angle brackets in a
    // message as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

TWZButton *MakeDialogButton(QWidget *parent, const QString &caption, int result, int left, int top)
{
    auto *button = new TWZButton(parent);
    button->setText(caption);
    button->setGeometry(left, top, 88, 28);
    button->SetModalResult(result);
    return button;
}

void SetTextColor(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

void SetEditLook(QWidget *edit, TEditLook look)
{
    if (look == elNormal) {
        // An empty palette drops the colours set on the edit, also those from SetTextColor, so
        // that it inherits its look again.
        edit->setPalette(QPalette());
        return;
    }
    QPalette palette = edit->palette();
    const QWidget *parent = edit->parentWidget();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor back = parent ? parent->palette().color(group, QPalette::Window) : palette.color(group, QPalette::Window);
        const QColor text = look == elHidden ? back : palette.color(QPalette::Disabled, QPalette::WindowText);
        palette.setColor(group, QPalette::Base, back);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
    }
    edit->setPalette(palette);
}

QPixmap CopyGlyph()
{
    // Two sheets, the front one with lines of text.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x50, 0x50, 0x50));
    painter.setBrush(QColor(0xF4, 0xF4, 0xF4));
    painter.drawRect(QRect(1, 1, 8, 10));
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(6, 4, 8, 10));
    for (int y = 7; y <= 11; y += 2)
        painter.drawLine(8, y, 12, y);
    return pixmap;
}

THourglass::THourglass() : m_previous(ScreenCursor())
{
    SetScreenCursor(Qt::WaitCursor);
}

THourglass::~THourglass()
{
    // Nested guards end in reverse order: the inner one puts back the wait cursor, the outermost
    // the original shape.
    SetScreenCursor(m_previous);
}

} // namespace tabulix
