#pragma once

// Small data the control tests share.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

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

// What the sqlite3 program reads from a database file: its rows, "|"
// between values; "<failed>" when it did not run.
inline QString sqliteRead(const QString &path, const QString &sql)
{
    const ProgramRun run = runWithTimeLimit(QStringLiteral("sqlite3"), {path}, 20000, sql.toUtf8());
    return run.succeeded() ? QString::fromUtf8(run.out).trimmed() : QStringLiteral("<failed>");
}

} // namespace tabulix::test
