#pragma once

// Items of an OLE DB or ODBC connection string: "key=value" separated by
// ";". A value may be enclosed in braces (ODBC) or double quotes (OLE DB),
// with the closing character doubled inside; such a value may hold ";". The
// items of a quoted "Extended Properties" value are listed as well, so that
// the keys of an ODBC string wrapped in it are found.

#include <QList>
#include <QString>

namespace tabulix {

struct TConnectionStringItem {
    QString Key; // trimmed, as written
    qsizetype KeyStart = 0;
    qsizetype ValueStart = 0; // right after "="; equal to ValueEnd for an empty value
    qsizetype ValueEnd = 0;   // the raw value, quotes included
    qsizetype ItemEnd = 0;    // after the ";" that closes the item, if any
    bool Nested = false;      // inside an Extended Properties value
};

QList<TConnectionStringItem> ParseConnectionStringItems(const QString &text);
// The first item with that key (letter case ignored, "=" and a leading ";"
// of the key ignored); null when absent.
const TConnectionStringItem *FindConnectionStringItem(const QList<TConnectionStringItem> &items, const QString &key);
// The value without its braces or double quotes, doubled closers undone.
QString UnquoteConnectionStringValue(const QString &raw);
// A credential for a string: "{...}" for ODBC keys, "\"...\"" for OLE DB
// keys, the closing character doubled. Raises EConvertError for a line
// break, which no connection string can carry. Empty stays empty.
QString QuoteOdbcValue(const QString &value);
QString QuoteOleDbValue(const QString &value);
// A path or name written into a string: quoted as above only when it would
// otherwise be misread (";", "=", a brace or quote, leading or trailing
// blanks), so plain values stay as they are. Raises EConvertError for a
// line break.
QString OdbcValue(const QString &value);
QString OleDbValue(const QString &value);

// The database name that makes Qt's ODBC driver hand the driver manager
// exactly that ODBC text, without separators at its end: Qt prefixes "DSN="
// unless the name names a driver or a server, so a data-source text is given
// as "name;rest", and "FILEDSN=" to a name holding ".dsn".
QString QtOdbcDatabaseName(const QString &odbcString);

// "FILE NAME=" + path of a data-link (".udl") file.
bool IsDataLinkReference(const QString &text);
// The path of a data-link reference: one final ";" or double quote dropped.
QString DataLinkPath(const QString &reference);
// The init string of a data-link file: the first line after "[oledb]" that
// is not a comment. Raises EFOpenError, naming the file, when it cannot be
// read, is no regular file, is larger than kMaxDataLinkFileSize, or its init
// string names a data-link file in turn.
inline constexpr qsizetype kMaxDataLinkFileSize = 64 * 1024;
QString ReadDataLinkInitString(const QString &fileName);

} // namespace tabulix
