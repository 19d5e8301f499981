#pragma once

// A scripted login prompt and the command-line clients that check what the
// openers and creators produced.

#include "tests/support/TestSupport.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tabulix::test {

// One answer of the scripted prompt: credentials, or a cancellation.
struct LoginAnswer {
    QString user;
    QString password;
    bool save = false;
    bool cancel = false;
};

// What the prompt was shown on one call.
struct LoginCall {
    QObject *dbObj = nullptr;
    QString descr;
    TDbEngine engine = grwUnknown;
    TDBDrv drv = ddUnknown;
    TDbKind kind = dntUnknown;
    QString server;
    QString dbName;
    QString lastError;
    bool needRelog = false;
    bool allowSave = false;
    QString userIn;
    QString passwordIn;
};

// Answers in order; a call beyond the script fails the test and cancels.
class ScriptedLogin {
public:
    explicit ScriptedLogin(QList<LoginAnswer> answers) : m_answers(std::move(answers)) {}

    TOnGetConnectionParamsEvent handler()
    {
        return [this](QObject *, QObject *DBObj, const QString &DBDescr, TDbEngine DBE, TDBDrv Drv, TDbKind Dnt,
                      const QString &DBServer, const QString &DBName, const QString &LastErrorMessage,
                      bool NeedRelog, bool AllowSaveDBPassword, QString &UserName, QString &Password,
                      bool &SaveDBPassword, bool &Cancelled) {
            calls.append({DBObj, DBDescr, DBE, Drv, Dnt, DBServer, DBName, LastErrorMessage, NeedRelog,
                          AllowSaveDBPassword, UserName, Password});
            if (calls.size() > m_answers.size()) {
                ADD_FAILURE() << "login prompt called more often than scripted";
                Cancelled = true;
                return;
            }
            const LoginAnswer &a = m_answers.at(calls.size() - 1);
            Cancelled = a.cancel;
            if (!a.cancel) {
                UserName = a.user;
                Password = a.password;
                SaveDBPassword = a.save;
            }
        };
    }

    QList<LoginCall> calls;

private:
    QList<LoginAnswer> m_answers;
};

// Runs a client program; its standard output, or a test failure.
inline QString runClient(const QString &program, const QStringList &args, const QByteArray &input = {},
                         int *exitCode = nullptr, const QProcessEnvironment &environment = {})
{
    const ProgramRun run = runWithTimeLimit(program, args, 60000, input, environment);
    if (!run.started) {
        ADD_FAILURE() << program.toStdString() << " did not start";
        return {};
    }
    if (!run.finished) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    if (exitCode)
        *exitCode = run.exitCode;
    else if (run.exitCode != 0)
        ADD_FAILURE() << program.toStdString() << ": " << run.err.toStdString();
    return QString::fromUtf8(run.out).trimmed();
}

} // namespace tabulix::test
