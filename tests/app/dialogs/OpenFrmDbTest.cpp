// The open-data-source dialog against the test servers: blank Firebird
// databases are made on the server with the login the user gives.
#include "tests/app/dialogs/OpenFrmFixture.h"

#include "app/dialogs/LoginFrm.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzGridEdit.h"
#include "wzcommon/controls/wzSoftButtons.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QUuid>

using namespace tabulix;
using namespace tabulix::test;

namespace {

using OpenFrmDb = OpenFrmTest;

QString serverFileName(const ServiceSettings &s, const QString &path)
{
    return QStringLiteral("%1/%2:%3").arg(s.host).arg(s.port).arg(path);
}

// A new file in the folder the Firebird server keeps its databases in.
QString newServerFile(const ServiceSettings &s)
{
    return QFileInfo(s.database).absolutePath() + QStringLiteral("/open_")
           + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".fdb");
}

// isql-fb's answer to a query on the database with that login; the password
// goes through the environment, not the command line.
QString isqlAnswer(const QString &database, const QString &user, const QString &password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), user);
    env.insert(QStringLiteral("ISC_PASSWORD"), password);
    const ProgramRun run = runWithTimeLimit(QStringLiteral("isql-fb"), {QStringLiteral("-q"), database}, 60000,
                                            "set heading off;\nselect 40 + 2 from rdb$database;\nquit;\n", env);
    return QString::fromUtf8(run.out).trimmed();
}

// Logs in through the login dialog as a user would: each entry answers one
// showing of the dialog (an empty user cancels it).
struct LoginAnswer {
    QString user;
    QString password;
    bool save = false;
};
void answerLogins(QList<LoginAnswer> answers)
{
    if (answers.isEmpty())
        return;
    whenShown<TLoginFrm>([answers](TLoginFrm *login) mutable {
        const LoginAnswer first = answers.takeFirst();
        answerLogins(answers);
        if (first.user.isEmpty()) {
            QTest::mouseClick(login->CancelBtn, Qt::LeftButton);
            return;
        }
        login->Edit1->setText(first.user);
        login->Edit2->setText(first.password);
        login->PasswordCheck->setChecked(first.save);
        QTest::mouseClick(login->OkBtn, Qt::LeftButton);
    });
}

} // namespace

TEST_F(OpenFrmDb, BlankFirebirdDatabasesTakeTheLoginTheUserGives)
{
    TABULIX_REQUIRE_SERVICE(s, Service::Firebird);
    // From the grid: refused once, then accepted with the password kept.
    auto form = open(grwFireDAC);
    chooseType(*form, "Firebird");
    const QString file = newServerFile(s);
    const QString name = serverFileName(s, file);
    fileAnswers << name;
    answerLogins({{s.user, "wrong-password"}, {s.user, s.password, true}});
    QTest::mouseClick(form->CreateDbBtn, Qt::LeftButton);
    EXPECT_TRUE(prompts.isEmpty()) << (prompts.isEmpty() ? "" : prompts[0].Message.toStdString());
    EXPECT_EQ(gridValue(*form, "Database"), name);
    EXPECT_EQ(gridValue(*form, "User_Name"), s.user);
    EXPECT_EQ(gridValue(*form, "Password"), s.password);
    EXPECT_EQ(isqlAnswer(name, s.user, s.password), "42");
    QFile::remove(file);

    // Not kept: the password row stays as it was.
    auto unsaved = open(grwFireDAC);
    chooseType(*unsaved, "Firebird");
    const QString file2 = newServerFile(s);
    fileAnswers << serverFileName(s, file2);
    answerLogins({{s.user, s.password, false}});
    QTest::mouseClick(unsaved->CreateDbBtn, Qt::LeftButton);
    EXPECT_EQ(gridValue(*unsaved, "User_Name"), s.user);
    EXPECT_EQ(gridValue(*unsaved, "Password"), "");
    QFile::remove(file2);

    // From the file-box menu under the alias table: the file box.
    auto bde = open(grwBDE);
    const QString file3 = newServerFile(s);
    fileAnswers << serverFileName(s, file3);
    answerLogins({{s.user, s.password}});
    chooseNewFileDatabase(*bde, bde->NFB);
    EXPECT_EQ(bde->FileCombo->currentText(), serverFileName(s, file3));
    EXPECT_EQ(isqlAnswer(serverFileName(s, file3), s.user, s.password), "42");
    QFile::remove(file3);

    // A cancelled login makes nothing and says nothing.
    prompts.clear();
    auto cancelled = open(grwFireDAC);
    chooseType(*cancelled, "Firebird");
    const QString file4 = newServerFile(s);
    fileAnswers << serverFileName(s, file4);
    answerLogins({{}});
    QTest::mouseClick(cancelled->CreateDbBtn, Qt::LeftButton);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_FALSE(QFile::exists(file4));
    EXPECT_EQ(gridValue(*cancelled, "Database"), "");
}

// The databases of a server are offered as the Database row's list drops
// down, the server being asked the first time; the database picked from
// that first list is the one the row keeps.
TEST_F(OpenFrmDb, TheDatabasePickedFromTheServersFirstListIsKept)
{
    TABULIX_REQUIRE_SERVICE(s, Service::PostgreSQL);
    auto form = open(grwFireDAC);
    chooseType(*form, "PostgreSQL");
    for (const auto &[key, value] : {std::pair{QStringLiteral("Server"), s.host},
                                     {QStringLiteral("Port"), QString::number(s.port)},
                                     {QStringLiteral("User_Name"), s.user},
                                     {QStringLiteral("Password"), s.password}})
        setGridValue(*form, key, value);
    TwzStringGrid *grid = form->grdConParams;
    int row = -1;
    for (int r = 0; r < grid->RowCount(); ++r)
        if (grid->Cells(0, r) == "Database")
            row = r;
    ASSERT_GE(row, 0);
    grid->FocusCell(1, row, true);
    grid->ShowEditor();
    TwzGridEdit *editor = grid->GridEditor();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, editor->GetButtonRect(false).center());
    TPickListBox *list = editor->PickList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    const QList<QListWidgetItem *> found = list->findItems(s.database, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << s.database.toStdString();
    list->scrollToItem(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found[0]).center());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(gridValue(*form, "Database"), s.database);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(gridValue(*form, "Database"), s.database);
    EXPECT_EQ(form->aConnectionAttrs->DBName(), s.database);
}
