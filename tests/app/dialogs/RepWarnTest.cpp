// The report warnings dialog: the lines it lists, the setting its check box
// keeps however it ends, its answers, the read-only form and its help.
#include "app/dialogs/RepWarn.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Adds nothing to the base fixture; the tests get their data from the functions below it. The
// separate class gives the suite its own name.
class RepWarnGui : public DialogGuiTest {};

TWarningDescr warning(int kind, const QString &component, const QString &property = QString(),
                      const QString &problem = QString())
{
    TWarningDescr w;
    w.WarningType = kind;
    w.ComponentName = component;
    w.PropertyName = property;
    w.ProblemName = problem;
    return w;
}

// Builds 14 warnings that must end up as 6 lines: the repeated one for Label1 merges, the seven of
// kinds 3 to 9 give none, and the others keep their order. A change here changes the list expected
// in the first test.
TWarningDescrs fixtureWarnings()
{
    TWarningDescrs warnings;
    // Two objects of one name with the same problem give one line.
    warnings << warning(13, "Label1") << warning(13, "Label1");
    // The two differ in the property alone, which is enough to keep them apart: one line begins
    // with "Expr1.Text:", the other with "Expr1:".
    warnings << warning(17, "Expr1", "Text", "SUM") << warning(17, "Expr1", QString(), "SUM");
    warnings << warning(16, QString(), "GroupingExpression", "NVL");
    // Kinds without a line.
    for (int kind = 3; kind <= 9; ++kind)
        warnings << warning(kind, "Band1");
    warnings << warning(0, "PageHeader") << warning(15, "Image1");
    return warnings;
}

QStringList lines(const TRepWarnFrm &dialog)
{
    QStringList result;
    for (int i = 0; i < dialog.ListBox1->count(); ++i)
        result << dialog.ListBox1->item(i)->text();
    return result;
}

} // namespace

TEST_F(RepWarnGui, ListsOneLinePerDistinctWarningInOrder)
{
    TRepWarnFrm dialog(fixtureWarnings());
    showActive(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Report Warnings");
    EXPECT_EQ(lines(dialog), (QStringList{
                                 "Object 'Label1': text not specified",
                                 "Expr1.Text: Function 'SUM' is obsolete",
                                 "Expr1: Function 'SUM' is obsolete",
                                 "GroupingExpression: Function 'NVL' is not supported",
                                 "Values of property 'On first page' of band PageHeader and its related bands differs",
                                 "Object 'Image1': file does not exist",
                             }));
    EXPECT_EQ(dialog.Button1->text(), "&Cancel preview");
    EXPECT_EQ(dialog.IgnoreBtn->text(), "&Ignore");
    EXPECT_EQ(dialog.ChkShowWarn->text(), "Always show warnings");
    EXPECT_TRUE(dialog.ChkShowWarn->isChecked());
    EXPECT_EQ(dialog.size(), QSize(473, 185));
    // Direct children alone are checked, since a child's geometry is relative to its parent and
    // only theirs can be compared with the dialog's own rectangle.
    for (QWidget *child : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(dialog.rect().contains(child->geometry())) << child->objectName().toStdString();
    keepArtefact(grabImage(&dialog), "dialogs", "report-warnings");
}

TEST_F(RepWarnGui, TheCheckBoxIsTheSettingHoweverTheDialogEnds)
{
    const struct {
        const char *how;
        bool goesOn;
    } cases[] = {{"ignore", true}, {"cancel", false}, {"escape", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Each pass starts from true, because the pass before has left the setting false and the
        // check after the dialog could not tell the difference.
        MainSettings().ShowReportWarnings = true;
        whenShown<TRepWarnFrm>([&c](TRepWarnFrm *dialog) {
            // The box is unchecked before the dialog is ended, and the setting must come out false
            // even for Cancel and Escape, where the function itself returns false.
            dialog->ChkShowWarn->setChecked(false);
            const QString how = QString::fromLatin1(c.how);
            if (how == "ignore")
                QTest::mouseClick(dialog->IgnoreBtn, Qt::LeftButton);
            else if (how == "cancel")
                QTest::mouseClick(dialog->Button1, Qt::LeftButton);
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(ShowReportWarnings(fixtureWarnings(), nullptr), c.goesOn);
        EXPECT_FALSE(MainSettings().ShowReportWarnings);
    }
    // Left checked, the setting stays on.
    whenShown<TRepWarnFrm>([](TRepWarnFrm *dialog) { QTest::mouseClick(dialog->IgnoreBtn, Qt::LeftButton); });
    MainSettings().ShowReportWarnings = true;
    EXPECT_TRUE(ShowReportWarnings(fixtureWarnings(), nullptr));
    EXPECT_TRUE(MainSettings().ShowReportWarnings);
}

TEST_F(RepWarnGui, TheSeamAnswersInTheDialogsPlace)
{
    // No action is registered for a shown dialog; the preset code answers instead, and of the two
    // codes IDOK is the one that gives true.
    for (int answer : {IDOK, IDCANCEL}) {
        dialogAnswer = answer;
        dialogs.clear();
        EXPECT_EQ(ShowReportWarnings(fixtureWarnings(), nullptr), answer == IDOK);
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].Dialog, "ReportWarnings");
    }
}

TEST_F(RepWarnGui, ReadOnlyFormOnlyCloses)
{
    // This one is never shown. It supplies the untouched button positions: in the read-only form
    // Close moves right by the width of the hidden Ignore button, yet has to stay left of Help.
    TRepWarnFrm normal(fixtureWarnings());
    TRepWarnFrm dialog(fixtureWarnings());
    dialog.MakeReadOnly();
    showActive(&dialog);
    EXPECT_FALSE(dialog.IgnoreBtn->isVisible());
    EXPECT_EQ(dialog.Button1->text(), "&Close");
    EXPECT_EQ(dialog.Button1->x(), normal.Button1->x() + normal.IgnoreBtn->width());
    EXPECT_LT(dialog.Button1->geometry().right(), dialog.HelpBtn->x());
    keepArtefact(grabImage(&dialog), "dialogs", "report-warnings-read-only");
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // Closing the read-only form must not count as going on, so the result has to differ from
    // mrOk.
    EXPECT_NE(dialog.result(), int(mrOk));
}

TEST_F(RepWarnGui, F1AndHelpShowTheTopic)
{
    HelpRecorder help;
    TRepWarnFrm dialog(fixtureWarnings());
    showActive(&dialog);
    QTest::keyClick(&dialog, Qt::Key_F1);
    QTest::mouseClick(dialog.HelpBtn, Qt::LeftButton);
    EXPECT_EQ(help.topics, (QStringList{"report-warnings", "report-warnings"}));
    // Asking for help is not an answer, so the dialog stays open after both requests.
    EXPECT_TRUE(dialog.isVisible());
}
