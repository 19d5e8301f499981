/*
 * Gathers independent helpers that keep no state between calls. Wildcard matching builds a matcher
 * for each call and searches with it, recursing at stars. Version comparison cuts part after part
 * off two working copies until a difference shows. The password functions share one formula that
 * undoes itself, and several other functions only pass their arguments on to the platform layer.
 */
#include "wzcommon/foundation/wzMiscUtils.h"

#include "platform/classes/ComponentStream.h"
#include "platform/os/Clipboard.h"
#include "platform/os/Shell.h"
#include "platform/os/SystemInfo.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/StringList.h"

#include <QIODevice>

#include <cmath>
#include <vector>

namespace tabulix {

namespace {

// Matching is a pure function of the two positions, so failures are
// remembered per position pair; patterns with many stars then cost
// pattern length times text length instead of exploding.
class WildcardMatcher {
public:
    // Text and pattern are held by reference and must outlive the matcher. The table of failures
    // is needed only at stars, so a pattern without one allocates nothing.
    WildcardMatcher(const QString &text, const QString &pattern)
        : m_text(text)
        , m_pattern(pattern)
    {
        if (pattern.contains(QLatin1Char('*')))
            m_failed.assign(size_t(pattern.size() + 1) * size_t(text.size() + 1), false);
    }

    // True when the pattern from pi on consumes the text from ti on completely. Plain characters,
    // "?" and sets advance in the loop; only a star that is not last recurses, so the depth is
    // bounded by the number of stars. Letters are compared with regard to case.
    bool match(qsizetype pi, qsizetype ti)
    {
        const qsizetype plen = m_pattern.size();
        const qsizetype tlen = m_text.size();
        while (true) {
            if (pi >= plen)
                return ti >= tlen;
            const QChar c = m_pattern.at(pi);
            if (c == QLatin1Char('*')) {
                // A closing star takes whatever is left, even nothing.
                if (pi == plen - 1)
                    return true;
                // Each pattern position has a row of tlen + 1 entries because ti may stand just
                // past the text. With a text of 3 characters, pi 1 and ti 2 give 1 * 4 + 2 = 6.
                const size_t key = size_t(pi) * size_t(tlen + 1) + size_t(ti);
                if (m_failed[key])
                    return false;
                // The star takes nothing at first, then one character more each round. The end
                // position is included, otherwise "**" would not match an empty text.
                for (qsizetype k = ti; k <= tlen; ++k) {
                    if (match(pi + 1, k))
                        return true;
                }
                // Only failures are stored, since a success ends the whole search at once.
                m_failed[key] = true;
                return false;
            }
            if (c == QLatin1Char('?')) {
                if (ti >= tlen)
                    return false;
                ++pi;
                ++ti;
                continue;
            }
            if (c == QLatin1Char('[')) {
                qsizetype q = pi + 1;
                // A set that ends at once, or starts with "[" or "]", matches nothing.
                if (q >= plen || m_pattern.at(q) == QLatin1Char('[') || m_pattern.at(q) == QLatin1Char(']'))
                    return false;
                const bool negated = m_pattern.at(q) == QLatin1Char('^');
                if (negated)
                    ++q;
                if (ti >= tlen)
                    return false;
                const QChar ch = m_text.at(ti);
                bool found = false;
                while (q < plen && m_pattern.at(q) != QLatin1Char(']')) {
                    // "a-c" is a range only if a character other than "]" follows the hyphen. In
                    // "[a-]" the "a" and the "-" are therefore two single characters. A range with
                    // its ends reversed, such as "c-a", contains nothing.
                    if (q + 2 < plen && m_pattern.at(q + 1) == QLatin1Char('-')
                        && m_pattern.at(q + 2) != QLatin1Char(']')) {
                        if (ch >= m_pattern.at(q) && ch <= m_pattern.at(q + 2))
                            found = true;
                        q += 3;
                    } else {
                        if (ch == m_pattern.at(q))
                            found = true;
                        ++q;
                    }
                }
                // Fails for a set without its closing bracket, for a character missing from a
                // plain set and for one listed in a negated set.
                if (q >= plen || found == negated)
                    return false;
                pi = q + 1;
                ++ti;
                continue;
            }
            if (ti >= tlen || m_text.at(ti) != c)
                return false;
            ++pi;
            ++ti;
        }
    }

private:
    const QString &m_text;
    const QString &m_pattern;
    std::vector<bool> m_failed;
};

// Cuts the leading part of a dotted version text off and returns it.
QString takeVersionPart(QString &version)
{
    // "10.2.3" returns "10" and leaves "2.3"; a text without a dot is returned whole and leaves
    // nothing.
    const qsizetype dot = version.indexOf(QLatin1Char('.'));
    QString part;
    if (dot < 0) {
        part = version;
        version.clear();
    } else {
        part = version.left(dot);
        version.remove(0, dot + 1);
    }
    return part;
}

} // namespace

bool MatchesWildcard(const QString &text, const QString &pattern)
{
    return WildcardMatcher(text, pattern).match(0, 0);
}

int CharsetFromIndex(int index)
{
    static constexpr int charsets[] = {0,   1,   2,   77,  128, 129, 130, 134, 136, 161,
                                       162, 163, 177, 178, 186, 204, 222, 238, 255};
    // Indexes 0 to 18 pick from the table and other numbers come back unchanged. A character set
    // code from the table may thus be passed as well: 0, 1 and 2 stand at their own index, and the
    // others lie above 18.
    if (index >= 0 && index < int(std::size(charsets)))
        return charsets[index];
    return index;
}

void ParseVersionNumber(const QString &version, int &major, int &minor, int &release, int &build)
{
    // These defaults remain for parts that are missing or not numeric: "5.2" gives 5, 2, 0, 0,
    // "x.2" gives 1, 2, 0, 0 and an empty text gives 1, 0, 0, 0.
    major = 1;
    minor = 0;
    release = 0;
    build = 0;
    int *fields[] = {&major, &minor, &release, &build};
    QString rest = version;
    int filled = 0;
    // Takes at most three parts that end in a dot. The counter moves on even when a part is no
    // number, so later parts keep their places.
    for (; filled < 3; ++filled) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        if (dot < 0)
            break;
        int value = 0;
        if (TryStrToInt(rest.left(dot), value))
            *fields[filled] = value;
        rest.remove(0, dot + 1);
    }
    if (rest.isEmpty())
        return;
    // After three dots a fourth one ends the build number.
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        if (filled < 3)
            return;
        // "1.2.3.4.5" leaves "4.5" here, and 4 becomes the build number.
        rest.truncate(dot);
    }
    int value = 0;
    if (TryStrToInt(rest, value))
        *fields[filled] = value;
}

