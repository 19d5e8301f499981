/*
 * Cuts pieces out of a written PDF held in memory by plain text search: pdfStreamData works on the
 * body that pdfObject finds, while xrefOffsets reads the last cross-reference table.
 */
#include "tests/wzcommon/documents/PdfTestSupport.h"

namespace tabulix::test {

QByteArray pdfObject(const QByteArray &pdf, int number)
{
    const QByteArray head = QByteArray::number(number) + " 0 obj\r\n";
    qsizetype at = 0;
    while ((at = pdf.indexOf(head, at)) >= 0) {
        // A hit counts only at the start of a line: "1 0 obj" is also found inside "11 0 obj",
        // where the character before it is a digit.
        if (at == 0 || pdf.at(at - 1) == '\n')
            break;
        ++at;
    }
    if (at < 0)
        return {};
    const qsizetype start = at + head.size();
    const qsizetype end = pdf.indexOf("endobj\r\n", start);
    return pdf.mid(start, end - start);
}

QByteArray pdfStreamData(const QByteArray &pdf, int number)
{
    const QByteArray body = pdfObject(pdf, number);
    const qsizetype start = body.indexOf("stream\r\n");
    const qsizetype end = body.lastIndexOf("endstream");
    if (start < 0 || end < 0)
        return {};
    return body.mid(start + 8, end - start - 8);
}

QList<qint64> xrefOffsets(const QByteArray &pdf)
{
    QList<qint64> result;
    const qsizetype xref = pdf.lastIndexOf("\r\nxref\r\n");
    if (xref < 0)
        return result;
    const QList<QByteArray> lines = pdf.mid(xref + 2).split('\n');
    // "xref", "0 n", the free entry, then the objects.
    const int count = lines.value(1).trimmed().split(' ').value(1).toInt() - 1;
    for (int i = 0; i < count; ++i)
        result.append(lines.value(3 + i).left(10).toLongLong());
    return result;
}

} // namespace tabulix::test
