// The checks the report asks the main window for, without a window: which
// warnings reach the question, what the obsolete-function answers mean, and
// the changer's name written without a second change event.
#include "app/main/ReportChecks.h"
#include "app/dialogs/PropReplace.h"
#include "app/dialogs/RepWarn.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

TWarningDescrs oneWarning()
{
    TWarningDescr warning;
    warning.WarningType = 13;
    warning.ComponentName = QStringLiteral("Label1");
    return {warning};
}

// The questions as the window answers them: its dialogs, over no window.
class DialogQuestions : public IReportQuestions {
public:
    bool AskReportWarnings(const TWarningDescrs &Warnings, QWidget *Owner) override
    {
        return ShowReportWarnings(Warnings, Owner);
    }
    bool AskObsoleteFunctions(TPropertyChangeParams &Changes, bool &Ignore, QWidget *Owner) override
    {
        // Changes and Ignore go through unchanged, so the dialog writes its result straight to the
        // caller's variables.
        return ShowObsoleteFunctionsDialog(nullptr, Changes, Ignore, Owner);
    }
    QWidget *QuestionOwner() override { return nullptr; }
};

// The warnings question of a test, over the test's window.
class CountedWarnings : public DialogQuestions {
public:
    explicit CountedWarnings(QWidget *owner) : m_owner(owner) {}
    bool AskReportWarnings(const TWarningDescrs &, QWidget *Owner) override
    {
        // Counts the question, notes its owner and answers without any window.
        ++asked;
        seenOwner = Owner;
        return answer;
    }
    QWidget *QuestionOwner() override { return m_owner; }

    int asked = 0;
    // Refuses unless a test says otherwise, so a true result from CheckWarnings shows that no
    // question was asked.
    bool answer = false;
    QWidget *seenOwner = nullptr;

private:
    QWidget *m_owner;
};

} // namespace

TEST(ReportChecks, WarningsAreKeptAndAskedOnlyWhenTheSettingsShowThem)
{
    TMainSettings settings;
    QWidget window;
    QWidget *owner = &window;
    CountedWarnings questions(owner);
    ReportChecks checks(settings, questions);

    settings.ShowReportWarnings = true;
    EXPECT_TRUE(checks.CheckWarnings({})) << "no warnings, no question";
    EXPECT_EQ(questions.asked, 0);
    EXPECT_FALSE(checks.CheckWarnings(oneWarning())) << "the answer decides";
    EXPECT_EQ(questions.asked, 1);
    EXPECT_EQ(questions.seenOwner, owner);
    EXPECT_EQ(checks.Warnings().size(), 1) << "kept for the preview's panel";

    settings.ShowReportWarnings = false;
    // The preset answer is still false, so this true comes from skipping the question.
    EXPECT_TRUE(checks.CheckWarnings(oneWarning()));
    EXPECT_EQ(questions.asked, 1);
    // One and not two: a check replaces the kept warnings and does not add to them.
    EXPECT_EQ(checks.Warnings().size(), 1);
}

TEST(ReportChecks, TheWarningsDialogAsksThroughTheSeam)
{
    TMainSettings settings;
    DialogQuestions dialogs;
    ReportChecks checks(settings, dialogs);
    int answer = IDOK;
    QList<TPromptRequest> prompts;
    TScopedPromptHandler handler([&](const TPromptRequest &request) -> std::optional<int> {
        prompts << request;
        return answer;
    });

    // Relies on the default settings showing the warnings.
    EXPECT_TRUE(checks.CheckWarnings(oneWarning()));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].Dialog, "ReportWarnings");
    EXPECT_EQ(prompts[0].Message, "Report Warnings\nObject 'Label1': text not specified");
    answer = IDCANCEL;
    EXPECT_FALSE(checks.CheckWarnings(oneWarning()));
}

TEST(ReportChecks, TheChangerIsWrittenOnceWithoutAnotherChangeEvent)
{
    TMainSettings settings;
    settings.ReportChangedBy = QStringLiteral("Ann");
    DialogQuestions dialogs;
    ReportChecks checks(settings, dialogs);
    TWZReport report;
    int changes = 0;
    // Counts the change events that reach the report's owner while the name is written.
    report.OnChange = [&changes](QObject *) { ++changes; };

    checks.ApplyChangedBy(report);
    EXPECT_EQ(report.ReportOptions()->ChangedBy(), "Ann");
    EXPECT_EQ(changes, 0);
    // ApplyChangedBy takes the handler off during the write, so it must be put back or later edits
    // would go unnoticed.
    ASSERT_TRUE(report.OnChange) << "the handler is back";

    settings.ReportChangedBy = QStringLiteral("Bob");
    checks.ApplyChangedBy(report);
    // Only an empty name is filled in; "Bob" does not displace "Ann".
    EXPECT_EQ(report.ReportOptions()->ChangedBy(), "Ann") << "a named changer stays";
}
