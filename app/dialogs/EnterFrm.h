#pragma once

// The input dialog: one text, or in its two-line form an old value shown
// read-only over a new one (renaming), optionally refusing a list of
// values.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;

namespace tabulix {

class TWZButton;

class TEnterFrm : public QDialog {
    Q_OBJECT
public:
    explicit TEnterFrm(QWidget *owner = nullptr);

    // The dialog edits an existing line of a variables list.
    bool UpdatingListItem = false;
    // Values the second edit may not take, compared without regard to case,
    // and the message shown for one ("%s" receives the value).
    QStringList FRenameProhibitedList;
    QString FRenameInProhibitedListErrorMsg;
    // Checks the first edit's text before OK (a variables list in use);
    // returns the message to show, empty when it is acceptable.
    std::function<QString(const QString &Text, bool Updating)> CheckText;
    // The screen's pixels per inch that the two-line size is scaled by.
    double PixelsPerInch;

    // With Expanded, the two-line form: the second label and edit show, the
    // window and the buttons grow to their places.
    void Prepare(bool Expanded);
    // The first edit read-only on the button face and out of the Tab order.
    void MakeFirstReadOnly();

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Edit2 = nullptr;
    TWZButton *OkBtn = nullptr;
    TWZButton *CancelBtn = nullptr;

    void OkBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdateOk();
};

// The value of a question in one line: true on OK with the typed text in
// Value, which the edit starts with. The prompt seam answers as
// "EnterValue" in the dialog's place (IDOK keeps Value as it came).
bool ShowEnterValueDialog(const QString &Caption, const QString &Label, QString &Value, QWidget *Owner = nullptr);
// Renaming: the old value read-only, the new one to type (starting with
// NewValue); the new value on OK, else an empty text.
QString ShowRenameDialog(QWidget *Owner, const QString &Label1Text, const QString &Label2Text, const QString &Caption,
                         const QString &OldValue, const QString &NewValue);
// As ShowRenameDialog, the new value starting as the old one, at most
// MaxLength characters (0: any), refusing the prohibited values with the
// message format; true on OK with Result set.
bool ShowRenameDialogChecked(QWidget *Owner, const QString &Caption, const QString &Label1Text,
                             const QString &Label2Text, const QStringList &ProhibitedList,
                             const QString &ProhibitedErrorMsg, int MaxLength, const QString &OldValue,
                             QString &Result);

} // namespace tabulix
