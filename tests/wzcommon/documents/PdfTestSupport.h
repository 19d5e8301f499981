#pragma once

// Helpers of the PDF writer tests: a document written into memory, and the
// pieces of a written file that the tests look at.

#include "wzcommon/documents/wzPDFDocument.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace tabulix::test {

// A PDF document on an in-memory buffer.
struct MemoryPdf {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    std::unique_ptr<TwzPDFDocument> doc;

    MemoryPdf()
    {
        buffer.open(QIODevice::WriteOnly);
        doc = std::make_unique<TwzPDFDocument>(&buffer);
    }
    // Header on an A4 page with 20-point margins.
    void header(bool compress = false, bool unicode = false, const QString &title = QStringLiteral("T"))
    {
        doc->WriteHeader(compress, unicode, 842, 595, 20, 20, 20, 20, QStringLiteral("Author"),
                         QStringLiteral("Producer"), QStringLiteral("Creator"), title);
    }
    QByteArray finish()
    {
        doc->WriteFooter();
        return bytes;
    }
};

// The body of object `number` (between "n 0 obj" and "endobj"); empty when absent.
QByteArray pdfObject(const QByteArray &pdf, int number);
// The data of the stream in object `number` (uncompressed documents).
QByteArray pdfStreamData(const QByteArray &pdf, int number);
// Every byte offset in the cross-reference table, in object order.
QList<qint64> xrefOffsets(const QByteArray &pdf);

} // namespace tabulix::test
