#pragma once

// Undoable changes of a report. Commands are shared: a group and the lists
// of the manager hold them, and they go when the last holder lets go. A
// group is what one undo step takes back.

#include <QChar>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace tabulix {

// The kinds of the report's undoable commands; the numbers are those of
// the kind names of the commands' texts (see ParseUndoRedoCommandType).
enum TwzUndoRedoCommandType : int {
    urcInvertBooleanProperty = 0,
    urcChangeStringProperty = 1,
    urcChangeIntegerProperty = 2,
    urcChangeSingleProperty = 3,
    urcChangeReportFormatProperty = 4,
    urcChangeDuplexModeProperty = 5,
    urcChangeImageTypeProperty = 6,
    urcChangeDatasetTypeProperty = 7,
    urcChangeDataSourceTypeProperty = 8,
    urcChangeStringListProperty = 9,
    urcChangeNameProperty = 10,
    urcCreateDeleteObject = 11,
    // Its kind name parses as 0 in a text; the change itself tells it apart.
    urcChangeCheckboxTypeProperty = 12,
};

// Which way the creation or deletion of an object went when its step was
// taken. An object deleted and made again under the same owner and name in
// one step has changed its place in the owner's order: both of its changes
// say Restacked.
enum class TwzStructureChange { None, Created, Deleted, Restacked };

// What one command changed, for the views that follow an undo or a redo:
// its kind, the component whose property it set (none for the creation or
// deletion of an object, and none once the component is gone) and the
// property's published name. A creation or deletion also says which way it
// went, the object's name and its owner.
struct TwzUndoRedoChange {
    TwzUndoRedoCommandType Kind = urcInvertBooleanProperty;
    QPointer<QObject> Component;
    QString PropertyName;
    TwzStructureChange Structure = TwzStructureChange::None;
    QString ObjectName;
    QPointer<QObject> Owner;
};
using TwzUndoRedoChanges = QList<TwzUndoRedoChange>;

// How a step of the report came about.
enum class TwzStepKind { Done, Undone, Redone };

// One step as the report announces it, once, whichever road made it: how
// it came about and what each of its commands changed, in command order.
struct TwzReportStep {
    TwzStepKind Kind = TwzStepKind::Done;
    TwzUndoRedoChanges Changes;
};

class IwzUndoRedoCommand {
public:
    virtual ~IwzUndoRedoCommand() = default;
    virtual int Execute() = 0;
    virtual void Redo() = 0;
    virtual void Undo() = 0;
    // The command's data as key=value pairs separated by ";".
    virtual QString GetData() = 0;
    // The same as typed records; a command that changes nothing a view
    // shows has none.
    virtual TwzUndoRedoChanges Changes() const { return {}; }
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
    // The members' changes in member order; a deletion and a creation of
    // the same name under the same owner are marked Restacked.
    TwzUndoRedoChanges Changes() const override;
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

    // Told once per step: when the outermost transaction records it, and
    // after each step undone or redone.
    std::function<void(const TwzReportStep &)> OnStep;

private:
    void announce(TwzStepKind Kind, const IwzUndoRedoCommandGroupPtr &Group) const;

    QList<IwzUndoRedoCommandGroupPtr> m_undoList;
    QList<IwzUndoRedoCommandGroupPtr> m_redoList;
    int m_level = 0;
    IwzUndoRedoCommandGroupPtr m_transaction;
};

} // namespace tabulix
