/*
 * Splits connection strings into items that hold positions in the original text, so that callers
 * can cut out or remove a piece exactly as it was written. The finding and unquoting functions
 * work on those items, and the quoting functions do the reverse for values written into a new
 * string. QtOdbcDatabaseName reshapes a finished ODBC text for Qt, and the data-link functions
 * fetch a connection string from a file. Positions are valid only for the very string that was
 * parsed.
 */
#include "platform/data/AdoConnectionString.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulix {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// End (exclusive) of a value opened by `open` at `at`; an unclosed value
// runs to `to`.
qsizetype quotedEnd(const QString &text, qsizetype at, qsizetype to)
{
    // Any opener other than a brace is taken as a double quote, so the caller checks the character
    // first.
    const QChar close = text[at] == u'{' ? QChar(u'}') : QChar(u'"');
    for (qsizetype k = at + 1; k < to; ++k) {
        if (text[k] != close)
            continue;
        // A doubled closer is data: in {a}}b} the pair at 2 and 3 is skipped and the end is 6,
        // just past the last brace.
        if (k + 1 < to && text[k + 1] == close) {
            ++k;
            continue;
        }
        return k + 1;
    }
    return to;
}

// Appends the items between from and to in text order. For "DSN=x;UID=y" the first has KeyStart 0,
// ValueStart 4, ValueEnd 5 and ItemEnd 6, and the next begins at 6. Each pass moves pos forward,
// so the loop ends on malformed text too.
void parseRange(const QString &text, qsizetype from, qsizetype to, bool nested, QList<TConnectionStringItem> &out)
{
    qsizetype pos = from;
    while (pos < to) {
        while (pos < to && (isSpaceOrTab(text[pos]) || text[pos] == u';'))
            ++pos;
        if (pos >= to)
            break;
        qsizetype eq = pos;
        while (eq < to && text[eq] != u'=' && text[eq] != u';')
            ++eq;
        if (eq >= to || text[eq] == u';') {
            pos = eq + 1; // a word without "=", such as an ISAM name
            continue;
        }
        TConnectionStringItem item;
        item.Key = text.mid(pos, eq - pos).trimmed();
        item.KeyStart = pos;
        item.ValueStart = eq + 1;
        item.Nested = nested;
        // ValueStart stays right after the "=", so blanks before an opening quote are part of the
        // raw value; w only finds that quote.
        qsizetype w = item.ValueStart;
        while (w < to && isSpaceOrTab(text[w]))
            ++w;
        qsizetype sep;
        bool quoted = false;
        if (w < to && (text[w] == u'{' || text[w] == u'"')) {
            quoted = true;
            item.ValueEnd = quotedEnd(text, w, to);
            // The separator is searched from behind the closing quote, so a ";" inside the value
            // does not end the item. Text between the quote and the separator belongs to no value.
            sep = item.ValueEnd;
            while (sep < to && text[sep] != u';')
                ++sep;
        } else {
            sep = item.ValueStart;
            while (sep < to && text[sep] != u';')
                ++sep;
            item.ValueEnd = sep;
        }
        item.ItemEnd = sep < to ? sep + 1 : to;
        out.append(item);
        // The recursion runs over the same text instead of a copy, so nested positions need no
        // shift. Nested items follow their outer item in the list; the range leaves out the
        // closing quote if there is one.
        if (quoted && text[w] == u'"'
            && item.Key.compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) == 0)
            parseRange(text, w + 1,
                       item.ValueEnd > w + 1 && text[item.ValueEnd - 1] == u'"' ? item.ValueEnd - 1 : item.ValueEnd,
                       true, out);
        pos = item.ItemEnd;
    }
}

// Lets callers pass a key as it appears in a string: ";UID=" becomes "UID".
QString normalizedKey(const QString &key)
{
    QString k = key.trimmed();
    if (k.startsWith(u';'))
        k.remove(0, 1);
    if (k.endsWith(u'='))
        k.chop(1);
    return k.trimmed();
}

bool valueHasLineBreak(const QString &value)
{
    return value.contains(u'\n') || value.contains(u'\r');
}

// The closing character is doubled inside.
QString quoted(const QString &value, QChar open, QChar close)
{
    if (valueHasLineBreak(value))
        throw EConvertError(QStringLiteral("A user name or password cannot contain a line break."));
    if (value.isEmpty())
        return value;
    // The closer is doubled so that quotedEnd does not stop early: p}w in braces becomes {p}}w}.
    QString inner = value;
    inner.replace(close, QString(2, close));
    return open + inner + close;
}

} // namespace

QList<TConnectionStringItem> ParseConnectionStringItems(const QString &text)
{
    QList<TConnectionStringItem> items;
    parseRange(text, 0, text.size(), false, items);
    return items;
}

