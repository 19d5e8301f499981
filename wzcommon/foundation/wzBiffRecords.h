#pragma once

// The records of a minimal binary worksheet stream: beginning and end of the
// stream and one record per cell, without fonts, formats or dimensions. The
// report export and the data export both write their sheets through these.

#include <QByteArray>
#include <QtGlobal>

namespace tabulix {

class TBiffRecords {
public:
    // Longest text a text cell holds, in bytes.
    static constexpr int MaxTextLength = 32767;
    static constexpr quint16 LastRow = 65535;
    static constexpr quint16 LastCol = 255;
    // Integers an integer cell holds: 30 bits with sign.
    static constexpr qint64 MinRKInteger = -(qint64(1) << 29);
    static constexpr qint64 MaxRKInteger = (qint64(1) << 29) - 1;
    // Integers a number cell holds without losing digits.
    static constexpr qint64 MaxExactDouble = qint64(1) << 53;

    // Each appends one record to Out.
    static void BeginOfFile(QByteArray &Out);
    static void EndOfFile(QByteArray &Out);
    // Text already in the sheet's 8-bit page; longer text is cut.
    static void Label(QByteArray &Out, quint16 Row, quint16 Col, const QByteArray &Text);
    static void Number(QByteArray &Out, quint16 Row, quint16 Col, double Value);
    // Value must lie within MinRKInteger..MaxRKInteger.
    static void RKInteger(QByteArray &Out, quint16 Row, quint16 Col, qint32 Value);
    static void Blank(QByteArray &Out, quint16 Row, quint16 Col);
    // The cell that holds the integer whole: an integer cell within 30 bits,
    // a number cell up to 2^53, beyond that a text cell of its digits.
    static void Integer(QByteArray &Out, quint16 Row, quint16 Col, qint64 Value);
};

} // namespace tabulix
