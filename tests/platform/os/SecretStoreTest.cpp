/*
 * Exercises secrets encrypted with a key file in the user's configuration folder, secrets sealed
 * together with extra data, and salted password verifiers. The fixture points HOME and
 * XDG_CONFIG_HOME at an empty temporary folder, so each test starts without a key and the first
 * ProtectSecret makes one. Tests then swap, damage or expose that key and check that nothing opens
 * wrongly and that the file is never replaced. The verifier tests use no key file and so do
 * without the fixture.
 */
#include "platform/os/SecretStore.h"

#include "platform/os/Environment.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tabulix;

namespace {

// Points the per-user folders at a fresh temporary folder.
class SecretStoreTest : public testing::Test {
protected:
    // Must stay the first member: the two below take their paths from it when they are built, and
    // being destroyed in reverse order they restore the environment before the folder goes.
    QTemporaryDir dir;
    ScopedEnvironmentVariable home{QStringLiteral("HOME"), dir.path()};
    ScopedEnvironmentVariable config{QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config")};
};

using test::modeOf;

} // namespace

TEST_F(SecretStoreTest, RoundTripsAnyTextAsPrintableFormsThatDifferEachTime)
{
    // Covers the empty text, separators and line breaks, letters outside ASCII, a long run of one
    // character, and a leading NUL that would end a C string early.
    const QString texts[] = {QString(),
                             QStringLiteral("secret"),
                             QStringLiteral("a;b=c}d\r\ne\"f'g"),
                             QStringLiteral("пароль ключ 密码"),
                             QString(300, QLatin1Char('x')),
                             QString(QChar(0)) + QStringLiteral("after nul")};
    for (const QString &text : texts) {
        const QString first = ProtectSecret(text);
        const QString second = ProtectSecret(text);
        EXPECT_NE(first, second) << "a nonce is reused";
        for (QChar c : first)
            ASSERT_TRUE(c.unicode() > 0x20 && c.unicode() < 0x7f) << first.toStdString();
        // The empty text is contained in every string, and a very short one could turn up in the
        // form by chance.
        if (text.size() > 3) {
            EXPECT_FALSE(first.contains(text));
        }
        EXPECT_EQ(UnprotectSecret(first), text);
        EXPECT_EQ(UnprotectSecret(second), text);
    }
}

TEST_F(SecretStoreTest, KeyFileIsMadeOnFirstUseReadableByTheUserAlone)
{
    // Asking for the path must not create the key, as the check for a missing file shows; only
    // protecting a secret does.
    const QString path = secretKeyFilePath();
    EXPECT_TRUE(path.startsWith(dir.path() + QStringLiteral("/config/")));
    EXPECT_FALSE(QFile::exists(path));
    const QString form = ProtectSecret(QStringLiteral("pw"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(QFileInfo(path).absolutePath()), 0700);
    EXPECT_EQ(QFileInfo(path).size(), 32);

    // The key stays the same for later calls.
    QFile key(path);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    const QByteArray bytes = key.readAll();
    // Run for its effect on the key file alone: a second use must read the key that is there, not
    // write a new one.
    ProtectSecret(QStringLiteral("again"));
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);
    EXPECT_EQ(UnprotectSecret(form), QStringLiteral("pw"));
}

TEST_F(SecretStoreTest, FormsOfAnotherKeyOrDamagedFormsDoNotOpen)
{
    const QString form = ProtectSecret(QStringLiteral("pw"));
    QString tampered = form;
    // Swaps one character near the end for A, or for B if it is A already, so the text surely
    // differs while its length stays the same.
    tampered[tampered.size() - 3] = tampered.at(tampered.size() - 3) == u'A' ? u'B' : u'A';
    // In order: nothing at all, plain text, a form cut short by 8 characters, one changed
    // character, and a genuine beginning followed by characters that base64 does not have.
    const QString damaged[] = {QString(), QStringLiteral("pw"), form.left(form.size() - 8), tampered,
                               form.left(6) + QStringLiteral("!!!not base64!!!")};
    for (const QString &text : damaged)
        EXPECT_THROW(UnprotectSecret(text), Exception) << text.toStdString();

    QTemporaryDir other;
    // Hides the fixture's configuration folder until the test ends, so the same call now looks for
    // a key in an empty place.
    ScopedEnvironmentVariable otherConfig(QStringLiteral("XDG_CONFIG_HOME"), other.path());
    EXPECT_THROW(UnprotectSecret(form), Exception); // no key at all there
    // Once this has run a key exists, so the next failure is due to a wrong key and not to a
    // missing one.
    ProtectSecret(QStringLiteral("makes the other key"));
    EXPECT_THROW(UnprotectSecret(form), Exception);
}

TEST_F(SecretStoreTest, DamagedKeyFileIsReportedAndKept)
{
    const QString path = secretKeyFilePath();
    // No secret has been protected yet, so the key's folder has to be made by hand.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile key(path);
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("short");
    // Closing writes out the buffered bytes; without it ProtectSecret could find an empty file
    // instead of a short one.
    key.close();
    EXPECT_THROW(ProtectSecret(QStringLiteral("pw")), Exception);
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("short")); // never replaced: old forms may still need it
}

