/*
 * Exercises an undo/redo manager on a small in-memory map, so that values and order of execution
 * can both be checked exactly. Each command writes one key and logs every step it attempts. The
 * fixture builds commands, bundles several into one recorded step and turns a thrown error into
 * comparable text. Setting `failOn` makes one chosen step throw, which shows how the lists and the
 * map are left after a failure.
 */
#include "wzreport/engine/wzUndoRedo.h"

#include "platform/rtl/Exceptions.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// Sets one value of a document; remembers the value it replaced.
struct Document {
    QMap<QString, int> values;
    QStringList log;
    QString failOn; // "undo:X", "redo:X" or "exec:X" makes that step of X fail
};

class SetValue : public IwzUndoRedoCommand {
public:
    SetValue(Document &doc, QString key, int value)
        : m_doc(doc), m_key(std::move(key)), m_new(value)
    {
    }
    int Execute() override
    {
        check("exec");
        // A missing key reads as 0, so undoing its first write leaves the key in the map with 0
        // instead of removing it. The expected maps after an undo therefore hold entries such as
        // a=0.
        m_old = m_doc.values.value(m_key);
        m_doc.values[m_key] = m_new;
        return 1;
    }
    void Redo() override
    {
        check("redo");
        m_doc.values[m_key] = m_new;
    }
    void Undo() override
    {
        check("undo");
        m_doc.values[m_key] = m_old;
    }
    // The outer blanks are absent from the joined texts expected below, which checks that a group
    // trims each member's text.
    QString GetData() override { return QStringLiteral("  Cmd=Set;Key=%1;Value=%2 ").arg(m_key).arg(m_new); }

private:
    void check(const char *step)
    {
        // Logged before the failure check, so a failing step still appears in the log, but it
        // throws before the map is touched.
        m_doc.log << QStringLiteral("%1:%2").arg(QLatin1String(step), m_key);
        if (m_doc.failOn == m_doc.log.last())
            throw Exception(QStringLiteral("cannot ") + m_doc.log.last());
    }
    Document &m_doc;
    QString m_key;
    int m_new;
    int m_old = 0;
};

class UndoRedoTest : public ::testing::Test {
protected:
    // Must stay declared before the manager: members are destroyed in reverse order, and the
    // commands the manager holds refer to this document.
    Document doc;
    TUndoRedoManager manager;

    IwzUndoRedoCommandPtr set(const QString &key, int value) { return std::make_shared<SetValue>(doc, key, value); }

    // One step of several commands, the way the designer records an action.
    int action(const QList<QPair<QString, int>> &changes)
    {
        // Inside a transaction ExecCommand only collects. ExecCommandGroup then runs the collected
        // commands and returns their number, and EndTransaction records them as one step. Leaving
        // out the middle call would record a step that never ran.
        manager.BeginTransaction();
        for (const auto &c : changes)
            manager.ExecCommand(set(c.first, c.second));
        const int count = manager.ExecCommandGroup();
        manager.EndTransaction();
        return count;
    }

    // Catches only Exception; a call that doesn't throw yields "no error", so a missing failure
    // shows up as a text mismatch.
    QString message(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const Exception &e) {
            return e.message();
        }
        return QStringLiteral("no error");
    }
};

} // namespace

