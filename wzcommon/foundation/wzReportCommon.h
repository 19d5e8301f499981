#pragma once

// Signatures of the two binary report streams, tested from a stream's
// current position without moving it.

class QIODevice;

namespace tabulix {

// A report template in binary form: "twzreport" at offsets 8 to 16 of the
// next 41 bytes. False for a shorter stream.
bool IsBinaryReportStream(QIODevice &stream);
// A prepared report: "twzreportstatic" at offsets 4 to 18 of the next 23
// bytes. False for a shorter stream.
bool IsBinaryStaticReportStream(QIODevice &stream);

} // namespace tabulix
