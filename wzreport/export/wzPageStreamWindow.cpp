#include "wzreport/export/wzPageStreamWindow.h"

#include <algorithm>
#include <cstring>

namespace tabulix {

TwzPageStreamWindow::TwzPageStreamWindow(QIODevice &Source) : m_source(Source)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

TwzPageStreamWindow::TWindow &TwzPageStreamWindow::windowFor(qint64 position, qint64 length)
{
    // Most reads follow the one before in the same window.
    if (m_last && m_last->Start >= 0 && position >= m_last->Start
        && position + length <= m_last->Start + m_last->Data.size()) {
        m_last->LastUse = ++m_uses;
        return *m_last;
    }
    TWindow *oldest = &m_windows.front();
    for (TWindow &w : m_windows) {
        if (w.Start >= 0 && position >= w.Start && position + length <= w.Start + w.Data.size()) {
            w.LastUse = ++m_uses;
            m_last = &w;
            return w;
        }
        if (w.LastUse < oldest->LastUse)
            oldest = &w;
    }
    // A window that ends inside the read is not widened: the read starts a
    // window of its own, as the stream reads forward.
    TWindow &w = *oldest;
    w.Start = -1;
    ++FGeneration;
    w.LastUse = ++m_uses;
    m_last = &w;
    const qint64 wanted = std::max(length, WindowSize);
    if (!m_source.seek(position))
        return w;
    // The buffer is kept from one load to the next, unless one large read
    // left it far larger than this one needs.
    if (w.Data.capacity() > 2 * wanted)
        w.Data = QByteArray();
    w.Data.resize(wanted);
    const qint64 got = m_source.read(w.Data.data(), wanted);
    if (got < 0) {
        w.Data.clear();
        return w;
    }
    w.Data.resize(got);
    w.Start = position;
    m_sourceBytes += got;
    return w;
}

const char *TwzPageStreamWindow::PageBytes(qint64 Position, qint64 Length, qint64 &Held)
{
    Held = 0;
    if (Position < 0 || Length < 0)
        return nullptr;
    const TWindow &w = windowFor(Position, Length);
    const qint64 end = w.Start + w.Data.size();
    if (w.Start < 0 || Position + Length > end)
        return nullptr;
    Held = end - Position;
    return w.Data.constData() + (Position - w.Start);
}

qint64 TwzPageStreamWindow::readData(char *data, qint64 maxSize)
{
    const qint64 position = pos();
    const TWindow &w = windowFor(position, maxSize);
    if (w.Start < 0)
        return -1;
    const qint64 available = std::min<qint64>(maxSize, w.Start + w.Data.size() - position);
    if (available <= 0)
        return maxSize > 0 ? -1 : 0;
    std::memcpy(data, w.Data.constData() + (position - w.Start), size_t(available));
    return available;
}

} // namespace tabulix