TEST_F(UndoRedoTest, FiveCommandsInTwoStepsUndoneAndRedoneByCount)
{
    EXPECT_EQ(action({{"a", 1}, {"b", 2}, {"c", 3}}), 3);
    EXPECT_EQ(action({{"a", 10}, {"d", 4}}), 2);
    ASSERT_EQ(manager.UndoList().size(), 2);
    EXPECT_EQ(doc.values, (QMap<QString, int>{{"a", 10}, {"b", 2}, {"c", 3}, {"d", 4}}));

    manager.Undo(0);
    EXPECT_EQ(manager.UndoList().size(), 2);

    doc.log.clear();
    // The count is in steps, not commands, and 5 exceeds the two recorded, so undoing stops when
    // the list is empty. The newest step goes first, and its commands run backwards: d, a, then c,
    // b, a. Key a goes from 10 to 1 to 0.
    manager.Undo(5);
    EXPECT_EQ(doc.log, QStringList({"undo:d", "undo:a", "undo:c", "undo:b", "undo:a"}));
    EXPECT_EQ(doc.values, (QMap<QString, int>{{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}));
    EXPECT_TRUE(manager.UndoList().isEmpty());
    ASSERT_EQ(manager.RedoList().size(), 2);
    // The step undone last is at the end of the redo list and is the next to be redone.
    EXPECT_EQ(manager.RedoList().last()->GetData(), "Cmd=Set;Key=a;Value=1|Cmd=Set;Key=b;Value=2|Cmd=Set;Key=c;Value=3");

    doc.log.clear();
    manager.Redo(1);
    EXPECT_EQ(doc.log, QStringList({"redo:a", "redo:b", "redo:c"}));
    EXPECT_EQ(manager.UndoList().size(), 1);
    manager.Redo(1);
    EXPECT_EQ(doc.values, (QMap<QString, int>{{"a", 10}, {"b", 2}, {"c", 3}, {"d", 4}}));
    EXPECT_TRUE(manager.RedoList().isEmpty());

    // A new change after an undo loses the undone future.
    manager.Undo(1);
    // Outside a transaction the command runs at once and becomes a step of its own, joining the
    // one still left in the undo list.
    manager.ExecCommand(set("e", 5));
    EXPECT_EQ(doc.values["e"], 5);
    EXPECT_TRUE(manager.RedoList().isEmpty());
    EXPECT_EQ(manager.UndoList().size(), 2);
}

TEST_F(UndoRedoTest, NestedTransactionsRecordOneStep)
{
    manager.BeginTransaction();
    manager.ExecCommand(set("a", 1));
    manager.BeginTransaction();
    manager.ExecCommand(set("b", 2));
    manager.EndTransaction();
    // The inner end only closes its level; nothing is recorded until the outermost one.
    EXPECT_TRUE(manager.UndoList().isEmpty());
    EXPECT_TRUE(doc.values.isEmpty()); // collected, not executed
    EXPECT_EQ(manager.ExecCommandGroup(), 2);
    manager.EndTransaction();
    ASSERT_EQ(manager.UndoList().size(), 1);
    EXPECT_EQ(manager.UndoList()[0]->GetUndoRedoCommands().size(), 2);
    EXPECT_FALSE(manager.InTransaction());
}

TEST_F(UndoRedoTest, EmptyTransactionKeepsTheRedoList)
{
    action({{"a", 1}});
    manager.Undo(1);
    manager.BeginTransaction();
    manager.EndTransaction();
    EXPECT_EQ(manager.RedoList().size(), 1);
    EXPECT_TRUE(manager.UndoList().isEmpty());

    // Recorded without ExecCommandGroup, though nothing ran.
    manager.BeginTransaction();
    manager.ExecCommand(set("z", 9));
    manager.EndTransaction();
    EXPECT_FALSE(doc.values.contains("z"));
    // What counts for recording is that a command was collected, so this step also clears the redo
    // list, unlike the empty transaction above.
    EXPECT_EQ(manager.UndoList().size(), 1);
    EXPECT_TRUE(manager.RedoList().isEmpty());
}

TEST_F(UndoRedoTest, ErrorTexts)
{
    EXPECT_EQ(message([&] { manager.EndTransaction(); }),
              "Unmatched TUndoRedoManager.BeginTransaction and EndTransaction");
    // The manager stays usable after the unmatched end.
    action({{"a", 1}});
    EXPECT_EQ(manager.UndoList().size(), 1);

    manager.BeginTransaction();
    EXPECT_EQ(message([&] { manager.Undo(1); }), "Cannot undo while in Transaction");
    EXPECT_EQ(message([&] { manager.Redo(1); }), "Cannot Redo while in Transaction");
    manager.EndTransaction();

    TUndoRedoCommandGroup group;
    group.UndoRedoCommands << set("a", 1);
    // Executing leaves the group in the done state, so Undo has to come before Redo, and a second
    // Undo in a row is refused.
    group.Execute();
    EXPECT_EQ(message([&] { group.Redo(); }), "Must call TUndoRedoCommandGroup.Undo before calling Redo.");
    group.Undo();
    EXPECT_EQ(message([&] { group.Undo(); }), "TUndoRedoCommandGroup.Undo already called");

    EXPECT_THROW(manager.AddCommand(set("x", 1)), EInvalidOperation);
}

TEST_F(UndoRedoTest, FailingCommandLeavesBothListsAsTheyWere)
{
    action({{"a", 1}});
    action({{"x", 2}, {"b", 3}, {"c", 4}});
    const auto undoBefore = manager.UndoList();
    const auto values = doc.values;

    // x is the first command of its step, so undo reaches it last, when c and b are already
    // reverted.
    doc.failOn = "undo:x";
    EXPECT_EQ(message([&] { manager.Undo(1); }), "cannot undo:x");
    EXPECT_EQ(manager.UndoList(), undoBefore);
    EXPECT_TRUE(manager.RedoList().isEmpty());
    EXPECT_EQ(doc.values, values); // c and b put back

    // Two steps, the older one failing: the newer one is fully undone.
    doc.failOn = "undo:a";
    EXPECT_THROW(manager.Undo(2), Exception);
    EXPECT_EQ(manager.UndoList(), QList<IwzUndoRedoCommandGroupPtr>{undoBefore[0]});
    EXPECT_EQ(manager.RedoList(), QList<IwzUndoRedoCommandGroupPtr>{undoBefore[1]});
    EXPECT_EQ(doc.values, (QMap<QString, int>{{"a", 1}, {"x", 0}, {"b", 0}, {"c", 0}}));

    // Replaces the earlier failure as well, so the rollback's own undo steps can succeed. Redo
    // sets x and b before c throws.
    doc.failOn = "redo:c";
    EXPECT_EQ(message([&] { manager.Redo(1); }), "cannot redo:c");
    EXPECT_EQ(manager.RedoList().size(), 1);
    EXPECT_EQ(manager.UndoList().size(), 1);
    EXPECT_EQ(doc.values, (QMap<QString, int>{{"a", 1}, {"x", 0}, {"b", 0}, {"c", 0}})); // x and b undone again
    doc.failOn.clear();
    manager.Redo(1); // the step can still be redone
    EXPECT_EQ(doc.values, values);
}

TEST_F(UndoRedoTest, SingleChangeIsRecordedEvenWhenItFails)
{
    doc.failOn = "exec:a";
    EXPECT_THROW(manager.ExecCommand(set("a", 1)), Exception);
    // The error must not leave a transaction open, or later undo and redo calls would be refused.
    EXPECT_FALSE(manager.InTransaction());
    EXPECT_EQ(manager.UndoList().size(), 1);
}

TEST_F(UndoRedoTest, DataTextSkipsEmptyMembersAndUsesTheDelimiter)
{
    // Its text is blank after trimming, so the group drops it together with its delimiter instead
    // of leaving two delimiters in a row.
    struct Blank : SetValue {
        using SetValue::SetValue;
        QString GetData() override { return "   "; }
    };
    TUndoRedoCommandGroup group;
    group.UndoRedoCommands << set("a", 1) << std::make_shared<Blank>(doc, "b", 2) << set("c", 3);
    EXPECT_EQ(group.GetData(), "Cmd=Set;Key=a;Value=1|Cmd=Set;Key=c;Value=3");
    group.DataDelimiter = u';';
    EXPECT_EQ(group.GetData(), "Cmd=Set;Key=a;Value=1;Cmd=Set;Key=c;Value=3");
    EXPECT_EQ(TUndoRedoCommandGroup().GetData(), "");
}
