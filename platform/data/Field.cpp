/*
 * Turns the values database drivers deliver into one stored form per field type, and reads,
 * compares and writes them through fields. NormalizeFieldValue does the conversion, with fast
 * paths for common driver types and hand-written parsing for plain dates, and raises EConvertError
 * for what it cannot convert. A TField holds no value: it keeps its definition and an index, and
 * asks its data set for the value on each access. The typed getters convert that value again when
 * asked for another type, and every setter ends in SetValue, which hands the value to the data
 * set. TFieldDefs keeps the ordered list of definitions, searched by name without regard to case.
 */
#include "platform/data/Field.h"

#include "platform/data/DataSet.h"
#include "platform/data/FieldTypeInfo.h"

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberFormat.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tabulix {

namespace {

// Reads `count` digits at `at`; -1 when one is missing.
inline int digitsAt(QStringView text, qsizetype at, int count)
{
    // Checking the length first lets callers pass positions past the end of a short text; they get
    // -1 and never read outside it.
    if (at + count > text.size())
        return -1;
    const char16_t *p = text.utf16() + at;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        // The subtraction is unsigned, so characters below '0' wrap to huge numbers and the single
        // test against 9 rejects them as well. Only ASCII digits pass.
        const unsigned digit = unsigned(p[i]) - u'0';
        if (digit > 9)
            return -1;
        value = value * 10 + int(digit);
    }
    return value;
}

// Dates and timestamps of the form servers and SQLite files use are read by
// hand, since they are met once per value of every row; anything else is
// left to the general parser (invalid result).

constexpr qint64 kNoDay = std::numeric_limits<qint64>::min();
// The Julian day of 1970-01-01, which gregorianJulianDay also yields: year 1969 from March is era
// 4, year 369, day 306, so 4 * 146097 + 135080 + 1721120 = 2440588.
constexpr qint64 kUnixEpochJulianDay = 2440588;
constexpr qint64 kMSecsPerDay = 86400000;

// The Julian day of a Gregorian date by day arithmetic (whole 400-year eras,
// then days within the era counted from March), much cheaper than QDate's
// constructor;
// kNoDay for a date that does not exist, where that constructor gives an
// invalid date.
qint64 gregorianJulianDay(int year, int month, int day)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Also catches the -1 that digitsAt gives for a month or day with a missing digit, so
    // plainJulianDay need not test those itself. Year 0 is refused, as QDate has none.
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return kNoDay;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return kNoDay;
    // January and February count as the end of the year before, which puts the leap day last and
    // keeps it out of the month arithmetic below.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0 for March,
    // 31 for April, 61 for May. The integer division supplies the pattern of 30 and 31 days.
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    // Adds a leap day for each fourth year gone by and takes one back for each hundredth; the
    // four-hundredth is already part of the 146097 days of an era. For 2000-03-01 the era is 5 and
    // this is 0, giving day 2451605.
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Day 0 of era 0 is 0000-03-01, Julian day 1721120.
    return qint64(era) * 146097 + dayOfEra + 1721120;
}

// The Julian day of the "yyyy-MM-dd" that begins a text; kNoDay when it
// does not begin with one.
qint64 plainJulianDay(QStringView t)
{
    // The length test must come first, since the separators are then read by position. Text after
    // the tenth character is not looked at; callers decide what may follow.
    if (t.size() < 10 || t.at(4) != u'-' || t.at(7) != u'-')
        return kNoDay;
    const int year = digitsAt(t, 0, 4);
    if (year < 0)
        return kNoDay;
    return gregorianJulianDay(year, digitsAt(t, 5, 2), digitsAt(t, 8, 2));
}

// Ignores whatever follows the first ten characters, so a caller that must not lose a tail has to
// check the length beforehand.
QDate parsePlainDate(const QString &t)
{
    const qint64 day = plainJulianDay(t);
    return day == kNoDay ? QDate() : QDate::fromJulianDay(day);
}

