#pragma once

// The program's find dialog: a text, match case, whole word and the search
// direction, shown without blocking. Its Find Next goes to the preview
// window while one shows; the main window may take the event over for its
// own searches.

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tabulix {

class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString &text);
    bool Down() const;
    void SetDown(bool down);
    bool MatchCase() const;
    void SetMatchCase(bool on);
    bool WholeWord() const;
    void SetWholeWord(bool on);
    // Enables or disables the up and down buttons.
    void SetDirectionEnabled(bool on);
    bool DirectionEnabled() const;

    // Shows the dialog in front with the text to find selected, ready to
    // type.
    void Present();
    // However it is shown, the dialog comes back where it was last, or
    // beside its owner the first time.
    void setVisible(bool visible) override;
    // Moves the dialog off a rectangle of the screen (a text just found)
    // when it covers it: above the rectangle, else below it.
    void KeepOff(const QRect &global);

    // Find Next was pressed (or Enter in the text).
    std::function<void()> OnFind;
    void Find();

    QLineEdit *FindEdit = nullptr;
    QCheckBox *MatchCaseBox = nullptr;
    QCheckBox *WholeWordBox = nullptr;
    QRadioButton *UpBtn = nullptr;
    QRadioButton *DownBtn = nullptr;
    QPushButton *FindNextBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    // Where the dialog stood when last hidden, as the window system put its
    // frame; a dialog shown again goes back there instead of wandering.
    std::optional<QPoint> m_place;
};

// The one find dialog of the program, a child of the owner's window so that
// it goes with it; given another owner it moves to that one's window.
TFindDialog *SharedFindDialog(QWidget *owner = nullptr);

} // namespace tabulix
