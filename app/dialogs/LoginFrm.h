#pragma once

// The database login: user name, password and whether to keep the password,
// shown whenever a connection needs them and again, with the error of the
// failed attempt above the boxes, after a login did not succeed.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace tabulix {

class TWZButton;

class TLoginFrm : public QDialog {
    Q_OBJECT
public:
    // Without an owner the dialog stays above the window that needs the
    // login (LoginOwnerWindow).
    explicit TLoginFrm(QWidget *owner = nullptr);

    // The error of the previous attempt; empty for the first one.
    QString LastError;

    QLabel *Label1 = nullptr; // "Database:"
    QLabel *Label2 = nullptr; // "User name:"
    QLabel *Label3 = nullptr; // "Password:"
    QLabel *Label4 = nullptr; // the database's description or name
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QCheckBox *PasswordCheck = nullptr;
    QLabel *Label5 = nullptr; // the error message
    QToolButton *CopyBtn = nullptr;
    TWZButton *OkBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    // Everything but the message: it moves below the message when one shows.
    QWidget *InputPanel = nullptr;

    // Puts the whole message on the clipboard.
    void CopyBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Shows the error of the previous attempt above the boxes.
    void ShowLastError();

    bool m_shown = false;
};

// The window a login dialog stays above: the modal window showing (a
// registered database's property sheet, a separate preview, the designer),
// else the active window, else the main window.
QWidget *LoginOwnerWindow();

// What the caller hands the login dialog and reads back from it.
struct TLoginValues {
    QString Database;   // the description, or the name when there is none
    QString LastError;  // empty for the first attempt
    QString UserName;
    QString Password;   // read back only
    bool SavePassword = false;
};

// Asks for the login; true when confirmed, with the user name, password and
// the save flag in Values. A handler of the prompt seam answers in the
// dialog's place as "Login" (IDOK keeps the values as they came).
bool ShowLoginDialog(TLoginValues &Values, QWidget *Owner = nullptr);

} // namespace tabulix
