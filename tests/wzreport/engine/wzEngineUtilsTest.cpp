/*
 * Checks the helpers the report engine rests on: page metrics, version texts and codes, counted
 * stream texts, colour texts and the old palette, code tables, and the scopes that mark formatting
 * and loading. The metrics are globals that UpdatePageMetrics computes from the current printer,
 * so the printer tests install a fake backend, alter it, recompute and take it out at the end. The
 * other tests run conversions over inputs with their expected results, often with values outside
 * the valid range. There is no fixture, so a test has to undo what it does to globals by itself.
 */
#include "wzreport/engine/wzEngineUtils.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/platform/graphics/FakePrinterBackend.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace tabulix;

// A4 is 210 by 297 mm. At 96 pixels per inch that is 793.7 by 1122.5 pixels, rounded to 794 by
// 1123.
TEST(EngineUtilsTest, PageMetricsWithoutPrinterAreA4AtTheScreenResolution)
{
    SetPrinterBackend(std::make_unique<test::FakePrinterBackend>());
    // Registering the classes recomputes the metrics too, and without a printer it has to clear
    // such leftovers to 0.
    PrinterPhysicalWidth = 1234; // left from a printer that has gone
    RegisterReportClasses();
    EXPECT_EQ(ScreenPixelsPerInchX, 96);
    EXPECT_EQ(ScreenPixelsPerInchY, 96);
    EXPECT_FLOAT_EQ(ScreenPixelsPerMMX, 96 / 25.4f);
    EXPECT_EQ(DefaultPageWidthPix, 794);
    EXPECT_EQ(DefaultPageHeightPix, 1123);
    EXPECT_EQ(PrinterPhysicalWidth, 0);
    EXPECT_EQ(PrinterPixelsPerInchX, 0);
    for (const char *name : {"TWZReport", "TWZBand", "TwzReportPageOptions", "TwzReportReportOptions",
                             "TwzReportDataOptions", "TConnectionAttrs"})
        EXPECT_NE(GetClass(QString::fromLatin1(name)), nullptr) << name;
    SetPrinterBackend(nullptr);
}

TEST(EngineUtilsTest, PageMetricsFollowThePrinterAndSurviveABrokenOne)
{
    auto backend = test::officePrinters();
    // The raw pointer is taken before the move, because the test still alters the fake later. It
    // is valid until another backend is set.
    test::FakePrinterBackend *fake = backend.get();
    SetPrinterBackend(std::move(backend));
    TDeviceMode mode = *Printer().DeviceMode();
    // The page in inches times 96 gives the screen size: 5100 / 600 = 8.5 becomes 816, and 6600 /
    // 600 = 11 becomes 1056.
    mode.dmPaperSize = 1; // Letter at 600 dpi: 5100 x 6600
    Printer().SetDeviceMode(mode);
    UpdatePageMetrics();
    EXPECT_EQ(PrinterPhysicalWidth, 5100);
    EXPECT_EQ(PrinterPhysicalHeight, 6600);
    EXPECT_EQ(PrinterPhysicalOffsetX, 100);
    EXPECT_EQ(PrinterPixelsPerInchY, 600);
    EXPECT_EQ(DefaultPageWidthPix, 816);
    EXPECT_EQ(DefaultPageHeightPix, 1056);

    // A resolution of 0 cannot be divided by, so the metrics fall back to A4 at the screen
    // resolution.
    fake->printers[1].resolution = 0; // a driver that reports no resolution
    Printer().ResetDeviceMode();
    UpdatePageMetrics();
    EXPECT_EQ(DefaultPageWidthPix, 794);
    EXPECT_EQ(DefaultPageHeightPix, 1123);
    SetPrinterBackend(nullptr);
}

