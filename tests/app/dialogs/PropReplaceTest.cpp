// The obsolete-functions dialog: the blocks it shows for a report's
// properties, the answers it gives, its layout after a resize, the size
// grip, the expression editor behind its ellipsis buttons and its help.
#include "app/dialogs/PropReplace.h"
#include "tests/app/dialogs/DialogTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "wzcommon/controls/wzButton.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyle>
#include <QTest>

using namespace tabulix;
using namespace tabulix::test;

namespace {

// Gives each test a fresh report with four components and a list of four proposed changes. Tests
// reach the changes by position: entry 1, the one for Expr1, is the one they type into, send to
// the editor callback and compare word for word.
class PropReplaceGui : public DialogGuiTest {
protected:
    void SetUp() override
    {
        DialogGuiTest::SetUp();
        auto *label = new TWZLabel(report.Bands[4]);
        label->SetName(QStringLiteral("Label1"));
        auto *expression = new TWZExpression(report.Bands[4]);
        expression->SetName(QStringLiteral("Expr1"));
        auto *image = new TWZFileImage(report.Bands[1]);
        image->SetName(QStringLiteral("Image1"));
        auto *text = new TWZFileText(report.Bands[1]);
        text->SetName(QStringLiteral("Text1"));
        // Text1 gets no change, so it has no block in the dialog. The last entry names "Report"
        // instead of a component, for a property of the report itself. Reordering the list shifts
        // the blocks, since block i shows entry i.
        changes = {
            {"Label1", "OnPrint", "X := SUM(Amount)", "X := dataset_sum(1, 0, 'Amount')"},
            {"Expr1", "Expression", "FIELDVAL(Name)", "dataset_field_val(1, 'Name')"},
            {"Image1", "FileName", "=FILENAME() + '.png'", "=report_file_name() + '.png'"},
            {"Report", "GroupingExpression2", "FIELDVAL(Dept)", "dataset_field_val(1, 'Dept')"},
        };
    }
    TWZReport report;
    TPropertyChangeParams changes;
};

} // namespace

TEST_F(PropReplaceGui, BlocksNameThePropertiesAndShowBothTexts)
{
    const struct {
        QString component;
        QString property;
        QString caption;
    } cases[] = {
        {"Label1", "OnPrint", "Label1.On Print"},
        {"Label1", "HyperLink", "Label1.Hyperlink"},
        {"Expr1", "Expression", "Expr1.Expression"},
        {"Image1", "FileName", "Image1.File name"},
        {"Text1", "Text", "Text1.File name"},
        {"Report", "GroupingExpression1", "Report.Grouping expression 1"},
        {"Report", "GroupingExpression2", "Report.Grouping expression 2"},
        {"Report", "GroupingExpression3", "Report.Grouping expression 3"},
        // Another property reads as it is named.
        {"Label1", "Hint", "Label1.Hint"},
    };
    for (const auto &c : cases) {
        TPropertyChangeParam change;
        change.ComponentName = c.component;
        change.PropertyName = c.property;
        EXPECT_EQ(TPropReplaceFrm::PropertyCaption(&report, change), c.caption);
    }

    TPropReplaceFrm dialog;
    // The empty third argument means that there is no expression editor, and that is why the loop
    // below expects hidden ellipsis buttons.
    dialog.Setup(&report, changes, {});
    showActive(&dialog);
    EXPECT_EQ(dialog.windowTitle(), "Obsolete Functions");
    EXPECT_EQ(dialog.OKBtn->text(), "Apply");
    ASSERT_EQ(dialog.Blocks.size(), 4);
    const QStringList captions{"Label1.On Print", "Expr1.Expression", "Image1.File name",
                               "Report.Grouping expression 2"};
    const int m = dialog.Margin();
    EXPECT_EQ(m, 8);
    for (int i = 0; i < 4; ++i) {
        const TPropReplaceFrm::TBlock &block = dialog.Blocks[i];
        EXPECT_EQ(block.Caption->text(), captions[i]);
        EXPECT_TRUE(block.Caption->font().bold());
        EXPECT_EQ(block.Caption->x(), m);
        EXPECT_EQ(block.Current->text(), changes[i].SourceValue);
        EXPECT_TRUE(block.Current->isReadOnly());
        EXPECT_EQ(block.Current->palette().color(QPalette::Base), block.Current->palette().color(QPalette::Button));
        EXPECT_EQ(block.Proposed->text(), changes[i].TargetValue);
        EXPECT_FALSE(block.Proposed->isReadOnly());
        EXPECT_EQ(block.Current->x(), 10 * m);
        // QRect::bottom() is the last row inside the rectangle, so bottom() + 1 is the first row
        // below it. A caption at y 8 and 16 rows high has bottom 23, and the next control is due
        // at 23 + 1 + 8 = 32. The checks down to the line use the same sum.
        EXPECT_EQ(block.Current->y(), block.Caption->geometry().bottom() + 1 + m);
        EXPECT_EQ(block.Proposed->y(), block.Current->geometry().bottom() + 1 + m);
        EXPECT_EQ(block.Line->y(), block.Proposed->geometry().bottom() + 1 + m);
        EXPECT_EQ(block.Line->height(), 2);
        EXPECT_FALSE(block.CurrentBtn->isVisible()) << "no editor, no ellipsis";
        EXPECT_EQ(block.Proposed->property("tag").toInt(), i);
        if (i > 0) {
            EXPECT_EQ(block.Caption->y(), dialog.Blocks[i - 1].Line->geometry().bottom() + 1 + m);
        }
    }
    keepArtefact(grabImage(&dialog), "dialogs", "obsolete-functions");
}

