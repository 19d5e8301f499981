#pragma once

// Runs one of the independent readers (unzip, xmllint, python, pdfimages)
// that the writer interop tests check their files with.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tabulix::test {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolRun runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(300000))
        return {-1, {}, "timed out"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace tabulix::test
