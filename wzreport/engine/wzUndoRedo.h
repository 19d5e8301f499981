#pragma once

// Undoable changes of a report. Commands are shared: a group and the lists
// of the manager hold them, and they go when the last holder lets go. A
// group is what one undo step takes back.

#include <QChar>
#include <QList>
#include <QString>

#include <memory>

namespace tabulix {

class IwzUndoRedoCommand {
public:
    virtual ~IwzUndoRedoCommand() = default;
    virtual int Execute() = 0;
    virtual void Redo() = 0;
    virtual void Undo() = 0;
    // The command's data as key=value pairs separated by ";".
    virtual QString GetData() = 0;
};

using IwzUndoRedoCommandPtr = std::shared_ptr<IwzUndoRedoCommand>;
using TUndoRedoCommandList = QList<IwzUndoRedoCommandPtr>;

class IwzUndoRedoCommandGroup : public IwzUndoRedoCommand {
public:
    virtual TUndoRedoCommandList &GetUndoRedoCommands() = 0;
};

using IwzUndoRedoCommandGroupPtr = std::shared_ptr<IwzUndoRedoCommandGroup>;

class TUndoRedoCommandGroup : public IwzUndoRedoCommandGroup {
public:
    TUndoRedoCommandGroup() = default;

    // Executes the members in order; returns how many there are.
    int Execute() override;
    // Undoes the members from the last to the first. When one fails, the
    // members already undone are redone, so the group is whole again, and
    // the error goes on.
    void Undo() override;
    // Redoes the members from the first to the last; a failure reverts the
    // members already redone in the same way.
    void Redo() override;
    // The members' trimmed, non-empty data texts joined by DataDelimiter.
    QString GetData() override;
    TUndoRedoCommandList &GetUndoRedoCommands() override { return UndoRedoCommands; }

    TUndoRedoCommandList UndoRedoCommands;
    QChar DataDelimiter = u'|';
    bool CanRedo() const { return m_canRedo; }

private:
    bool m_canRedo = false;
};

class TUndoRedoManager {
public:
    TUndoRedoManager() = default;
    TUndoRedoManager(const TUndoRedoManager &) = delete;
    TUndoRedoManager &operator=(const TUndoRedoManager &) = delete;

    // Done groups, oldest first; undone groups, most recently undone last.
    const QList<IwzUndoRedoCommandGroupPtr> &UndoList() const { return m_undoList; }
    const QList<IwzUndoRedoCommandGroupPtr> &RedoList() const { return m_redoList; }
    bool InTransaction() const { return m_level > 0; }
    int TransactionLevel() const { return m_level; }

    void Clear();
    void BeginTransaction();
    // The outermost end records the open group when it holds a command.
    void EndTransaction();
    // Adds to the open group; raises EInvalidOperation without one.
    void AddCommand(const IwzUndoRedoCommandPtr &command);
    // Collected inside a transaction; outside, executed and recorded as a
    // step of its own (recorded also when Execute fails).
    void ExecCommand(const IwzUndoRedoCommandPtr &command);
    // Executes what the open transaction collected; returns how many.
    int ExecCommandGroup();
    // Take back (or do again) up to Count steps, newest first. A step whose
    // command fails stays in its list, whole, and the error goes on.
    void Undo(int UndoCount);
    void Redo(int RedoCount);

private:
    QList<IwzUndoRedoCommandGroupPtr> m_undoList;
    QList<IwzUndoRedoCommandGroupPtr> m_redoList;
    int m_level = 0;
    IwzUndoRedoCommandGroupPtr m_transaction;
};

} // namespace tabulix
