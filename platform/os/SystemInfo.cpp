/*
 * Answers three independent questions about the machine: memory from /proc/meminfo, resolution
 * from Qt's primary screen, and ticks from the monotonic clock. Nothing is cached, so a repeated
 * call sees current values.
 */
#include "platform/os/SystemInfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <ctime>

namespace tabulix {

namespace {

// Value of one "Name:   123 kB" line of /proc/meminfo, in bytes; -1 when absent.
qint64 memInfoValue(const QByteArray &text, const QByteArray &key)
{
    for (const QByteArray &line : text.split('\n')) {
        // The colon belongs to the match, so a key cannot hit a longer name that starts with it.
        if (!line.startsWith(QByteArray(key + ':')))
            continue;
        // simplified() collapses the padding: "MemTotal:   2048 kB" gives "2048" and "kB",
        // returned as 2097152.
        const QList<QByteArray> parts = line.mid(key.size() + 1).simplified().split(' ');
        bool ok = false;
        const qint64 value = parts.value(0).toLongLong(&ok);
        if (!ok)
            return -1;
        // value(1) is empty when the line has no unit; the number then counts as bytes.
        const QByteArray unit = parts.value(1).toLower();
        if (unit == "kb")
            return value * 1024;
        return unit.isEmpty() ? value : -1;
    }
    return -1;
}

} // namespace

bool physicalMemory(qint64 &total, qint64 &available)
{
    total = -1;
    available = -1;
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    const qint64 t = memInfoValue(text, "MemTotal");
    qint64 a = memInfoValue(text, "MemAvailable");
    // Kernels without MemAvailable still report MemFree, a lower figure because it leaves out
    // reclaimable cache.
    if (a < 0)
        a = memInfoValue(text, "MemFree");
    if (t < 0 || a < 0)
        return false;
    // The outputs change together, so a caller never sees one valid value beside a -1.
    total = t;
    available = a;
    return true;
}

double screenPixelsPerInch()
{
    constexpr double defaultPpi = 96.0;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return defaultPpi;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return defaultPpi;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || screen->logicalDotsPerInchY() <= 0)
        return defaultPpi;
    return screen->logicalDotsPerInchY();
}

quint32 tickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const quint64 ms = quint64(now.tv_sec) * 1000u + quint64(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits, which wrap after about 49.7 days; an unsigned 32-bit difference of
    // two ticks stays right across one wrap.
    return quint32(ms);
}

} // namespace tabulix
