// The query parameters of a report: the list following the SQL text, the
// checks made when another parameter is chosen, the key filter of the number
// types, the suggestions of the date types, the possible values and their
// check at OK, Clear, Cancel, and the list surviving a saved report.
#include "app/designer/editors/RepParams.h"
#include "app/dialogs/ListFrm.h"
#include "app/dialogs/ParamFrm.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportParams.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

class SqlParamsGui : public DialogGuiTest {
protected:
    void SetUp() override
    {
        DialogGuiTest::SetUp();
        m_previousErrors = SetControlErrorHandler([this](const QString &message) { errors << message; });
    }
    void TearDown() override
    {
        SetControlErrorHandler(m_previousErrors);
        SetTodayProvider({});
    }
    // Failures that reached the application's error handling.
    QStringList errors;

private:
    TControlErrorHandler m_previousErrors;
};

// "a" a String with a value, "c" an Integer the SQL text no longer uses.
void fillAC(TwzParamList &params)
{
    params.Add("a", "Customer", "ALFKI", false, true, ftString, "ALFKI;BONAP");
    params.Add("c", "", "1", false, true, ftInteger, "");
}

const QString kSql = "select * from orders where customer = :a and freight > :b /* paramtype=Integer */";

QStringList listRows(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

void clickRow(QListWidget *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    QCoreApplication::processEvents();
}

// Chooses a type as the user does, so that the suggestions follow.
void chooseType(TRepParamFrm &dialog, int type)
{
    chooseFromList(dialog.TypeCombo, type);
}

// Whether the focus is on the widget or on a part of it (the edit of an
// editable combo box).
bool focusIn(const QWidget *widget)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

// Clicks a check box on its box, where a user clicks it.
void clickCheck(QCheckBox *check)
{
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
}

void retype(QComboBox *box, const QString &text)
{
    box->lineEdit()->selectAll();
    box->lineEdit()->del();
    QTest::keyClicks(box->lineEdit(), text);
}

// A dialog with parameters shown, in the look the user sees.
void showDialog(TRepParamFrm &dialog)
{
    showActive(&dialog);
    QCoreApplication::processEvents();
}

} // namespace

TEST_F(SqlParamsGui, TheListFollowsTheSqlTextWhenShown)
{
    TRepParamFrm dialog;
    fillAC(*dialog.Params);
    dialog.SQLText = kSql;
    showDialog(dialog);

    EXPECT_EQ(listRows(dialog.ListBox1), (QStringList{"a", "b"}));
    ASSERT_EQ(dialog.Params->Count(), 2);
    EXPECT_EQ(dialog.Params->GetParam(1)->DataType(), ftInteger) << "the type of the comment behind :b";
    // The first parameter is shown with the settings it had.
    EXPECT_EQ(dialog.ListBox1->currentRow(), 0);
    EXPECT_EQ(dialog.OldIndex, 0);
    EXPECT_EQ(dialog.TypeCombo->currentText(), "String");
    EXPECT_EQ(dialog.ValueCombo->currentText(), "ALFKI");
    EXPECT_EQ(dialog.PromptEdit->text(), "Customer");
    EXPECT_TRUE(dialog.PromptCheck->isChecked());
    EXPECT_EQ(listRows(dialog.PossibleValuesList), (QStringList{"ALFKI", "BONAP"}));
    EXPECT_TRUE(dialog.TypeCombo->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), "SQL parameters");
    EXPECT_EQ(dialog.Label2->text(), "&Data type:");
    EXPECT_EQ(dialog.PromptCheck->text(), "Ask for value");
    EXPECT_TRUE(prompts.isEmpty());
    keepArtefact(grabImage(&dialog), "designer", "sql-parameters");

    // Without an SQL text the list is shown as it came.
    TRepParamFrm plain;
    fillAC(*plain.Params);
    showDialog(plain);
    EXPECT_EQ(listRows(plain.ListBox1), (QStringList{"a", "c"}));
}

