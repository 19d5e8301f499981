/*
 * Records changes as groups of commands and takes each group back, or does it again, as one step.
 * The manager opens a group at the outermost BeginTransaction, collects commands in it and, at the
 * matching EndTransaction, appends it to the undo list if it holds any. Undo and Redo move groups
 * between the ends of the two lists and report each move through OnStep. A group remembers in one
 * flag whether it is undone, so its Undo and Redo must alternate, beginning with Undo.
 */
#include "wzreport/engine/wzUndoRedo.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IgnoreErrors.h"

namespace tabulix {

// Leaves m_canRedo alone, so a group that was just executed expects Undo next.
int TUndoRedoCommandGroup::Execute()
{
    for (const IwzUndoRedoCommandPtr &command : UndoRedoCommands)
        command->Execute();
    return int(UndoRedoCommands.size());
}

void TUndoRedoCommandGroup::Undo()
{
    if (m_canRedo)
        throw EInvalidOperation(QStringLiteral("TUndoRedoCommandGroup.Undo already called"));
    for (qsizetype i = UndoRedoCommands.size() - 1; i >= 0; --i) {
        try {
            // If the member at index 2 of five fails, 4 and 3 are already undone and are redone as
            // 3, then 4. The failing member itself is not touched again, and m_canRedo stays
            // false, so the group still counts as done.
            UndoRedoCommands.at(i)->Undo();
        } catch (...) {
            // Put back what this step already took back; the first error
            // is the one worth showing.
            for (qsizetype j = i + 1; j < UndoRedoCommands.size(); ++j) {
                ignoreErrors<AnyError>("the first failure is the one raised; putting back goes as far as it can",
                                       [&] { UndoRedoCommands.at(j)->Redo(); });
            }
            throw;
        }
    }
    m_canRedo = true;
}

void TUndoRedoCommandGroup::Redo()
{
    if (!m_canRedo)
        throw EInvalidOperation(QStringLiteral("Must call TUndoRedoCommandGroup.Undo before calling Redo."));
    for (qsizetype i = 0; i < UndoRedoCommands.size(); ++i) {
        try {
            UndoRedoCommands.at(i)->Redo();
        } catch (...) {
            // The mirror of Undo: after a failure at index 2, members 1 and 0 are undone in that
            // order and m_canRedo stays true.
            for (qsizetype j = i - 1; j >= 0; --j) {
                ignoreErrors<AnyError>("the first failure is the one raised; taking back goes as far as it can",
                                       [&] { UndoRedoCommands.at(j)->Undo(); });
            }
            throw;
        }
    }
    m_canRedo = false;
}

QString TUndoRedoCommandGroup::GetData()
{
    QStringList parts;
    for (const IwzUndoRedoCommandPtr &command : UndoRedoCommands) {
        const QString data = command->GetData().trimmed();
        if (!data.isEmpty())
            parts << data;
    }
    return parts.join(DataDelimiter);
}

TwzUndoRedoChanges TUndoRedoCommandGroup::Changes() const
{
    TwzUndoRedoChanges changes;
    for (const IwzUndoRedoCommandPtr &command : UndoRedoCommands)
        changes += command->Changes();
    using S = TwzStructureChange;
    // Pairs each deletion with one creation, whichever came first in the step. A creation marked
    // Restacked no longer matches, so it cannot serve a second deletion.
    for (TwzUndoRedoChange &gone : changes) {
        if (gone.Structure != S::Deleted || gone.ObjectName.isEmpty())
            continue;
        for (TwzUndoRedoChange &made : changes) {
            if (made.Structure == S::Created && made.Owner == gone.Owner
                && made.ObjectName.compare(gone.ObjectName, Qt::CaseInsensitive) == 0) {
                gone.Structure = made.Structure = S::Restacked;
                break;
            }
        }
    }
    return changes;
}

void TUndoRedoManager::Clear()
{
    m_level = 0;
    m_undoList.clear();
    m_redoList.clear();
}

void TUndoRedoManager::BeginTransaction()
{
    // Only the outermost call makes a group; nested ones just raise the level and share it.
    if (m_level++ == 0)
        m_transaction = std::make_shared<TUndoRedoCommandGroup>();
}

void TUndoRedoManager::EndTransaction()
{
    if (m_level <= 0) {
        m_level = 0;
        throw EInvalidOperation(QStringLiteral("Unmatched TUndoRedoManager.BeginTransaction and EndTransaction"));
    }
    if (--m_level > 0)
        return;
    // The group leaves the manager before it is announced, and the level is already 0, so an
    // OnStep handler finds no open transaction.
    IwzUndoRedoCommandGroupPtr group = std::move(m_transaction);
    m_transaction.reset();
    if (group && !group->GetUndoRedoCommands().isEmpty()) {
        // Undone steps no longer fit the state a new step leaves behind. A transaction without
        // commands changes nothing and keeps them.
        m_redoList.clear();
        m_undoList.append(group);
        announce(TwzStepKind::Done, group);
    }
}

void TUndoRedoManager::announce(TwzStepKind Kind, const IwzUndoRedoCommandGroupPtr &Group) const
{
    if (OnStep)
        OnStep(TwzReportStep{Kind, Group->Changes()});
}

void TUndoRedoManager::AddCommand(const IwzUndoRedoCommandPtr &command)
{
    if (!m_transaction)
        throw EInvalidOperation(QStringLiteral("TUndoRedoManager.AddCommand needs an open transaction"));
    m_transaction->GetUndoRedoCommands().append(command);
}

void TUndoRedoManager::ExecCommand(const IwzUndoRedoCommandPtr &command)
{
    if (InTransaction()) {
        AddCommand(command);
        return;
    }
    BeginTransaction();
    try {
        // Adding comes before executing, so a command that fails halfway is still in the recorded
        // group. The handler closes the transaction, or the level would stay raised and block Undo
        // and Redo.
        AddCommand(command);
        command->Execute();
    } catch (...) {
        EndTransaction();
        throw;
    }
    EndTransaction();
}

int TUndoRedoManager::ExecCommandGroup()
{
    // The transaction stays open, and a second call would execute the same commands again.
    return m_transaction ? m_transaction->Execute() : 0;
}

void TUndoRedoManager::Undo(int UndoCount)
{
    if (InTransaction())
        throw EInvalidOperation(QStringLiteral("Cannot undo while in Transaction"));
    for (int i = 0; i < UndoCount && !m_undoList.isEmpty(); ++i) {
        IwzUndoRedoCommandGroupPtr group = m_undoList.last();
        // The lists change only after the group has been undone without an error. The local
        // pointer keeps the group alive between leaving one list and joining the other.
        group->Undo();
        m_undoList.removeLast();
        m_redoList.append(group);
        announce(TwzStepKind::Undone, group);
    }
}

void TUndoRedoManager::Redo(int RedoCount)
{
    if (InTransaction())
        throw EInvalidOperation(QStringLiteral("Cannot Redo while in Transaction"));
    for (int i = 0; i < RedoCount && !m_redoList.isEmpty(); ++i) {
        IwzUndoRedoCommandGroupPtr group = m_redoList.last();
        group->Redo();
        m_redoList.removeLast();
        m_undoList.append(group);
        announce(TwzStepKind::Redone, group);
    }
}

} // namespace tabulix
