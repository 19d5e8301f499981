/*
 * Collects a search text with its case, whole word and direction options in a modeless dialog, and
 * hands Find Next to the OnFind callback, which at first calls the visible preview. The search
 * options live only in the widgets, so a search reads them through the getters at the moment it
 * runs. The position taken in hideEvent is what setVisible restores, so the two work as a pair.
 * SharedFindDialog hands out a single instance and moves it between owner windows, which relies on
 * that pair to keep its place.
 */
#include "app/preview/FindDialog.h"

#include "app/preview/repview.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tabulix {

TFindDialog::TFindDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDlg"));
    setWindowTitle(GetLngText(40497, QStringLiteral("Find")));
    setModal(false);

    auto *label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    FindEdit = new QLineEdit(this);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    label->setBuddy(FindEdit);
    MatchCaseBox = new QCheckBox(QStringLiteral("Match &case"), this);
    WholeWordBox = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    auto *direction = new QGroupBox(QStringLiteral("Direction"), this);
    UpBtn = new QRadioButton(QStringLiteral("&Up"), direction);
    DownBtn = new QRadioButton(QStringLiteral("&Down"), direction);
    // Both radio buttons have the group box as parent, which makes Qt treat them as exclusive:
    // checking one unchecks the other. SetDown relies on this and only ever checks a button.
    DownBtn->setChecked(true);
    auto *directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(UpBtn);
    directionLayout->addWidget(DownBtn);
    FindNextBtn = new QPushButton(QStringLiteral("&Find Next"), this);
    // As the default button it is pressed by Enter in the text field. It starts disabled because
    // the field starts empty, and the textChanged handler below keeps the two in step.
    FindNextBtn->setDefault(true);
    FindNextBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(FindEdit, 0, 1, 1, 2);
    grid->addWidget(FindNextBtn, 0, 3);
    grid->addWidget(WholeWordBox, 1, 0, 1, 2);
    grid->addWidget(direction, 1, 2, 2, 1);
    grid->addWidget(CancelBtn, 1, 3);
    grid->addWidget(MatchCaseBox, 2, 0, 1, 2);

    connect(FindEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { FindNextBtn->setEnabled(!text.isEmpty()); });
    connect(FindNextBtn, &QPushButton::clicked, this, &TFindDialog::Find);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::hide);

    // Until the main window takes the event over, Find Next searches the
    // page of a preview that shows.
    OnFind = [] {
        TPreviewFrm *preview = PreviewFrm();
        if (preview && preview->isVisible())
            preview->NFindNextClick();
    };
}

QString TFindDialog::FindText() const
{
    return FindEdit->text();
}

void TFindDialog::SetFindText(const QString &text)
{
    FindEdit->setText(text);
}

bool TFindDialog::Down() const
{
    return DownBtn->isChecked();
}

void TFindDialog::SetDown(bool down)
{
    (down ? DownBtn : UpBtn)->setChecked(true);
}

bool TFindDialog::MatchCase() const
{
    return MatchCaseBox->isChecked();
}

void TFindDialog::SetMatchCase(bool on)
{
    MatchCaseBox->setChecked(on);
}

bool TFindDialog::WholeWord() const
{
    return WholeWordBox->isChecked();
}

void TFindDialog::SetWholeWord(bool on)
{
    WholeWordBox->setChecked(on);
}

void TFindDialog::SetDirectionEnabled(bool on)
{
    UpBtn->setEnabled(on);
    DownBtn->setEnabled(on);
}

bool TFindDialog::DirectionEnabled() const
{
    return UpBtn->isEnabled() && DownBtn->isEnabled();
}

// The empty text is tested here again because this method is public and can be called without the
// button. An Exception from the callback ends in a message instead of passing through Qt's signal
// delivery.
void TFindDialog::Find()
{
    if (FindText().isEmpty() || !OnFind)
        return;
    try {
        OnFind();
    } catch (const Exception &e) {
        ShowErrorMessage(e.message());
    }
}

void TFindDialog::setVisible(bool visible)
{
    // Left to itself, the window system puts a window that is shown again
    // its frame's height lower the first time.
    if (visible && !isVisible() && m_place)
        move(*m_place);
    QDialog::setVisible(visible);
}

void TFindDialog::Present()
{
    show();
    raise();
    activateWindow();
    FindEdit->setFocus(Qt::OtherFocusReason);
    FindEdit->selectAll();
}

void TFindDialog::hideEvent(QHideEvent *event)
{
    m_place = pos();
    QDialog::hideEvent(event);
}

// Does nothing unless the frame really overlaps the rectangle, and changes only the vertical
// position. With a frame 200 high, a text from 150 to 169 and a work area starting at 0, the place
// above would be 150 - 8 - 200 = -58, so the dialog goes to 169 + 1 + 8 = 178.
void TFindDialog::KeepOff(const QRect &global)
{
    const QRect frame = frameGeometry();
    if (!frame.intersects(global))
        return;
    const QScreen *screen = QGuiApplication::screenAt(global.center());
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const int gap = 8;
    int top = global.top() - gap - frame.height();
    if (area.isValid() && top < area.top())
        top = global.bottom() + 1 + gap;
    // The inner max keeps the upper limit from falling below the lower one when the dialog is
    // taller than the work area; std::clamp has undefined behaviour with such limits.
    if (area.isValid())
        top = std::clamp(top, area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
    move(frame.left(), top);
}

TFindDialog *SharedFindDialog(QWidget *owner)
{
    // The guarded pointer becomes null when the owner window deletes the dialog as its child, so
    // the next call builds a new one instead of returning a dangling pointer.
    static QPointer<TFindDialog> dialog;
    QWidget *window = owner ? owner->window() : nullptr;
    if (!dialog) {
        dialog = new TFindDialog(window);
    } else if (window && dialog->parentWidget() != window) {
        // A modal window (the separate preview) blocks every other one: the
        // dialog must belong to the window it searches, or it could be
        // neither reached nor closed.
        const bool shown = dialog->isVisible();
        // The window flags are passed on because setParent without them would turn the dialog into
        // an embedded child. Reparenting also hides it, hence the visibility noted before and the
        // show after.
        dialog->setParent(window, dialog->windowFlags());
        if (shown)
            dialog->show();
    }
    return dialog;
}

} // namespace tabulix
