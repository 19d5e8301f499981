#pragma once

// Pieces the data-source dialogs share: their window flags and owner, the
// labels, buttons and glyphs they are built of, and the guard that frees a
// dialog once its modal run is over.

#include "wzcommon/controls/wzControlKit.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace tabulix {

class TWZButton;

// Fixed-size dialog windows with a title and a close button.
inline constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// The owner when it is showing; a dialog over a hidden window would be
// placed and stacked by a window nobody sees.
QWidget *VisibleOwner(QWidget *owner);

// A label of one line at a place.
QLabel *MakeLabel(QWidget *parent, const QString &text, int left, int top);
// A word-wrapped label of plain text for messages, top left aligned.
QLabel *MakeMessageLabel(QWidget *parent, const QString &name);
// A dialog button of the usual size handing its result to the dialog; with
// mrNone the click handler decides.
TWZButton *MakeDialogButton(QWidget *parent, const QString &caption, int result, int left, int top);
// The text colour of a label or an edit.
void SetTextColor(QWidget *widget, const QColor &colour);
// How an edit looks: normal; in its parent's colour with gray text (out
// of use); or in its parent's colour with text of that colour, so that what
// it holds cannot be read.
enum TEditLook { elNormal, elGray, elHidden };
void SetEditLook(QWidget *edit, TEditLook look);
// The small glyph of the copy buttons.
QPixmap CopyGlyph();

// The hourglass over every window while the object lives; the cursor shown
// before comes back afterwards.
class THourglass {
public:
    THourglass();
    ~THourglass();
    THourglass(const THourglass &) = delete;
    THourglass &operator=(const THourglass &) = delete;

private:
    Qt::CursorShape m_previous;
};

// Frees a dialog when the scope ends, unless something freed it already.
class TDialogDeleter {
public:
    explicit TDialogDeleter(QWidget *dialog) : m_dialog(dialog) {}
    ~TDialogDeleter() { delete m_dialog.data(); }
    TDialogDeleter(const TDialogDeleter &) = delete;
    TDialogDeleter &operator=(const TDialogDeleter &) = delete;

private:
    QPointer<QWidget> m_dialog;
};

} // namespace tabulix
