#pragma once

// The independent readers a journey checks its files with: sqlite3 for what
// the database holds, python's csv module, openpyxl, pdftotext and pdfinfo.
// Rows come back as their values joined by "|".

#include <QString>
#include <QStringList>

namespace tabulix::test {

// The rows sqlite3 answers to a query, NULL as an empty value.
QStringList sqliteRows(const QString &database, const QString &sql);
// The rows of a delimited text file as python's csv reader reads them.
QStringList readDelimited(const QString &file, QChar delimiter);
// The rows of the first sheet of a workbook as openpyxl reads them, each
// value as python prints it (None as empty).
QStringList readWorkbook(const QString &file);
// The rows of the first sheet of an OpenDocument spreadsheet as LibreOffice
// reads it (converted to CSV in a profile of its own under `scratch`).
QStringList readOpenDocument(const QString &file, const QString &scratch);
// The text of a PDF file in its layout; the number of its pages.
QString pdfText(const QString &file);
int pdfPages(const QString &file);
// The text of an HTML file without its tags, as python's HTML parser sees it.
QString htmlText(const QString &file);

} // namespace tabulix::test
