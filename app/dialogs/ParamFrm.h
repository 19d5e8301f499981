#pragma once

// The value of a query parameter asked of the user: the prompt text, a value
// box with suggestions for the parameter's type, the data type and a null
// flag.

#include "platform/data/DbKinds.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QTimer;

namespace tabulix {

class TWZButton;

class TParamFrm : public QDialog {
    Q_OBJECT
public:
    // Positions of the type box.
    enum TypeIndex {
        tiBoolean,
        tiCurrency,
        tiDate,
        tiDateTime,
        tiFloat,
        tiInteger,
        tiSmallInt,
        tiString,
        tiTime,
        tiWord
    };

    explicit TParamFrm(QWidget *owner = nullptr);

    // Takes a copy of the parameter: caption, prompt, value, type; every
    // second parameter of a query is placed 20 pixels further right and down.
    void SetParam(const TwzSQLParam &Param);
    // The parameter with the answer: value, type (the wide-string type for
    // strings on InterBase and Firebird) and null flag.
    TwzSQLParam Answer(TDBDrv Driver) const;

    // The width the window's frame needs to show the whole caption.
    int CaptionWidth() const;

    // The type box position of a field type; -1 for a type it does not offer.
    static int TypeIndexOf(TFieldType Type);

    // A copy of the parameter being asked.
    TwzSQLParam SQLParam;

    QLabel *Label1 = nullptr; // "&Value:"
    QLabel *Label2 = nullptr; // "&Data type:"
    QLabel *Label3 = nullptr; // the prompt text
    QComboBox *TypeCombo = nullptr;
    QComboBox *ValueCombo = nullptr;
    QCheckBox *NullCheck = nullptr;
    TWZButton *OkBtn = nullptr;
    TWZButton *CancelBtn = nullptr;
    // Replaces a chosen word by its value shortly after it was chosen.
    QTimer *Timer3 = nullptr;

    // Fills the suggestions for the selected type, keeping the value text.
    void TypeComboChange();
    void NullCheckClick();
    void OkBtnClick();
    void Timer3Timer();
    // Whether a key typed into the value box may go in.
    bool ValueKeyAccepted(QChar Key) const;
    // The same for a type box position and the value's text: the number
    // types take digits, one "-" (not Word) and one decimal separator
    // (Float); other types take every key.
    static bool ValueKeyAccepted(int Type, QChar Key, const QString &Text);
    // Whether the event is a key press whose text the value box refuses.
    static bool TypedKeyRefused(const QEvent *event, int Type, const QString &Text);
    // The suggestions of a type box position: True and False, the month
    // boundaries and day words of the date types, Now for times.
    static QStringList TypeSuggestions(int Type);
    // The entries of the type box, in the order of TypeIndex.
    static QStringList TypeNames();
    // Puts the items into the value box's list, keeping the typed value;
    // with items, the box takes the focus and drops its list down.
    static void OfferValues(QComboBox *ValueBox, const QStringList &Items);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ValueTextChanged(const QString &Text);
    // Sizes the dialog to the width and lays its controls out across it.
    void PlaceControls(int Width);

    // The list holds the suggestions of the type, not the possible values.
    bool m_standardList = false;
    bool m_shown = false;
};

// Asks the value of a query parameter; true when confirmed, with the value,
// the data type and the null flag in Param. A handler of the prompt seam
// answers in the dialog's place as "QueryParameter" (IDOK keeps the
// parameter as it came).
bool AskQueryParamValue(QWidget *Owner, TDBDrv Driver, TwzSQLParam &Param);

} // namespace tabulix
