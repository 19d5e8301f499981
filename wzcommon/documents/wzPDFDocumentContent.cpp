// The drawing side of the PDF document: content operators, text boxes and
// the watermark.

#include "wzcommon/documents/wzPDFDocument.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tabulix {

namespace {

// Rounds half to even, like the framework's Round.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

// The pinned family that stands in for a PDF base font when a line's width
// is measured.
QString measureFamily(const QString &fontName)
{
    const QString lower = fontName.toLower();
    if (lower.startsWith(u"time"))
        return QStringLiteral("Liberation Serif");
    if (lower.startsWith(u"courier"))
        return QStringLiteral("Liberation Mono");
    if (lower == u"symbol" || lower == u"zapfdingbats")
        return QStringLiteral("DejaVu Sans");
    return QStringLiteral("Liberation Sans");
}

// Whether the text reads the same in capitals; plain ASCII is answered
// without making the capitalised copy.
bool isAllUpper(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return text == text.toUpper();
        if (c >= u'a' && c <= u'z')
            return false;
    }
    return true;
}

// The text Num2 gives, written backwards so that it ends at End: where it
// starts, or nullptr for a value left to the general conversion.
char *num2Digits(double Value, char *End)
{
    // The text QByteArray::number(Value, 'f', 2) gives, made without its
    // general conversion (a page has hundreds of thousands of these): the
    // exact binary value rounded to hundredths, halves away from zero, a
    // minus before any negative value but -0.
    if (!std::isfinite(Value) || std::fabs(Value) >= 1e15)
        return nullptr;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(Value), &exponent);
    // |Value| = mantissa * 2^exponent exactly, the mantissa below 2^53.
    const auto mantissa = quint64(std::ldexp(fraction, 53));
    exponent -= 53;
    quint64 hundredths = 0;
    if (exponent >= 0) {
        hundredths = (mantissa << exponent) * 100;
    } else if (exponent > -64) {
        // Below 2^60: a hundred times the mantissa cannot overflow.
        const quint64 scaled = mantissa * 100;
        const int shift = -exponent;
        hundredths = scaled >> shift;
        const quint64 rest = scaled & ((quint64(1) << shift) - 1);
        if (rest >= quint64(1) << (shift - 1))
            ++hundredths;
    }
    char *at = End;
    *--at = char('0' + hundredths % 10);
    *--at = char('0' + hundredths / 10 % 10);
    *--at = '.';
    quint64 whole = hundredths / 100;
    do {
        *--at = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (Value < 0)
        *--at = '-';
    return at;
}

// Num2's text of a value, held on the stack for the usual values: content
// lines are written from these without a copy on the heap.
class TNum2Text {
public:
    explicit TNum2Text(double Value) : FAt(num2Digits(Value, FDigits + sizeof FDigits))
    {
        if (!FAt)
            FLong = QByteArray::number(Value, 'f', 2);
    }
    TNum2Text(const TNum2Text &) = delete;
    TNum2Text &operator=(const TNum2Text &) = delete;

    QByteArrayView View() const
    {
        return FAt ? QByteArrayView(FAt, FDigits + sizeof FDigits - FAt) : QByteArrayView(FLong);
    }

private:
    // A minus, at most 16 digits before the point (a value just under 10^15
    // may round up), the point and two digits after it.
    char FDigits[24];
    const char *FAt;
    QByteArray FLong;
};

} // namespace

QByteArray TwzPDFDocument::Num2(double Value)
{
    return TNum2Text(Value).View().toByteArray();
}

QByteArray TwzPDFDocument::FormatPDFNumber(double Value)
{
    double r = std::trunc(Value * 100 + 0.5) / 100;
    if (r == 0)
        r = 0; // no "-0"
    QByteArray s = Num2(r);
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.'))
        s.chop(1);
    return s;
}

QByteArray TwzPDFDocument::ColorToPDFText(TColor Value)
{
    // Objects mostly repeat the colour before them.
    thread_local TColor lastColor = clNone;
    thread_local QByteArray lastText;
    const TColor c = ColorToRGB(Value);
    if (c == lastColor && !lastText.isEmpty())
        return lastText;
    QByteArray text = FormatPDFNumber(GetRValue(c) / 255.0) + ' ' + FormatPDFNumber(GetGValue(c) / 255.0) + ' '
                      + FormatPDFNumber(GetBValue(c) / 255.0);
    lastColor = c;
    lastText = text;
    return text;
}

