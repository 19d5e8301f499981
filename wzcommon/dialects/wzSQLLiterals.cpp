#include "wzcommon/dialects/wzSQLLiterals.h"

#include "platform/data/DbError.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/expressions/wzCalculator.h"

#include <QList>
#include <QLocale>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <iterator>

namespace tabulix {

namespace {

bool isQuotedType(TFieldType type)
{
    return IsTextDataType(type) || IsBooleanDataType(type);
}

bool isFirebirdFamily(TDBDrv drv)
{
    return drv == ddFB || drv == ddIB;
}

// The dialects whose date-time literal is the plain "YYYY-MM-DD hh:mm:ss".
bool plainDateTimeLiteral(TDBDrv drv)
{
    switch (drv) {
    case ddBdeStd:
    case ddSQL:
    case ddDBASE:
    case ddACCESS:
    case ddIB:
    case ddFB:
    case ddPGSQL:
    case ddRedshift:
    case ddORA:
    case ddMSSQL: return false;
    default: return true;
    }
}

// The separators a literal's mask names, whatever the user's settings say
// (a time separator "." or "-" would make another value of it).
FormatSettings literalSettings()
{
    FormatSettings fs = DefaultFormatSettings();
    fs.DateSeparator = QLatin1Char('/');
    fs.TimeSeparator = QLatin1Char(':');
    fs.DecimalSeparator = QLatin1Char('.');
    return fs;
}

// The literal of a value with milliseconds in the dialects whose own
// literal has no fraction but whose column keeps one; empty where the
// plain literal serves (no fraction, a plain ISO dialect, or a column that
// holds whole seconds only: Oracle's DATE, Access, dBase).
QString millisecondLiteral(TFieldType type, TDBDrv drv, TDateTime value)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    if (msec == 0 || type == ftDate)
        return QString();
    const FormatSettings fs = literalSettings();
    const auto text = [&](const char *mask) { return FormatDateTime(QLatin1String(mask), value, fs); };
    // A named result: with the string builder on, the sum would outlive the
    // text it reads.
    const auto quote = [](const QString &literal) -> QString {
        return QLatin1Char('\'') + literal + QLatin1Char('\'');
    };
    switch (drv) {
    case ddPGSQL:
    case ddRedshift:
        return QStringLiteral("to_timestamp('") + text("dd/mm/yyyy hh:nn:ss.zzz")
               + QStringLiteral("', 'dd/mm/yyyy hh24:mi:ss.ms')");
    case ddIB:
    case ddFB:
        if (type == ftTime)
            return quote(text("hh:nn:ss.zzz"));
        if (type == ftDateTime || type == ftTimeStamp)
            return quote(text("yyyy-mm-dd hh:nn:ss.zzz"));
        return QString();
    case ddMSSQL:
        // Its DATETIME keeps three hundredths of a second and rounds
        // 23:59:59.999 up to the next day; the last tick of the day is .997.
        if (type != ftTime && hour == 23 && minute == 59 && second == 59 && msec == 999)
            return quote(text("yyyymmdd hh:nn:ss") + QStringLiteral(".997"));
        return quote(text("yyyymmdd hh:nn:ss.zzz"));
    case ddORA:
        // Only its TIMESTAMP columns keep a fraction.
        if (type != ftTimeStamp && type != ftOraTimeStamp)
            return QString();
        return QStringLiteral("to_timestamp('") + text("dd/mm/yyyy hh:nn:ss.zzz")
               + QStringLiteral("', 'DD/MM/RRRR HH24:MI:SS.FF3')");
    default: return QString();
    }
}

QString dateTimeLiteral(TFieldType type, TDateTime value, const TSQLLiteralTarget &target)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    const bool milliseconds = msec != 0;
    const FormatSettings fs = literalSettings();
    const TDBDrv drv = target.Drv;
    if (!target.Copy) {
        // The dialects with a plain date-time literal would give a time
        // column the day 1899-12-30 with it, which a time column does not
        // read back.
        if (type == ftTime && (plainDateTimeLiteral(drv) || drv == ddPGSQL || drv == ddRedshift))
            return QLatin1Char('\'')
                   + FormatDateTime(milliseconds ? QStringLiteral("hh:nn:ss.zzz") : QStringLiteral("hh:nn:ss"), value,
                                    fs)
                   + QLatin1Char('\'');
        // Milliseconds are kept where the literal is the plain ISO text, and
        // in the dialects whose columns hold them.
        if (milliseconds && type != ftDate && plainDateTimeLiteral(drv))
            return QLatin1Char('\'') + FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), value, fs)
                   + QLatin1Char('\'');
        const QString fraction = millisecondLiteral(type, drv, value);
        return fraction.isEmpty() ? DateTimeToSQLLiteral(type, drv, value) : fraction;
    }
    switch (type) {
    case ftDate: return FormatDateTime(QStringLiteral("DD/MM/YYYY"), value, fs);
    case ftTime:
        return FormatDateTime(milliseconds ? QStringLiteral("hh:nn:ss.zzz") : QStringLiteral("hh:nn:ss"), value, fs);
    case ftTimeStamp:
    case ftOraTimeStamp: return FormatDateTime(QStringLiteral("DD/MM/YYYY hh:nn:ss.zzz"), value, fs);
    default:
        return FormatDateTime(milliseconds ? QStringLiteral("DD/MM/YYYY hh:nn:ss.zzz")
                                           : QStringLiteral("DD/MM/YYYY hh:nn:ss"),
                              value, fs);
    }
}