int GetMajorVersion(const QString &version)
{
    const qsizetype dot = version.indexOf(QLatin1Char('.'));
    // A major version counts only with a dot after it: "7.1" gives 7, while "7" and ".1" give 0.
    if (dot < 1)
        return 0;
    return StrToInt(version.left(dot));
}

// Cuts the leading part off both arguments, so repeated calls walk through the versions. Parts are
// compared as numbers, which puts 10 above 9. If either part is empty or not a number, the result
// is 0, the same as for equal parts.
int CompareVersionParts(QString &version1, QString &version2)
{
    const QString part1 = takeVersionPart(version1);
    const QString part2 = takeVersionPart(version2);
    int a = 0;
    int b = 0;
    if (part1.isEmpty() || part2.isEmpty() || !TryStrToInt(part1, a) || !TryStrToInt(part2, b))
        return 0;
    return a > b ? 1 : (a < b ? -1 : 0);
}

int CompareVersions(const QString &version1, const QString &version2)
{
    QString a = version1;
    QString b = version2;
    int result = 0;
    // Ends at the first difference or when the first version is used up. Parts that only one side
    // has do not count: "2.1" and "2.1.5" compare as equal in both orders.
    do {
        result = CompareVersionParts(a, b);
    } while (result == 0 && !a.isEmpty());
    return result;
}

bool GetPhysicalMemory(qint64 &total, qint64 &available)
{
    return physicalMemory(total, available);
}

float PixelsToInches(int pixels)
{
    return float(pixels / screenPixelsPerInch());
}

void SwapIntegers(int &a, int &b)
{
    std::swap(a, b);
}

QString StripClassPrefix(const QString &text)
{
    // The longer prefix is tried first, otherwise "TwzLabel" would become "wzLabel" instead of
    // "Label". The length tests keep a text that is nothing but a prefix from becoming empty.
    if (text.size() > 3 && text.startsWith(QLatin1String("twz"), Qt::CaseInsensitive))
        return text.mid(3);
    if (text.size() > 1 && text.startsWith(QLatin1Char('t'), Qt::CaseInsensitive))
        return text.mid(1);
    return text;
}

