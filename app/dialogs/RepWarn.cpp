/*
 * Turns a report's warnings into distinct lines of text and asks in a modal dialog whether to go
 * on. ShowReportWarnings builds the lines as the question for ExecuteDialog, and the dialog's
 * constructor builds them again for its list box; both go through WarningLines, so the two show
 * the same text. WarningLines relies on WarningText, which takes its wording from warningLine. The
 * check box is filled from MainSettings in the constructor and written back in done, so even a
 * cancelled dialog can change that setting.
 */
#include "app/dialogs/RepWarn.h"

#include "app/services/DialogKit.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>

namespace tabulix {

namespace {

constexpr int kWidth = 473;
constexpr int kHeight = 185;
// The list box is 105 high, so this top leaves a gap of 8 below it.
constexpr int kButtonTop = 113;

const QString kHelpTopic = QStringLiteral("report-warnings");

struct TWarningLine {
    int Id;
    const char *English;
};

// A kind without a case gets a null text, which WarningText turns into an empty line and
// WarningLines drops; a new kind stays unseen until it has a case here.
TWarningLine warningLine(int kind)
{
    switch (kind) {
    case 0: return {40701, "Values of property 'On first page' of band %s and its related bands differs"};
    case 1: return {40702, "Group related band(s) visible, but the corresponding grouping expression not assigned"};
    case 2: return {40703, "Grouping expression assigned, but grouping features never used in report"};
    case 10: return {40711, "Object '%s' refers to unknown field"};
    case 11: return {40712, "Object '%s': picture not assigned"};
    case 12: return {40713, "Object '%s': expression not specified"};
    case 13: return {40714, "Object '%s': text not specified"};
    case 14: return {40715, "Object '%s': file name not specified"};
    case 15: return {40716, "Object '%s': file does not exist"};
    case 16: return {40717, "Function '%s' is not supported"};
    case 17: return {40718, "Function '%s' is obsolete"};
    default: return {0, nullptr};
    }
}

} // namespace

QString TRepWarnFrm::WarningText(const TWarningDescr &Warning)
{
    const TWarningLine line = warningLine(Warning.WarningType);
    if (!line.English)
        return QString();
    QString text = GetLngText(line.Id, QString::fromLatin1(line.English));
    // Kinds below 16 name the component inside the text; a text without %s, as for kinds 1 and 2,
    // is unchanged by the replacement.
    if (Warning.WarningType < 16)
        return text.replace(QLatin1String("%s"), Warning.ComponentName);
    // From 16 up the text names the function and the place goes in front: component Memo1,
    // property Text, function Foo and kind 17 give "Memo1.Text: Function 'Foo' is obsolete" in
    // English.
    text.replace(QLatin1String("%s"), Warning.ProblemName);
    QString where = Warning.ComponentName;
    if (!where.isEmpty() && !Warning.PropertyName.isEmpty())
        where += QLatin1Char('.');
    where += Warning.PropertyName;
    return where + QStringLiteral(": ") + text;
}

QStringList TRepWarnFrm::WarningLines(const TWarningDescrs &Warnings)
{
    QStringList lines;
    for (const TWarningDescr &warning : Warnings) {
        const QString line = WarningText(warning);
        // Duplicates are judged by the finished text, so warnings that differ only in data the
        // line doesn't show become one line.
        if (!line.isEmpty() && !lines.contains(line))
            lines << line;
    }
    return lines;
}

TRepWarnFrm::TRepWarnFrm(const TWarningDescrs &Warnings, QWidget *owner) : QDialog(VisibleOwner(owner), kDialogFlags)
{
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(GetLngText(40742, QStringLiteral("Report Warnings")));

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(0, 0, kWidth, 105);
    ListBox1->addItems(WarningLines(Warnings));

    HelpBtn = MakeDialogButton(this, GetLngText(2, QStringLiteral("&Help")), mrNone, kWidth - 8 - 88, kButtonTop);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    IgnoreBtn = MakeDialogButton(this, GetLngText(8, QStringLiteral("&Ignore")), mrOk, HelpBtn->x() - 6 - 88,
                                 kButtonTop);
    IgnoreBtn->setObjectName(QStringLiteral("IgnoreBtn"));
    IgnoreBtn->setDefault(true);
    // The row is laid out from the right: Help at 377, Ignore at 283, this one at 165. It is 112
    // wide, hence the resize below, and ends 6 before Ignore.
    Button1 = MakeDialogButton(this, GetLngText(40743, QStringLiteral("&Cancel preview")), mrCancel,
                               IgnoreBtn->x() - 6 - 112, kButtonTop);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->resize(112, Button1->height());
    Button1->SetCancel(true);
    connect(HelpBtn, &TWZButton::clicked, this, [] { CallHandler([] { ShowHelpTopic(kHelpTopic); }); });

    ChkShowWarn = new QCheckBox(GetLngText(40744, QStringLiteral("Always show warnings")), this);
    ChkShowWarn->setObjectName(QStringLiteral("ChkShowWarn"));
    ChkShowWarn->setGeometry(8, kButtonTop + 40, 300, 20);
    ChkShowWarn->setChecked(MainSettings().ShowReportWarnings);

    setTabOrder(ListBox1, Button1);
    setTabOrder(Button1, IgnoreBtn);
    setTabOrder(IgnoreBtn, HelpBtn);
    setTabOrder(HelpBtn, ChkShowWarn);
    ApplyFormStyle(this);
}

// Ignore is only hidden, so its width still serves to shift the other button into the gap. That
// button keeps its mrCancel result, so ShowReportWarnings returns false for a dialog closed with
// it.
void TRepWarnFrm::MakeReadOnly()
{
    IgnoreBtn->hide();
    Button1->move(Button1->x() + IgnoreBtn->width(), Button1->y());
    Button1->setText(GetLngText(7, QStringLiteral("&Close")));
    Button1->setDefault(true);
}

void TRepWarnFrm::done(int result)
{
    // However the dialog ends, the check box is the setting.
    MainSettings().ShowReportWarnings = ChkShowWarn->isChecked();
    QDialog::done(result);
}

void TRepWarnFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        CallHandler([] { ShowHelpTopic(kHelpTopic); });
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ShowReportWarnings(const TWarningDescrs &Warnings, QWidget *Owner, bool ReadOnly)
{
    // The seam gets the lines, so that a run nobody watches logs them.
    const QString question = GetLngText(40742, QStringLiteral("Report Warnings")) + QLatin1Char('\n')
                             + TRepWarnFrm::WarningLines(Warnings).join(QLatin1Char('\n'));
    const int answer = ExecuteDialog(
        QStringLiteral("ReportWarnings"),
        [&] {
            // The owner can be destroyed while exec runs and take the dialog with it; the QPointer
            // then reads null and the answer is IDCANCEL.
            QPointer<TRepWarnFrm> dialog = new TRepWarnFrm(Warnings, Owner);
            TDialogDeleter guard(dialog);
            if (ReadOnly)
                dialog->MakeReadOnly();
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            return dialog && result == mrOk ? int(IDOK) : int(IDCANCEL);
        },
        question);
    return answer == IDOK;
}

} // namespace tabulix
