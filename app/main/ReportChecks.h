#pragma once

// What the main window checks when the report asks: the format version of a
// template being loaded, the warnings of a formatting (kept for the preview's
// warnings panel) with the question whether the preview goes on, the
// proposals for the obsolete functions of an old template, and the name of
// the user written into a changed report.

#include "wzreport/engine/wzReport.h"

#include <functional>

class QWidget;

namespace tabulix {

struct TMainSettings;

class ReportChecks {
public:
    // The questions, answered by the window's dialogs (or a test); Owner is
    // the window the questions are shown over. Without a question the
    // report warnings and obsolete-functions dialogs ask.
    struct TQuestions {
        std::function<bool(const TWarningDescrs &Warnings, QWidget *Owner)> Warnings;
        std::function<bool(TPropertyChangeParams &Changes, bool &Ignore, QWidget *Owner)> ObsoleteFunctions;
        std::function<QWidget *()> Owner;
    };

    ReportChecks(const TMainSettings &settings, TQuestions questions);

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
    QWidget *owner() const;

    const TMainSettings &m_settings;
    TQuestions m_questions;
    TWarningDescrs m_warnings;
};

} // namespace tabulix
