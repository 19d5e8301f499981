#pragma once

// Runs one of the independent readers (unzip, xmllint, python, pdfimages)
// that the writer interop tests check their files with.

#include "tests/support/TestSupport.h"

#include <QByteArray>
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
    const ProgramRun run = runWithTimeLimit(program, args, 300000);
    if (!run.finished)
        return {-1, {}, "timed out"};
    return {run.exitCode, run.out, run.err};
}

} // namespace tabulix::test