TEST(EngineUtilsTest, APaperHasOnePixelSizeOnEveryPrinter)
{
    // Rounded first to the printer's pixels, then to the screen's, A4 came
    // out 1122 pixels high at 1200 and 360 dpi: the same report broke its
    // pages elsewhere when printed than when exported.
    auto backend = test::officePrinters();
    test::FakePrinterBackend *fake = backend.get();
    SetPrinterBackend(std::move(backend));
    // Sizes come from the paper itself: 297 mm at 360 dpi is 4209 whole dots, which would convert
    // to 1122.4 and so 1122, while 297 / 25.4 * 96 is 1122.52 and so 1123. Paper 11 is A5, 148 by
    // 210 mm, hence 559 by 794.
    const struct {
        short paper;
        bool landscape;
        int width, height;
    } papers[] = {{9, false, 794, 1123}, {9, true, 1123, 794}, {1, false, 816, 1056}, {11, false, 559, 794}};
    for (const int resolution : {1200, 600, 360, 300, 203, 72}) {
        fake->printers[1].resolution = resolution;
        Printer().ResetDeviceMode();
        for (const auto &p : papers) {
            TDeviceMode mode = *Printer().DeviceMode();
            mode.dmPaperSize = p.paper;
            mode.dmOrientation = p.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
            // A device mode names the members that count in dmFields; without this bit the
            // orientation could be disregarded.
            mode.dmFields |= DM_ORIENTATION;
            Printer().SetDeviceMode(mode);
            UpdatePageMetrics();
            EXPECT_EQ((std::pair{DefaultPageWidthPix, DefaultPageHeightPix}), (std::pair{p.width, p.height}))
                << resolution << " dpi, paper " << p.paper << (p.landscape ? " landscape" : "");
        }
    }
    SetPrinterBackend(nullptr);
    // Without this the globals would keep the last combination of the loop, A5 at 72 dpi.
    UpdatePageMetrics();
}

TEST(EngineUtilsTest, EngineVersionCheck)
{
    EXPECT_NO_THROW(CheckEngineVersion());
    const struct {
        const char *version;
        bool valid;
    } cases[] = {{"4.0.2.1", true}, {"14.0.2.1", true}, {"4.0.12.1", false}, {"4.0.2", false},
                 {".0.2.1", false}, {"4.0.2.1.7", false}, {"4.0.2.", false}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        try {
            CheckEngineVersion(QString::fromLatin1(c.version));
            // Reached only when nothing was thrown, so a bad version that gets through fails here.
            EXPECT_TRUE(c.valid);
        } catch (const Exception &e) {
            EXPECT_FALSE(c.valid);
            EXPECT_EQ(e.message(), QStringLiteral("WZR-10001: Invalid report engine version: ") + c.version);
        }
    }
}

TEST(EngineUtilsTest, VersionCodes)
{
    const struct {
        qint32 code;
        int major, minor, release, build;
    } cases[] = {{4021, 4, 0, 2, 1}, {3999, 3, 9, 9, 9}, {1530, 1, 5, 3, 0}, {12345, 12, 3, 4, 5}, {7, 0, 0, 0, 7}};
    for (const auto &c : cases) {
        // No part can be -1, so an output that was left unset shows.
        int a = -1, b = -1, r = -1, d = -1;
        DecodeVersionCode(c.code, a, b, r, d);
        EXPECT_EQ(std::make_tuple(a, b, r, d), std::make_tuple(c.major, c.minor, c.release, c.build)) << c.code;
        EXPECT_EQ(a * 1000 + b * 100 + r * 10 + d, c.code);
    }
}

TEST(EngineUtilsTest, CountedStreamTexts)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    WriteStreamText(buffer, QStringLiteral("Ab\u0416"));
    // The count is 3 characters, not 6 bytes, in four little-endian bytes; the text follows as
    // UTF-16 in the same order. The literal is split because a hex escape would swallow a
    // following A or b as another digit, and its length is given because of the zeros inside.
    EXPECT_EQ(buffer.data(), QByteArray("\x03\x00\x00\x00" "A\x00" "b\x00" "\x16\x04", 10));
    // ReadStreamText gets the count as an argument, so the stream must already stand behind it.
    buffer.seek(4);
    EXPECT_EQ(ReadStreamText(buffer, 4, 3), QStringLiteral("Ab\u0416"));

    // Before version 3: bytes of the ANSI page.
    QBuffer old;
    old.setData(QByteArray("Caf\xE9!", 5));
    old.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadStreamText(old, 2, 4), QStringLiteral("Caf\u00E9"));
    // Four of the five bytes are used up; a text that is cut off throws and is not returned
    // shortened.
    EXPECT_THROW(ReadStreamText(old, 4, 2), EReadError); // one byte left
}

