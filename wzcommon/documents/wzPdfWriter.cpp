/*
 * Gathers small writes in MemoryBuffer, filled up to B, and passes them to the device when room
 * runs short or Save is called. FDestStreamPosition leaves out the bytes still buffered.
 */
#include "wzcommon/documents/wzPdfWriter.h"

#include "platform/rtl/Exceptions.h"

#include <QString>

#include <cstring>

namespace tabulix {

TwzPdfWriter::TwzPdfWriter(QIODevice *DestStream)
    : FDestStream(DestStream)
{
    if (FDestStream && !FDestStream->isSequential())
        FDestStreamPosition = FDestStream->pos();
}

void TwzPdfWriter::writeThrough(const char *data, qsizetype len)
{
    if (len <= 0)
        return;
    if (FDestStream->write(data, len) != len)
        throw EWriteError(QStringLiteral("Cannot write the PDF output: %1").arg(FDestStream->errorString()));
    FDestStreamPosition += len;
}

void TwzPdfWriter::Write(const char *Text, qsizetype Len)
{
    if (Len >= BEnd - B) {
        // The buffered bytes go out first to keep the order; the large piece then skips the
        // buffer.
        Save();
        writeThrough(Text, Len);
        return;
    }
    std::memcpy(MemoryBuffer + B, Text, size_t(Len));
    B += int(Len);
}

void TwzPdfWriter::WriteRGB(const uchar *P, int PInc, int Count)
{
    for (int i = 0; i < Count; ++i, P += PInc) {
        if (B >= BEnd4)
            Save();
        // Reverses each pixel's bytes: 10, 20, 30 in memory is written as 30, 20, 10.
        MemoryBuffer[B++] = char(P[2]);
        MemoryBuffer[B++] = char(P[1]);
        MemoryBuffer[B++] = char(P[0]);
    }
}

void TwzPdfWriter::Save()
{
    const int n = B;
    // Emptied before writing, so a failed write is not repeated by a later Save.
    B = 0;
    writeThrough(MemoryBuffer, n);
}

} // namespace tabulix