// --- content operators ------------------------------------------------------

void TwzPDFDocument::Stream_WriteLine(const QByteArray &Text)
{
    writeContentLine({Text});
}

void TwzPDFDocument::Stream_WriteLine(const char *Text)
{
    writeContentLine({QByteArrayView(Text)});
}

void TwzPDFDocument::writeContentLine(std::initializer_list<QByteArrayView> Parts)
{
    requirePage();
    // A page's content is written here alone and handed over whole when the
    // page closes.
    for (const QByteArrayView part : Parts)
        FPDFWriter->Write(part.data(), part.size());
    FPDFWriter->Write("\r\n", 2);
}

const QByteArray &TwzPDFDocument::selectFontLine(const QString &InternalName, int FontSize)
{
    if (FSelectFontLine.isEmpty() || FSelectedFontSize != FontSize || FSelectedFontName != InternalName) {
        FSelectFontLine = '/' + InternalName.toLatin1() + ' ' + QByteArray::number(FontSize) + " Tf";
        FSelectedFontName = InternalName;
        FSelectedFontSize = FontSize;
    }
    return FSelectFontLine;
}

void TwzPDFDocument::Stream_SetFillColor(TColor Value)
{
    writeContentLine({ColorToPDFText(Value), " rg"});
}

void TwzPDFDocument::Stream_SetStrokeColor(TColor Value)
{
    writeContentLine({ColorToPDFText(Value), " RG"});
}

void TwzPDFDocument::Stream_SetLineWidth(float Value)
{
    writeContentLine({TNum2Text(Value).View(), " w"});
}

void TwzPDFDocument::Stream_MoveTo(float x, float y)
{
    writeContentLine({TNum2Text(x).View(), " ", TNum2Text(y).View(), " m"});
}

void TwzPDFDocument::Stream_LineTo(float x, float y)
{
    writeContentLine({TNum2Text(x).View(), " ", TNum2Text(y).View(), " l"});
}

void TwzPDFDocument::Stream_Rectangle(float x, float y, float w, float h)
{
    writeContentLine(
        {TNum2Text(x).View(), " ", TNum2Text(y).View(), " ", TNum2Text(w).View(), " ", TNum2Text(h).View(), " re"});
}

void TwzPDFDocument::Stream_SetTextMatrix(float Angle, float x, float y)
{
    // 3.14 rather than pi keeps the matrices of existing documents.
    const double a = double(Angle) * 3.14 / 180;
    writeContentLine({TNum2Text(std::cos(a)).View(), " ", TNum2Text(std::sin(a)).View(), " ",
                      TNum2Text(-std::sin(a)).View(), " ", TNum2Text(std::cos(a)).View(), " ", TNum2Text(x).View(), " ",
                      TNum2Text(y).View(), " Tm"});
}

void TwzPDFDocument::Stream_SetImageBox(float x, float y, float w, float h)
{
    writeContentLine(
        {TNum2Text(w).View(), " 0 0 ", TNum2Text(h).View(), " ", TNum2Text(x).View(), " ", TNum2Text(y).View(), " cm"});
}

// --- text -------------------------------------------------------------------

float TwzPDFDocument::PDFTextLenCoef(const QString &FontName, bool Bold, bool Italic)
{
    if (FontName.startsWith(u"courier", Qt::CaseInsensitive))
        return 1.5f;
    if (FontName.startsWith(u"times", Qt::CaseInsensitive)) {
        if (Bold && Italic)
            return float(2.32 / 1.04);
        if (Bold)
            return float(2.32 / 1.06);
        if (Italic)
            return float(2.32 / 1.01);
        return 2.32f;
    }
    return Bold ? float(2.14 / 1.09) : 2.14f;
}