TEST(PasswordVerifier, ChecksWithoutKeepingThePassword)
{
    const QString password = QStringLiteral("p\u00e4ss w0rd");
    const QString first = MakePasswordVerifier(password);
    const QString second = MakePasswordVerifier(password);
    EXPECT_NE(first, second); // salted
    for (const QString &verifier : {first, second}) {
        EXPECT_TRUE(IsPasswordVerifier(verifier));
        EXPECT_FALSE(verifier.contains(password));
        EXPECT_TRUE(VerifyPassword(verifier, password));
        // Differs from the password in the case of its last letter only.
        EXPECT_FALSE(VerifyPassword(verifier, QStringLiteral("p\u00e4ss w0rD")));
        EXPECT_FALSE(VerifyPassword(verifier, QString()));
    }
    // Anything else is no verifier and verifies nothing.
    EXPECT_FALSE(IsPasswordVerifier(password));
    // A stored plain password must not pass as its own verifier, which a simple comparison of the
    // two texts would allow.
    EXPECT_FALSE(VerifyPassword(password, password));
    EXPECT_FALSE(VerifyPassword(first.left(first.size() - 3), password));
}

TEST_F(SecretStoreTest, AKeyFileOthersCanReadOrAnotherUserOwnsIsRefusedAndKept)
{
    const QString form = ProtectSecret(QStringLiteral("pw"));
    const QString path = secretKeyFilePath();
    QFile key(path);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    const QByteArray bytes = key.readAll();
    // The same QFile is opened again at the end, and open() fails on a file that is still open.
    key.close();
    const QByteArray native = QFile::encodeName(path);

    // Returns the message of the exception, or a fixed text if none is thrown. That text matches
    // none of the expected messages, so a call that goes through fails the checks.
    auto refusal = [&](auto &&call) {
        try {
            call();
        } catch (const Exception &e) {
            return e.message();
        }
        return QStringLiteral("nothing refused");
    };
    // The modes let in group and others, the group alone, and others alone.
    for (mode_t mode : {0644, 0640, 0606}) {
        ASSERT_EQ(::chmod(native.constData(), mode), 0);
        const QString message = refusal([&] { UnprotectSecret(form); });
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("The key file \"%1\" can be read or changed by other users").arg(path)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("chmod 600"))) << message.toStdString();
        // Nor is a new secret made with it, or the key made again.
        EXPECT_EQ(refusal([&] { ProtectSecret(QStringLiteral("other")); }), message);
    }
    // Only root can give a file to another user, so the ownership check is skipped in an ordinary
    // run.
    if (::geteuid() == 0) {
        // The loop left the mode at 0606; closing the file first leaves its owner as the only
        // ground for refusal.
        ASSERT_EQ(::chmod(native.constData(), 0600), 0);
        ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
        const QString message = refusal([&] { UnprotectSecret(form); });
        EXPECT_TRUE(message.contains(QStringLiteral("belongs to another user (user id 65534)")))
            << message.toStdString();
        // Back to the user running the test, or the final checks would be refused as well.
        ASSERT_EQ(::chown(native.constData(), 0, 0), 0);
    }

    // Nothing was lost: closed again, the key opens what it made.
    ASSERT_EQ(::chmod(native.constData(), 0600), 0);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_EQ(key.readAll(), bytes);
    EXPECT_EQ(UnprotectSecret(form), QStringLiteral("pw"));
}