// "yyyy-MM-dd", optionally followed by " " or "T" and "hh:mm", ":ss",
// ".zzz" (one to three digits) and "Z", as a UTC timestamp.
QDateTime parsePlainDateTime(QStringView t)
{
    const qint64 day = plainJulianDay(t);
    if (day == kNoDay)
        return QDateTime();
    qint64 msecsOfDay = 0;
    // A text of exactly ten characters is a date alone and stands for midnight. The tests are
    // ordered so that position 13 is read only once at least 16 characters are known to exist.
    if (t.size() > 10) {
        if ((t.at(10) != u' ' && t.at(10) != u'T') || t.size() < 16 || t.at(13) != u':')
            return QDateTime();
        const int hour = digitsAt(t, 11, 2), minute = digitsAt(t, 14, 2);
        int second = 0, ms = 0;
        qsizetype at = 16;
        if (at < t.size() && t.at(at) == u':') {
            // A missing digit makes this -1, which the range test below rejects. Advancing by
            // three may then pass the end of the text, and the comparison with its size fails as
            // well.
            second = digitsAt(t, at + 1, 2);
            at += 3;
            if (at < t.size() && t.at(at) == u'.') {
                int digits = 0;
                // Stops after three digits, so a finer fraction such as ".1234" leaves a tail and
                // the text goes to the general parser. Fewer digits are scaled up afterwards: ".5"
                // becomes 500 milliseconds, not 5.
                for (++at; at < t.size() && digitsAt(t, at, 1) >= 0 && digits < 3; ++at, ++digits)
                    ms = ms * 10 + (t.at(at).unicode() - u'0');
                if (digits == 0)
                    return QDateTime();
                for (; digits < 3; ++digits)
                    ms *= 10;
            }
        }
        // A "Z" names UTC, the zone every value here is kept in.
        if (at + 1 == t.size() && t.at(at) == u'Z')
            ++at;
        // Any unread rest, such as an offset "+02:00", gives an invalid result, so that nothing is
        // silently dropped and parseDateTimeText can try its other forms.
        if (at != t.size())
            return QDateTime();
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
            return QDateTime();
        msecsOfDay = ((hour * 60 + minute) * 60 + second) * 1000LL + ms;
    }
    // Days before 1970 give a negative difference, and the time of day is still added forwards
    // from that day's midnight.
    return QDateTime::fromMSecsSinceEpoch((day - kUnixEpochJulianDay) * kMSecsPerDay + msecsOfDay, Qt::UTC);
}

// Tries the forms in turn: the plain layout, ISO with a time, an ISO date alone, then the user's
// own settings. The result is invalid when none fits; the callers raise the error, as they know
// the field type.
QDateTime parseDateTimeText(const QString &text)
{
    const QDateTime plain = parsePlainDateTime(text);
    if (plain.isValid())
        return plain;
    QString t = text.trimmed();
    if (t.size() > 10 && t.at(10) == QLatin1Char(' '))
        t[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0), Qt::UTC);
    }
    if (!dt.isValid()) {
        // Text typed in the user's short date form.
        TDateTime value = 0;
        if (TryStrToDateTime(text.trimmed(), value))
            dt = DateTimeToQDateTime(value, Qt::UTC);
    }
    // Relabels the value as UTC without shifting its clock: "2024-05-01T10:00:00+02:00" is kept as
    // 10:00 UTC. Converting instead would change the time the user sees.
    if (dt.isValid())
        dt.setTimeSpec(Qt::UTC);
    return dt;
}

// A date of a year TDateTime does not span (a server's year BC or of five
// digits) as the servers write it, the era after it, rather than no text.
QString textBeyondDateTime(const QDate &date, const QTime *time)
{
    // The year is written without its sign because the suffix carries the era: year -44 comes out
    // as "0044-03-15 BC".
    QString text = QString::asprintf("%04d-%02d-%02d", std::abs(date.year()), date.month(), date.day());
    if (time)
        text += QLatin1Char(' ')
                + time->toString(time->msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
    if (date.year() < 0)
        text += QLatin1String(" BC");
    return text;
}

// A decimal's text as AsString gives it: with the decimal separator of the
// settings, the values of no number as FloatToStr writes them.
QString decimalString(const QString &plain)
{
    const QChar separator = DefaultFormatSettings().DecimalSeparator;
    // The last letter is enough to tell such values, as in "Infinity" and "NaN", from a number,
    // whose plain text does not end in a letter. They skip the separator replacement.
    if (!plain.isEmpty() && (plain.back() == QLatin1Char('y') || plain.back() == QLatin1Char('N')))
        return FloatToStr(DecimalTextToFloat(plain));
    if (separator == QLatin1Char('.'))
        return plain;
    QString text = plain;
    return text.replace(QLatin1Char('.'), separator);
}

// A stored decimal (its text, or a double) as a plain decimal text.
QString plainDecimalOf(const QVariant &v)
{
    // Text is returned as it stands, so its digits are not passed through a double and none are
    // lost.
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    return DecimalTextOfFloat(v.toDouble());
}

// Does not return, so callers need no value or branch after it. The message quotes the value as it
// arrived, before trimming or conversion.
[[noreturn]] void conversionFailed(const QVariant &value, TFieldType type)
{
    const char *what = type == ftBoolean         ? "boolean"
                       : IsIntegerDataType(type) ? "integer"
                       : IsFloatDataType(type)   ? "floating point"
                       : type == ftDate          ? "date"
                       : type == ftTime          ? "time"
                                                 : "date and time";
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(value.toString(), QLatin1String(what)));
}

} // namespace