QByteArray TwzPDFDocument::EscapeText(const QByteArray &s)
{
    // Most texts hold nothing to escape and go out as they are.
    if (std::none_of(s.cbegin(), s.cend(), [](char c) { return c == '\\' || c == '(' || c == ')' || c == '\t'; }))
        return s;
    QByteArray out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '(': out += "\\("; break;
        case ')': out += "\\)"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

TwzPdfFontSet &TwzPDFDocument::facesOf(TPDFFont &font)
{
    if (!font.Faces)
        font.Faces = std::make_shared<TwzPdfFontSet>(measureFamily(font.Name), font.Bold, font.Italic);
    return *font.Faces;
}

void TwzPDFDocument::writeGlyphLine(TPDFFont &font, int fontSize, const QString &line, int &face)
{
    TwzPdfFontSet &faces = facesOf(font);
    const QList<TPdfGlyphRun> runs = faces.Shape(line);
    for (const TPdfGlyphRun &run : runs) {
        TwzPdfFontFace &f = *faces.Faces().at(run.Face);
        if (run.Face != face) {
            if (run.Face > 0 && f.ObjectNo == 0) {
                // The fallback face joins the document when first drawn; its
                // objects are written with the other fonts at the end.
                f.ObjectNo = nextObjectNo();
                FHighestObjectNo = f.ObjectNo;
                f.ResourceName = font.InternalName + u'x' + QString::number(run.Face);
            }
            const QString name = run.Face == 0 ? font.InternalName : f.ResourceName;
            Stream_WriteLine(selectFontLine(name, fontSize));
            face = run.Face;
        }
        // "[<glyphs> adjustment <glyphs>] TJ", the glyph numbers as four hex
        // digits each.
        static const char hexDigits[] = "0123456789ABCDEF";
        // The last glyph's adjustment matters only to a run that follows.
        const qsizetype count = run.Glyphs.size();
        const qsizetype adjustable = &run == &runs.constLast() ? count - 1 : count;
        qsizetype adjusted = 0;
        for (qsizetype g = 0; g < adjustable; ++g)
            adjusted += run.Adjust.at(g) != 0;
        QByteArray glyphs(24 + count * 4 + adjusted * 16, Qt::Uninitialized);
        char *out = glyphs.data();
        *out++ = '[';
        if (run.Lead != 0)
            out += std::snprintf(out, 16, "%d ", -run.Lead);
        *out++ = '<';
        for (qsizetype g = 0; g < count; ++g) {
            const uint gid = run.Glyphs.at(g);
            *out++ = hexDigits[(gid >> 12) & 15];
            *out++ = hexDigits[(gid >> 8) & 15];
            *out++ = hexDigits[(gid >> 4) & 15];
            *out++ = hexDigits[gid & 15];
            if (run.Adjust.at(g) != 0 && g < adjustable) {
                out += std::snprintf(out, 16, "> %d <", run.Adjust.at(g));
            }
        }
        std::memcpy(out, ">] TJ", 5);
        out += 5;
        glyphs.truncate(out - glyphs.constData());
        Stream_WriteLine(glyphs);
    }
}

TPDFFont &TwzPDFDocument::fontByInternalName(const QString &name)
{
    for (TPDFFont &f : FFonts) {
        if (f.InternalName == name)
            return f;
    }
    if (FFonts.isEmpty())
        throw EInvalidOperation(QStringLiteral("No PDF font has been registered."));
    return FFonts.first();
}

const QFontMetricsF &TwzPDFDocument::measureMetrics(const TPDFFont &font, int fontSize)
{
    const QString family = measureFamily(font.Name);
    const QString key = family + u'|' + QString::number(fontSize) + u'|' + QChar(font.Bold ? u'b' : u'-')
                        + QChar(font.Italic ? u'i' : u'-');
    auto it = FMetrics.find(key);
    if (it == FMetrics.end()) {
        QFont f(family);
        // A pixel size equal to the point size gives widths in points.
        f.setPixelSize(std::max(1, fontSize));
        f.setBold(font.Bold);
        f.setItalic(font.Italic);
        f.setHintingPreference(QFont::PreferNoHinting);
        it = FMetrics.insert(key, std::make_shared<QFontMetricsF>(f));
    }
    return *it.value();
}

double TwzPDFDocument::measureBaseLine(const TPDFFont &font, int fontSize, const QString &line)
{
    TBaseAdvances *advances = nullptr;
    for (const std::unique_ptr<TBaseAdvances> &known : FBaseAdvances) {
        if (known->Size == fontSize && known->Bold == font.Bold && known->Italic == font.Italic
            && known->Name == font.Name) {
            advances = known.get();
            break;
        }
    }
    if (!advances) {
        const QFontMetricsF &metrics = measureMetrics(font, fontSize);
        auto made = std::make_unique<TBaseAdvances>();
        made->Name = font.Name;
        made->Bold = font.Bold;
        made->Italic = font.Italic;
        made->Size = fontSize;
        for (int u = 0; u < 256; ++u)
            made->Latin[size_t(u)] = metrics.horizontalAdvance(QChar(char16_t(u)));
        advances = made.get();
        FBaseAdvances.push_back(std::move(made));
    }
    double width = 0;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u < 256) {
            width += advances->Latin[u];
            continue;
        }
        if (c.isSurrogate())
            return -1;
        auto known = advances->Others.constFind(u);
        if (known == advances->Others.cend())
            known = advances->Others.insert(u, measureMetrics(font, fontSize).horizontalAdvance(c));
        width += known.value();
    }
    return width;
}

