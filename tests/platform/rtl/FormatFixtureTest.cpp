// Compares number and date formatting with the table that an independent
// implementation of the same mask languages produced (format_cases.tsv).

#include "platform/rtl/DateFormat.h"
#include "platform/rtl/NumberFormat.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

using namespace tabulix;

namespace {

// One line of the table, with fields in column order. For the formatting kinds value holds the
// bits of a double and result the text; for the parsing kinds value is the typed text and result
// the bits or "ERROR".
struct Row {
    QString kind, settings, mask, value, result;
    int line = 0;
};

double fromBits(const QString &hex)
{
    // Doubles are stored as the hex digits of their bits, so no decimal conversion can blur a test
    // value: 3FF0000000000000 is 1.0. Text that is no hex number reads as 0.
    const quint64 bits = hex.toULongLong(nullptr, 16);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

QString toBits(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof d);
    // Sixteen upper-case digits with leading zeros, the spelling of the table, since results are
    // compared as text. Comparing bits also tells -0.0 from 0.0.
    return QStringLiteral("%1").arg(bits, 16, 16, QLatin1Char('0')).toUpper();
}

// The two settings the generator used.
FormatSettings pointSettings()
{
    FormatSettings fs = FormatSettings::invariant();
    fs.ShortDateFormat = QStringLiteral("m/d/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    fs.ShortTimeFormat = QStringLiteral("h:nn AMPM");
    fs.LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    return fs;
}

FormatSettings fixtureCommaSettings()
{
    // Starts from the point settings, so whatever is not set below is the same in both.
    FormatSettings fs = pointSettings();
    fs.DecimalSeparator = QLatin1Char(',');
    fs.ThousandSeparator = QLatin1Char('.');
    fs.DateSeparator = QLatin1Char('.');
    fs.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    fs.LongDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.TimeAMString = QStringLiteral("vorm.");
    fs.TimePMString = QStringLiteral("nachm.");
    fs.CurrencyString = QStringLiteral("EUR");
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.ShortMonthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mär"),
                          QStringLiteral("Apr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
                          QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                          QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    fs.LongMonthNames = {QStringLiteral("Januar"),  QStringLiteral("Februar"),
                         QStringLiteral("März"),    QStringLiteral("April"),
                         QStringLiteral("Mai"),     QStringLiteral("Juni"),
                         QStringLiteral("Juli"),    QStringLiteral("August"),
                         QStringLiteral("September"), QStringLiteral("Oktober"),
                         QStringLiteral("November"), QStringLiteral("Dezember")};
    // Day names start with Sunday, month names with January.
    fs.ShortDayNames = {QStringLiteral("So"), QStringLiteral("Mo"), QStringLiteral("Di"),
                        QStringLiteral("Mi"), QStringLiteral("Do"), QStringLiteral("Fr"),
                        QStringLiteral("Sa")};
    fs.LongDayNames = {QStringLiteral("Sonntag"),    QStringLiteral("Montag"),
                       QStringLiteral("Dienstag"),   QStringLiteral("Mittwoch"),
                       QStringLiteral("Donnerstag"), QStringLiteral("Freitag"),
                       QStringLiteral("Samstag")};
    return fs;
}

std::vector<Row> loadRows()
{
    // Failures here are only recorded, as a function that returns a value cannot use ASSERT. If
    // the file does not open, the list stays empty and the row count check in the test stops the
    // run.
    QFile file(test::fixturePath(QStringLiteral("rtl/format_cases.tsv")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    std::vector<Row> rows;
    int line = 0;
    while (!file.atEnd()) {
        // Counted before comments and blank lines are skipped, so the number in a failure message
        // is the line in the file.
        ++line;
        QString text = QString::fromUtf8(file.readLine());
        // Only the line end is removed. Trimming would also take blanks that belong to a mask or a
        // value.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        if (text.startsWith(QLatin1Char('#')) || text.isEmpty())
            continue;
        // Empty fields are kept, so a row without a mask still splits into five.
        const QStringList f = text.split(QLatin1Char('\t'));
        EXPECT_EQ(f.size(), 5) << "line " << line;
        // The check above does not leave the function, so this keeps a short row from being
        // indexed past its end.
        if (f.size() != 5)
            continue;
        rows.push_back({f[0], f[1], f[2], f[3], f[4], line});
    }
    return rows;
}

// FloatToStrF masks are written "ffFixed,15,2".
struct FloatFormatSpec {
    TFloatFormat format;
    int precision;
    int digits;
};

FloatFormatSpec parseSpec(const QString &mask)
{
    const QStringList p = mask.split(QLatin1Char(','));
    // The position in this list is cast to TFloatFormat, so the order has to follow that
    // enumeration.
    static const QStringList names = {QStringLiteral("ffGeneral"), QStringLiteral("ffExponent"),
                                      QStringLiteral("ffFixed"), QStringLiteral("ffNumber"),
                                      QStringLiteral("ffCurrency")};
    // Missing parts read as 0: "ffFixed,15,2" gives precision 15 and 2 digits, "ffFixed,15" would
    // give 0 digits.
    return {TFloatFormat(names.indexOf(p.value(0))), p.value(1).toInt(), p.value(2).toInt()};
}

// Decimal exponent e of |v| = 0.d1d2.. * 10^e at 15 significant digits.
int decimalExponent(double v)
{
    if (v == 0)
        return 0;
    char buf[64];
    // A precision of 14 means 15 significant digits, one of them before the point. to_chars writes
    // no terminator, so one is added before strchr and atoi read the buffer.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    *res.ptr = 0;
    // The scientific form has one digit before the point and 0.d1d2 has none, hence the added 1:
    // 1.5E-5 gives -5 + 1 = -4.
    return std::atoi(std::strchr(buf, 'e') + 1) + 1;
}

// Whether the 18th significant digit of v changes the digits shown: the
// other implementation stops at 17 significant digits, the classic rules
// keep 18.
bool needs18Digits(double v)
{
    if (v == 0)
        return false;
    char a[64], b[64];
    // Precisions 17 and 16 give 18 and 17 significant digits.
    auto ra = std::to_chars(a, a + sizeof a, std::fabs(v), std::chars_format::scientific, 17);
    auto rb = std::to_chars(b, b + sizeof b, std::fabs(v), std::chars_format::scientific, 16);
    *ra.ptr = 0;
    *rb.ptr = 0;
    std::string sa(a, std::strchr(a, 'e'));
    std::string sb(b, std::strchr(b, 'e'));
    // With an 18th digit of 0 the longer text is the shorter one plus "0". That holds for 0.5, but
    // 0.1 gives 1.00000000000000006 against 1.0000000000000001 and so needs the digit.
    return sa != sb + "0";
}

int placeholderCount(const QString &mask)
{
    int n = 0;
    // Counts over all sections of the mask and also inside quotes; "#,##0.00" has 6.
    for (QChar c : mask)
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            ++n;
    return n;
}

// A deviation from the table that is accepted. Rows for which applies returns true are not
// compared, so a condition that is too wide hides real errors; matched counts the rows taken.
struct KnownDifference {
    const char *reason;
    std::function<bool(const Row &)> applies;
    int matched = 0;
};

std::vector<KnownDifference> knownDifferences()
{
    auto isNum = [](const Row &r) {
        return r.kind == QLatin1String("FormatFloat") || r.kind == QLatin1String("FloatToStr")
            || r.kind == QLatin1String("FloatToStrF");
    };
    // The order matters: a row goes to the first entry that applies, and later ones do not see it.
    // A wide entry placed early can leave a later one without rows, which fails the test.
    return {
        {"general form: the other implementation switches to an exponent below 1E-5, the classic "
         "rules below 1E-4 (1.5E-5)",
         [isNum](const Row &r) {
             if (!isNum(r))
                 return false;
             const double v = fromBits(r.value);
             const bool general = r.kind == QLatin1String("FloatToStr")
                 || r.mask.startsWith(QLatin1String("ffGeneral"))
                 || (r.kind == QLatin1String("FormatFloat") && placeholderCount(r.mask) == 0);
             // An exponent of -4 covers values from 1E-5 up to just below 1E-4, the range in which
             // the two limits disagree.
             return general && v != 0 && decimalExponent(v) == -4;
         }},
        {"more than 17 significant digits: the other implementation stops at 17, the classic "
         "rules at 18",
         [](const Row &r) {
             const double v = fromBits(r.value);
             if (r.kind == QLatin1String("FloatToStrF")) {
                 const FloatFormatSpec format = parseSpec(r.mask);
                 // ffExponent rows are excused at any precision above 17, the other forms only if
                 // the 18th digit changes the number.
                 return format.precision > 17 && (format.format == ffExponent || needs18Digits(v));
             }
             if (r.kind == QLatin1String("FormatFloat"))
                 return placeholderCount(r.mask) > 17 && needs18Digits(v);
             return false;
         }},
        {"empty negative or zero section: the classic rules use the positive section, the other "
         "implementation the general form",
         [](const Row &r) {
             if (r.kind != QLatin1String("FormatFloat"))
                 return false;
             // The split keeps empty sections, so "0.00;" has two parts, the second empty. The
             // size checks below must come before the indexing.
             const QStringList s = r.mask.split(QLatin1Char(';'));
             const double v = fromBits(r.value);
             // Negative zero is not below 0 and so falls under the rule for the third section.
             return (v < 0 && s.size() >= 2 && s[1].isEmpty() && !s[0].isEmpty())
                 || (v == 0 && s.size() >= 3 && s[2].isEmpty() && !s[0].isEmpty());
         }},
        {"\"E+\" without exponent digits: the classic rules still format scientifically",
         [](const Row &r) { return r.kind == QLatin1String("FormatFloat") && r.mask == QLatin1String("0.0E+"); }},
        {"ffExponent with 0 exponent digits: the other implementation drops \"E+0\", the classic "
         "rules always write the exponent",
         [](const Row &r) {
             if (r.kind != QLatin1String("FloatToStrF") || !r.mask.startsWith(QLatin1String("ffExponent")))
                 return false;
             const double v = std::fabs(fromBits(r.value));
             return parseSpec(r.mask).digits == 0 && (v == 0 || r.result.indexOf(QLatin1Char('E')) < 0);
         }},
        {"fixed forms asking for more significant digits than the precision: the classic rules "
         "keep only `precision` digits (the general form once the integer part is longer); the "
         "other implementation ignores the precision",
         [](const Row &r) {
             if (r.kind != QLatin1String("FloatToStrF"))
                 return false;
             const FloatFormatSpec format = parseSpec(r.mask);
             const double v = fromBits(r.value);
             // Digits before the point plus decimals give the significant digits asked for. 1234.5
             // with "ffFixed,5,2" needs 4 + 2 = 6 and is excused; with precision 15 it is
             // compared.
             return format.format != ffGeneral && format.format != ffExponent && v != 0
                 && decimalExponent(v) + format.digits > format.precision;
         }},
        {"FloatToStrF of a value just below a rounding tie (1.005, 0.015): the other implementation "
         "rounds to 15 digits first and so rounds up; the classic rules round the value's own digits",
         [](const Row &r) {
             if (r.kind != QLatin1String("FloatToStrF"))
                 return false;
             const double v = fromBits(r.value);
             // Exact comparison works here because the literal and the bits in the table denote
             // the same double.
             if (v != 1.005 && v != 0.015)
                 return false;
             const FloatFormatSpec format = parseSpec(r.mask);
             // The general and exponent forms round by significant digits, the others by decimals:
             // 1.005 loses its final 5 at 3 digits or at 2 decimals.
             return (format.format == ffGeneral || format.format == ffExponent) ? format.precision == 3
                                                                            : format.digits == 2;
         }},
        {"ffGeneral exponent digits: the classic rules pad the exponent to `digits`, the other "
         "implementation ignores them",
         [](const Row &r) {
             // An exponent has at least one digit, so padding shows only from 2 digits on.
             return r.kind == QLatin1String("FloatToStrF") && r.mask.startsWith(QLatin1String("ffGeneral"))
                 && parseSpec(r.mask).digits > 1 && r.result.contains(QLatin1Char('E'));
         }},
        {"ffCurrency with 0 decimals of a negative value that rounds to zero: the other "
         "implementation keeps the negative pattern only there",
         [](const Row &r) {
             if (r.kind != QLatin1String("FloatToStrF") || !r.mask.startsWith(QLatin1String("ffCurrency")))
                 return false;
             const double v = fromBits(r.value);
             // signbit also catches -0.0, which a comparison with 0 would miss. Below 0.5 the
             // amount rounds to zero when no decimals are shown.
             return parseSpec(r.mask).digits == 0 && std::signbit(v) && std::fabs(v) < 0.5;
         }},
        {"letters that are no date tokens: the classic rules copy them as written, the other "
         "implementation upper-cases them or fails",
         [](const Row &r) {
             static const QStringList masks = {QStringLiteral("x"), QStringLiteral("ww"),
                                               QStringLiteral("\"Quarter\" q"),
                                               QStringLiteral("Today is dddd"), QStringLiteral("a"),
                                               QStringLiteral("h:nn a")};
             return r.kind == QLatin1String("FormatDateTime") && masks.contains(r.mask);
         }},
        {"\"m\" after \"hh \": the classic rules skip non-letters when deciding minutes",
         [](const Row &r) { return r.kind == QLatin1String("FormatDateTime") && r.mask == QLatin1String("hh mm"); }},
        {"the general form of the largest doubles: the classic rules round 15 digits up past the range, "
         "to a text that reads back as an overflow; here the digits are cut, and the text stays a number",
         [isNum](const Row &r) {
             const bool general = r.kind == QLatin1String("FloatToStr") || r.mask.startsWith(QLatin1String("ffGeneral"))
                                  || (r.kind == QLatin1String("FormatFloat")
                                      && !r.mask.contains(QLatin1String("E+"), Qt::CaseInsensitive)
                                      && !r.mask.contains(QLatin1String("E-"), Qt::CaseInsensitive));
             // Infinities and NaN are left to the comparison; the entry concerns finite values
             // whose text overflows.
             if (!isNum(r) || !general || !std::isfinite(fromBits(r.value)))
                 return false;
             // from_chars accepts only a point as the decimal separator, so the comma of the
             // second settings is replaced in a copy. Reading starts at the first digit, which
             // skips a sign or other text before it.
             const std::string text = QString(r.result).replace(QLatin1Char(','), QLatin1Char('.')).toStdString();
             const size_t first = text.find_first_of("0123456789");
             double back = 0;
             // The largest double, 1.7976931348623157E308, becomes 1.79769313486232E308 at 15
             // digits, which is above the range. Such an expected text is recognized by this error
             // code, not by a list of values.
             return first != std::string::npos
                    && std::from_chars(text.data() + first, text.data() + text.size(), back).ec
                           == std::errc::result_out_of_range;
         }},
        {"a bare exponent (\"e5\") is no number by the classic rules; the other implementation reads 0",
         [](const Row &r) { return r.kind == QLatin1String("StrToFloat") && r.value == QLatin1String("e5"); }},
    };
}

// Dates typed without a year take the current year; the table holds the
// year it was generated in (both inputs mean March 15).
bool usesCurrentYear(const Row &r)
{
    // The same day in the field order of each of the two settings.
    return r.kind == QLatin1String("StrToDate")
        && (r.value == QLatin1String("3/15") || r.value == QLatin1String("15.3."));
}

// Runs the function a row names and returns its outcome in the spelling of the table, so that
// texts, bits and refusals can all be compared as strings.
QString actualFor(const Row &r, const FormatSettings &fs)
{
    if (r.kind == QLatin1String("FormatFloat"))
        return FormatFloat(r.mask, fromBits(r.value), fs);
    if (r.kind == QLatin1String("FloatToStr"))
        return FloatToStr(fromBits(r.value), fs);
    if (r.kind == QLatin1String("FloatToStrF")) {
        const FloatFormatSpec format = parseSpec(r.mask);
        return FloatToStrF(fromBits(r.value), format.format, format.precision, format.digits, fs);
    }
    if (r.kind == QLatin1String("FormatDateTime"))
        return FormatDateTime(r.mask, fromBits(r.value), fs);
    double d = 0;
    bool ok = false;
    // The parsing kinds take the value as typed and share the result handling at the end. A kind
    // that is not known returns a text naming it, which then shows up in the failure message.
    if (r.kind == QLatin1String("StrToFloat"))
        ok = TryStrToFloat(r.value, d, fs);
    else if (r.kind == QLatin1String("StrToDate"))
        ok = TryStrToDate(r.value, d, fs);
    else if (r.kind == QLatin1String("StrToTime"))
        ok = TryStrToTime(r.value, d, fs);
    else if (r.kind == QLatin1String("StrToDateTime"))
        ok = TryStrToDateTime(r.value, d, fs);
    else
        return QStringLiteral("unknown kind ") + r.kind;
    return ok ? toBits(d) : QStringLiteral("ERROR");
}

} // namespace

TEST(FormatFixture, MatchesIndependentImplementation)
{
    const std::vector<Row> rows = loadRows();
    // Stops the test if the table is missing or cut short, as an empty loop would otherwise
    // compare nothing.
    ASSERT_GT(rows.size(), 7000u);
    const FormatSettings point = pointSettings();
    const FormatSettings comma = fixtureCommaSettings();
    std::vector<KnownDifference> known = knownDifferences();
    int compared = 0;
    for (const Row &r : rows) {
        // Any name other than "comma" selects the point settings.
        const FormatSettings &fs = r.settings == QLatin1String("comma") ? comma : point;
        bool skipped = false;
        for (KnownDifference &k : known) {
            if (k.applies(r)) {
                ++k.matched;
                skipped = true;
                // Only one entry is credited with a row, so the counts do not overlap.
                break;
            }
        }
        if (skipped)
            continue;
        QString expected = r.result;
        // Only an expected success is replaced. Where the settings refuse the text, the row goes
        // on expecting "ERROR".
        if (usesCurrentYear(r) && expected != QLatin1String("ERROR"))
            expected = toBits(EncodeDate(QDate::currentDate().year(), 3, 15));
        ++compared;
        EXPECT_EQ(actualFor(r, fs).toStdString(), expected.toStdString())
            << "line " << r.line << ": " << r.kind.toStdString() << " [" << r.settings.toStdString()
            << "] mask '" << r.mask.toStdString() << "' value " << r.value.toStdString();
    }
    // An entry that no longer matches a row is reported, so that outdated exceptions do not stay
    // in the list.
    for (const KnownDifference &k : known)
        EXPECT_GT(k.matched, 0) << "no row left for: " << k.reason;
    // Limits how many rows the exceptions may take out of the comparison altogether.
    EXPECT_GT(compared, 6500);
}
