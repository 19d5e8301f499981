/*
 * Holds the process-wide screen and printer measurements, the formatting and loading state, and
 * the stateless conversions between stored codes, texts and platform types. RegisterReportClasses
 * comes first: it registers the classes and then has UpdatePageMetrics fill the measurements,
 * which are zero until then. The two scope classes save the shared state on construction and put
 * it back on destruction, so they must be nested. Most conversions answer an unknown code or text
 * with a default, while the version check, the counted-text read and the pixel rounding throw
 * instead.
 */
#include "wzreport/engine/wzEngineUtils.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/graphics/Printer.h"
#include "platform/os/SystemInfo.h"
#include "platform/rtl/BinaryStream.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzReport.h"

#include <QIODevice>

#include <cmath>

namespace tabulix {

int CurrentEngineMajorVersion()
{
    // The version text is parsed on the first call only; later calls return the kept number.
    static const int major = GetMajorVersion(CurrentEngineVersion);
    return major;
}

// These measurements stay zero until UpdatePageMetrics has run, so nothing may divide by them
// before that. The printer values are also zero afterwards when no printer is installed.
qint32 ScreenPixelsPerInchX = 0;
qint32 ScreenPixelsPerInchY = 0;
float ScreenPixelsPerMMX = 0;
float ScreenPixelsPerMMY = 0;
qint32 DefaultPageWidthPix = 0;
qint32 DefaultPageHeightPix = 0;
qint32 PrinterPhysicalWidth = 0;
qint32 PrinterPhysicalHeight = 0;
qint32 PrinterPhysicalOffsetX = 0;
qint32 PrinterPhysicalOffsetY = 0;
qint32 PrinterPixelsPerInchX = 0;
qint32 PrinterPixelsPerInchY = 0;
bool ShowBandLabels = false;
std::atomic<bool> ReportFormatting = false;
bool ReportLoading = false;
TWZReport *LoadingReport = nullptr;
qint32 LoadingBandIndex = 0;

// Keeps the earlier value instead of assuming false: a scope opened inside another puts back true,
// and only the outermost one ends formatting.
TReportFormattingScope::TReportFormattingScope() : m_saved(ReportFormatting)
{
    ReportFormatting = true;
}

TReportFormattingScope::~TReportFormattingScope()
{
    ReportFormatting = m_saved;
}

// The initialisers copy the old context before the body overwrites it. A load started during
// another load therefore hands the outer report and band back when it ends.
TReportLoadingScope::TReportLoadingScope(TWZReport *report, qint32 bandIndex)
    : m_loading(ReportLoading), m_report(LoadingReport), m_bandIndex(LoadingBandIndex)
{
    ReportLoading = true;
    LoadingReport = report;
    LoadingBandIndex = bandIndex;
}

TReportLoadingScope::~TReportLoadingScope()
{
    ReportLoading = m_loading;
    LoadingReport = m_report;
    LoadingBandIndex = m_bandIndex;
}

void RegisterReportClasses()
{
    // Templates name these classes; they must be known before one is read.
    RegisterClass<TConnectionAttrs>();
    RegisterReportModelClasses();
    UpdatePageMetrics();
}

void UpdatePageMetrics()
{
    const double ppi = screenPixelsPerInch();
    ScreenPixelsPerInchX = qint32(std::lround(ppi));
    ScreenPixelsPerInchY = ScreenPixelsPerInchX;
    // Derived from the rounded pixels per inch, not from ppi, so that lengths in millimetres and
    // in inches agree on the same screen resolution.
    ScreenPixelsPerMMX = float(ScreenPixelsPerInchX / 25.4);
    ScreenPixelsPerMMY = float(ScreenPixelsPerInchY / 25.4);
    // At 96 pixels per inch a millimetre is about 3.7795 pixels, so A4 becomes 794 (793.7) by 1123
    // (1122.52) pixels.
    const qint32 a4Width = qint32(std::lround(210 * double(ScreenPixelsPerMMX)));
    const qint32 a4Height = qint32(std::lround(297 * double(ScreenPixelsPerMMY)));
    DefaultPageWidthPix = a4Width;
    DefaultPageHeightPix = a4Height;

    // Values of a printer that has gone must not outlive it.
    PrinterPhysicalWidth = PrinterPhysicalHeight = 0;
    PrinterPhysicalOffsetX = PrinterPhysicalOffsetY = 0;
    PrinterPixelsPerInchX = PrinterPixelsPerInchY = 0;
    try {
        TPrinter &printer = Printer();
        // Leaving here keeps the A4 page set above and the zeroed printer values. The list is
        // tested first, so the device mode is asked for only when there is a printer.
        if (printer.Printers().isEmpty() || !printer.DeviceMode())
            return;
        PrinterPhysicalWidth = printer.PhysicalWidth();
        PrinterPhysicalHeight = printer.PhysicalHeight();
        PrinterPhysicalOffsetX = printer.PhysicalOffsetX();
        PrinterPhysicalOffsetY = printer.PhysicalOffsetY();
        PrinterPixelsPerInchX = printer.PixelsPerInchX();
        PrinterPixelsPerInchY = printer.PixelsPerInchY();
        // The paper's own size, rounded once: through the printer's pixels,
        // rounded on their way, a sheet of A4 came out 1122 pixels high at
        // 1200 dpi and 1123 at 600, so one report broke its pages
        // differently on every printer and without one.
        if (PrinterPixelsPerInchX <= 0 || PrinterPixelsPerInchY <= 0)
            throw EPrinterError(QStringLiteral("The printer reports no resolution"));
        // Points are 1/72 inch, and the result is in screen pixels, not printer pixels: Letter
        // paper of 612 by 792 points gives 816 by 1056 at 96 pixels per inch.
        const QSizeF paper = printer.PaperSizePoints();
        DefaultPageWidthPix = qint32(std::lround(paper.width() * ScreenPixelsPerInchX / 72.0));
        DefaultPageHeightPix = qint32(std::lround(paper.height() * ScreenPixelsPerInchY / 72.0));
    } catch (...) {
        // Ignored: without a usable printer the default page is A4.
        DefaultPageWidthPix = a4Width;
        DefaultPageHeightPix = a4Height;
    }
}

void CheckEngineVersion(const QString &Version)
{
    // Split at the first three dots only: the build part keeps any further dot.
    QStringList parts;
    QString rest = Version;
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        // Too few dots leave fewer than four parts, which the count test below refuses before any
        // part is indexed.
        if (dot < 0)
            break;
        parts << rest.left(dot);
        rest = rest.mid(dot + 1);
    }
    // The remainder becomes the last part, whatever it holds: "4.0.2.1.5" ends in "1.5", which is
    // longer than one character and is refused.
    parts << rest;
    const bool valid = parts.size() == 4 && !parts[0].isEmpty() && parts[1].size() == 1 && parts[2].size() == 1
                       && parts[3].size() == 1;
    if (!valid)
        throw Exception(QStringLiteral("WZR-10001: Invalid report engine version: %1").arg(Version));
}

