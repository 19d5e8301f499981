// The data-source dialog's Test as the main window gives it: its
// connection test connects to each test server and asks the login again
// when the server refuses it.
#include "tests/app/dialogs/OpenFrmFixture.h"

#include "app/dialogs/LoginFrm.h"
#include "app/main/MainConnections.h"
#include "app/main/MainDataQuestions.h"
#include "app/services/MainSettings.h"
#include "tests/support/TestSupport.h"
#include "wzcommon/controls/wzButton.h"

using namespace tabulix;
using namespace tabulix::test;

namespace {

// The login question of the main window's connections is the login dialog.
class LoginDialogQuestions : public IConnectionQuestions {
public:
    bool AskLogin(TLoginValues &values) override { return ShowLoginDialog(values); }
    bool EditTextSchema(const QString &, const TConnectionAttrs &) override { return false; }
    QLabel *OpeningStatusPanel() const override { return nullptr; }
};

// Gives the dialog fixture a real MainConnections, so a click on the dialog's Test button goes
// through checkConnect to CheckConnect and, for a login question, on to LoginDialogQuestions.
class MainConnectionsDb : public OpenFrmTest {
protected:
    void SetUp() override
    {
        OpenFrmTest::SetUp();
        connections = std::make_unique<MainConnections>(testedDatabases, MainSettings(), dataQuestions, questions,
                                                        nullptr);
        // The attributes are passed on by reference, so whatever CheckConnect changes in them
        // reaches the caller.
        checkConnect = [this](TConnectionAttrs &attrs) { return connections->CheckConnect(attrs); };
    }

    TDBConnectionInfoList testedDatabases;
    MainDataQuestions dataQuestions{nullptr};
    LoginDialogQuestions questions;
    // Declared last because members are destroyed in reverse order: the connections go before the
    // list and the question objects they were built with.
    std::unique_ptr<MainConnections> connections;
};

} // namespace

TEST_F(MainConnectionsDb, TestConnectsToEachServerAndAsksAgainForARefusedLogin)
{
    // The MariaDB server is reached through the "MySQL" connection type, so the service and the
    // type name are kept apart.
    const struct {
        Service service;
        const char *type;
    } servers[] = {{Service::PostgreSQL, "PostgreSQL"}, {Service::MariaDB, "MySQL"}, {Service::Firebird, "Firebird"}};
    for (const auto &server : servers) {
        SCOPED_TRACE(server.type);
        const auto settings = serviceSettings(server.service);
        if (!settings) {
            // On CI a missing server fails and ends the whole test; elsewhere only that server is
            // passed over.
            if (runningOnCi())
                FAIL() << "test server missing: " << serviceName(server.service).toStdString();
            continue;
        }
        // Both lists gather entries across the loop; without clearing them, the count of exactly
        // one prompt would fail from the second server on.
        prompts.clear();
        dialogs.clear();
        auto form = open(grwFireDAC);
        chooseType(*form, server.type);
        setGridValue(*form, "Server", settings->host);
        setGridValue(*form, "Port", QString::number(settings->port));
        setGridValue(*form, "Database", settings->database);
        setGridValue(*form, "User_Name", settings->user);
        setGridValue(*form, "Password", settings->password);
        ASSERT_TRUE(form->CheckConnectBtn->isEnabled());
        QTest::mouseClick(form->CheckConnectBtn, Qt::LeftButton);
        ASSERT_EQ(prompts.size(), 1) << (prompts.isEmpty() ? "" : prompts[0].Message.toStdString());
        EXPECT_EQ(prompts[0].Message, "Success!");
        EXPECT_EQ(prompts[0].Icon, MB_ICONINFORMATION);
        EXPECT_TRUE(form->isVisible()) << "Test keeps the dialog open";

        // A wrong password: the login is asked; cancelled, no success.
        prompts.clear();
        // Only the password changes; host, port, database and user stay those that have just
        // connected.
        setGridValue(*form, "Password", "wrong-password");
        // Set before the click, since the login dialog is answered while the click is still being
        // handled.
        dialogAnswer = IDCANCEL;
        QTest::mouseClick(form->CheckConnectBtn, Qt::LeftButton);
        // Reset ahead of the assertions, as a failing ASSERT returns at once and would skip it.
        dialogAnswer.reset();
        ASSERT_FALSE(dialogs.isEmpty());
        EXPECT_EQ(dialogs.last().Dialog, "Login");
        // Holds for no prompts as well: a cancelled login may be silent or report an error, but
        // not success.
        for (const TPromptRequest &p : prompts)
            EXPECT_NE(p.Message, "Success!");
    }
}
