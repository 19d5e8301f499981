#include "app/preview/DesktopOpener.h"

#include "app/services/Prompt.h"
#include "app/services/myutils.h"
#include "wzcommon/foundation/wzHelpUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace tabulix {

namespace {

// Whether a line is a shell's report of a program that a signal ended:
// "Trace/breakpoint trap", "Segmentation fault (core dumped)", or with the
// shell, the script line and the process before it ("/usr/bin/xdg-open:
// line 882: 4242 Trace/breakpoint trap (core dumped) firefox ...").
bool namesASignal(const QString &line)
{
    static const QStringList descriptions = [] {
        QStringList texts;
        for (int signal = 1; signal < NSIG; ++signal)
            if (const char *text = ::strsignal(signal); text && *text)
                texts << QString::fromLocal8Bit(text);
        return texts;
    }();
    static const QRegularExpression before(QStringLiteral("^(\\S+: )?(line [0-9]+: )?([0-9]+ +)?"));
    const QString rest = line.mid(before.match(line).capturedLength());
    return std::any_of(descriptions.cbegin(), descriptions.cend(), [&rest](const QString &text) {
        return rest.startsWith(text) && (rest.size() == text.size() || rest.at(text.size()).isSpace());
    });
}

// The opener's verdict: the last line of its error output without the
// program's name before it ("xdg-open: no method available for opening
// '/x.pdf'" gives "no method available for opening '/x.pdf'"). A last line
// that is the log of a program it ran ("[1208:1208:1217/044836.064778:ERROR:
// ..."), a shell's trace ("/usr/bin/xdg-open: 882: w3m: not found") or the
// signal that ended a program says nothing to the user and is left out.
QString lastWords(const QByteArray &output)
{
    static const QRegularExpression logLine(QStringLiteral("^\\[[0-9:/.]+:[A-Z]+:"));
    static const QRegularExpression shellTrace(QStringLiteral("^\\S+: [0-9]+: "));
    const QStringList lines = QString::fromLocal8Bit(output).split(u'\n', Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        QString words = line->trimmed();
        if (words.isEmpty())
            continue;
        if (logLine.match(words).hasMatch() || shellTrace.match(words).hasMatch() || namesASignal(words))
            return QString();
        const QString prefix = QStringLiteral("xdg-open: ");
        if (words.startsWith(prefix))
            words = words.mid(prefix.size()).trimmed();
        return words;
    }
    return QString();
}

// Why the opener failed, in a sentence: what its documented exit status
// means, with its own last words when it gave any.
QString failureSentence(bool exited, int status, const QByteArray &output)
{
    QString reason;
    if (!exited)
        reason = QStringLiteral("The desktop opener did not end normally");
    else if (status == 2)
        reason = QStringLiteral("The desktop opener did not find the file");
    else if (status == 3)
        reason = QStringLiteral("No program to open files of this kind is set up on this desktop");
    else if (status == 4)
        reason = QStringLiteral("The program the desktop chose for it could not open it");
    else
        reason = QStringLiteral("The desktop opener ended with status %1").arg(status);
    const QString words = lastWords(output);
    if (!words.isEmpty())
        reason += QStringLiteral(" (%1)").arg(words);
    return reason + QLatin1Char('.');
}

bool startOpener(const QByteArray &target, const TOpenFailure &Failed);

// One running opener: its error output is collected as it comes, and its
// end is looked for a few times a second. Owned by the application, so the
// watch ends with the program while the opener and what it started go on.
class TOpenerWatch final : public QObject {
public:
    TOpenerWatch(pid_t pid, int errors, TOpenFailure failed)
        : QObject(QCoreApplication::instance()), m_pid(pid), m_errors(errors), m_failed(std::move(failed))
    {
        setObjectName(QString::fromLatin1(kOpenerWatchName));
        m_notifier = new QSocketNotifier(m_errors, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readErrors(); });
        m_poll = new QTimer(this);
        m_poll->setInterval(100);
        connect(m_poll, &QTimer::timeout, this, [this] { checkEnded(); });
        m_poll->start();
    }
    ~TOpenerWatch() override
    {
        if (m_errors >= 0)
            ::close(m_errors);
    }

private:
    void readErrors()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_errors, buffer, sizeof buffer);
            if (n > 0) {
                // Enough to say why; a chatty program beyond it is not kept.
                if (m_text.size() < 16384)
                    m_text.append(buffer, int(n));
                continue;
            }
            if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The opener and everything it started closed their error
                // output.
                m_notifier->setEnabled(false);
            }
            return;
        }
    }

    void checkEnded()
    {
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended == 0)
            return;
        m_poll->stop();
        readErrors();
        const bool failed = ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        if (failed && m_failed) {
            const QString reason = failureSentence(ended > 0 && WIFEXITED(status), ended > 0 ? WEXITSTATUS(status) : -1,
                                                   m_text);
            const TOpenFailure report = m_failed;
            deleteLater();
            report(reason);
            return;
        }
        deleteLater();
    }

    pid_t m_pid;
    int m_errors;
    TOpenFailure m_failed;
    QByteArray m_text;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_poll = nullptr;
};

} // namespace