const TConnectionStringItem *FindConnectionStringItem(const QList<TConnectionStringItem> &items, const QString &key)
{
    const QString k = normalizedKey(key);
    for (const TConnectionStringItem &item : items)
        if (item.Key.compare(k, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

QString UnquoteConnectionStringValue(const QString &raw)
{
    const QString t = raw.trimmed();
    // At least two characters are required, so that a lone quote is not taken for both opener and
    // closer.
    if (t.size() >= 2 && ((t.front() == u'{' && t.back() == u'}') || (t.front() == u'"' && t.back() == u'"'))) {
        const QString close = t.back() == u'}' ? QStringLiteral("}") : QStringLiteral("\"");
        QString inner = t.mid(1, t.size() - 2);
        inner.replace(close + close, close);
        return inner;
    }
    // An unquoted value comes back untrimmed; callers that want no blanks around it trim it
    // themselves.
    return raw;
}

QString QuoteOdbcValue(const QString &value)
{
    return quoted(value, u'{', u'}');
}

QString QuoteOleDbValue(const QString &value)
{
    return quoted(value, u'"', u'"');
}

namespace {

QString quotedWhenNeeded(const QString &value, QChar open, QChar close)
{
    // Checked before quoted() does, because its message speaks of credentials while this one shows
    // the value, with the breaks turned into blanks to keep it on one line.
    if (valueHasLineBreak(value))
        throw EConvertError(
            QStringLiteral("\"%1\" cannot be written into a connection string: it contains a line break.")
                .arg(QString(value).replace(u'\r', u' ').replace(u'\n', u' ')));
    static const QRegularExpression special(QStringLiteral("[;={}\"']|^\\s|\\s$"));
    return value.contains(special) ? quoted(value, open, close) : value;
}

} // namespace

QString OdbcValue(const QString &value)
{
    return quotedWhenNeeded(value, u'{', u'}');
}

QString OleDbValue(const QString &value)
{
    return quotedWhenNeeded(value, u'"', u'"');
}

QString QtOdbcDatabaseName(const QString &text)
{
    // MariaDB's driver cannot parse a text that ends with a separator when it
    // comes through the wide entry point Qt calls.
    QString odbcString = text;
    // Blanks and separators may alternate at the end, so both are removed in one loop.
    while (odbcString.endsWith(u';') || odbcString.endsWith(u' '))
        odbcString.chop(1);
    const QString upper = odbcString.toUpper();
    // Qt reads any name holding ".dsn" as a file data source and puts the key in front.
    if (upper.contains(QLatin1String(".DSN")))
        return upper.startsWith(QLatin1String("FILEDSN=")) ? odbcString.mid(8) : odbcString;
    if (upper.contains(QLatin1String("DRIVER=")) || upper.contains(QLatin1String("SERVER=")))
        return odbcString;
    const QList<TConnectionStringItem> items = ParseConnectionStringItems(odbcString);
    const TConnectionStringItem *dsn = FindConnectionStringItem(items, QStringLiteral("DSN"));
    if (!dsn)
        return odbcString;
    QString rest = odbcString;
    // "DSN=sales;UID=bob" loses its first ten characters and becomes "sales;UID=bob"; Qt then puts
    // "DSN=" in front again. The key moves to the front even if it stood later in the text.
    rest.remove(dsn->KeyStart, dsn->ItemEnd - dsn->KeyStart);
    const QString name = odbcString.mid(dsn->ValueStart, dsn->ValueEnd - dsn->ValueStart).trimmed();
    return rest.trimmed().isEmpty() ? name : name + u';' + rest;
}

bool IsDataLinkReference(const QString &text)
{
    return text.left(10).compare(QLatin1String("FILE NAME="), Qt::CaseInsensitive) == 0;
}

QString DataLinkPath(const QString &reference)
{
    QString path = reference.mid(10).trimmed();
    if (path.endsWith(u';') || path.endsWith(u'"'))
        path.chop(1);
    if (path.startsWith(u'"'))
        path.remove(0, 1);
    return path;
}

QString ReadDataLinkInitString(const QString &fileName)
{
    // Opened without waiting (a pipe would block), then judged by what was
    // opened: only a regular file of bounded size is read.
    const QByteArray native = QFile::encodeName(fileName);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    // Closes the descriptor on every way out, including the exceptions below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the open descriptor and not the path, so the answer holds for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw EFOpenError(QStringLiteral("The data-link file \"%1\" is not a regular file.").arg(fileName));
    QByteArray bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal may interrupt the read before any data arrives; that is no failure, so the read
        // is repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EFOpenError(QStringLiteral("Cannot read file \"%1\". %2")
                                  .arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
        if (got == 0)
            break;
        // Tested before appending and on the bytes really read, so the limit also holds for a file
        // that grows after fstat.
        if (bytes.size() + got > kMaxDataLinkFileSize)
            throw EFOpenError(QStringLiteral("The data-link file \"%1\" is larger than %2 KB.")
                                  .arg(fileName)
                                  .arg(kMaxDataLinkFileSize / 1024));
        bytes.append(buffer, got);
    }
    const QString text = TEncoding::DecodeText(bytes);
    bool inOleDb = false;
    for (const QString &raw : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QString line = raw.trimmed();
        if (line.compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) == 0) {
            inOleDb = true;
            continue;
        }
        if (inOleDb && !line.isEmpty() && !line.startsWith(u';')) {
            // Refusing a reference here keeps two data-link files from naming each other without
            // end, as the translator feeds this line back into itself.
            if (IsDataLinkReference(line))
                throw EFOpenError(QStringLiteral("The data-link file \"%1\" names another data-link file; a "
                                                 "data-link file must hold the connection string itself.")
                                      .arg(fileName));
            return line;
        }
    }
    // Without an init string the result is empty, which TranslateAdoConnectionString reports as an
    // empty connection string.
    return {};
}

} // namespace tabulix
