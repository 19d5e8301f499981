#pragma once

// What the main window checks when the report asks: the format version of a
// template being loaded, the warnings of a formatting (kept for the preview's
// warnings panel) with the question whether the preview goes on, the
// proposals for the obsolete functions of an old template, and the name of
// the user written into a changed report.

#include "wzreport/engine/wzReport.h"

class QWidget;

namespace tabulix {

struct TMainSettings;

// The questions the checks ask, answered by the window's dialogs over the
// window it names.
class IReportQuestions {
public:
    // The warnings of a formatting; true to go on with the preview.
    virtual bool AskReportWarnings(const TWarningDescrs &Warnings, QWidget *Owner) = 0;
    // The proposals for obsolete functions: true when applied or ignored
    // (Ignore set), false when cancelled.
    virtual bool AskObsoleteFunctions(TPropertyChangeParams &Changes, bool &Ignore, QWidget *Owner) = 0;
    // The window the questions are shown over.
    virtual QWidget *QuestionOwner() = 0;

protected:
    ~IReportQuestions() = default;
};

class ReportChecks {
public:
    ReportChecks(const TMainSettings &settings, IReportQuestions &questions);

    // False for a format version this program cannot read ("Unknown data
    // format." shown); a newer version than the program's is read after a
    // warning.
    bool AcceptVersion(const QString &Version) const;
    // Keeps the warnings; with warnings to show (the settings' "Show report
    // warnings"), the question decides whether the preview goes on.
    bool CheckWarnings(const TWarningDescrs &Warnings);
    TWarningDescrs &Warnings() { return m_warnings; }
    // The proposals for obsolete functions: true when applied or ignored
    // (Ignore set), false when cancelled.
    bool CheckObsoleteFunctions(TPropertyChangeParams &Changes, bool &Ignore);
    // Writes the settings' user name into a report that names nobody as its
    // changer, without raising the report's change event again.
    void ApplyChangedBy(TWZReport &Report) const;

private:
    const TMainSettings &m_settings;
    IReportQuestions &m_questions;
    TWarningDescrs m_warnings;
};

} // namespace tabulix
