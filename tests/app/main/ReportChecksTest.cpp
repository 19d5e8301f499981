// The checks the report asks the main window for, without a window: which
// warnings reach the question, what the obsolete-function answers mean, and
// the changer's name written without a second change event.
#include "app/main/ReportChecks.h"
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

} // namespace

TEST(ReportChecks, WarningsAreKeptAndAskedOnlyWhenTheSettingsShowThem)
{
    TMainSettings settings;
    int asked = 0;
    bool answer = false;
    QWidget window;
    QWidget *owner = &window;
    QWidget *seenOwner = nullptr;
    ReportChecks checks(settings, {[&](const TWarningDescrs &, QWidget *Owner) {
                                       ++asked;
                                       seenOwner = Owner;
                                       return answer;
                                   },
                                   {}, [owner] { return owner; }});

    settings.ShowReportWarnings = true;
    EXPECT_TRUE(checks.CheckWarnings({})) << "no warnings, no question";
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(checks.CheckWarnings(oneWarning())) << "the answer decides";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seenOwner, owner);
    EXPECT_EQ(checks.Warnings().size(), 1) << "kept for the preview's panel";

    settings.ShowReportWarnings = false;
    EXPECT_TRUE(checks.CheckWarnings(oneWarning()));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(checks.Warnings().size(), 1);
}

TEST(ReportChecks, WithoutQuestionsTheWarningsDialogAsksThroughTheSeam)
{
    TMainSettings settings;
    ReportChecks checks(settings, {});
    int answer = IDOK;
    QList<TPromptRequest> prompts;
    TScopedPromptHandler handler([&](const TPromptRequest &request) -> std::optional<int> {
        prompts << request;
        return answer;
    });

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
    ReportChecks checks(settings, {});
    TWZReport report;
    int changes = 0;
    report.OnChange = [&changes](QObject *) { ++changes; };

    checks.ApplyChangedBy(report);
    EXPECT_EQ(report.ReportOptions()->ChangedBy(), "Ann");
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(report.OnChange) << "the handler is back";

    settings.ReportChangedBy = QStringLiteral("Bob");
    checks.ApplyChangedBy(report);
    EXPECT_EQ(report.ReportOptions()->ChangedBy(), "Ann") << "a named changer stays";
}