TEST_F(SqlParamsGui, LeavingAParameterChecksItsTypeAndValue)
{
    // A new parameter without a type comment has none of the listed types.
    TRepParamFrm dialog;
    dialog.SQLText = "select * from t where x = :x and y = :y";
    showDialog(dialog);
    ASSERT_EQ(listRows(dialog.ListBox1), (QStringList{"x", "y"}));
    EXPECT_EQ(dialog.TypeCombo->currentIndex(), -1);

    clickRow(dialog.ListBox1, 1);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Data type required.");
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    QTest::qWait(20);
    EXPECT_EQ(prompts.size(), 1) << "no other message follows the check";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
    EXPECT_EQ(dialog.ListBox1->currentRow(), 0);
    ASSERT_EQ(dialog.ListBox1->selectedItems().size(), 1);
    EXPECT_EQ(dialog.ListBox1->selectedItems()[0]->text(), "x") << "the click's row is not left selected";
    EXPECT_TRUE(focusIn(dialog.TypeCombo));

    // The other parameter passes its checks, so that the cases below can
    // go back and forth.
    dialog.Params->GetParam(1)->SetDataType(ftString);
    const struct {
        int type;
        QString value;
        bool null;
        QString message; // empty: the parameter is left
    } cases[] = {
        {TParamFrm::tiInteger, "", false, "Value required."},
        {TParamFrm::tiInteger, "   ", false, "Value required."},
        {TParamFrm::tiDate, "", false, "Value required."},
        {TParamFrm::tiInteger, "", true, ""},
        {TParamFrm::tiString, "", false, ""},
        {TParamFrm::tiInteger, "42", false, ""},
    };
    for (const auto &c : cases) {
        prompts.clear();
        dialog.ListBox1->setCurrentRow(0);
        QCoreApplication::processEvents();
        ASSERT_EQ(dialog.OldIndex, 0);
        dialog.TypeCombo->setCurrentIndex(c.type);
        dialog.ValueCombo->setEditText(c.value);
        if (dialog.NullCheck->isChecked() != c.null)
            clickCheck(dialog.NullCheck);
        clickRow(dialog.ListBox1, 1);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompts.isEmpty()) << c.type << c.value.toStdString();
            EXPECT_EQ(dialog.OldIndex, 1);
            const TwzParam *x = dialog.Params->GetParam(0);
            EXPECT_EQ(FieldTypeToName(x->DataType()), dialog.TypeCombo->itemText(c.type));
            EXPECT_EQ(x->Value(), c.value);
            EXPECT_EQ(x->IsNull(), c.null);
        } else {
            ASSERT_EQ(prompts.size(), 1) << c.type << c.value.toStdString();
            EXPECT_EQ(prompts[0].Message, c.message);
            EXPECT_EQ(dialog.ListBox1->currentRow(), 0);
            EXPECT_TRUE(focusIn(dialog.ValueCombo));
        }
    }
}

TEST_F(SqlParamsGui, NumberTypesLetOnlyTheirCharactersIn)
{
    const struct {
        int type;
        QString start;
        QString keys;
        QString result;
    } cases[] = {
        {TParamFrm::tiInteger, "", "1-2-3", "1-23"},  // one "-"
        {TParamFrm::tiInteger, "", "a1.b2 3", "123"}, // letters and blanks dropped
        {TParamFrm::tiSmallInt, "", "-7x", "-7"},
        {TParamFrm::tiWord, "", "-5.6", "56"},     // no "-" at all
        {TParamFrm::tiFloat, "", "1.5.2", "1.52"}, // the decimal separator once
        {TParamFrm::tiFloat, "", "-2-e", "-2"},
        // Characters beyond the 8-bit range pass unless they are letters;
        // control characters pass.
        {TParamFrm::tiInteger, "", QString(QChar(0x0663)) + QChar(0x0436) + QChar(0xBD), QString(QChar(0x0663))},
        {TParamFrm::tiString, "", "ab-.-", "ab-.-"},
        {TParamFrm::tiDate, "", "3/1x", "3/1x"},
    };
    TRepParamFrm dialog;
    dialog.Params->Add("n", "", "", false, true, ftInteger, "");
    showDialog(dialog);
    QLineEdit *edit = dialog.ValueCombo->lineEdit();
    for (const auto &c : cases) {
        dialog.TypeCombo->setCurrentIndex(c.type);
        dialog.ValueCombo->setEditText(c.start);
        for (QChar key : c.keys)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(key), Qt::NoModifier);
        EXPECT_EQ(edit->text(), c.result) << c.type << " " << c.keys.toStdString();
    }
    // A control character and the editing keys still work.
    dialog.TypeCombo->setCurrentIndex(TParamFrm::tiInteger);
    dialog.ValueCombo->setEditText("12");
    EXPECT_TRUE(dialog.ValueKeyAccepted(QChar(8)));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "1");

    // Under a decimal comma the comma is the separator, the point is not.
    ScopedFormatSettings settings;
    settings->DecimalSeparator = u',';
    dialog.TypeCombo->setCurrentIndex(TParamFrm::tiFloat);
    dialog.ValueCombo->setEditText(QString());
    for (QChar key : QStringLiteral("1.2,5,"))
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(key), Qt::NoModifier);
    EXPECT_EQ(edit->text(), "12,5");
}

