/*
 * Hands files, addresses, mails and commands over to the desktop or to other programs. Most of the
 * work goes through Qt's desktop services and QProcess; the functions share no state. The desktop
 * calls report failure as false, while runAndWait raises when its program cannot start and
 * otherwise returns an exit code.
 */
#include "platform/os/Shell.h"

#include "platform/rtl/Exceptions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <unistd.h>

namespace tabulix {

bool moveToTrash(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).exists())
        return false;
    // The home trash lives in the XDG data folder, which a fresh account
    // may not have yet.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        QDir().mkpath(data);
    return QFile::moveToTrash(path);
}

// A link is removed itself, never what it points to: a link to a folder goes to QFile::remove, not
// removeRecursively. exists() follows links, so isSymLink is asked as well to let a dangling one
// be deleted.
bool deletePermanently(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return false;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// An existing path wins over a reading as an address. Otherwise only the three schemes listed are
// passed on, so a "file:" address or a host name without a scheme gives false.
bool openFileOrAddress(const QString &target)
{
    if (target.isEmpty())
        return false;
    if (QFileInfo::exists(target))
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()));
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")
            && scheme != QLatin1String("mailto")))
        return false;
    return QDesktopServices::openUrl(url);
}

namespace {

// The first field that is not empty gets "?", later ones "&". Values are percent-encoded so that
// their own "&" cannot start a field: subject "A&B" with body "x" gives "?subject=A%26B&body=x".
QUrl mailtoUrl(const QString &recipient, const QString &subject, const QString &body,
               const QString &attachment)
{
    QByteArray text = "mailto:" + QUrl::toPercentEncoding(recipient, "@");
    char separator = '?';
    auto add = [&](const char *key, const QString &value) {
        if (value.isEmpty())
            return;
        text += separator + QByteArray(key) + '=' + QUrl::toPercentEncoding(value);
        separator = '&';
    };
    add("subject", subject);
    add("body", body);
    add("file", attachment);
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

} // namespace

// True from startDetached means only that xdg-email was started; how it ends is not seen. The
// mailto address is the fallback when it is not installed or does not start.
bool handOffMail(const QString &recipient, const QString &subject, const QString &body,
                 const QString &attachment)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!program.isEmpty()) {
        QStringList arguments{QStringLiteral("--utf8")};
        if (!subject.isEmpty())
            arguments << QStringLiteral("--subject") << subject;
        if (!body.isEmpty())
            arguments << QStringLiteral("--body") << body;
        if (!attachment.isEmpty())
            arguments << QStringLiteral("--attach") << QFileInfo(attachment).absoluteFilePath();
        // As a mailto address the recipient can never be taken for an option.
        if (!recipient.isEmpty())
            arguments << QStringLiteral("mailto:")
                             + QString::fromLatin1(QUrl::toPercentEncoding(recipient, "@"));
        if (QProcess::startDetached(program, arguments))
            return true;
    }
    return QDesktopServices::openUrl(mailtoUrl(recipient, subject, body, attachment));
}

int runAndWait(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // A process group of its own keeps a Ctrl+C typed at the terminal from reaching the child.
    // This runs between fork and exec, where only async-signal-safe calls such as setpgid are
    // allowed.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted(-1))
        throw Exception(process.errorString());
    // -1 waits without a time limit, so the calling thread is blocked until the program ends.
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace tabulix