TEST_F(SecretStoreTest, ASealedSecretOpensOnlyWithWhatItWasSealedWith)
{
    // The data a secret is bound to. It is not part of the secret, must be given again byte for
    // byte to open it, and does not appear in readable form in the sealed text.
    const QByteArray sales = QByteArrayLiteral("postgres\ndb.example\n5432\nsales\nann");
    const QString sealed = SealSecret(QStringLiteral("pw;\u00e4"), sales);
    EXPECT_TRUE(IsSealedSecret(sealed));
    EXPECT_FALSE(IsSealedSecret(ProtectSecret(QStringLiteral("pw"))));
    EXPECT_NE(SealSecret(QStringLiteral("pw;\u00e4"), sales), sealed) << "a nonce is reused";
    EXPECT_FALSE(sealed.contains(QLatin1String("db.example")));

    QString text;
    EXPECT_EQ(OpenSealedSecret(sealed, sales, text), TSealOpening::Opened);
    EXPECT_EQ(text, QStringLiteral("pw;\u00e4"));
    // One changed digit, no data, and one extra line break at the end: close is not good enough.
    // The output text stays empty when opening fails.
    for (const QByteArray &other :
         {QByteArrayLiteral("postgres\ndb.example\n5433\nsales\nann"), QByteArray(), QByteArray(sales + '\n')}) {
        QString none;
        EXPECT_EQ(OpenSealedSecret(sealed, other, none), TSealOpening::OtherData) << other.toStdString();
        EXPECT_EQ(none, QString());
    }
    QString none;
    // Damage near the end is reported like wrong data. Text that only starts like a sealed secret,
    // or a ProtectSecret form, counts as made with another key.
    EXPECT_EQ(OpenSealedSecret(sealed.left(sealed.size() - 4), sales, none), TSealOpening::OtherData);
    EXPECT_EQ(OpenSealedSecret(QStringLiteral("$tbx2$!!"), sales, none), TSealOpening::OtherKey);
    EXPECT_EQ(OpenSealedSecret(ProtectSecret(QStringLiteral("pw")), sales, none), TSealOpening::OtherKey);

    // Another user's key, none at all, and one that others can read.
    {
        QTemporaryDir other;
        ScopedEnvironmentVariable otherConfig(QStringLiteral("XDG_CONFIG_HOME"), other.path());
        // Has to come before the ProtectSecret call below, which creates a key in this folder. A
        // missing key has a result of its own, yet SecretKeyProblem does not count it as a
        // problem.
        EXPECT_EQ(OpenSealedSecret(sealed, sales, none), TSealOpening::KeyMissing);
        EXPECT_EQ(SecretKeyProblem(), QString());
        ProtectSecret(QStringLiteral("makes the other key"));
        EXPECT_EQ(OpenSealedSecret(sealed, sales, none), TSealOpening::OtherKey);
    }
    // Taken after the inner scope has ended, so the path leads to the fixture's key again and not
    // to the other one.
    const QByteArray native = QFile::encodeName(secretKeyFilePath());
    ASSERT_EQ(::chmod(native.constData(), 0644), 0);
    // An exposed key throws instead of giving a result, even though it is the key that sealed the
    // secret.
    EXPECT_THROW(OpenSealedSecret(sealed, sales, none), Exception);
    EXPECT_TRUE(SecretKeyProblem().contains(QLatin1String("chmod 600"))) << SecretKeyProblem().toStdString();
    ASSERT_EQ(::chmod(native.constData(), 0600), 0);
    EXPECT_EQ(OpenSealedSecret(sealed, sales, text), TSealOpening::Opened);
}

TEST(PasswordVerifier, AVerifierAskingForMoreWorkThanOursIsNeverRun)
{
    const QString ours = MakePasswordVerifier(QStringLiteral("pw"));
    EXPECT_TRUE(PasswordVerifierWithinLimits(ours)) << ours.toStdString();
    // The verifier starts with $, so field 0 is empty. In "$argon2id$v=19$m=64,t=1,p=1" field 1 is
    // the scheme, field 2 the version and field 3 the costs.
    const QString costs = ours.section(u'$', 3, 3);
    // Some rows raise the passes, memory or lanes, one of them to the largest signed 64-bit
    // number. Others lack a cost, add an unknown one or make one negative, and must be refused
    // too.
    const QString costlier[] = {QStringLiteral("m=65536,t=50000000,p=1"),
                                QStringLiteral("m=65536,t=3,p=1"),
                                QStringLiteral("m=131072,t=2,p=1"),
                                QStringLiteral("m=65536,t=2,p=2"),
                                QStringLiteral("m=9223372036854775807,t=2,p=1"),
                                QStringLiteral("m=65536,p=1"),
                                QStringLiteral("m=65536,t=2,p=1,x=0"),
                                QStringLiteral("m=65536,t=-1,p=1")};
    for (const QString &c : costlier) {
        QString crafted = ours;
        crafted.replace(costs, c);
        EXPECT_FALSE(PasswordVerifierWithinLimits(crafted)) << c.toStdString();
        // An exception, not false, so that a refused verifier cannot be taken for a wrong
        // password.
        EXPECT_THROW(VerifyPassword(crafted, QStringLiteral("pw")), Exception) << c.toStdString();
    }
    // Low costs are not enough: this text stops after them, without a salt or hash.
    EXPECT_FALSE(PasswordVerifierWithinLimits(QStringLiteral("$argon2id$v=19$m=64,t=1,p=1")));
}
