#pragma once

// A CUPS scheduler of the test's own: a private cupsd in a temporary folder
// on a free port of 127.0.0.1, which the client library and Qt find through
// CUPS_SERVER while the object lives. Queues are described by PPD fixtures.

#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tabulix::test {

// Runs a program with a time limit and returns what it wrote to standard
// output and error.
QString runCupsTool(const QString &program, const QStringList &args, int *exitCode = nullptr);

class PrivateCups {
public:
    PrivateCups() = default;
    ~PrivateCups();
    PrivateCups(const PrivateCups &) = delete;
    PrivateCups &operator=(const PrivateCups &) = delete;

    // Whether this machine can run one: cupsd, the client tools and root
    // rights (the scheduler insists on them).
    static bool available();

    // Why the last step failed.
    QString error;

    bool start();
    // A queue on a PPD. With an empty device the queue stays stopped and
    // jobs wait in the spool folder; otherwise the device (a file URI, say)
    // receives them. The default queue is the scheduler's default.
    bool addQueue(const QString &name, const QString &ppd, const QString &device = QString(), bool makeDefault = true);
    // A queue on the fixtures' A4 PDF printer, its jobs waiting in the spool
    // folder or, with a device, going there.
    bool addA4Queue(const QString &name, const QString &device = QString(), bool makeDefault = true);

    QString folder() const { return m_dir.path(); }
    QString spoolFolder() const { return m_dir.path() + QStringLiteral("/spool"); }
    QString log() const;
    // The scheduler's files of the jobs queued so far, joined in job order:
    // their attributes as IPP encodes them.
    QByteArray jobControlFiles() const;
    // The documents of the jobs queued so far (paths, oldest first), waited
    // for up to five seconds while there are none.
    QStringList queuedDocuments() const;

private:
    bool fail(const QString &why);
    void write(const char *name, const QString &text);

    QTemporaryDir m_dir;
    QProcess m_cupsd;
};

} // namespace tabulix::test

// Starts a private scheduler named `cups` in the current test, or skips
// the test (fails it on CI) when the machine cannot run one.
#define TABULIX_REQUIRE_PRIVATE_CUPS(cups)                                                                             \
    if (!::tabulix::test::PrivateCups::available()) {                                                                  \
        if (::tabulix::test::runningOnCi())                                                                            \
            FAIL() << "cupsd, the CUPS client tools or root rights missing";                                           \
        GTEST_SKIP() << "cupsd, the CUPS client tools or root rights missing";                                         \
    }                                                                                                                  \
    ::tabulix::test::PrivateCups cups;                                                                                 \
    ASSERT_TRUE(cups.start()) << cups.error.toStdString()