TEST(EngineUtilsTest, ColorTextNormalisation)
{
    const struct {
        // The text from the first # on counts, blanks are dropped, and seven characters are kept.
        // A lone # becomes empty, digits that are not hex turn to black, a short text stays short,
        // and an expression is left alone.
        const char *text, *expected;
    } cases[] = {{"12ab34", "#12ab34"},     {"abc#FF0000", "#FF0000"}, {"#FF00001", "#FF0000"},
                 {"#", ""},                 {"", ""},                  {"#GGGGGG", "#000000"},
                 {"= iif(a, 1, 2)", "= iif(a, 1, 2)"}, {" # 12 34 56 ", "#123456"}, {"#12", "#12"},
                 {"#abc", "#abc"},          {"#FF0000#1", "#FF0000"}};
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeColorText(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;
}

TEST(EngineUtilsTest, ColorOfAColorText)
{
    EXPECT_EQ(ColorTextToColor("#FF8000"), RGB(255, 128, 0));
    EXPECT_EQ(ColorTextToColor(""), clNone);
    EXPECT_EQ(ColorTextToColor("#12"), clNone);
    EXPECT_EQ(ColorTextToColor("#GG0000"), clNone);
    EXPECT_EQ(ColorTextToColor("=colour"), clNone); // nothing to evaluate against

    QString asked;
    const TColorExpressionEvaluator evaluate = [&](const QString &e) -> std::optional<QString> {
        asked = e;
        return QStringLiteral("'#00FF00'");
    };
    // Blanks after the equals sign are dropped before the evaluator is asked, the one at the end
    // is kept, and the quotes around the answer are removed.
    EXPECT_EQ(ColorTextToColor("=  iif(a, '#00FF00', '#FF0000') ", evaluate), RGB(0, 255, 0));
    EXPECT_EQ(asked, "iif(a, '#00FF00', '#FF0000') ");
    // The evaluator would have answered green, so a blank expression never gets a colour from it.
    EXPECT_EQ(ColorTextToColor("=   ", evaluate), clNone);
    EXPECT_EQ(ColorTextToColor("=x", [](const QString &) { return std::optional<QString>(); }), clNone);
    EXPECT_EQ(ColorTextToColor("=x", [](const QString &) { return std::optional<QString>("not a colour"); }),
              clNone);
}

TEST(EngineUtilsTest, LegacyPalette)
{
    const char *expected[] = {"#000000", "#800000", "#008000", "#808000", "#000080", "#800080", "#008080",
                              "#808080", "#C0C0C0", "#FF0000", "#00FF00", "#FFFF00", "#0000FF", "#FF00FF",
                              "#00FFFF", "#FFFFFF", "#FFFFDD", "#CCCCBB", "#F0FFF0", "#FFDDFF", "#BBFFFF",
                              "#FFFFC0", "#C0DCC0", "#C0DCFF", "#000000"};
    for (int i = 0; i <= 24; ++i)
        EXPECT_EQ(ColorToHtml(LegacyColorIndexToColor(i)).toUpper(), expected[i]) << i;
    EXPECT_EQ(LegacyColorIndexToColor(-1), clBlack);

    // Starts at 1 and stops at 20: entries beyond that have no way back, as index 22 shows by
    // giving 0, the same as black.
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(ColorToLegacyColorIndex(LegacyColorIndexToColor(i)), i);
    EXPECT_EQ(ColorToLegacyColorIndex(clWhite), 15);
    EXPECT_EQ(ColorToLegacyColorIndex(LegacyColorIndexToColor(22)), 0);
    EXPECT_EQ(ColorToLegacyColorIndex(clBlack), 0);
}

TEST(EngineUtilsTest, FontStyleCodes)
{
    for (int code = 0; code < 16; ++code) {
        const TFontStyles styles = FontStyleCodeToFontStyles(code);
        bool bold, italic, underline, strike;
        // Underline comes before strike in the flags, but strike has the lower bit, 4 against 8.
        // Code 5 is bold and strike.
        FontStylesToFlags(styles, bold, italic, underline, strike);
        EXPECT_EQ(bold, (code & 1) != 0) << code;
        EXPECT_EQ(italic, (code & 2) != 0) << code;
        EXPECT_EQ(strike, (code & 4) != 0) << code;
        EXPECT_EQ(underline, (code & 8) != 0) << code;
        EXPECT_TRUE(FlagsToFontStyles(bold, italic, underline, strike) == styles) << code;
    }
}

TEST(EngineUtilsTest, AlignmentsDuplexBandsAndImageTypes)
{
    EXPECT_EQ(LabelAlignToAlignment(1), taRightJustify);
    EXPECT_EQ(LabelAlignToAlignment(2), taCenter);
    EXPECT_EQ(LabelAlignToAlignment(0), taLeftJustify);
    EXPECT_EQ(LabelAlignToAlignment(7), taLeftJustify);
    EXPECT_EQ(LabelVertAlignToTextLayout(1), tlBottom);
    EXPECT_EQ(LabelVertAlignToTextLayout(2), tlCenter);
    EXPECT_EQ(LabelVertAlignToTextLayout(-3), tlTop);

    const struct {
        int index;
        TDuplexMode mode;
        const char *name;
    } duplex[] = {{0, dpmNone, ""}, {1, dpmSimplex, "Simplex"}, {2, dpmHorz, "Horizontal"}, {3, dpmVert, "Vertical"}};
    for (const auto &d : duplex) {
        EXPECT_EQ(IntToDuplexMode(d.index), d.mode);
        EXPECT_EQ(DuplexModeToInt(d.mode), d.index);
        EXPECT_EQ(DuplexModeName(d.index), d.name);
    }
    EXPECT_EQ(IntToDuplexMode(4), dpmNone);
    EXPECT_EQ(DuplexModeName(-1), "");

    // Indexed by band code: band 4 stands at position 6 and band 9 at 4. The values are 0 to 12
    // without repeats, so no two bands share a place; an unknown code gives 0.
    const int positions[13] = {0, 1, 2, 3, 6, 9, 10, 11, 12, 4, 5, 8, 7};
    for (int band = 0; band < 13; ++band)
        EXPECT_EQ(BandOrderPosition(band), positions[band]) << band;
    EXPECT_EQ(BandOrderPosition(9), 4);
    EXPECT_EQ(BandOrderPosition(99), 0);

    const char *names[] = {"AutoDetect", "Bitmap", "PNG", "JPEG", "GIF", "Icon", "Metafile"};
    for (int t = 0; t < 7; ++t) {
        EXPECT_EQ(ImageTypeName(t), names[t]);
        EXPECT_EQ(ImageTypeFromText(names[t]), TWZImageType(t));
    }
    EXPECT_EQ(ImageTypeName(9), "AutoDetect");
    EXPECT_EQ(ImageTypeFromText("  Enhanced METAFILE "), itMetafile);
    // The name is searched for anywhere in the text, without regard to case. In both texts with
    // two names the later one wins.
    EXPECT_EQ(ImageTypeFromText("png or bitmap"), itBitmap);
    EXPECT_EQ(ImageTypeFromText("jpeg icon"), itIcon);
    EXPECT_EQ(ImageTypeFromText("tiff"), itAutoDetect);
    TStringList list;
    // Shows that the names are appended and the list is not cleared.
    list.Add("kept");
    FillImageTypeNames(list);
    EXPECT_EQ(list.CommaText(), "kept,AutoDetect,Bitmap,PNG,JPEG,GIF,Icon,Metafile");
    EXPECT_EQ(EnumNameWithoutPrefix("lower"), "lower");
}

TEST(EngineUtilsTest, ScopesRestoreTheStateBefore)
{
    ASSERT_FALSE(ReportFormatting);
    try {
        TReportFormattingScope formatting;
        EXPECT_TRUE(ReportFormatting);
        // Leaves the scope by an exception, so the flag can only be reset by the scope's
        // destructor.
        throw Exception("formatting failed");
    } catch (const Exception &) {
    }
    EXPECT_FALSE(ReportFormatting);

    // Made-up addresses that are stored and compared only; nothing may follow these pointers.
    auto *outer = reinterpret_cast<TWZReport *>(0x10);
    auto *inner = reinterpret_cast<TWZReport *>(0x20);
    {
        TReportLoadingScope loading(outer, 3);
        {
            // Without an index the nested scope has to show -1 and not the outer 3, which must
            // come back when it ends.
            TReportLoadingScope nested(inner);
            EXPECT_EQ(LoadingReport, inner);
            EXPECT_EQ(LoadingBandIndex, -1);
        }
        EXPECT_TRUE(ReportLoading);
        EXPECT_EQ(LoadingReport, outer);
        EXPECT_EQ(LoadingBandIndex, 3);
    }
    EXPECT_FALSE(ReportLoading);
    EXPECT_EQ(LoadingReport, nullptr);
}
