#pragma once

// Helpers the designer surface's parts share.

#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzUndoRedo.h"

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

} // namespace tabulix::designer
