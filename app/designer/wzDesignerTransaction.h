#pragma once

// Helpers the designer surface's parts share.

#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzUndoRedo.h"

#include <QPointer>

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

// Moves an object to another place in its owner's component order, the
// order it is drawn and listed in, as a command of an undo step. The views
// follow its undo as they follow a made or deleted object.
class TComponentOrderCommand : public IwzUndoRedoCommand {
public:
    TComponentOrderCommand(TWZPrintable &object, int position)
        : m_object(&object), m_from(object.ComponentIndex()), m_to(position)
    {
    }
    int Execute() override
    {
        Redo();
        return 1;
    }
    void Redo() override { moveTo(m_to); }
    void Undo() override { moveTo(m_from); }
    QString GetData() override
    {
        return QStringLiteral("Object=%1;ComponentIndex=%2").arg(m_object ? m_object->Name() : QString()).arg(m_to);
    }
    TwzUndoRedoChanges Changes() const override { return {TwzUndoRedoChange{urcCreateDeleteObject, {}, {}}}; }

private:
    void moveTo(int position)
    {
        if (m_object)
            m_object->SetZOrder(position);
    }
    QPointer<TWZPrintable> m_object;
    int m_from;
    int m_to;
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