// Names the usual form of a non-null value, not a guarantee. NormalizeFieldValue can still give an
// unsigned value for an integer above the signed range, and text for a decimal, so code that casts
// on this answer must check the actual type.
int StoredMetaTypeId(TFieldType type)
{
    // The branches of NormalizeFieldValue, in its order.
    if (type == ftBoolean)
        return QMetaType::Bool;
    if (IsIntegerDataType(type))
        return QMetaType::LongLong;
    if (IsFloatDataType(type))
        return QMetaType::Double;
    if (type == ftDate)
        return QMetaType::QDate;
    if (type == ftTime)
        return QMetaType::QTime;
    if (IsDateTimeDataType(type))
        return QMetaType::QDateTime;
    if (IsBinaryDataType(type))
        return QMetaType::QByteArray;
    return QMetaType::QString;
}

// Expects a QDateTime or a QString. Anything that is not a QDateTime is read as a QString without
// a check, so the caller must have tested the type first.
bool IsNormalizedSpecialValue(const QVariant &value)
{
    // Timestamps are kept in UTC; fixed-width text without its padding.
    if (value.typeId() == QMetaType::QDateTime)
        return static_cast<const QDateTime *>(value.constData())->timeSpec() == Qt::UTC;
    return !static_cast<const QString *>(value.constData())->endsWith(QLatin1Char(' '));
}

