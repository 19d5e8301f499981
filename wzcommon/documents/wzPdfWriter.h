#pragma once

// A small buffered writer for PDF output: bytes and pixel rows (as red,
// green, blue) pass through a fixed buffer; a piece longer than the buffer
// goes straight to the destination.

#include <QByteArray>
#include <QIODevice>

namespace tabulix {

class TwzPdfWriter {
public:
    // The destination stays with the caller; the running position starts at
    // the destination's current position.
    explicit TwzPdfWriter(QIODevice *DestStream);
    TwzPdfWriter(const TwzPdfWriter &) = delete;
    TwzPdfWriter &operator=(const TwzPdfWriter &) = delete;

    void Write(const char *Text, qsizetype Len);
    // Count pixels from P, PInc bytes apart, each stored blue, green, red in
    // memory, written as red, green, blue.
    void WriteRGB(const uchar *P, int PInc, int Count);
    // Passes the buffered bytes on.
    void Save();

    // Bytes passed on so far, counted from the destination's start position.
    qint64 Position() const { return FDestStreamPosition; }

    static constexpr int BufferSize = 511;

private:
    void writeThrough(const char *data, qsizetype len);

    QIODevice *FDestStream;
    qint64 FDestStreamPosition = 0;
    char MemoryBuffer[BufferSize];
    int B = 0;                        // write position
    static constexpr int BEnd = BufferSize;
    static constexpr int BEnd4 = BufferSize - 4;
};

} // namespace tabulix
