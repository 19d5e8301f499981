#pragma once

// Helpers the designer surface's parts share.

#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzUndoRedo.h"

#include <utility>

namespace tabulix::designer {

// The bands whose objects can stand as columns: all but the page header,
// the report title and the page footer.
inline bool isColumnBandIndex(int index)
{
    return (index >= 2 && index <= 7) || (index >= 9 && index <= 12);
}

// One undo step: closes the report's undo transaction also when a change
// inside it fails.
class TransactionScope {
public:
    explicit TransactionScope(TWZReport &report) : m_manager(*report.UndoRedoManager())
    {
        m_manager.BeginTransaction();
    }
    ~TransactionScope() { m_manager.EndTransaction(); }
    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;
    void Add(const IwzUndoRedoCommandPtr &command) { m_manager.AddCommand(command); }
    // Executes what the step collected; returns how many commands ran.
    int Execute() { return m_manager.ExecCommandGroup(); }

private:
    TUndoRedoManager &m_manager;
};

// Runs the setters as one undo step: they collect their commands, which
// then run together; the report's change event follows when any ran. Once
// they ran, FollowUp may add commands it has run itself to the same step
// and returns how many. A failing setter still ends the step before the
// error goes on. Returns how many commands ran.
template <typename Setters, typename FollowUp>
int RunUndoStep(TWZReport &report, Setters &&setters, FollowUp &&followUp)
{
    TUndoRedoManager &undo = *report.UndoRedoManager();
    int executed = 0;
    undo.BeginTransaction();
    try {
        std::forward<Setters>(setters)();
        executed = undo.ExecCommandGroup();
        if (executed > 0)
            executed += std::forward<FollowUp>(followUp)();
    } catch (...) {
        undo.EndTransaction();
        if (executed > 0 && report.OnChange)
            report.OnChange(&report);
        throw;
    }
    undo.EndTransaction();
    if (executed > 0 && report.OnChange)
        report.OnChange(&report);
    return executed;
}

template <typename Setters>
int RunUndoStep(TWZReport &report, Setters &&setters)
{
    return RunUndoStep(report, std::forward<Setters>(setters), [] { return 0; });
}

} // namespace tabulix::designer