bool OpenWithDesktop(const QString &File, const TOpenFailure &Failed)
{
    // The file is one argument, never read as an option of the opener.
    return startOpener(QFile::encodeName(QFileInfo(File).absoluteFilePath()), Failed);
}

bool OpenAddressWithDesktop(const QUrl &Address, const TOpenFailure &Failed)
{
    const QByteArray target = Address.isLocalFile() ? QFile::encodeName(Address.toLocalFile()) : Address.toEncoded();
    // Never an option of the opener.
    if (target.startsWith('-'))
        return Failed ? (Failed(QStringLiteral("The address cannot be opened.")), false) : false;
    return startOpener(target, Failed);
}

void TellWhenNoMessageIsOpen(const std::function<void()> &Tell)
{
    if (!TPromptFrm::Current()) {
        Tell();
        return;
    }
    // Told once the message on the screen has been answered, never on top
    // of it.
    auto *wait = new QTimer(QCoreApplication::instance());
    wait->setInterval(100);
    QObject::connect(wait, &QTimer::timeout, wait, [wait, Tell] {
        if (TPromptFrm::Current())
            return;
        wait->stop();
        wait->deleteLater();
        Tell();
    });
    wait->start();
}

void InstallDesktopHelpOpener()
{
    SetHelpOpener([](const QUrl &address) {
        // A page the user did not ask for that cannot be shown is no news
        // to them: nothing is told.
        if (HelpUnasked())
            return OpenAddressWithDesktop(address, {});
        return OpenAddressWithDesktop(address, [](const QString &reason) {
            TellWhenNoMessageIsOpen([reason] {
                PromptMessage(QStringLiteral("Help could not be shown. %1").arg(reason), QString(), MB_OK,
                              MB_ICONEXCLAMATION);
            });
        });
    });
}

namespace {

bool startOpener(const QByteArray &target, const TOpenFailure &Failed)
{
    const auto fail = [&Failed](const QString &reason) {
        if (Failed)
            Failed(reason);
        return false;
    };
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return fail(QStringLiteral("The desktop has no program to open files with (xdg-open was not found)."));
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return fail(QStringLiteral("The desktop opener could not be started: %1.")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
    ::fcntl(pipe[0], F_SETFL, ::fcntl(pipe[0], F_GETFL) | O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
    // Its own process group: a signal meant for this program does not end
    // the program the user is working in.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);

    const QByteArray program = QFile::encodeName(opener);
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(target.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return fail(QStringLiteral("The desktop opener %1 could not be started: %2.")
                        .arg(opener, QString::fromLocal8Bit(std::strerror(spawned))));
    }
    new TOpenerWatch(pid, pipe[0], Failed);
    return true;
}

} // namespace

} // namespace tabulix