double TwzPDFDocument::measureLine(TPDFFont &font, int fontSize, const QString &line)
{
    if (!FUnicode) {
        if (const double width = measureBaseLine(font, fontSize, line); width >= 0)
            return width;
    }
    // Lines come again (a column's words, a repeated value, a caption):
    // each is laid out once while the last few thousand are kept.
    const QString key = QString::number(fontSize) + QChar(font.Bold ? u'b' : u'-') + QChar(font.Italic ? u'i' : u'-')
                        + QChar(FUnicode ? u'u' : u'-') + QString::number(font.Name.size()) + u':' + font.Name + line;
    if (const auto known = FLineWidths.constFind(key); known != FLineWidths.cend())
        return known.value();
    const double width = FUnicode ? facesOf(font).Measure(line, fontSize)
                                  : measureMetrics(font, fontSize).horizontalAdvance(line);
    if (FLineWidths.size() >= 4096)
        FLineWidths.clear();
    FLineWidths.insert(key, width);
    return width;
}

void TwzPDFDocument::fitLinesToWidth(TPDFFont &font, int fontSize, double room, QStringList &lines)
{
    // The count of average characters takes some lines for narrower than
    // they are (a line of digits most of all), and such a line would run
    // into the next column: it is cut again where it fits, after its last
    // blank there when it has one, never inside a surrogate pair.
    if (room <= 0)
        return;
    QStringList fitted;
    for (QString line : std::as_const(lines)) {
        while (line.size() > 1 && measureLine(font, fontSize, line) > room) {
            qsizetype cut = line.size() - 1;
            while (cut > 1 && measureLine(font, fontSize, line.left(cut)) > room)
                --cut;
            if (cut > 1 && line.at(cut).isLowSurrogate())
                --cut;
            const qsizetype blank = line.lastIndexOf(u' ', cut - 1);
            fitted.append(line.left(blank > 0 ? blank : cut));
            line = line.mid(blank > 0 ? blank + 1 : cut);
        }
        fitted.append(line);
    }
    lines = fitted;
}

