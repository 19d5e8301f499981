/*
 * Builds worksheet records by appending them to a caller's byte array, little-endian, each with an
 * id and a length first. A sheet is valid only as a start record, the cells, then the end record,
 * and callers must keep that order.
 */
#include "wzcommon/foundation/wzBiffRecords.h"

#include "platform/rtl/BinaryStream.h"


#include <cstring>

namespace tabulix {

namespace {

void put16(QByteArray &out, quint16 v)
{
    AppendUInt16LE(out, v);
}

void put32(QByteArray &out, quint32 v)
{
    AppendUInt32LE(out, v);
}

void cellHead(QByteArray &out, quint16 id, quint16 length, quint16 row, quint16 col, quint16 format)
{
    put16(out, id);
    // The length excludes id and length themselves; row, column and format make up 6 of it.
    put16(out, length);
    put16(out, row);
    put16(out, col);
    put16(out, format);
}

} // namespace

void TBiffRecords::BeginOfFile(QByteArray &Out)
{
    put16(Out, 0x0809);
    put16(Out, 8);
    put16(Out, 0x0000); // version
    put16(Out, 0x0010); // worksheet
    put16(Out, 0x0000); // build
    put16(Out, 0x0000); // year
}

void TBiffRecords::EndOfFile(QByteArray &Out)
{
    put16(Out, 0x000A);
    put16(Out, 0);
}

void TBiffRecords::Label(QByteArray &Out, quint16 Row, quint16 Col, const QByteArray &Text)
{
    // The cut keeps 8 + n within 16 bits. "AB" gives length 10: 6 for the cell fields, 2 for the
    // count, 2 for the text.
    const quint16 n = quint16(qMin<qsizetype>(Text.size(), MaxTextLength));
    cellHead(Out, 0x0204, quint16(8 + n), Row, Col, 0);
    put16(Out, n);
    Out.append(Text.constData(), n);
}

void TBiffRecords::Number(QByteArray &Out, quint16 Row, quint16 Col, double Value)
{
    cellHead(Out, 0x0203, 14, Row, Col, 0);
    quint64 bits;
    std::memcpy(&bits, &Value, sizeof bits);
    put32(Out, quint32(bits & 0xFFFFFFFFu));
    put32(Out, quint32(bits >> 32));
}

void TBiffRecords::RKInteger(QByteArray &Out, quint16 Row, quint16 Col, qint32 Value)
{
    Q_ASSERT(Value >= MinRKInteger && Value <= MaxRKInteger);
    cellHead(Out, 0x027E, 10, Row, Col, 0);
    // The value moves up two bits and 2 marks it as an integer: 1 becomes 6. Unsigned arithmetic
    // keeps negative values well defined.
    put32(Out, quint32(Value) * 4u + 2u);
}

void TBiffRecords::Blank(QByteArray &Out, quint16 Row, quint16 Col)
{
    cellHead(Out, 0x0201, 6, Row, Col, 0x0017);
}

void TBiffRecords::Integer(QByteArray &Out, quint16 Row, quint16 Col, qint64 Value)
{
    if (Value >= MinRKInteger && Value <= MaxRKInteger)
        RKInteger(Out, Row, Col, qint32(Value));
    else if (Value >= -MaxExactDouble && Value <= MaxExactDouble)
        Number(Out, Row, Col, double(Value));
    else
        Label(Out, Row, Col, QByteArray::number(Value));
}

} // namespace tabulix