void DecodeVersionCode(qint32 Code, int &Major, int &Minor, int &Release, int &Build)
{
    // Takes the decimal digits apart: 4021 gives 4, 0, 2 and 1. Whatever exceeds the last three
    // digits belongs to the major part.
    Major = Code / 1000;
    Minor = (Code % 1000) / 100;
    Release = (Code % 100) / 10;
    Build = Code % 10;
}

qint32 EncodeVersionCode(int Major, int Minor, int Release, int Build)
{
    return Major * 1000 + Minor * 100 + Release * 10 + Build;
}

void WriteStreamText(QIODevice &Stream, const QString &Text)
{
    TBinaryWriter(Stream).WriteWideString(Text);
}

// The count is not read here: the caller has taken it from the stream already, which must now
// stand at the first character.
QString ReadStreamText(QIODevice &Stream, int MajorVersion, qint32 Count)
{
    // A damaged count must not claim more than the stream holds.
    const qint64 size = MajorVersion < 3 ? qint64(Count) : qint64(Count) * 2;
    // The size is held in 64 bits because doubling a large count would overflow 32. A sequential
    // device cannot tell how much is still to come, so the comparison is made only for the others.
    if (Count < 0 || (!Stream.isSequential() && size > Stream.bytesAvailable()))
        throw EReadError(QStringLiteral("Stream read error"));
    const QByteArray bytes = TBinaryReader(Stream).ReadBytes(size);
    return StreamTextFromBytes(bytes.constData(), MajorVersion, Count);
}

// Nothing is checked against a length here: the caller guarantees Count bytes before version 3 and
// twice as many from then on.
QString StreamTextFromBytes(const char *Bytes, int MajorVersion, qint32 Count)
{
    if (MajorVersion < 3)
        return TEncoding::ANSI()->GetString(QByteArray(Bytes, Count));
    QString text(Count, Qt::Uninitialized);
    QChar *units = text.data();
    // Joins the bytes low one first, so the host's byte order and the alignment of Bytes do not
    // matter: AC 20 becomes U+20AC. The quint8 casts keep a byte above 7F from being sign-extended
    // into the upper half. Each unit must be written, as the text was created uninitialised.
    for (qint32 i = 0; i < Count; ++i)
        units[i] = QChar(char16_t(quint8(Bytes[2 * i]) | (quint8(Bytes[2 * i + 1]) << 8)));
    return text;
}

