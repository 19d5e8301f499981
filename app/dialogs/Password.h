#pragma once

// The password dialog: checks a password the caller knows (or lets the
// caller's own check decide), or takes a new password typed twice.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;

namespace tabulix {

class TWZButton;

class TPassFrm : public QDialog {
    Q_OBJECT
public:
    explicit TPassFrm(QWidget *owner = nullptr);

    // The password to check; ignored when CheckPassword is given.
    QString FPsw;
    // Decides in place of comparing with FPsw (a stored hash, a report's
    // own check).
    std::function<bool(const QString &)> CheckPassword;

    // New-password mode: the confirmation field shows.
    void AskNewPassword();
    // Shows an explanation above the fields.
    void SetExplanation(const QString &Text);

    QLabel *Image1 = nullptr;
    QLabel *Label3 = nullptr; // the explanation, hidden unless given
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit2 = nullptr;
    TWZButton *NextBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    TWZButton *HelpBtn = nullptr;

    void NextBtnClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Asks for a password that Check accepts; true with the typed password in
// Password. Explanation, when given, shows above the field. The prompt seam
// answers as "Password" in the dialog's place; an answer without a typed
// password accepts nothing.
bool ShowPasswordDialog(const std::function<bool(const QString &)> &Check, QString &Password,
                        const QString &Explanation = QString(), QWidget *Owner = nullptr);
// Asks for a new password, typed twice; true with it in Password. The
// prompt seam answers as "NewPassword".
bool ShowNewPasswordDialog(QString &Password, QWidget *Owner = nullptr);

} // namespace tabulix