void TwzPDFDocument::WriteTextBox(const QString &Text, bool CalcOnly, const QString &PDFFontInternalName, int FontSize,
                                  TColor FontColor, TAlignment AAlignment, TTextLayout AVertAlignment, bool AWordWrap,
                                  bool AClipRect, const TRectF &ClipRect, TRectF &R, TStringArray &RemainingText)
{
    TPDFFont &font = fontByInternalName(PDFFontInternalName);
    double coef = font.LenCoef;
    if (font.PDFName != u"Courier" && isAllUpper(Text)) {
        double number = 0;
        if (!TryStrToFloat(Text, number))
            coef /= 1.1;
    }

    // A size below 1 would divide by zero; such a box is laid out as 1 point.
    const int size = std::max(1, FontSize);
    const int maxChars = roundEven((double(R.Right) - R.Left) * coef / size) - 1;
    const int lineGap = roundEven(size * 0.1);
    const int lineHeight = size + lineGap;
    const int maxLines = roundEven(double(R.Top) - FPageMarginBottom) / lineHeight + 2;

    QStringList lines;
    if (Text.isEmpty() && !RemainingText.isEmpty()) {
        lines = RemainingText;
    } else if (AClipRect && !AWordWrap) {
        lines.append(Text);
    } else {
        TStringList split;
        SplitTextToLines(Text, maxChars, AWordWrap, AAlignment == taRightJustify, AAlignment == taLeftJustify,
                         AAlignment == taRightJustify, split);
        for (qsizetype i = 0; i < split.Count(); ++i)
            lines.append(split.Strings(i));
        if (AWordWrap)
            fitLinesToWidth(font, FontSize, double(R.Right) - R.Left, lines);
    }

    const int count = std::max(0, std::min(int(lines.size()), maxLines));
    const float h = float(count * lineHeight);
    switch (AVertAlignment) {
    case tlCenter: R.Top = (R.Top + R.Bottom) / 2 + h / 2; break;
    case tlBottom: R.Top = R.Bottom + h; break;
    case tlTop: R.Bottom = R.Top + h; break;
    }
    if (CalcOnly)
        return;
    requirePage();

    if (AClipRect) {
        Stream_WriteLine("q");
        Stream_Rectangle(ClipRect.Left, ClipRect.Top, ClipRect.Right - ClipRect.Left, ClipRect.Bottom - ClipRect.Top);
        Stream_WriteLine("W n");
    }
    Stream_WriteLine("q");
    Stream_SetFillColor(FontColor);
    Stream_WriteLine("BT");
    Stream_WriteLine(selectFontLine(PDFFontInternalName, FontSize));

    TStringArray remaining;
    int face = 0;
    double previousX = 0;
    bool first = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (i >= maxLines) {
            remaining.append(line);
            continue;
        }
        double x = R.Left;
        if (AAlignment != taLeftJustify) {
            const double w = measureLine(font, FontSize, line);
            x = AAlignment == taCenter ? (double(R.Right) + R.Left) / 2 - w / 2 : R.Right - w;
        }
        if (first) {
            writeContentLine({TNum2Text(x).View(), " ", TNum2Text(double(R.Top) + 1).View(), " Td"});
            first = false;
        } else {
            writeContentLine({TNum2Text(x - previousX).View(), " -", QByteArray::number(FontSize + 1), " TD"});
        }
        previousX = x;
        if (FUnicode)
            writeGlyphLine(font, FontSize, line, face);
        else
            writeContentLine({"(", EscapeText(TEncoding::ANSI()->GetBytes(line)), ") Tj"});
    }
    Stream_WriteLine("ET");
    Stream_WriteLine("Q");
    if (AClipRect)
        Stream_WriteLine("Q");
    RemainingText = remaining;
}

void TwzPDFDocument::WriteWatermark(const QString &AText, TWatermarkType AType, TColor AColor)
{
    requirePage();
    if (AType == wmtComment) {
        // A comment ends at the line's end; a line break in the text would
        // let the rest become operators.
        QString text = AText;
        text.replace(u'\r', u' ').replace(u'\n', u' ');
        Stream_WriteLine('%' + TEncoding::ANSI()->GetBytes(text));
        return;
    }
    Stream_WriteLine("q");
    Stream_SetFillColor(AColor);
    Stream_WriteLine("BT");
    Stream_WriteLine("/F0 10 Tf");
    switch (AType) {
    case wmtTopLeft: Stream_SetTextMatrix(0, FPageMarginLeft, float(FPageHeight - 10)); break;
    case wmtRightLeft: Stream_SetTextMatrix(270, float(FPageWidth - 10), FPageHeight - FPageMarginTop); break;
    case wmtBottomLeft: Stream_SetTextMatrix(0, FPageMarginLeft, 0); break;
    default: Stream_SetTextMatrix(90, 10, FPageMarginBottom); break;
    }
    if (FUnicode && !FFonts.isEmpty()) {
        int face = 0;
        writeGlyphLine(FFonts.first(), 10, AText, face);
    } else
        Stream_WriteLine('(' + EscapeText(TEncoding::ANSI()->GetBytes(AText)) + ") Tj");
    Stream_WriteLine("ET");
    Stream_WriteLine("Q");
}

} // namespace tabulix
