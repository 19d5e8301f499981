#include "wzcommon/foundation/wzReportCommon.h"

#include <QByteArray>
#include <QIODevice>

namespace tabulix {

namespace {

// Compares `signature` with the bytes at `offset` of the next `needed`
// bytes, ignoring ASCII letter case; the position is put back.
bool hasSignature(QIODevice &stream, qint64 needed, qsizetype offset, const char *signature)
{
    if (!stream.isOpen() || !stream.isReadable())
        return false;
    const qint64 start = stream.pos();
    if (stream.size() - start < needed)
        return false;
    const QByteArray head = stream.peek(needed);
    if (head.size() < needed)
        return false;
    const QByteArray sig(signature);
    return head.mid(offset, sig.size()).compare(sig, Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsBinaryReportStream(QIODevice &stream) { return hasSignature(stream, 41, 8, "twzreport"); }

bool IsBinaryStaticReportStream(QIODevice &stream) { return hasSignature(stream, 23, 4, "twzreportstatic"); }

} // namespace tabulix