TEST_F(SqlParamsGui, DateTypesSuggestMonthBoundariesAndDays)
{
    SetTodayProvider([] { return EncodeDate(2024, 3, 15); });
    TRepParamFrm dialog;
    dialog.Params->Add("d", "", "kept", false, true, ftString, "");
    showDialog(dialog);
    const struct {
        int type;
        QStringList expected;
    } cases[] = {
        {TParamFrm::tiDate, {"3/1/2024", "3/31/2024", "2/1/2024", "2/29/2024", "Today", "Yesterday", "Tomorrow"}},
        {TParamFrm::tiDateTime, {"3/1/2024", "3/31/2024", "2/1/2024", "2/29/2024", "Now", "Yesterday", "Tomorrow"}},
        {TParamFrm::tiBoolean, {"True", "False"}},
        {TParamFrm::tiTime, {"Now"}},
        {TParamFrm::tiInteger, {}},
    };
    for (const auto &c : cases) {
        dialog.PromptEdit->setFocus();
        chooseType(dialog, c.type);
        EXPECT_EQ(items(dialog.ValueCombo), c.expected) << c.type;
        EXPECT_EQ(dialog.ValueCombo->currentText(), "kept") << "the typed value stays";
        const bool suggested = !c.expected.isEmpty();
        EXPECT_EQ(dialog.ValueCombo->view()->isVisible(), suggested) << c.type;
        if (c.type == TParamFrm::tiDate)
            keepArtefact(grabImage(&dialog), "designer", "sql-parameters-date");
        dialog.ValueCombo->hidePopup();
        EXPECT_EQ(focusIn(dialog.ValueCombo), suggested) << c.type;
    }
}

TEST_F(SqlParamsGui, PossibleValuesAreEditedJoinedAndChecked)
{
    TRepParamFrm dialog;
    dialog.Params->Add("n", "", "2", false, true, ftInteger, "");
    dialog.Params->Add("m", "", "1", false, true, ftInteger, "");
    showDialog(dialog);
    ASSERT_TRUE(dialog.PossibleValuesList->count() == 0);

    whenShown<TListFrm>([](TListFrm *editor) {
        EXPECT_EQ(editor->windowTitle(), "List of Possible Values");
        EXPECT_EQ(editor->Label1->text(), "Possible values:");
        editor->SetLines({"1", "2", "3"});
        QTest::mouseClick(editor->ListBox1->viewport(), Qt::LeftButton, {},
                          editor->ListBox1->visualItemRect(editor->ListBox1->item(0)).center());
        QTest::mouseClick(editor->OkBtn, Qt::LeftButton);
    });
    QTest::mouseClick(dialog.EditListBtn, Qt::LeftButton);
    EXPECT_EQ(listRows(dialog.PossibleValuesList), (QStringList{"1", "2", "3"}));

    // Stored joined by ";" when the parameter is left, split when it is
    // shown again.
    clickRow(dialog.ListBox1, 1);
    EXPECT_EQ(dialog.Params->GetParam(0)->PossibleValues(), "1;2;3");
    EXPECT_EQ(dialog.PossibleValuesList->count(), 0);
    clickRow(dialog.ListBox1, 0);
    EXPECT_EQ(listRows(dialog.PossibleValuesList), (QStringList{"1", "2", "3"}));

    // Cancel in the list editor keeps the list.
    whenShown<TListFrm>([](TListFrm *editor) { QTest::mouseClick(editor->CancelBtn, Qt::LeftButton); });
    QTest::mouseClick(dialog.EditListBtn, Qt::LeftButton);
    EXPECT_EQ(listRows(dialog.PossibleValuesList), (QStringList{"1", "2", "3"}));

    // A value outside them keeps the dialog open, with the value named.
    showActive(&dialog);
    retype(dialog.ValueCombo, "7");
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "A value '7' is not in the list of possible values.");
    EXPECT_EQ(prompts[0].Icon, MB_ICONSTOP);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(focusIn(dialog.ValueCombo));
    EXPECT_EQ(dialog.Params->GetParam(0)->Value(), "7") << "the shown parameter was stored first";

    prompts.clear();
    retype(dialog.ValueCombo, "3");
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(dialog.result(), int(mrOk));
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(SqlParamsGui, OkStopsAtAFailedCheckOfTheShownParameter)
{
    TRepParamFrm dialog;
    dialog.Params->Add("n", "", "", false, true, ftInteger, "");
    showDialog(dialog);
    QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Message, "Value required.");
    EXPECT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(focusIn(dialog.ValueCombo));
}