QString ValueAfterEquals(const QString &line)
{
    // Only the first "=" separates: "a=b=c" gives "b=c".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

void CopyLinesToClipboard(const TStrings &lines)
{
    QString text;
    for (qsizetype i = 0; i < lines.Count(); ++i)
        text += lines.Strings(i) + QLatin1String("\r\n");
    // An empty list leaves the clipboard as it was, whereas a list with one empty line still
    // copies a line break.
    if (!text.isEmpty())
        setClipboardText(text);
}

void RunProcessAndWait(const QString &program, const QStringList &arguments)
{
    runAndWait(program, arguments);
}

QString GetWindowsFolderFromRegistry(const QString &valueName)
{
    Q_UNUSED(valueName);
    return {};
}

void SendMail(const QString &recipient, const QString &subject, const QString &body,
              const QString &fileName)
{
    handOffMail(recipient, subject, body, fileName);
}

QString MillisecondsToText(quint32 milliseconds)
{
    // Whole seconds, a half going to the even neighbour.
    quint32 seconds = milliseconds / 1000;
    const quint32 rest = milliseconds % 1000;
    // 2500 ms stays at 2 seconds and 3500 ms goes up to 4.
    if (rest > 500 || (rest == 500 && (seconds & 1u)))
        ++seconds;
    const QChar separator = DefaultFormatSettings().TimeSeparator;
    // Hours are neither padded nor wrapped at 24; minutes and seconds have two digits. With ":" as
    // separator 3725000 ms gives "1:02:05".
    return QString::number(seconds / 3600) + separator
        + QStringLiteral("%1").arg((seconds / 60) % 60, 2, 10, QLatin1Char('0')) + separator
        + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ElapsedTimeText(quint32 startTick)
{
    // The difference is taken modulo 2^32, so it holds when the count passes its end: from
    // 0xFFFFFF00 to 0x100 is 512 ms.
    return MillisecondsToText(tickCount() - startTick);
}

float MulDivFloat(float number, float numerator, float denominator)
{
    return number * numerator / denominator;
}

int MulDivRounded(int Number, int Numerator, int Denominator)
{
    if (Denominator == 0)
        return 0;
    // The product is formed in 64 bits because two ints can overflow 32. Halves round away from
    // zero: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3.
    return int(std::llround(double(qint64(Number) * Numerator) / Denominator));
}

qint64 MaxInt64(qint64 a, qint64 b)
{
    return a > b ? a : b;
}

qint64 MinInt64(qint64 a, qint64 b)
{
    return a < b ? a : b;
}

QString StreamToHex(QIODevice &stream)
{
    // Dumps the stream from its start wherever it stands, then puts the position back for the
    // caller.
    const qint64 position = stream.pos();
    stream.seek(0);
    const QByteArray bytes = stream.readAll();
    stream.seek(position);
    return QString::fromLatin1(bytes.toHex().toUpper());
}

bool IsWindowsXPOrLater()
{
    return false;
}

// The password scramble.
namespace {

// Part of the stored form of scrambled passwords: changing it makes every
// stored password unreadable.
constexpr unsigned kScrambleKey = 0x5A;

// The code is subtracted, so a second pass with the same length and position cancels the first: at
// position 0 of 2, 65 becomes 103 and 103 becomes 65. Unsigned arithmetic wraps, which keeps the
// low byte right when the difference falls below zero.
inline unsigned scrambleCode(unsigned length, unsigned position, unsigned code)
{
    return (length - position - code - kScrambleKey) & 0xFF;
}

} // namespace

// Each character's low byte gives one code from 0 to 255. The result can contain a zero character
// and must be stored with its length. It must also be unscrambled as a whole, since length and
// position enter the formula.
QString ScramblePassword(const QString &password)
{
    const auto n = unsigned(password.size());
    QString out(password.size(), Qt::Uninitialized);
    for (qsizetype p = 0; p < password.size(); ++p)
        out[p] = QChar(char16_t(scrambleCode(n, unsigned(p), password.at(p).unicode() & 0xFF)));
    return out;
}

QString UnscramblePassword(const QString &password) { return ScramblePassword(password); }

// Works on bytes, with the same codes as the QString form for characters below 256.
QByteArray UnscramblePasswordAnsi(const QByteArray &password)
{
    const auto n = unsigned(password.size());
    QByteArray out(password.size(), Qt::Uninitialized);
    for (qsizetype p = 0; p < password.size(); ++p)
        out[p] = char(scrambleCode(n, unsigned(p), static_cast<unsigned char>(password.at(p))));
    return out;
}

QString ComponentToText(const TComponent *component)
{
    return WriteComponentText(component);
}

TComponent *TextToComponent(const QString &text, TComponent *instance)
{
    return ReadComponentText(text, instance);
}

} // namespace tabulix
