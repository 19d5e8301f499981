#pragma once

// The report's page stream read through a few windows of it held in memory.
// Objects are read field by field, and most fields would otherwise cost a
// trip through the page file. An exporter reads three places of the stream
// in turn for every page (the page table, the page's boxes and the page's
// records), so each keeps its own window instead of one window moving back
// and forth and reading the same bytes again for every page. Read-only; a
// read outside every window moves the least recently used one there.

#include "wzreport/engine/wzPageFile.h"

#include <QByteArray>
#include <QIODevice>

#include <array>

namespace tabulix {

class TwzPageStreamWindow : public QIODevice, public TwzPageBytes {
public:
    static constexpr qint64 WindowSize = 256 * 1024;
    static constexpr int WindowCount = 4;

    explicit TwzPageStreamWindow(QIODevice &Source);
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_source.size(); }

    const char *PageBytes(qint64 Position, qint64 Length, qint64 &Held) override;

    // Bytes read from the source so far.
    qint64 SourceBytesRead() const { return m_sourceBytes; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct TWindow {
        QByteArray Data;
        qint64 Start = -1;
        quint64 LastUse = 0;
    };
    TWindow &windowFor(qint64 position, qint64 length);

    QIODevice &m_source;
    std::array<TWindow, WindowCount> m_windows;
    quint64 m_uses = 0;
    // The window the last read was in, looked at first.
    TWindow *m_last = nullptr;
    qint64 m_sourceBytes = 0;
};

} // namespace tabulix
