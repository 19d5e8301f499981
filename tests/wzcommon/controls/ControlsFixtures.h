#pragma once

// Small data the control tests share.

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include "platform/data/SqlConnection.h"
#include "tests/support/TestSupport.h"

namespace tabulix::test {

// A PNG file of one colour.
inline QByteArray pngOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Opens a new SQLite file in the folder through the program's connection and
// returns its path.
inline QString openSqliteFile(TSQLConnection &conn, const QString &folder, const QString &name)
{
    const QString path = folder + QLatin1Char('/') + name;
    conn.SetDriverName(QStringLiteral("QSQLITE"));
    conn.DatabaseName = path;
    conn.Open();
    return path;
}

// What the sqlite3 program reads from a database file: its rows, "|"
// between values; "<failed>" when it did not run.
inline QString sqliteRead(const QString &path, const QString &sql)
{
    const ProgramRun run = runWithTimeLimit(QStringLiteral("sqlite3"), {path}, 20000, sql.toUtf8());
    return run.succeeded() ? QString::fromUtf8(run.out).trimmed()
                           : QStringLiteral("<failed>") + QString::fromUtf8(run.err);
}

// The X clipboard as xclip reads it (extra arguments choose the target)
// while this process keeps serving it; the exit code goes to exitCode.
inline QByteArray readXClipboard(const QStringList &extraArguments, int &exitCode, QString &errors)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard")}
                                             + extraArguments + QStringList{QStringLiteral("-o")});
    QElapsedTimer timer;
    timer.start();
    while (!xclip.waitForFinished(20) && timer.elapsed() < 20000)
        QCoreApplication::processEvents();
    exitCode = xclip.exitCode();
    errors = QString::fromLocal8Bit(xclip.readAllStandardError());
    return xclip.readAllStandardOutput();
}

// Runs the tests of this program that the filter names under Xvfb on the
// X platform, with the environment variable set to the output path; empty
// when they passed, else their output.
inline QString runUnderXvfb(const QString &filter, const QString &variable, const QString &output)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(variable, output);
    const ProgramRun child = runWithTimeLimit(
        QStringLiteral("xvfb-run"),
        {QStringLiteral("-a"), QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + filter},
        120000, {}, env);
    if (!child.finished)
        return QStringLiteral("the child did not finish");
    if (child.exitCode == 0)
        return QString();
    return QString::fromLocal8Bit(child.out + child.err);
}

} // namespace tabulix::test
