/*
 * Checks a wrapper that runs a piece of work and swallows one chosen family of exceptions. It
 * returns true when the work finishes and false when a swallowed exception broke it off; other
 * exceptions reach the caller. The last test captures Qt's log output to see what is reported
 * about a swallowed failure.
 */
#include "platform/rtl/IgnoreErrors.h"

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tabulix;

TEST(IgnoreErrors, LetsOnlyTheNamedFamilyPass)
{
    int ran = 0;
    EXPECT_TRUE(ignoreErrors("nothing fails", [&] { ++ran; }));
    EXPECT_EQ(ran, 1);

    // The family and what derives from it pass; the answer says the work broke off.
    EXPECT_FALSE(ignoreErrors("a base failure", [] { throw Exception(QStringLiteral("gone")); }));
    EXPECT_FALSE(ignoreErrors("a derived failure", [] { throw EConvertError(QStringLiteral("bad")); }));
    EXPECT_FALSE(ignoreErrors<EStreamError>("a read failure", [] { throw EReadError(QStringLiteral("cut")); }));

    // Anything else leaves unchanged, so a narrow reason never hides a wider fault.
    EXPECT_THROW(ignoreErrors("only our own family", [] { throw std::runtime_error("foreign"); }),
                 std::runtime_error);
    // Caught by hand so the message can be compared too: the exception must arrive with its text
    // intact.
    try {
        ignoreErrors<EStreamError>("only stream failures", [] { throw EConvertError(QStringLiteral("kept")); });
        ADD_FAILURE() << "the conversion error was swallowed";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("kept"));
    }

    // An int belongs to no exception class, so AnyError has to cover every thrown type.
    EXPECT_FALSE(ignoreErrors<AnyError>("anything at all", [] { throw 42; }));
}

namespace {
// A Qt message handler is a plain function without user data, so the list it fills must be
// reachable globally. While this is null, messages are dropped.
QStringList *g_logged = nullptr;
void collect(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    if (g_logged && QLatin1String(context.category) == QLatin1String("tabulix.ignored"))
        g_logged->append(text);
}
} // namespace

TEST(IgnoreErrors, LogsTheReasonButNotTheFailureWhenAskedTo)
{
    QStringList logged;
    g_logged = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(collect);

    ignoreErrors("closing a cursor already gone", [] { throw Exception(QStringLiteral("PWD=secret")); });
    EXPECT_TRUE(logged.isEmpty()) << "logged without being asked: " << logged.join(u'|').toStdString();

    QLoggingCategory::setFilterRules(QStringLiteral("tabulix.ignored.debug=true"));
    ignoreErrors("closing a cursor already gone", [] { throw Exception(QStringLiteral("PWD=secret")); });
    ignoreErrors("not logged when nothing fails", [] {});
    QLoggingCategory::setFilterRules(QString());

    qInstallMessageHandler(previous);
    // The list is local to the test, so the pointer must not outlive it. ASSERT_EQ returns from
    // the test on failure and therefore comes only after the handler and pointer are reset; it
    // also guards the access to logged[0].
    g_logged = nullptr;
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QLatin1String("closing a cursor already gone")));
    EXPECT_FALSE(logged[0].contains(QLatin1String("secret")));
}