QString NormalizeColorText(const QString &Text)
{
    // An expression is recognised by its very first character and keeps its spaces, which may
    // matter inside it.
    if (Text.startsWith(QLatin1Char('=')))
        return Text;
    QString s = Text;
    s.remove(QLatin1Char(' '));
    s = s.trimmed();
    // Cut before the first "#" only: "#FF0000#1" keeps its leading colour.
    const qsizetype hash = s.indexOf(QLatin1Char('#'));
    // "x#00FF00" loses the "x", and "00FF00" without a hash gains one. An empty text stays empty.
    if (hash > 0)
        s = s.mid(hash);
    else if (hash < 0 && !s.isEmpty())
        s.prepend(QLatin1Char('#'));
    if (s.size() > 7)
        s.truncate(7);
    // A lone "#" carries no colour and is stored as empty; left as it is, it would go to the
    // colour check below.
    if (s == QLatin1String("#"))
        s.clear();
    if (!s.isEmpty()) {
        // The conversion is called only to see whether it throws; its result is not used.
        try {
            HtmlToColor(s);
        } catch (const EConvertError &) {
            // Ignored: a colour that is not one reads as black.
            s = QStringLiteral("#000000");
        }
    }
    return s;
}

namespace {

// Malformed text means no colour here, whereas NormalizeColorText stores black for it.
TColor htmlColorOrNone(const QString &text)
{
    try {
        return HtmlToColor(text);
    } catch (const EConvertError &) {
        // Ignored: a colour text that is not one means no colour.
        return clNone;
    }
}

// Stored indexes are positions in this table counted from 1, so reordering or inserting entries
// would change the colours of existing reports.
constexpr std::array<TColor, 23> legacyPalette = {RGB(0x80, 0x00, 0x00), RGB(0x00, 0x80, 0x00), RGB(0x80, 0x80, 0x00),
                                                  RGB(0x00, 0x00, 0x80), RGB(0x80, 0x00, 0x80), RGB(0x00, 0x80, 0x80),
                                                  RGB(0x80, 0x80, 0x80), RGB(0xC0, 0xC0, 0xC0), RGB(0xFF, 0x00, 0x00),
                                                  RGB(0x00, 0xFF, 0x00), RGB(0xFF, 0xFF, 0x00), RGB(0x00, 0x00, 0xFF),
                                                  RGB(0xFF, 0x00, 0xFF), RGB(0x00, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0xFF),
                                                  RGB(0xFF, 0xFF, 0xDD), RGB(0xCC, 0xCC, 0xBB), RGB(0xF0, 0xFF, 0xF0),
                                                  RGB(0xFF, 0xDD, 0xFF), RGB(0xBB, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0xC0),
                                                  RGB(0xC0, 0xDC, 0xC0), RGB(0xC0, 0xDC, 0xFF)};

} // namespace

TColor ColorTextToColor(const QString &Text, const TColorExpressionEvaluator &Evaluate)
{
    if (!Text.startsWith(QLatin1Char('=')))
        return htmlColorOrNone(Text);
    QString rest = Text.mid(1);
    // Drops white space after the equals sign, so "=  X" hands "X" to the evaluator.
    while (!rest.isEmpty() && rest.at(0).isSpace())
        rest.remove(0, 1);
    if (rest.isEmpty() || !Evaluate)
        return clNone;
    const std::optional<QString> value = Evaluate(rest);
    if (!value)
        return clNone;
    // The expression's result is read as a plain colour text; one that itself starts with "=" is
    // not evaluated again.
    return htmlColorOrNone(UnquotePascalString(*value));
}

TColor LegacyColorIndexToColor(int Index)
{
    return Index >= 1 && Index <= 23 ? legacyPalette[Index - 1] : clBlack;
}

int RoundToPagePixels(double Pixels, const QString &Name, double Value)
{
    // The finite test is needed as well, since a comparison with NaN is false and would let it
    // through. Exactly MaxPagePixels is still accepted.
    if (!std::isfinite(Pixels) || std::fabs(Pixels) > MaxPagePixels)
        throw Exception(QStringLiteral("%1 = %2 is out of range").arg(Name, QString::number(Value, 'g', 9)));
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range test above ensures
    // that the result fits an int.
    return int(std::nearbyint(Pixels));
}

int ColorToLegacyColorIndex(TColor Color)
{
    // Stops at 20 although the table has 23 entries, so the colours of indexes 21 to 23 give 0,
    // which LegacyColorIndexToColor turns into black.
    for (int i = 1; i <= 20; ++i)
        if (legacyPalette[i - 1] == Color)
            return i;
    return 0;
}

