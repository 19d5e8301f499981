#pragma once

// Report engine state shared by the whole process, class registration, and
// the small conversions that templates, page streams, the designer and the
// exporters share.

#include "platform/data/Field.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"
#include "wzcommon/foundation/wzPrinterUtils.h"

#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

class QIODevice;

namespace tabulix {

class TStrings;
class TWZReport;

inline const QString CurrentEngineVersion = QStringLiteral("4.0.2.1");
// The major part of CurrentEngineVersion.
int CurrentEngineMajorVersion();

// --- page coordinates ---------------------------------------------------------

// The largest position or size in pixels the engine works with: far beyond
// any paper, and small enough that a position plus a size stays an int.
inline constexpr int MaxPagePixels = 1 << 29;
// Pixels rounded to the nearest integer, halves to even. A value that is
// not a number or lies beyond MaxPagePixels either way raises Exception
// "<Name> = <Value> is out of range", Value being what the caller was given
// (millimetres, or the pixels of a print script).
int RoundToPagePixels(double Pixels, const QString &Name, double Value);

// --- process-wide values (user-interface thread only) -----------------------

extern qint32 ScreenPixelsPerInchX;
extern qint32 ScreenPixelsPerInchY;
extern float ScreenPixelsPerMMX;
extern float ScreenPixelsPerMMY;
extern qint32 DefaultPageWidthPix;
extern qint32 DefaultPageHeightPix;
extern qint32 PrinterPhysicalWidth;
extern qint32 PrinterPhysicalHeight;
extern qint32 PrinterPhysicalOffsetX;
extern qint32 PrinterPhysicalOffsetY;
extern qint32 PrinterPixelsPerInchX;
extern qint32 PrinterPixelsPerInchY;
// The designer draws band captions.
extern bool ShowBandLabels;
// On while pages are formatted: print scripts and highlights run only then.
// Atomic, as an export reads the formatted pages on a thread of its own.
extern std::atomic<bool> ReportFormatting;
// The loading context: objects created by the template reader without an
// owner go to this report, on the band of this index (-1 the page itself).
extern bool ReportLoading;
extern TWZReport *LoadingReport;
extern qint32 LoadingBandIndex;

// Band indexes from the top of a page to the bottom.
inline constexpr std::array<int, 13> BandOrder = {0, 1, 2, 3, 9, 10, 4, 12, 11, 5, 6, 7, 8};

// Sets ReportFormatting for its lifetime; the value before comes back also
// when formatting fails.
class TReportFormattingScope {
public:
    TReportFormattingScope();
    ~TReportFormattingScope();
    TReportFormattingScope(const TReportFormattingScope &) = delete;
    TReportFormattingScope &operator=(const TReportFormattingScope &) = delete;

private:
    bool m_saved;
};

// Sets the loading context for its lifetime and restores the one before.
class TReportLoadingScope {
public:
    explicit TReportLoadingScope(TWZReport *report, qint32 bandIndex = -1);
    ~TReportLoadingScope();
    TReportLoadingScope(const TReportLoadingScope &) = delete;
    TReportLoadingScope &operator=(const TReportLoadingScope &) = delete;

private:
    bool m_loading;
    TWZReport *m_report;
    qint32 m_bandIndex;
};

// Registers the classes templates may contain with the class registry, then
// computes the page metrics. The program calls it once after creating the
// application object, so that screen and printer can be asked.
void RegisterReportClasses();
// Screen metrics, the A4 default page and, when a printer is installed, the
// printer's page; a printer that cannot be asked leaves the A4 page.
void UpdatePageMetrics();
// Raises "WZR-10001: Invalid report engine version: %s" unless the version
// has four "." separated parts, the first not empty and the others one
// character each.
void CheckEngineVersion(const QString &Version = CurrentEngineVersion);
// major x 1000 + minor x 100 + release x 10 + build.
void DecodeVersionCode(qint32 Code, int &Major, int &Minor, int &Release, int &Build);
qint32 EncodeVersionCode(int Major, int Minor, int Release, int Build);

// --- counted texts in streams -----------------------------------------------

// A 32-bit count of UTF-16 code units, then the units.
void WriteStreamText(QIODevice &Stream, const QString &Text);
// Count characters: bytes in the ANSI code page before major version 3,
// UTF-16 code units from then on.
QString ReadStreamText(QIODevice &Stream, int MajorVersion, qint32 Count);
// The same text from its bytes in memory (Count characters as above).
QString StreamTextFromBytes(const char *Bytes, int MajorVersion, qint32 Count);

// --- colours ----------------------------------------------------------------

// The form a colour-text property stores: "#RRGGBB", an "=" expression
// unchanged, or empty.
QString NormalizeColorText(const QString &Text);
// Evaluates the expression of an "=" colour text; nullopt when there is
// nothing to evaluate against (no object, or its report not in preview).
using TColorExpressionEvaluator = std::function<std::optional<QString>(const QString &expression)>;
// The colour of a colour text; clNone for an empty or malformed text.
TColor ColorTextToColor(const QString &Text, const TColorExpressionEvaluator &Evaluate = {});
TColor LegacyColorIndexToColor(int Index);
// 1 to 20, 0 for other colours.
int ColorToLegacyColorIndex(TColor Color);

// --- fonts and alignment ----------------------------------------------------

// Bits: 1 bold, 2 italic, 4 strike-out, 8 underline.
TFontStyles FontStyleCodeToFontStyles(int Code);
void FontStylesToFlags(TFontStyles Styles, bool &Bold, bool &Italic, bool &Underline, bool &StrikeOut);
TFontStyles FlagsToFontStyles(bool Bold, bool Italic, bool Underline, bool StrikeOut);

// 1 right, 2 centre, any other left.
TAlignment LabelAlignToAlignment(int Align);
// 1 bottom, 2 centre, any other top.
TTextLayout LabelVertAlignToTextLayout(int VertAlign);

// --- duplex, bands, image types ---------------------------------------------

TDuplexMode IntToDuplexMode(int Index);
int DuplexModeToInt(TDuplexMode Mode);
QString DuplexModeName(int Index);

// Position of the band index in BandOrder; 0 when it is not there.
int BandOrderPosition(int BandIndex);

enum TWZImageType { itAutoDetect, itBitmap, itPNG, itJPEG, itGIF, itIcon, itMetafile };

QString ImageTypeName(int Type);
TWZImageType ImageTypeFromText(const QString &Text);
// Adds "AutoDetect", "Bitmap", "PNG", "JPEG", "GIF", "Icon", "Metafile".
void FillImageTypeNames(TStrings &List);
// An enumeration value name from its first upper-case letter on (the whole
// name without one).
QString EnumNameWithoutPrefix(const QString &Name);

} // namespace tabulix