// Null of any kind becomes an invalid QVariant, and later code relies on that: the getters test
// isValid. The target type picks the branch and the incoming type picks the conversion within it;
// values already in the stored form are mostly returned as they are.
QVariant NormalizeFieldValue(TFieldType type, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const int id = value.metaType().id();
    if (type == ftBoolean) {
        if (id == QMetaType::QString) {
            // Text must spell a boolean: "TRUE" and " 1 " pass, while "2" or "yes" raises. Numbers
            // are looser, and the number 2 counts as true.
            const QString s = value.toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
                return true;
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
                return false;
            conversionFailed(value, type);
        }
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (id == QMetaType::Bool)
            return value.toBool();
        if (!ok)
            conversionFailed(value, type);
        return n != 0;
    }
    if (IsIntegerDataType(type)) {
        bool ok = false;
        qlonglong n = 0;
        // The common integer forms of the drivers directly: these are met
        // once per value of every row (PostgreSQL sends positive bigints
        // unsigned).
        if (id == QMetaType::Int)
            return qlonglong(*static_cast<const int *>(value.constData()));
        if (id == QMetaType::ULongLong || id == QMetaType::UInt) {
            // The cast must match the stored type exactly, as constData gives the raw storage and
            // a uint read as 64 bits would run past it.
            const qulonglong u = id == QMetaType::UInt ? *static_cast<const uint *>(value.constData())
                                                       : *static_cast<const qulonglong *>(value.constData());
            if (u <= qulonglong(std::numeric_limits<qlonglong>::max()))
                return qlonglong(u);
            // An unsigned 64-bit value above the signed range stays unsigned
            // rather than wrapping to a negative one.
            return u;
        }
        if (id == QMetaType::LongLong || id == QMetaType::Short || id == QMetaType::Long || id == QMetaType::SChar
            || id == QMetaType::Char) {
            return value.toLongLong();
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = value.toDouble();
            // Only whole numbers are accepted: 3.0 becomes 3 and 3.5 raises. The bound lies below
            // 2^63, about 9.22e18, so the cast that follows cannot overflow; NaN fails the first
            // test and infinity the second.
            if (d != std::trunc(d) || std::fabs(d) > 9.2e18)
                conversionFailed(value, type);
            n = qlonglong(d);
            ok = true;
        } else if (id == QMetaType::Bool) {
            n = value.toBool() ? 1 : 0;
            ok = true;
        } else {
            const QString text = value.toString().trimmed();
            // Signed first, then unsigned, so "9223372036854775808" is kept as an unsigned value
            // instead of failing. Negative text is settled by the first attempt.
            n = text.toLongLong(&ok);
            if (!ok) {
                const qulonglong u = text.toULongLong(&ok);
                if (ok)
                    return u;
            }
            // For other types QVariant's own conversion is the last resort. Text is left out
            // because it has just been tried and must raise.
            if (!ok && id != QMetaType::QString && id != QMetaType::QByteArray)
                n = value.toLongLong(&ok);
        }
        if (!ok)
            conversionFailed(value, type);
        return n;
    }
    if (IsDecimalDataType(type)) {
        // The server's digits as they came: a double would keep 17 of them.
        if (id == QMetaType::QString || id == QMetaType::QByteArray) {
            const QString text = value.toString();
            // Text that is already plain is returned as the same variant, without building a new
            // string. Other spellings are rewritten by TryDecimalText, so stored decimal text has
            // the one form the comparison and the getters expect.
            if (IsPlainDecimalText(text))
                return id == QMetaType::QString ? value : QVariant(text);
            QString plain;
            if (!TryDecimalText(text, plain))
                conversionFailed(value, type);
            return plain;
        }
        // Integers become text too, which keeps all digits of a 64-bit value where a double would
        // round beyond 2^53.
        if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::ULongLong
            || id == QMetaType::Short || id == QMetaType::UShort || id == QMetaType::Long || id == QMetaType::ULong)
            return value.toString();
        // A double is the value itself (a SQLite real, a value typed in):
        // turning it into text would cost every row and gain no digit.
        if (id == QMetaType::Double)
            return value;
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            conversionFailed(value, type);
        return d;
    }
    if (IsFloatDataType(type)) {
        if (id == QMetaType::Double)
            return value;
        bool ok = false;
        // Read in place: drivers that keep decimals as text (MySQL's at
        // high precision) hand over every real as text too.
        double d = id == QMetaType::QString
                       ? QStringView(*static_cast<const QString *>(value.constData())).trimmed().toDouble(&ok)
                       : value.toDouble(&ok);
        // The text is read with a point as the decimal mark whatever the user's settings are, so
        // "1,5" raises here.
        if (!ok)
            conversionFailed(value, type);
        return d;
    }
    if (type == ftDate) {
        if (id == QMetaType::QDate)
            return value;
        if (id == QMetaType::QDateTime)
            return value.toDateTime().date();
        // A number is taken as a TDateTime, counting days with the time as the fraction; only the
        // day part is kept.
        if (id == QMetaType::Double)
            return DateTimeToQDateTime(value.toDouble(), Qt::UTC).date();
        if (id == QMetaType::QString) {
            const QString &text = *static_cast<const QString *>(value.constData());
            // The length test matters because parsePlainDate ignores what follows the date. Longer
            // text goes to the full parser, which checks the time as well before it is dropped.
            if (text.size() == 10) {
                const QDate date = parsePlainDate(text);
                if (date.isValid())
                    return date;
            }
        }
        const QDateTime dt = parseDateTimeText(value.toString());
        if (!dt.isValid())
            conversionFailed(value, type);
        return dt.date();
    }
    if (type == ftTime) {
        if (id == QMetaType::QTime)
            return value;
        if (id == QMetaType::QDateTime)
            return value.toDateTime().time();
        if (id == QMetaType::Double)
            return DateTimeToQDateTime(value.toDouble(), Qt::UTC).time();
        // Only ISO times are read from text; a text holding a date and a time raises.
        QTime t = QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
        if (!t.isValid())
            conversionFailed(value, type);
        return t;
    }
    if (IsDateTimeDataType(type)) {
        QDateTime dt;
        if (id == QMetaType::QDateTime) {
            dt = value.toDateTime();
            // Keep the wall-clock time the server sent.
            dt = QDateTime(dt.date(), dt.time(), Qt::UTC);
        } else if (id == QMetaType::QDate) {
            dt = QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
        } else if (id == QMetaType::Double) {
            dt = DateTimeToQDateTime(value.toDouble(), Qt::UTC);
        } else {
            dt = parseDateTimeText(value.toString());
        }
        if (!dt.isValid())
            conversionFailed(value, type);
        return dt;
    }
    if (IsBinaryDataType(type)) {
        if (id == QMetaType::QByteArray)
            return value;
        // Text given to a binary field is stored as its UTF-8 bytes, the encoding AsBytes also
        // uses for text.
        return value.toString().toUtf8();
    }
    if (type == ftFixedChar || type == ftFixedWideChar) {
        // Fixed-width values come back padded (to bytes, by some servers);
        // the blanks are no part of the value.
        QString s = id == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
        // Only blanks at the end go; leading ones belong to the value. IsNormalizedSpecialValue
        // tests for the same condition, so the two must change together.
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    }
    if (id == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 gives "0.3", not
    // "0.30000000000000004".
    if (id == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    if (id == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return value.toString();
}

// Gives -1, 0 or 1. Nulls are equal to each other and come before every value, so sorting has a
// fixed place for them. The case flag affects text only.
int CompareFieldValues(const QVariant &a, const QVariant &b, bool caseInsensitive, TFieldType type)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int id = a.metaType().id();
    // Decimals held as text must be compared as numbers: as strings "10" would come before "9".
    // One side may be a double, which is turned into text first. Two doubles go on to the numeric
    // comparison at the end.
    if (IsDecimalDataType(type) && (id == QMetaType::QString || b.metaType().id() == QMetaType::QString))
        return CompareDecimalTexts(plainDecimalOf(a), plainDecimalOf(b));
    // One text operand is enough to compare both as text, so a number against a text follows
    // character order.
    if (id == QMetaType::QString || b.metaType().id() == QMetaType::QString) {
        const int c = QString::compare(a.toString(), b.toString(),
                                       caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (id == QMetaType::QByteArray) {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Values that have no order, such as NaN or types that cannot be compared, fall through both
    // tests and count as equal.
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    return 0;
}

// --- TFieldDefs ------------------------------------------------------------

const TFieldDef &TFieldDefs::operator[](int index) const
{
    if (index < 0 || index >= Count())
        throw EListError::indexOutOfBounds(index);
    return m_items.at(index);
}

TFieldDef &TFieldDefs::operator[](int index)
{
    if (index < 0 || index >= Count())
        throw EListError::indexOutOfBounds(index);
    return m_items[index];
}

// Names are not checked for duplicates; a repeated one is added, and IndexOf keeps finding the
// first. The reference points into the list, so it should not be held while more definitions are
// added.
TFieldDef &TFieldDefs::Add(const QString &name, TFieldType type, int size, bool required)
{
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    def.Required = required;
    // Counted from 1 and taken before the append: the first definition gets 1 although its index
    // is 0.
    def.FieldNo = Count() + 1;
    m_items.append(def);
    return m_items.last();
}

int TFieldDefs::IndexOf(const QString &name) const
{
    // Case folding keeps the length: a name of another length never
    // matches, and the folding compare is spared.
    for (int i = 0; i < Count(); ++i) {
        const QString &item = m_items.at(i).Name;
        if (item.size() == name.size() && item.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The pointer refers to the entry inside the list, which keeps ownership; it is null when no name
// matches.
const TFieldDef *TFieldDefs::Find(const QString &name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &m_items.at(i);
}

// --- TField ----------------------------------------------------------------

TField::TField(TDataSet *dataSet, const TFieldDef &def, int index)
    : m_dataSet(dataSet), m_def(def), m_index(index), m_readOnly(def.ReadOnly)
{
}

TAlignment TField::Alignment() const
{
    const TFieldType t = m_def.DataType;
    return IsIntegerDataType(t) || IsFloatDataType(t) ? taRightJustify : t == ftBoolean ? taCenter : taLeftJustify;
}

bool TField::IsBlob() const
{
    return IsBlobDataType(m_def.DataType);
}

bool TField::IsNull() const
{
    const QVariant &v = m_dataSet->FieldValueRef(m_index);
    // A variant can carry a type and still be null, so both tests are needed.
    return !v.isValid() || v.isNull();
}

QVariant TField::AsVariant() const
{
    return m_dataSet->FieldValue(m_index);
}

// Spares the copy AsVariant returns; use AsVariant where the value must outlive the data set's own
// reference.
const QVariant &TField::ValueRef() const
{
    return m_dataSet->FieldValueRef(m_index);
}

// Chooses the form by the type actually stored, not the declared one, and formats numbers, dates
// and times with the user's settings. The text is meant for people; AsDecimalText leaves the
// settings' decimal separator out.
QString TField::AsString() const
{
    const QVariant &v = m_dataSet->FieldValueRef(m_index);
    if (!v.isValid())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return FloatToStr(v.toDouble());
    case QMetaType::QDate: {
        const QDate date = v.toDate();
        // Dates outside the range TDateTime spans must be caught before the conversion; the other
        // dates take the settings' format.
        if (date.isValid() && !DateTimeHolds(date))
            return textBeyondDateTime(date, nullptr);
        return FormatDateTime(QStringLiteral("ddddd"), QDateToDateTime(date));
    }
    case QMetaType::QTime: return FormatDateTime(QStringLiteral("tt"), QTimeToDateTime(v.toTime()));
    case QMetaType::QDateTime: {
        const QDateTime dateTime = v.toDateTime();
        if (dateTime.isValid() && !DateTimeHolds(dateTime.date())) {
            const QTime time = dateTime.time();
            return textBeyondDateTime(dateTime.date(), &time);
        }
        return FormatDateTime(QStringLiteral("c"), QDateTimeToDateTime(dateTime));
    }
    // Each byte becomes one character, so any byte content gives text of the same length and
    // nothing fails to decode.
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray());
    // What QVariant's conversion gives, without looking the conversion up.
    case QMetaType::Int: return QString::number(*static_cast<const int *>(v.constData()));
    case QMetaType::LongLong: return QString::number(*static_cast<const qlonglong *>(v.constData()));
    case QMetaType::QString:
        // Only a decimal field has its point replaced; "1.5" in an ordinary text field is returned
        // unchanged.
        if (IsDecimalDataType(m_def.DataType))
            return decimalString(*static_cast<const QString *>(v.constData()));
        return *static_cast<const QString *>(v.constData());
    default: return v.toString();
    }
}

// Works for a field of any type by converting its value as a decimal. Both null and a value that
// is no number give an empty text, so the caller cannot tell them apart by the result.
QString TField::AsDecimalText() const
{
    const QVariant &v = m_dataSet->FieldValueRef(m_index);
    if (!v.isValid() || v.isNull())
        return QString();
    try {
        return plainDecimalOf(NormalizeFieldValue(ftFMTBcd, v));
    } catch (const EConvertError &) {
        // Ignored: a value that is no number has no decimal text.
        return QString();
    }
}

int TField::AsInteger() const
{
    // Goes through the 64-bit getter so that the range can be checked before narrowing: 2147483648
    // raises instead of turning negative.
    const qint64 v = AsLargeInt();
    if (v < INT_MIN || v > INT_MAX)
        throw EConvertError(
            QStringLiteral("Value %1 of field '%2' is out of the integer range").arg(v).arg(m_def.Name));
    return int(v);
}

qint64 TField::AsLargeInt() const
{
    QVariant v = AsVariant();
    // Null reads as zero here and in AsFloat and AsDateTime, and as false in AsBoolean; only
    // IsNull tells it from a stored zero.
    if (!v.isValid())
        return 0;
    // A decimal's whole value without the zeros of its scale ("12.00").
    if (IsDecimalDataType(m_def.DataType) && v.typeId() == QMetaType::QString) {
        QString text = v.toString();
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        if (point >= 0) {
            // Moves back over the zeros after the point. "12.00" ends right behind the point and
            // is cut to "12"; "12.50" stops at the 5, stays whole and is then refused as an
            // integer instead of being rounded.
            qsizetype end = text.size();
            while (end > point + 1 && text.at(end - 1) == QLatin1Char('0'))
                --end;
            if (end == point + 1)
                text.truncate(point);
        }
        v = text;
    }
    const QVariant n = NormalizeFieldValue(ftLargeint, v);
    // Normalizing keeps an integer above the signed range unsigned, which this return type cannot
    // hold; without the test it would wrap to a negative number.
    if (n.typeId() == QMetaType::ULongLong)
        throw EConvertError(
            QStringLiteral("Value %1 of field '%2' is out of the 64-bit integer range").arg(n.toString(), m_def.Name));
    return n.toLongLong();
}

double TField::AsFloat() const
{
    const QVariant v = AsVariant();
    if (!v.isValid())
        return 0;
    // AsDateTime in turn calls AsFloat for decimals, so no type may count as both a decimal and a
    // date-time, or the two would call each other without end.
    if (IsDateTimeDataType(m_def.DataType))
        return AsDateTime();
    if (IsDecimalDataType(m_def.DataType) && v.typeId() == QMetaType::QString)
        return DecimalTextToFloat(*static_cast<const QString *>(v.constData()));
    return NormalizeFieldValue(ftFloat, v).toDouble();
}

bool TField::AsBoolean() const
{
    const QVariant v = AsVariant();
    if (!v.isValid())
        return false;
    // Decimal text such as "1.00" is neither "true" nor "1" and would raise in the boolean
    // conversion, so decimals are tested as numbers.
    if (IsDecimalDataType(m_def.DataType))
        return AsFloat() != 0;
    return NormalizeFieldValue(ftBoolean, v).toBool();
}

TDateTime TField::AsDateTime() const
{
    const QVariant v = AsVariant();
    if (!v.isValid())
        return 0;
    // The conversion to a timestamp has no case for a bare time of day and would go through its
    // text, so it is handled first.
    if (v.metaType().id() == QMetaType::QTime)
        return QTimeToDateTime(v.toTime());
    // A decimal counts days, as a real does.
    if (IsDecimalDataType(m_def.DataType))
        return AsFloat();
    return QDateTimeToDateTime(NormalizeFieldValue(ftDateTime, v).toDateTime());
}

QByteArray TField::AsBytes() const
{
    const QVariant v = AsVariant();
    if (!v.isValid())
        return QByteArray();
    if (v.metaType().id() == QMetaType::QByteArray)
        return v.toByteArray();
    return AsString().toUtf8();
}

QString TField::DisplayText() const
{
    const QVariant v = AsVariant();
    if (!v.isValid())
        return QString();
    const TFieldType t = m_def.DataType;
    // The field's size is its number of decimals here: a size of 2 builds the pattern "0.00". A
    // size of zero falls through to AsString.
    if (IsDecimalDataType(t) && m_def.Size > 0)
        return FormatDecimal(QStringLiteral("0.") + QString(m_def.Size, QLatin1Char('0')), plainDecimalOf(v));
    // Large contents are shown as a placeholder, and null as an empty text. The particular kinds
    // come before the general blob test, which would otherwise label those it covers "(BLOB)".
    if (t == ftMemo || t == ftFmtMemo || t == ftOraClob)
        return QStringLiteral("(MEMO)");
    if (t == ftWideMemo)
        return QStringLiteral("(WIDEMEMO)");
    if (t == ftGraphic)
        return QStringLiteral("(GRAPHIC)");
    if (IsBlobDataType(t))
        return QStringLiteral("(BLOB)");
    return AsString();
}

void TField::Clear()
{
    SetValue(QVariant());
}

// Nothing is converted or checked at this point, the read-only flag included; the value goes to
// the data set as given.
void TField::SetValue(const QVariant &value)
{
    m_dataSet->SetFieldValue(m_index, value);
}

void TField::SetAsString(const QString &value)
{
    // An empty text clears a non-text field, as typed into a grid.
    if (value.isEmpty() && !IsStringDataType(m_def.DataType) && !IsMemoDataType(m_def.DataType))
        SetValue(QVariant());
    else
        SetValue(value);
}

void TField::SetAsInteger(int value)
{
    // Widened to the 64-bit form that integer fields are stored in.
    SetValue(qlonglong(value));
}
void TField::SetAsLargeInt(qint64 value)
{
    SetValue(qlonglong(value));
}
void TField::SetAsFloat(double value)
{
    SetValue(value);
}
void TField::SetAsBoolean(bool value)
{
    SetValue(value);
}

void TField::SetAsDateTime(TDateTime value)
{
    // Labelled UTC like all stored timestamps, so the clock time is written as given, with no
    // shift from the local zone.
    SetValue(DateTimeToQDateTime(value, Qt::UTC));
}

void TField::SetAsBytes(const QByteArray &value)
{
    SetValue(value);
}

std::unique_ptr<QIODevice> TField::CreateBlobReadStream() const
{
    // The buffer holds the bytes as they are now and does not follow later changes of the field.
    // The caller owns the stream, which is already open; null gives an empty one, and text is
    // served as UTF-8.
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(AsBytes());
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

} // namespace tabulix