TEST_F(PropReplaceGui, ApplyIgnoreAndCancel)
{
    // Each case types the same " + 1" into the proposal of Expr1, yet the text reaches the
    // caller's list with "apply" alone. Ignore also returns true and is told apart by the flag, so
    // a caller has to read both the result and the flag.
    const struct {
        const char *how;
        bool result;
        bool ignore;
        QString expr1Target;
    } cases[] = {
        {"apply", true, false, "dataset_field_val(1, 'Name') + 1"},
        {"ignore", true, true, "dataset_field_val(1, 'Name')"},
        {"cancel", false, false, "dataset_field_val(1, 'Name')"},
        {"escape", false, false, "dataset_field_val(1, 'Name')"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Each case edits its own copy: the text taken over by the first case would otherwise be
        // in the list when the next one starts.
        TPropertyChangeParams edited = changes;
        bool ignore = false;
        // The action is registered before the dialog function is called, because that function
        // returns only once the dialog has been answered.
        whenShown<TPropReplaceFrm>([&c](TPropReplaceFrm *dialog) {
            QTest::keyClick(dialog->Blocks[1].Proposed, Qt::Key_End);
            QTest::keyClicks(dialog->Blocks[1].Proposed, QStringLiteral(" + 1"));
            const QString how = QString::fromLatin1(c.how);
            if (how == "apply")
                QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
            else if (how == "ignore")
                QTest::mouseClick(dialog->IgnoreBtn, Qt::LeftButton);
            else if (how == "cancel")
                QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(ShowObsoleteFunctionsDialog(&report, edited, ignore, nullptr), c.result);
        EXPECT_EQ(ignore, c.ignore);
        EXPECT_EQ(edited[1].TargetValue, c.expr1Target);
        EXPECT_EQ(edited[1].SourceValue, "FIELDVAL(Name)");
        EXPECT_EQ(edited[0].TargetValue, changes[0].TargetValue);
    }
}

TEST_F(PropReplaceGui, TheSeamAnswersInTheDialogsPlace)
{
    const struct {
        int answer;
        bool result;
        bool ignore;
    } cases[] = {{IDOK, true, false}, {IDIGNORE, true, true}, {IDCANCEL, false, false}};
    for (const auto &c : cases) {
        // The answer code is set in advance and no dialog action is registered, so the call must
        // return without waiting for a user. The log is emptied for each code, so that its size
        // shows exactly one request per call.
        dialogAnswer = c.answer;
        dialogs.clear();
        TPropertyChangeParams same = changes;
        bool ignore = false;
        EXPECT_EQ(ShowObsoleteFunctionsDialog(&report, same, ignore, nullptr), c.result);
        EXPECT_EQ(ignore, c.ignore);
        EXPECT_EQ(same[1].TargetValue, changes[1].TargetValue);
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_EQ(dialogs[0].Dialog, "ObsoleteFunctions");
        EXPECT_TRUE(dialogs[0].Message.contains("Expr1.Expression: FIELDVAL(Name) -> dataset_field_val(1, 'Name')"))
            << dialogs[0].Message.toStdString();
    }
}

TEST_F(PropReplaceGui, AfterAResizeButtonsAndEditsFollowTheEdges)
{
    QList<std::tuple<QString, bool>> edited;
    TPropReplaceFrm dialog;
    // The callback plays the expression editor. It must record the text before overwriting it, as
    // Text is a reference that also carries the result back; returning true reports an accepted
    // edit.
    dialog.Setup(&report, changes, [&edited](QWidget *, TWZReport *, QString &Text, bool ReadOnly) {
        edited << std::tuple{Text, ReadOnly};
        Text = QStringLiteral("edited");
        return true;
    });
    showActive(&dialog);
    const int m = dialog.Margin();
    // The right edge lies three margins inside the scroll box at first and four after the resize:
    // 24 and 32 pixels with a margin of 8.
    const int right3 = dialog.ScrollBox1->width() - 3 * m;
    EXPECT_EQ(dialog.Blocks[0].ProposedBtn->geometry().right() + 1, right3) << "three margins before resizing";

    dialog.resize(820, 520);
    QCoreApplication::processEvents();
    // The row is checked from the right: Help ends one margin from the window's edge, and each
    // button before it ends two margins, 16 pixels, ahead of its neighbour.
    EXPECT_EQ(dialog.HelpBtn->geometry().right() + 1, dialog.width() - m);
    EXPECT_EQ(dialog.IgnoreBtn->geometry().right() + 1 + 2 * m, dialog.HelpBtn->x());
    EXPECT_EQ(dialog.CancelBtn->geometry().right() + 1 + 2 * m, dialog.IgnoreBtn->x());
    EXPECT_EQ(dialog.OKBtn->geometry().right() + 1 + 2 * m, dialog.CancelBtn->x());
    EXPECT_EQ(dialog.PnlBottom->geometry().bottom() + 1, dialog.height());
    const int right4 = dialog.ScrollBox1->width() - 4 * m;
    for (const TPropReplaceFrm::TBlock &block : dialog.Blocks) {
        EXPECT_EQ(block.CurrentBtn->geometry().right() + 1, right4);
        EXPECT_EQ(block.ProposedBtn->x(), block.Proposed->geometry().right() + 1);
        EXPECT_EQ(block.Line->geometry().right() + 1, right4);
    }
    // The size grip's dots at the bottom-right corner.
    EXPECT_EQ(dialog.SizeGripRect().bottomRight(), QPoint(dialog.width() - 1, dialog.height() - 1));
    const QImage picture = grabImage(&dialog);
    const QRgb shadow = rgbOf(clBtnShadow);
    // The offsets count back from the window's width and height: in a window of 820 by 520 the
    // first dot is at 816, 510. The mask drops the alpha byte, so just the colour is compared.
    for (const QPoint &dot : {QPoint(-4, -10), QPoint(-4, -4), QPoint(-10, -4), QPoint(-7, -7)})
        EXPECT_EQ(picture.pixel(dialog.width() + dot.x(), dialog.height() + dot.y()) & 0xffffff, shadow & 0xffffff)
            << dot.x() << "," << dot.y();
    keepArtefact(picture, "dialogs", "obsolete-functions-resized");

    // The ellipsis buttons: the current text only to read, the proposal
    // to change.
    QTest::mouseClick(dialog.Blocks[1].CurrentBtn, Qt::LeftButton);
    QTest::mouseClick(dialog.Blocks[1].ProposedBtn, Qt::LeftButton);
    ASSERT_EQ(edited.size(), 2);
    EXPECT_EQ(edited[0], std::tuple(QStringLiteral("FIELDVAL(Name)"), true));
    EXPECT_EQ(edited[1], std::tuple(QStringLiteral("dataset_field_val(1, 'Name')"), false));
    // The callback wrote "edited" and returned true for both buttons, but the current text stays
    // because it was opened for reading; the proposal alone takes the result.
    EXPECT_EQ(dialog.Blocks[1].Current->text(), "FIELDVAL(Name)");
    EXPECT_EQ(dialog.Blocks[1].Proposed->text(), "edited");
}

TEST_F(PropReplaceGui, F1AndHelpShowTheTopic)
{
    // The recorder is created before the key press so that it catches both requests. The two equal
    // entries are one from F1 and one from the button.
    HelpRecorder help;
    TPropReplaceFrm dialog;
    dialog.Setup(&report, changes, {});
    showActive(&dialog);
    QTest::keyClick(&dialog, Qt::Key_F1);
    QTest::mouseClick(dialog.HelpBtn, Qt::LeftButton);
    EXPECT_EQ(help.topics, (QStringList{"expression-functions", "expression-functions"}));
}