TEST_F(SqlParamsGui, ClearCancelAndOkReachTheCallersList)
{
    TwzParamList callers;
    fillAC(callers);

    // Clear empties the dialog's list; Cancel leaves the caller's alone.
    whenShown<TRepParamFrm>([](TRepParamFrm *dialog) {
        EXPECT_EQ(listRows(dialog->ListBox1), (QStringList{"a", "b"}));
        QTest::mouseClick(dialog->ClearBtn, Qt::LeftButton);
        EXPECT_EQ(dialog->ListBox1->count(), 0);
        EXPECT_EQ(dialog->Params->Count(), 0);
        EXPECT_EQ(dialog->OldIndex, -1);
        EXPECT_TRUE(dialog->ValueCombo->currentText().isEmpty());
        EXPECT_FALSE(dialog->TypeCombo->isEnabled());
        EXPECT_FALSE(dialog->Label1->isEnabled());
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    EXPECT_FALSE(ShowRepParamsDialog(nullptr, kSql, callers));
    ASSERT_EQ(callers.Count(), 2);
    EXPECT_EQ(callers.GetParam(1)->Name(), "c");

    // OK hands back what the dialog showed, and a saved report keeps it.
    whenShown<TRepParamFrm>([](TRepParamFrm *dialog) {
        retype(dialog->ValueCombo, "BONAP");
        clickRow(dialog->ListBox1, 1);
        retype(dialog->ValueCombo, "-12");
        dialog->PromptEdit->setText(QString::fromUtf8("Фрахт більше"));
        clickCheck(dialog->PromptCheck);
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    ASSERT_TRUE(ShowRepParamsDialog(nullptr, kSql, callers));
    ASSERT_EQ(callers.Count(), 2);
    const TwzParam *a = callers.GetParam(0);
    const TwzParam *b = callers.GetParam(1);
    EXPECT_EQ(a->Value(), "BONAP");
    EXPECT_EQ(a->PossibleValues(), "ALFKI;BONAP");
    EXPECT_EQ(b->Name(), "b");
    EXPECT_EQ(b->DataType(), ftInteger);
    EXPECT_EQ(b->Value(), "-12");
    EXPECT_FALSE(b->ValuePrompt());
    EXPECT_EQ(b->PromptText(), QString::fromUtf8("Фрахт більше"));

    QTemporaryDir dir;
    const QString file = dir.filePath("orders.dtt");
    {
        TWZReport report;
        report.DataOptions()->SetDatasetText(kSql);
        report.DataOptions()->SetParamList(&callers);
        report.SaveToFile(file);
    }
    TWZReport back;
    back.LoadFromFile(file);
    const TwzParamList *read = back.DataOptions()->ParamList();
    ASSERT_EQ(read->Count(), callers.Count());
    for (int i = 0; i < read->Count(); ++i) {
        const TwzParam *r = read->GetParam(i);
        const TwzParam *c = callers.GetParam(i);
        EXPECT_EQ(r->Name(), c->Name());
        EXPECT_EQ(r->DataType(), c->DataType());
        EXPECT_EQ(r->Value(), c->Value());
        EXPECT_EQ(r->IsNull(), c->IsNull());
        EXPECT_EQ(r->ValuePrompt(), c->ValuePrompt());
        EXPECT_EQ(r->PromptText(), c->PromptText());
        EXPECT_EQ(r->PossibleValues(), c->PossibleValues());
    }

    // Unattended, the seam answers and the list stays as it came.
    dialogAnswer = IDOK;
    EXPECT_TRUE(ShowRepParamsDialog(nullptr, kSql, callers));
    EXPECT_EQ(callers.Count(), 2);
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.last().Dialog, "RepParams");
}