TFontStyles FontStyleCodeToFontStyles(int Code)
{
    // The bits combine: 5 is bold with strike-out. Bits above 8 are ignored.
    TFontStyles styles;
    if (Code & 1)
        styles.include(fsBold);
    if (Code & 2)
        styles.include(fsItalic);
    if (Code & 4)
        styles.include(fsStrikeOut);
    if (Code & 8)
        styles.include(fsUnderline);
    return styles;
}

void FontStylesToFlags(TFontStyles Styles, bool &Bold, bool &Italic, bool &Underline, bool &StrikeOut)
{
    Bold = Styles.contains(fsBold);
    Italic = Styles.contains(fsItalic);
    Underline = Styles.contains(fsUnderline);
    StrikeOut = Styles.contains(fsStrikeOut);
}

// Underline comes before strike-out in these parameters, the reverse of their bit order in the
// style code.
TFontStyles FlagsToFontStyles(bool Bold, bool Italic, bool Underline, bool StrikeOut)
{
    TFontStyles styles;
    if (Bold)
        styles.include(fsBold);
    if (Italic)
        styles.include(fsItalic);
    if (Underline)
        styles.include(fsUnderline);
    if (StrikeOut)
        styles.include(fsStrikeOut);
    return styles;
}

TAlignment LabelAlignToAlignment(int Align)
{
    return Align == 1 ? taRightJustify : Align == 2 ? taCenter : taLeftJustify;
}

TTextLayout LabelVertAlignToTextLayout(int VertAlign)
{
    return VertAlign == 1 ? tlBottom : VertAlign == 2 ? tlCenter : tlTop;
}

TDuplexMode IntToDuplexMode(int Index)
{
    switch (Index) {
    case 1: return dpmSimplex;
    case 2: return dpmHorz;
    case 3: return dpmVert;
    default: return dpmNone;
    }
}

int DuplexModeToInt(TDuplexMode Mode)
{
    // Inverse of IntToDuplexMode for 0 to 3; any other index becomes dpmNone there and so comes
    // back as 0.
    switch (Mode) {
    case dpmSimplex: return 1;
    case dpmHorz: return 2;
    case dpmVert: return 3;
    default: return 0;
    }
}

QString DuplexModeName(int Index)
{
    switch (Index) {
    case 1: return QStringLiteral("Simplex");
    case 2: return QStringLiteral("Horizontal");
    case 3: return QStringLiteral("Vertical");
    default: return QString();
    }
}

int BandOrderPosition(int BandIndex)
{
    // Searches by value: band 9 is at position 4 and band 4 at position 6. A result of 0 means
    // either band 0 or an unknown index.
    for (size_t i = 0; i < BandOrder.size(); ++i)
        if (BandOrder[i] == BandIndex)
            return int(i);
    return 0;
}

namespace {
// Indexed by TWZImageType, so the names must keep the order of that enumeration.
constexpr const char *imageTypeValueNames[] = {"itAutoDetect", "itBitmap", "itPNG",     "itJPEG",
                                               "itGIF",        "itIcon",   "itMetafile"};
}

QString ImageTypeName(int Type)
{
    if (Type >= itBitmap && Type <= itMetafile)
        return EnumNameWithoutPrefix(QLatin1String(imageTypeValueNames[Type]));
    return QStringLiteral("AutoDetect");
}

TWZImageType ImageTypeFromText(const QString &Text)
{
    const QString s = Text.trimmed().toLower();
    static const std::pair<const char *, TWZImageType> order[] = {{"bitmap", itBitmap}, {"metafile", itMetafile},
                                                                  {"icon", itIcon},     {"jpeg", itJPEG},
                                                                  {"gif", itGIF},       {"png", itPNG}};
    // The first word found anywhere in the text wins, so "image/png" gives itPNG, and a text
    // naming both bitmap and png gives itBitmap.
    for (const auto &[word, type] : order)
        if (s.contains(QLatin1String(word)))
            return type;
    return itAutoDetect;
}

void FillImageTypeNames(TStrings &List)
{
    // Adds the names in enumeration order, so in a list that was empty the position of a name is
    // its TWZImageType value.
    for (const char *name : imageTypeValueNames)
        List.Add(EnumNameWithoutPrefix(QLatin1String(name)));
}

QString EnumNameWithoutPrefix(const QString &Name)
{
    // "itPNG" gives "PNG"; a name that already starts with a capital comes back whole.
    for (qsizetype i = 0; i < Name.size(); ++i)
        if (Name.at(i).isUpper())
            return Name.mid(i);
    return Name;
}

} // namespace tabulix
