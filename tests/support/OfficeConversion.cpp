/*
 * Converts a document by running LibreOffice as a child process. Each conversion first makes sure
 * that the private profile exists, then starts soffice with that profile, and judges success by
 * both the exit status and the presence of the expected output file. One log string is passed by
 * reference through these steps, so the result carries either the program's output or the reason
 * for a failure.
 */
#include "tests/support/OfficeConversion.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tabulix::test {

namespace {

// Generous enough for a loaded 2-core machine: making a profile there has
// taken over two minutes.
constexpr int kProfileTimeoutMs = 300'000;
constexpr int kConversionTimeoutMs = 240'000;

bool runOffice(const QStringList &args, int timeoutMs, QString &log)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        log = QStringLiteral("LibreOffice (soffice) is not installed");
        return false;
    }
    QProcess p;
    // With the channels merged, the single readAll() below also returns what was written to
    // standard error.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice, args);
    if (!p.waitForStarted(30'000)) {
        log = QStringLiteral("soffice did not start: ") + p.errorString();
        return false;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // A QProcess must not be destroyed while its process still runs, so the killed one is
        // waited for.
        p.waitForFinished(10'000);
        log = QStringLiteral("soffice did not finish within %1 s").arg(timeoutMs / 1000);
        return false;
    }
    // Output is added, not assigned, so what making the profile printed stays in front of the
    // conversion's own output.
    log += QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString profileArgument()
{
    return QStringLiteral("-env:UserInstallation=")
           + QUrl::fromLocalFile(QStringLiteral(TABULIX_OFFICE_PROFILE_DIR)).toString();
}

// Makes the private profile once; later runs in the same build tree reuse it.
bool ensureProfile(QString &log)
{
    // Only success is remembered: after a failed attempt the next call tries again.
    static bool ready = false;
    if (ready)
        return true;
    const QDir dir(QStringLiteral(TABULIX_OFFICE_PROFILE_DIR));
    if (dir.exists(QStringLiteral("user/registrymodifications.xcu"))) {
        ready = true;
        return true;
    }
    QDir().mkpath(dir.path());
    ready = runOffice({profileArgument(), QStringLiteral("--headless"), QStringLiteral("--terminate_after_init")},
                      kProfileTimeoutMs, log);
    if (!ready)
        log = QStringLiteral("making the LibreOffice profile failed: ") + log;
    return ready;
}

} // namespace

OfficeConversion convertWithOffice(const QString &input, const QString &convertTo, const QString &outDir,
                                   const QStringList &extraArgs, const QString &outputExtension)
{
    OfficeConversion result;
    if (!ensureProfile(result.log))
        return result;
    QDir().mkpath(outDir);
    QStringList args{profileArgument(), QStringLiteral("--headless"), QStringLiteral("--norestore")};
    args += extraArgs;
    args += {QStringLiteral("--convert-to"), convertTo, QStringLiteral("--outdir"), outDir, input};
    const bool finished = runOffice(args, kConversionTimeoutMs, result.log);
    // "dbf:dBase:1" gives "dbf", and an input "a.b.ods" then leads to "a.b.dbf", since
    // completeBaseName() cuts only the last suffix.
    const QString ext = outputExtension.isEmpty() ? convertTo.section(u':', 0, 0) : outputExtension;
    const QString output = QDir(outDir).filePath(QFileInfo(input).completeBaseName() + u'.' + ext);
    // The exit code alone is not enough, because soffice can end normally without having written a
    // file.
    result.ok = finished && QFileInfo::exists(output);
    if (result.ok)
        result.outputFile = output;
    else if (finished)
        result.log += QStringLiteral("\nno output file ") + output;
    return result;
}

} // namespace tabulix::test
