/*
 * Checks how a stream's format is recognised from its first bytes. The two builders make binary
 * samples, and detect runs DetectContentFormat from a chosen start position, so each call also
 * verifies that the stream is left where it was. The tables and single checks cover text and
 * binary headers, minimum lengths and start positions other than 0.
 */
#include "wzcommon/expressions/wzContentDetection.h"
#include "wzcommon/foundation/wzReportCommon.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

// A binary template header: a 4-byte signature, a 32-bit value and the
// class name at offset 8, then component data.
QByteArray binaryTemplate()
{
    // The length is passed because the bytes contain zeros, at which a plain C string would end.
    QByteArray b("TPF0\x01\x00\x00\x00", 8);
    b += "TWZReport";
    // The filler brings the sample to 57 bytes. Cut to 40, it is no longer accepted, although
    // signature and class name are complete within the first 17.
    b += QByteArray(40, '\x07');
    return b;
}

// A prepared report: a 32-bit length, the static class name at offset 4,
// then page data that is not component text.
QByteArray preparedReport()
{
    // The first value, 0x0F, is 15, the length of the class name that follows.
    QByteArray b("\x0F\x00\x00\x00", 4);
    b += "TWZReportStatic";
    b += QByteArray("\x00\x01\x02\xFF{<object", 11);
    return b;
}

int detect(const QByteArray &bytes, qint64 start = 0)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(start);
    const int code = DetectContentFormat(buffer);
    EXPECT_EQ(buffer.pos(), start) << "position moved";
    return code;
}

} // namespace

TEST(ContentDetection, Headers)
{
    // Case is ignored, and spaces or a UTF-8 mark may come first, but not a space after the
    // opening <. Markup without an XML or DOCTYPE header gives cfNone.
    const struct {
        QByteArray bytes;
        int expected;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><root/>", cfXml},
        {"  <?XML version=\"1.0\"?>", cfXml},
        {"<!DOCTYPE html><html><body></body></html>", cfHtml},
        {"<!doctype HTML>\n<html>", cfHtml},
        {"< !DOCTYPE html><html>", cfNone},
        {"<html><body>x</body></html>", cfNone},
        {"<svg width=\"10\"></svg>", cfNone},
        {"{\\rtf1\\ansi\\deff0 {\\fonttbl}}", cfRtf},
        {"{\\RTF1\\ansi text}", cfRtf},
        {"{\\info some text}", cfBraceText},
        {"{ \"name\": \"value\", \"n\": 1 }", cfBraceText},
        {"{a", cfNone},
        {"object TWZReport\r\n  Left = 1\r\nend", cfTextTemplate},
        {"OBJECT TWZREPORT\r\nEND\r\n", cfTextTemplate},
        {"\xEF\xBB\xBF" "object TWZReport\r\nend", cfTextTemplate},
        {"object TWZLabel\r\n  Left = 1\r\nend", cfNone},
        {"plain text of some length", cfNone},
        {binaryTemplate(), cfBinaryTemplate},
        {preparedReport(), cfPreparedReport},
        {binaryTemplate().left(40), cfNone},
    };
    for (const auto &c : cases)
        EXPECT_EQ(detect(c.bytes), c.expected) << c.bytes.toStdString();
}

TEST(ContentDetection, ShortStreamsAndStartPositions)
{
    EXPECT_EQ(detect("<?xml ver"), cfNone); // 9 bytes
    EXPECT_EQ(detect("<?xml vers"), cfXml); // 10 bytes
    EXPECT_EQ(detect(QByteArray()), cfNone);

    EXPECT_EQ(detect("garbage<?xml version=\"1.0\"?>", 7), cfXml);
    EXPECT_EQ(detect("garbage" + binaryTemplate(), 7), cfBinaryTemplate);
    EXPECT_EQ(detect("xx" + preparedReport(), 2), cfPreparedReport);
    EXPECT_EQ(detect("<?xml version=\"1.0\"?>", 1), cfNone);

    // Fewer than the needed bytes after the position: the tests say no
    // without reading.
    QByteArray data = "garbage" + binaryTemplate();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(8);
    EXPECT_FALSE(IsBinaryReportStream(buffer));
    EXPECT_EQ(buffer.pos(), 8);
    buffer.seek(7);
    EXPECT_TRUE(IsBinaryReportStream(buffer));
    EXPECT_FALSE(IsBinaryStaticReportStream(buffer));
    EXPECT_EQ(buffer.pos(), 7);

    // 23 bytes are the 4-byte length, the 15-byte name and 4 bytes of data. From position 1 only
    // 22 are left.
    QByteArray prepared = preparedReport().left(23);
    QBuffer p(&prepared);
    p.open(QIODevice::ReadOnly);
    EXPECT_TRUE(IsBinaryStaticReportStream(p));
    p.seek(1);
    EXPECT_FALSE(IsBinaryStaticReportStream(p));

    // A buffer that was not opened yields cfNone, not an error.
    QBuffer closed;
    EXPECT_EQ(DetectContentFormat(closed), cfNone);
}
