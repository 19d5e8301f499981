// What the main window checks when the report asks.
#include "app/main/ReportChecks.h"

#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReportOptions.h"

namespace tabulix {

ReportChecks::ReportChecks(const TMainSettings &settings, IReportQuestions &questions)
    : m_settings(settings), m_questions(questions)
{
}

bool ReportChecks::AcceptVersion(const QString &Version) const
{
    int major = 1, minor = 0, release = 0, build = 0;
    ParseVersionNumber(Version, major, minor, release, build);
    // Refuses major versions below 1 or above 90; of major version 1 it takes only release 0 from
    // minor 4 on. So 1.4 and 2.0 pass, while 1.3, 1.4.1 and 91.0 are refused.
    if (major < 1 || major > 90 || (major == 1 && (minor < 4 || release > 0))) {
        ShowErrorMessage(GetLngText(156, QStringLiteral("Unknown data format.")));
        return false;
    }
    if (CompareVersions(Version, CurrentEngineVersion) > 0)
        PromptMessage(GetLngText(112, QStringLiteral("The report template was created in a newer Gridwise Pro / "
                                                     "Tabulix version. Some of report properties may be loaded "
                                                     "incorrectly.")),
                      QString(), MB_OK, MB_ICONEXCLAMATION);
    return true;
}

bool ReportChecks::CheckWarnings(const TWarningDescrs &Warnings)
{
    // Kept before the setting is looked at, so that Warnings() has them even when no question is
    // asked.
    m_warnings = Warnings;
    if (Warnings.isEmpty() || !m_settings.ShowReportWarnings)
        return true;
    return m_questions.AskReportWarnings(Warnings, m_questions.QuestionOwner());
}

bool ReportChecks::CheckObsoleteFunctions(TPropertyChangeParams &Changes, bool &Ignore)
{
    return m_questions.AskObsoleteFunctions(Changes, Ignore, m_questions.QuestionOwner());
}

void ReportChecks::ApplyChangedBy(TWZReport &Report) const
{
    // A changer made only of spaces counts as nobody.
    if (m_settings.ReportChangedBy.isEmpty() || !Report.ReportOptions()->ChangedBy().trimmed().isEmpty())
        return;
    // The handler is set aside so that SetChangedBy does not raise it, and put back on both ways
    // out. The explicit null is needed because a moved-from function object is not sure to be
    // empty.
    TWZChangeEvent handler = std::move(Report.OnChange);
    Report.OnChange = nullptr;
    try {
        Report.ReportOptions()->SetChangedBy(m_settings.ReportChangedBy);
    } catch (...) {
        Report.OnChange = std::move(handler);
        throw;
    }
    Report.OnChange = std::move(handler);
}

} // namespace tabulix
