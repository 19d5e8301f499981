#pragma once

// An object's stream form as bytes, and back: what SaveToStream writes into
// a buffer, and LoadFromStream reading given bytes.

#include <QBuffer>
#include <QByteArray>

namespace tabulix::test {

template <typename T>
QByteArray savedBytes(T &object)
{
    // Readable too: a writer may read back what it wrote.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    object.SaveToStream(buffer);
    return buffer.data();
}

template <typename T>
void loadBytes(T &object, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    object.LoadFromStream(buffer);
}

} // namespace tabulix::test
