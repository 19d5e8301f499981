#pragma once

// The query parameters of a report: for each ":name" of the SQL text its
// data type, value, null flag, whether the user is asked for the value when
// the report runs, the prompt and the list of possible values. The type box
// offers the types of the query-parameter dialog in its order. The caller
// copies the report's list into Params and the SQL text into SQLText, shows
// the dialog and copies Params back after OK.

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace tabulix {

class TWZButton;
class TwzParam;
class TwzParamList;
class TwzSoftButton;

class TRepParamFrm : public QDialog {
    Q_OBJECT
public:
    explicit TRepParamFrm(QWidget *owner = nullptr);
    ~TRepParamFrm() override;

    // The row of ListBox1 whose parameter the controls show; -1 for none.
    int OldIndex = -1;
    // Owned by the dialog, bound to no report.
    TwzParamList *Params = nullptr;
    QString SQLText;

    // Stores what the controls show into the parameter of OldIndex and
    // shows the selected one. Acts when called by code or when the
    // selection moved; a failed check shows its message, goes back to the
    // parameter and raises the silent abort.
    void ListBox1Click(bool ByCode);
    void TypeComboChange();
    // Whether a typed character may go into the value.
    bool ValueKeyAccepted(QChar Key) const;
    void NullCheckClick();
    void EditListBtnClick();
    void ClearBtnClick();
    void OkBtnClick();

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QListWidget *ListBox1 = nullptr;
    TWZButton *ClearBtn = nullptr;
    QLineEdit *PromptEdit = nullptr;
    QComboBox *TypeCombo = nullptr;
    QListWidget *PossibleValuesList = nullptr;
    TwzSoftButton *EditListBtn = nullptr;
    QComboBox *ValueCombo = nullptr;
    QCheckBox *NullCheck = nullptr;
    QCheckBox *PromptCheck = nullptr;
    TWZButton *OkBtn = nullptr;
    TWZButton *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    // Stores the shown values into the parameter of OldIndex; false, with
    // the message shown and the focus on the control to mend, when a check
    // fails.
    bool StoreShown();
    void ShowSelected();
    void SetEditingEnabled(bool Enabled);
    // The look of the value box for the null flag; the focus moves to it
    // only when the user unchecked the flag.
    void ApplyNullLook(bool Focus);

    std::unique_ptr<TwzParamList> m_params;
    bool m_shown = false;
};

// Edits a copy of Params for the SQL text; true on OK with the edited list
// in Params. The prompt seam answers as "RepParams" in the dialog's place
// (IDOK keeps Params as it came).
bool ShowRepParamsDialog(QWidget *Owner, const QString &SQLText, TwzParamList &Params);

} // namespace tabulix