// Replaces each of the characters with its escape, in this order.
QString copyEscaped(QString text)
{
    // The backslash escapes in COPY text, so it is doubled first.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    text.replace(QLatin1Char('\b'), QStringLiteral("\\b"));
    text.replace(QLatin1Char('\f'), QStringLiteral("\\f"));
    text.replace(QLatin1Char('\v'), QStringLiteral("\\v"));
    return text;
}

// Firebird's lengths are bytes of the connection's character set: a
// literal holds at most 16,383 characters in UTF8, a joined text at most
// 32,765 bytes ("Concatenation overflow"). A longer text goes as pieces of
// at most 8,000 bytes, and past 32,765 bytes as text blobs, which have no
// such limit.
constexpr qsizetype kFirebirdPieceBytes = 8000;
constexpr qsizetype kFirebirdStringBytes = 32765;
// Oracle's literal holds at most 4,000 bytes, and a line of its script
// tool at most 2,499: each piece goes on a line of its own, spelt out in at
// most 2,400 bytes.
constexpr qsizetype kOracleLiteralBytes = 4000;
constexpr qsizetype kOraclePieceWritten = 2400;

qsizetype utf8Width(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

// How many bytes a character of a value takes in an Oracle literal: a
// quote is doubled, a line end or NUL spelt as "' || CHR(13) || '".
qsizetype oracleWritten(QChar c)
{
    if (c == QLatin1Char('\''))
        return 2;
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
        return 17;
    return utf8Width(c);
}

qsizetype oneEach(QChar)
{
    return 1;
}

// Cuts a text into pieces of at most maxBytes bytes in UTF-8 and maxWritten
// characters as written; a piece never ends inside a surrogate pair.
QStringList piecesOf(const QString &value, qsizetype maxBytes, qsizetype maxWritten, qsizetype (*written)(QChar))
{
    QStringList pieces;
    qsizetype start = 0;
    qsizetype bytes = 0;
    qsizetype width = 0;
    for (qsizetype at = 0; at < value.size();) {
        const bool pair = value.at(at).isHighSurrogate() && at + 1 < value.size() && value.at(at + 1).isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype size = pair ? 4 : utf8Width(value.at(at));
        const qsizetype shown = pair ? size : written(value.at(at));
        if (at > start && (bytes + size > maxBytes || width + shown > maxWritten)) {
            pieces << value.mid(start, at - start);
            start = at;
            bytes = 0;
            width = 0;
        }
        bytes += size;
        width += shown;
        at += units;
    }
    if (start < value.size())
        pieces << value.mid(start);
    return pieces;
}

// Joins the items pairwise, ((a || b) || (c || d)): each level copies the
// text once, where a chain would copy it once per piece.
QString joinedInTree(QStringList items)
{
    while (items.size() > 1) {
        QStringList next;
        for (qsizetype i = 0; i < items.size(); i += 2)
            next << (i + 1 < items.size()
                         ? QLatin1Char('(') + items.at(i) + QStringLiteral(" || ") + items.at(i + 1) + QLatin1Char(')')
                         : items.at(i));
        items = next;
    }
    return items.isEmpty() ? QString() : items.first();
}

// Firebird takes a long chain of ASCII_CHAR pieces very slowly (seconds
// for a memo of a few thousand lines): a text of more line ends and NULs
// than this goes as one literal in which each stands as a control character
// the text does not hold, put back by REPLACE. Empty where the chain serves
// or no such character is left.
constexpr qsizetype kFirebirdChainedCharacters = 16;

QString firebirdReplaced(const QString &value)
{
    const QChar spelt[] = {QLatin1Char('\r'), QLatin1Char('\n'), QChar(0)};
    qsizetype count = 0;
    for (const QChar c : value)
        count += c == spelt[0] || c == spelt[1] || c == spelt[2];
    if (count <= kFirebirdChainedCharacters)
        return QString();
    // Control characters a script carries as they are (no tab, line end,
    // NUL or end-of-file mark).
    static const char16_t marks[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0E, 0x0F, 0x10, 0x11, 0x12,
                                     0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
    QString literal = value;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    QList<QPair<QChar, QChar>> replaced;
    size_t next = 0;
    for (const QChar c : spelt) {
        if (!value.contains(c))
            continue;
        while (next < std::size(marks) && value.contains(QChar(marks[next])))
            ++next;
        if (next == std::size(marks))
            return QString();
        const QChar mark(marks[next++]);
        literal.replace(c, mark);
        replaced.append({mark, c});
    }
    QString expression = QLatin1Char('\'') + literal + QLatin1Char('\'');
    for (const auto &[mark, c] : replaced)
        expression = QStringLiteral("REPLACE(") + expression + QStringLiteral(", ASCII_CHAR(")
                     + QString::number(mark.unicode()) + QStringLiteral("), ASCII_CHAR(") + QString::number(c.unicode())
                     + QStringLiteral("))");
    return expression;
}

// One literal of a text, with the escapes and spelt-out characters its
// dialect's script tool needs.
QString quotedPiece(QString value, const TSQLLiteralTarget &target)
{
    const QChar nul(0);
    const TDBDrv drv = target.Drv;
    // PostgreSQL's texts cannot hold a NUL character in any spelling.
    if ((drv == ddPGSQL || drv == ddRedshift) && value.contains(nul))
        throw EDatabaseError(
            (target.CellName ? target.CellName() : QString())
            + QStringLiteral(": the text holds a NUL character, which a PostgreSQL text cannot hold."));
    if (target.Copy)
        return copyEscaped(value);
    // MySQL reads a backslash in a string as an escape. Its client drops a
    // carriage return before a line feed of the script, so both are written
    // as escapes and no line end stays inside a literal; its client stops at
    // a NUL byte, which goes as \0.
    if (drv == ddMYSQL || drv == ddMariaDB) {
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
        value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        value.replace(nul, QStringLiteral("\\0"));
    }
    // The SQLite shell reads a carriage return inside a literal as part of a
    // line end and drops it, and ends a line at a NUL byte. Such a text is
    // written as its UTF-8 bytes: one expression however many lines it has
    // (a chain of char(13) pieces is refused past a thousand).
    if (drv == ddSQLite && (value.contains(QLatin1Char('\r')) || value.contains(nul)))
        return QStringLiteral("CAST(X'") + QString::fromLatin1(value.toUtf8().toHex().toUpper())
               + QStringLiteral("' AS TEXT)");
    if (drv == ddFB) {
        const QString replaced = firebirdReplaced(value);
        if (!replaced.isEmpty())
            return replaced;
    }
    QString literal = QLatin1Char('\'') + value.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    // Firebird's and Oracle's script tools read line ends inside a literal
    // as their own line ends (Oracle's ends a statement at an empty line);
    // they are spelt out so the value stays as it was. So is a NUL, at which
    // the tools end the line.
    if ((isFirebirdFamily(drv) || drv == ddORA)
        && (literal.contains(QLatin1Char('\r')) || literal.contains(QLatin1Char('\n')) || literal.contains(nul))) {
        const QString chr = drv == ddORA ? QStringLiteral("CHR") : QStringLiteral("ASCII_CHAR");
        literal.replace(QLatin1Char('\r'), QStringLiteral("' || ") + chr + QStringLiteral("(13) || '"));
        literal.replace(QLatin1Char('\n'), QStringLiteral("' || ") + chr + QStringLiteral("(10) || '"));
        literal.replace(nul, QStringLiteral("' || ") + chr + QStringLiteral("(0) || '"));
    }
    // SQL Server's script tools end a batch at a line that is only GO, even
    // inside a literal; a value's line ends are spelt out, so no line of the
    // value starts a line of the script. A NUL goes the same way.
    if ((drv == ddMSSQL || drv == ddMSSQLCE)
        && (literal.contains(QLatin1Char('\r')) || literal.contains(QLatin1Char('\n')) || literal.contains(nul))) {
        literal.replace(QLatin1Char('\r'), QStringLiteral("' + CHAR(13) + '"));
        literal.replace(QLatin1Char('\n'), QStringLiteral("' + CHAR(10) + '"));
        literal.replace(nul, QStringLiteral("' + CHAR(0) + '"));
        // Pieces that are no large type join to at most 8000 bytes, the rest
        // cut off; a long value starts from a large type.
        if (drv == ddMSSQL && value.size() > 2000)
            literal.prepend(QStringLiteral("CAST('' AS NVARCHAR(MAX)) + "));
    }
    return literal;
}

enum class NonFinite { No, NaN, Infinity, MinusInfinity };

// NaN and the infinities as a float's text spells them ("NAN", "-INF",
// "Infinity"); IsNumberText takes them as numbers.
NonFinite nonFiniteOf(const QString &text)
{
    QString t = text.trimmed().toLower();
    const bool minus = t.startsWith(QLatin1Char('-'));
    if (minus || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    if (t == QLatin1String("nan"))
        return NonFinite::NaN;
    if (t == QLatin1String("inf") || t == QLatin1String("infinity"))
        return minus ? NonFinite::MinusInfinity : NonFinite::Infinity;
    return NonFinite::No;
}

// NaN or an infinity in the dialect's own spelling; a dialect that cannot
// hold the value refuses it naming the cell.
QString nonFiniteLiteral(NonFinite kind, const QString &value, const TSQLLiteralTarget &target)
{
    const TDBDrv drv = target.Drv;
    const bool nan = kind == NonFinite::NaN;
    const bool minus = kind == NonFinite::MinusInfinity;
    if (drv == ddPGSQL || drv == ddRedshift) {
        const QString word = nan     ? QStringLiteral("NaN")
                             : minus ? QStringLiteral("-Infinity")
                                     : QStringLiteral("Infinity");
        return target.Copy ? word : QLatin1Char('\'') + word + QLatin1Char('\'');
    }
    if (drv == ddORA)
        return nan ? QStringLiteral("BINARY_DOUBLE_NAN")
                   : (minus ? QStringLiteral("-") : QString()) + QStringLiteral("BINARY_DOUBLE_INFINITY");
    // SQLite's REAL holds the infinities (a literal past the largest double
    // reads as one) but turns a NaN into null.
    if (drv == ddSQLite && !nan)
        return minus ? QStringLiteral("-9e999") : QStringLiteral("9e999");
    const QString dialect = isFirebirdFamily(drv) ? QStringLiteral("Firebird") : QStringLiteral("the target");
    throw EDatabaseError((target.CellName ? target.CellName() : QString())
                         + QStringLiteral(": \"%1\" is no number %2 can hold.").arg(value, dialect));
}

// Oracle reads a number literal as a NUMBER, whose range is narrower than a
// double's: a BINARY_DOUBLE or BINARY_FLOAT column gets its own literal.
QString oracleFloatSuffix(const TSQLLiteralTarget &target)
{
    const QString type = target.ColumnType.trimmed().toUpper();
    if (type.startsWith(QLatin1String("BINARY_DOUBLE")))
        return QStringLiteral("d");
    if (type.startsWith(QLatin1String("BINARY_FLOAT")))
        return QStringLiteral("f");
    return QString();
}

// A value written without quotes must read as a number, else it could
// change the statement.
QString bareLiteral(TFieldType type, const QString &value, const TSQLLiteralTarget &target)
{
    if (IsNumberText(value, true)) {
        if (const NonFinite kind = nonFiniteOf(value); kind != NonFinite::No)
            return IsNumericDataType(type) ? nonFiniteLiteral(kind, value, target) : SQLTextLiteral(value, target);
    }
    if (isFirebirdFamily(target.Drv) && IsNumericDataType(type)) {
        // Only finite numbers have a Firebird literal; a text such as NaN or
        // INF would fail at the server.
        if (value.trimmed().isEmpty())
            return target.Copy ? QStringLiteral("\\N") : QStringLiteral("null");
        const QString number = IsNumberText(value, true) ? FirebirdNumberLiteral(value) : QString();
        if (number.isEmpty())
            throw EDatabaseError((target.CellName ? target.CellName() : QString())
                                 + QStringLiteral(": \"%1\" is no number Firebird can hold.").arg(value));
        return number;
    }
    if (!IsNumberText(value, true))
        return SQLTextLiteral(value, target);
    if (target.Drv == ddORA && !target.Copy)
        return value.trimmed() + oracleFloatSuffix(target);
    return value;
}

} // namespace

qsizetype SQLUtf8Length(QStringView Text)
{
    qsizetype bytes = 0;
    for (qsizetype at = 0; at < Text.size(); ++at) {
        if (Text.at(at).isHighSurrogate() && at + 1 < Text.size() && Text.at(at + 1).isLowSurrogate()) {
            bytes += 4;
            ++at;
        } else {
            bytes += utf8Width(Text.at(at));
        }
    }
    return bytes;
}

qsizetype SQLStatementLimit(TDBDrv Drv)
{
    // Firebird 3's isql: "SQL statement is too long. Maximum size is
    // 10485760 bytes."
    return Drv == ddFB ? qsizetype(10485760) : 0;
}

qsizetype SQLLineLimit(TDBDrv Drv)
{
    // Oracle's script tool: "Input is too long (> 2499 characters)".
    return Drv == ddORA ? qsizetype(2499) : 0;
}

QString SQLTextLiteral(const QString &Value, const TSQLLiteralTarget &Target)
{
    if (Target.Copy)
        return quotedPiece(Value, Target);
    if (isFirebirdFamily(Target.Drv)) {
        const qsizetype bytes = SQLUtf8Length(Value);
        if (bytes <= kFirebirdPieceBytes)
            return quotedPiece(Value, Target);
        QStringList pieces = piecesOf(Value, kFirebirdPieceBytes, kFirebirdPieceBytes, oneEach);
        // InterBase has no text blobs to join.
        const bool blobs = Target.Drv == ddFB && bytes > kFirebirdStringBytes;
        for (QString &piece : pieces) {
            piece = quotedPiece(piece, Target);
            if (blobs)
                piece = QStringLiteral("CAST(") + piece + QStringLiteral(" AS BLOB SUB_TYPE TEXT CHARACTER SET UTF8)");
        }
        return blobs ? joinedInTree(pieces) : pieces.join(QStringLiteral(" || "));
    }
    if (Target.Drv == ddORA) {
        qsizetype written = 0;
        for (const QChar c : Value)
            written += oracleWritten(c);
        const bool clob = SQLUtf8Length(Value) > kOracleLiteralBytes;
        if (clob || written > kOraclePieceWritten) {
            QStringList pieces = piecesOf(Value, kOracleLiteralBytes, kOraclePieceWritten, oracleWritten);
            for (QString &piece : pieces)
                piece = clob ? QStringLiteral("TO_CLOB(") + quotedPiece(piece, Target) + QLatin1Char(')')
                             : quotedPiece(piece, Target);
            return pieces.join(QStringLiteral(" ||") + Target.LineEnd);
        }
    }
    return quotedPiece(Value, Target);
}

// Firebird reads the digits of a number literal as one 64-bit integer and
// refuses a scale (exponent less the digits after the point) below -308:
// "12345678901234567890", "1.23456789012345678901" and
// "2.2250738585072014E-308" fail. Such a number goes as the shortest text of
// its double, and one whose scale is still too small as a product with a
// power of ten.
QString FirebirdNumberLiteral(const QString &Text)
{
    static const QRegularExpression shape(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?$"));
    const auto fits = [](const QRegularExpressionMatch &m) {
        QString digits = m.captured(2) + m.captured(3);
        while (digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        if (digits.size() > 19)
            return false;
        if (digits.size() == 19) {
            const QString limit = m.captured(1) == QLatin1String("-") ? QStringLiteral("9223372036854775808")
                                                                      : QStringLiteral("9223372036854775807");
            if (digits > limit)
                return false;
        }
        bool ok = true;
        const qint64 exponent = m.captured(4).isEmpty() ? 0 : m.captured(4).toLongLong(&ok);
        return ok && (digits.isEmpty() || exponent - m.captured(3).size() >= -308);
    };
    const QString trimmed = Text.trimmed();
    const QRegularExpressionMatch m = shape.match(trimmed);
    if (m.hasMatch() && (m.capturedLength(2) + m.capturedLength(3)) > 0 && fits(m))
        return trimmed;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return QString();
    const QString shortest = QString::number(value, 'e', QLocale::FloatingPointShortest).toUpper();
    const QRegularExpressionMatch s = shape.match(shortest);
    if (fits(s))
        return shortest;
    // A mantissa of n digits and an exponent e need e - (n - 1) >= -308.
    const int digits = int(s.captured(2).size() + s.captured(3).size());
    const int exponent = s.captured(4).toInt();
    const int shift = -308 - (exponent - (digits - 1));
    return QStringLiteral("(") + s.captured(1) + s.captured(2)
           + (s.captured(3).isEmpty() ? QString() : QLatin1Char('.') + s.captured(3)) + QLatin1Char('E')
           + QString::number(exponent + shift) + QStringLiteral(" * 1E-") + QString::number(shift) + QLatin1Char(')');
}

QString SQLValueLiteral(TFieldType Type, const QString &Text, TDateTime DateTime, const TSQLLiteralTarget &Target)
{
    const TDBDrv drv = Target.Drv;
    if (Type == ftBoolean && !Text.isEmpty()) {
        if (drv == ddDBASE)
            return bareLiteral(Type, Text, Target);
        const QString first = Text.left(1);
        const bool isTrue = first.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0;
        switch (drv) {
        case ddACCESS:
        case ddPGSQL:
        case ddRedshift: return isTrue ? QStringLiteral("true") : QStringLiteral("false");
        case ddFB:
            // Its BOOLEAN columns refuse a letter.
            return isTrue ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case ddMSSQL:
        case ddMSSQLCE:
        case ddMYSQL:
        case ddMariaDB:
        case ddSYBASE:
        case ddINFORMIX:
        case ddDB2:
        case ddSQLite: // a letter would be stored as text, and "F" read as true
            return isTrue ? QStringLiteral("1") : QStringLiteral("0");
        default: return SQLTextLiteral(first, Target);
        }
    }
    if (IsDateTimeDataType(Type))
        return dateTimeLiteral(Type, DateTime, Target);
    if (isQuotedType(Type))
        return SQLTextLiteral(Text, Target);
    return bareLiteral(Type, Text, Target);
}

} // namespace tabulix
