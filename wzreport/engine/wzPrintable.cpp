/*
 * Holds the state shared by bands and the objects a report prints, and applies changes to it. A
 * property setter first offers its change to the owning report as an undoable command and stores
 * the value itself only when no command took it. Millimetres and pixels describe one rectangle, so
 * storing one recalculates the other at the report's screen resolution. While pages are formatted,
 * Prepare works out the highlight, calls OnDraw and then runs the OnPrint script, which can change
 * the output rectangle, the visibility and the report's variables. Before a script expression is
 * evaluated, its placeholder words are replaced by current values.
 */
#include "wzreport/engine/wzPrintable.h"

#include "platform/classes/PropertyTable.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/expressions/wzPascalParser.h"
#include "wzcommon/foundation/wzFileUtils.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportHelpers.h"

#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <vector>

namespace tabulix {

namespace {

// Index into the name tables below and into the field arrays of SetMMValue and SetPixValue; all of
// them must keep this order.
enum { mLeft, mTop, mWidth, mHeight };

// These must match the Q_PROPERTY names in the header, because an undo command is given the
// property by name.
const char *const mmNames[] = {"LeftMM", "TopMM", "WidthMM", "HeightMM"};
const char *const pixNames[] = {"LeftPix", "TopPix", "WidthPix", "HeightPix"};

// Falls back to 96 dots per inch, about 3.78 pixels per millimetre, when the resolution is zero,
// negative or not a number. The pixel setters divide by this result, so it must never be zero.
float orDefaultPixelsPerMM(float value)
{
    return value > 0 ? value : float(96 / 25.4);
}

// An opening bracket counts only before a word and a closing one only after it. A letter, digit,
// dot or comma is no boundary on either side.
bool isWordBoundaryBefore(QChar c)
{
    return c == u' ' || c == u'(' || c == u'*' || c == u'+' || c == u'-' || c == u'/';
}

bool isWordBoundaryAfter(QChar c)
{
    return c == u' ' || c == u')' || c == u'*' || c == u'+' || c == u'-' || c == u'/';
}

// One placeholder of a print script and what it stands for: `code` where
// it stands in the script's code, `inLiteral` where it stands inside one of
// the script's quoted texts.
struct Placeholder {
    QString word;
    QString code;
    QString inLiteral;
};

// Replaces each placeholder where it stands alone between operators, blanks
// and brackets, so that LEFT in LEFTMARGIN stays. One pass over the script:
// what was put in is never searched again, comments are left as they are,
// and a value put inside a quoted text is escaped for it, so that a value
// can never close a literal or a comment and become code. A script that
// cannot be read gets only the placeholders that are numbers.
QString replacePlaceholders(const QString &text, const std::vector<Placeholder> &placeholders, int numbers)
{
    // Each character of the script is marked as code, quoted text or comment. All start as code,
    // and they stay so when the script cannot be split into tokens.
    enum : char { Code, Literal, Comment };
    QByteArray region(text.size(), Code);
    TPascalTokens tokens;
    const bool readable = PascalTokenizeSource(text, tokens);
    if (readable) {
        // Token positions are rebuilt by adding up the blanks and the token lengths, so every
        // token has to advance pos, whatever its kind.
        qsizetype pos = 0;
        for (const TPascalToken &t : tokens) {
            pos += t.BlanksBeforeToken.size();
            const char kind = t.TokenType == ptString || t.TokenType == ptWideString ? Literal
                              : t.TokenType == ptComment                          ? Comment
                                                                                  : Code;
            for (qsizetype k = 0; k < t.TokenString.size() && pos + k < text.size(); ++k)
                region[pos + k] = kind;
            pos += t.TokenString.size();
        }
    }
    // Only the first `numbers` entries are used for an unreadable script, so the caller must put
    // the plain number placeholders at the front of the list.
    const size_t usable = readable ? placeholders.size() : size_t(numbers);

    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const char kind = region[i];
        const Placeholder *found = nullptr;
        // The boundary is looked up in the source text, not in the result, so a value just
        // inserted cannot act as a boundary for what follows.
        if (kind != Comment && (i == 0 || isWordBoundaryBefore(text.at(i - 1)))) {
            // The first entry that fits wins. In LEFT+10 the word LEFT ends before a plus sign and
            // is replaced, giving 120+10 for a left of 120; in LEFTMARGIN the next character is M,
            // so the text is copied unchanged.
            for (size_t p = 0; p < usable && !found; ++p) {
                const Placeholder &candidate = placeholders[p];
                const qsizetype end = i + candidate.word.size();
                // The word must end in the same kind of region it starts in. The length test comes
                // first because it keeps region[end - 1] inside the array. Case matters in the
                // comparison.
                if (end > text.size() || region[end - 1] != kind
                    || QStringView(text).mid(i, candidate.word.size()) != candidate.word)
                    continue;
                if (end == text.size() || isWordBoundaryAfter(text.at(end)))
                    found = &candidate;
            }
        }
        if (!found) {
            result += text.at(i++);
            continue;
        }
        const QString &value = kind == Literal ? found->inLiteral : found->code;
        // The length is checked before the value is added: what is built so far, the new value and
        // the whole unread rest, which still includes the placeholder word. The word is passed
        // along so that an error can name it.
        CheckBuiltTextLength(qint64(result.size()) + value.size() + (text.size() - i), found->word);
        result += value;
        i += found->word.size();
    }
    return result;
}

} // namespace

// Static because it runs while the arguments of the base constructor are evaluated, before any
// member exists. A band without an owner stays without one. Any other object goes to the band
// being loaded, or to the report itself when the band index is out of range.
TComponent *TWZPrintable::ResolveOwner(TComponent *owner, bool isBand)
{
    if (owner || isBand || !ReportLoading || !LoadingReport)
        return owner;
    if (LoadingBandIndex >= 0 && LoadingBandIndex < int(LoadingReport->Bands.size()))
        return LoadingReport->Bands[LoadingBandIndex];
    return LoadingReport;
}

// The class is passed on explicitly, since a virtual metaObject() call inside a constructor would
// not yet see the derived class.
TWZPrintable::TWZPrintable(TComponent *AOwner)
    : TComponent(ResolveOwner(AOwner, false))
{
    Init(staticMetaObject);
}

// FIsBand has to be set before Init runs, because Init decides by it whether the object gets a
// name.
TWZPrintable::TWZPrintable(TComponent *AOwner, const QMetaObject &cls, bool isBand)
    : TComponent(ResolveOwner(AOwner, isBand))
    , FIsBand(isBand)
{
    Init(cls);
}

// Finds the report through the owner, gives the object a name unless it is a band, and sets the
// starting values. With an owner that is neither a report nor a printable, FOwnReport stays null
// and later changes are stored without undo.
void TWZPrintable::Init(const QMetaObject &cls)
{
    TComponent *owner = Owner();
    if (auto *report = qobject_cast<TWZReport *>(owner))
        FOwnReport = report;
    else if (auto *printable = qobject_cast<TWZPrintable *>(owner))
        FOwnReport = printable->OwnReport();
    if (!FIsBand && !FOwnReport && !owner) {
        // An object read back from a page belongs to nothing, so its name is
        // the first of its stem, made once per class in each thread.
        thread_local QHash<const QMetaObject *, QString> firstNames;
        // The key is the address of the class's meta object, which is static data and stays valid
        // for the life of the thread's table.
        auto known = firstNames.constFind(&cls);
        // The test reports no name as taken, so the first candidate is accepted. mid(3) drops the
        // three-letter class prefix, so TWZLabel gives the stem Label.
        if (known == firstNames.cend())
            known = firstNames.insert(&cls, MakeUniqueObjectName([](const QString &) { return false; }, 0,
                                                                 ClassNameOf(&cls).mid(3), QString()));
        SetName(*known);
    } else if (!FIsBand) {
        TWZReport *report = FOwnReport;
        // The report's names are read once: the first free number of a stem
        // is then found without a search through the report per number.
        const QSet<QString> taken = report ? report->ReportObjectNames() : QSet<QString>();
        // With a report the name is looked up case-folded among all its object names; without one,
        // only the owner's own components are asked.
        const auto used = [report, owner, &taken](const QString &name) {
            if (report)
                return taken.contains(name.toCaseFolded());
            return owner && owner->FindComponent(name) != nullptr;
        };
        SetName(MakeUniqueObjectName(used, 0, ClassNameOf(&cls).mid(3), QString()));
    }
    FObjectState = osInactive;
    FIsHighlighted = false;
    // Names the base version explicitly: the subclass part does not exist yet, and subclasses call
    // their own SetToDefaults when they are ready.
    TWZPrintable::SetToDefaults();
}

// Sets the default values and the rules for which properties are stored. Palette indexes are
// stored for engine versions below 3 and colour texts from 3 on, while Frame is stored below 4.
// The rules read the current engine version when they are called, not when the table is built.
// Defaults given here agree with SetToDefaults, and the two have to be kept in step.
void TWZPrintable::DefineProperties(TPropertyTable &table) const
{
    TComponent::DefineProperties(table);
    const TStoredRule below3 = [](const TPersistent *) { return CurrentEngineMajorVersion() < 3; };
    const TStoredRule from3 = [](const TPersistent *) { return CurrentEngineMajorVersion() >= 3; };
    table.SetDefault("Tag", 0)
        .SetDefault("Frame", 0)
        .SetStoredRule("Frame", [](const TPersistent *) { return CurrentEngineMajorVersion() < 4; })
        .SetDefault("LeftBorderVisible", false)
        .SetDefault("RightBorderVisible", false)
        .SetDefault("TopBorderVisible", false)
        .SetDefault("BottomBorderVisible", false)
        .SetDefault("BrushColor", 0)
        .SetStoredRule("BrushColor", below3)
        .SetDefault("BrushStyle", 0)
        .SetDefault("PenColor", 0)
        .SetStoredRule("PenColor", below3)
        .SetDefault("PenMode", 0)
        .SetDefault("PenStyle", 0)
        .SetDefault("PenWidth", 1)
        .SetDefault("AlignToParent", false)
        .SetDefault("Visible", true)
        .SetDefault("HighlightBrushColor", 0)
        .SetStoredRule("HighlightBrushColor", below3)
        .SetDefault("HighlightBrushStyle", 0)
        .SetDefault("HyperLinkType", 0)
        .SetStoredRule("LineColor", from3)
        .SetStoredRule("BackgroundColor", from3)
        .SetStoredRule("HighlightBackgroundColor", from3);
}

// Writes the fields directly, so that a reset neither creates undo commands nor marks the report
// modified. The line colour is the one colour text that starts as black instead of empty.
void TWZPrintable::SetToDefaults()
{
    FFrame = 0;
    FLeftBorderVisible = FRightBorderVisible = FTopBorderVisible = FBottomBorderVisible = false;
    FBrushColor = FBrushStyle = FPenColor = FPenMode = FPenStyle = 0;
    FPenWidth = 1;
    FOnPrint.clear();
    FOnClick.clear();
    FLeftMM = FTopMM = FHeightMM = FWidthMM = 0;
    FLeftPix = FTopPix = FHeightPix = FWidthPix = 0;
    FAlignToParent = false;
    FVisible = true;
    FHyperLink.clear();
    FHyperLinkType = 0;
    FHint.clear();
    FHighlightCondition.clear();
    FHighlightBrushColor = FHighlightBrushStyle = 0;
    FBackgroundColor.clear();
    FLineColor = QStringLiteral("#000000");
    FHighlightBackgroundColor.clear();
}

// Copies through the setters, so each difference can be undone. The order matters: SetFrame
// overwrites the four border flags, SetBrushColor, SetPenColor and SetHighlightBrushColor
// overwrite the matching colour texts, and so the flags and texts follow them. Only pixels are
// copied; millimetres are derived from them at this object's resolution. AlignToParent comes last
// so that it places the object with its final width.
void TWZPrintable::Assign(const TPersistent *source)
{
    const auto *other = qobject_cast<const TWZPrintable *>(source);
    if (!other) {
        TComponent::Assign(source);
        return;
    }
    SetVisible(other->FVisible);
    SetLeftPix(other->FLeftPix);
    SetTopPix(other->FTopPix);
    SetWidthPix(other->FWidthPix);
    SetHeightPix(other->FHeightPix);
    SetBrushColor(other->FBrushColor);
    SetBrushStyle(other->FBrushStyle);
    SetPenColor(other->FPenColor);
    SetPenMode(other->FPenMode);
    SetPenStyle(other->FPenStyle);
    SetPenWidth(other->FPenWidth);
    SetFrame(other->FFrame);
    SetLeftBorderVisible(other->FLeftBorderVisible);
    SetRightBorderVisible(other->FRightBorderVisible);
    SetTopBorderVisible(other->FTopBorderVisible);
    SetBottomBorderVisible(other->FBottomBorderVisible);
    SetOnPrint(other->FOnPrint);
    SetOnClick(other->FOnClick);
    SetHyperLink(other->FHyperLink);
    SetHyperLinkType(other->FHyperLinkType);
    SetHint(other->FHint);
    SetHighlightCondition(other->FHighlightCondition);
    SetHighlightBrushColor(other->FHighlightBrushColor);
    SetHighlightBrushStyle(other->FHighlightBrushStyle);
    SetBackgroundColor(other->FBackgroundColor);
    SetLineColor(other->FLineColor);
    SetHighlightBackgroundColor(other->FHighlightBackgroundColor);
    SetAlignToParent(other->FAlignToParent);
}

// False also means that there is no report, in which case the caller must store the value itself.
bool TWZPrintable::ChangeThroughCommand(TwzPropertyCommandKind kind, const char *name, const QVariant &value)
{
    return FOwnReport && FOwnReport->ExecPropertyCommand(this, kind, QString::fromLatin1(name), value);
}

void TWZPrintable::MarkModified()
{
    if (FOwnReport)
        FOwnReport->SetModified(true);
}

// An object without a report uses the global screen resolution. At 96 dots per inch, 100 mm come
// to 377.95 pixels, which round to 378.
float TWZPrintable::PixelsPerMMX() const
{
    return orDefaultPixelsPerMM(FOwnReport ? FOwnReport->PageOptions()->ScreenPixelsPerMMX() : ScreenPixelsPerMMX);
}

float TWZPrintable::PixelsPerMMY() const
{
    return orDefaultPixelsPerMM(FOwnReport ? FOwnReport->PageOptions()->ScreenPixelsPerMMY() : ScreenPixelsPerMMY);
}

QString TWZPrintable::PaletteColorText(int index)
{
    return ColorToHtml(LegacyColorIndexToColor(index));
}

// QRect's own right() lies one pixel inside the edge: for left 10 and width 100 it returns 109,
// while RectRight gives 110. Use RectRight and RectBottom for page geometry.
QRect TWZPrintable::GetClientRect() const
{
    return QRect(FLeftPix, FTopPix, FWidthPix, FHeightPix);
}

void TWZPrintable::SetTag(int value)
{
    Change(pckInteger, "Tag", FTag, value, [&] { FTag = value; });
}

// Keeps the bit mask and the four flags in agreement: 5 means left (1) plus top (4). SetBorder
// does the same from the side of a single flag.
void TWZPrintable::SetFrame(quint16 value)
{
    Change(pckInteger, "Frame", FFrame, value, [&] {
        FFrame = value;
        FLeftBorderVisible = value & wzFrameLeft;
        FRightBorderVisible = value & wzFrameRight;
        FTopBorderVisible = value & wzFrameTop;
        FBottomBorderVisible = value & wzFrameBottom;
    });
}

// Changes the flag and its bit together and leaves the other sides alone. Clearing the top border
// of frame 5 gives 5 & ~4 = 1, so the left border remains.
void TWZPrintable::SetBorder(quint16 bit, bool &flag, bool value, const char *name)
{
    Change(pckInvertBoolean, name, flag, value, [&] {
        flag = value;
        if (value)
            FFrame |= bit;
        else
            FFrame &= quint16(~bit);
    });
}

void TWZPrintable::SetLeftBorderVisible(bool value)
{
    SetBorder(wzFrameLeft, FLeftBorderVisible, value, "LeftBorderVisible");
}

void TWZPrintable::SetRightBorderVisible(bool value)
{
    SetBorder(wzFrameRight, FRightBorderVisible, value, "RightBorderVisible");
}

void TWZPrintable::SetTopBorderVisible(bool value)
{
    SetBorder(wzFrameTop, FTopBorderVisible, value, "TopBorderVisible");
}

void TWZPrintable::SetBottomBorderVisible(bool value)
{
    SetBorder(wzFrameBottom, FBottomBorderVisible, value, "BottomBorderVisible");
}

// Here 0 means no fill, so palette entries are counted from 1: value 1 takes entry 0. An unchanged
// index returns early and leaves a background text set separately as it is.
void TWZPrintable::SetBrushColor(int value)
{
    Change(pckInteger, "BrushColor", FBrushColor, value, [&] {
        FBrushColor = value;
        FBackgroundColor = value > 0 ? PaletteColorText(value - 1) : QString();
    });
}

void TWZPrintable::SetBrushStyle(int value)
{
    Change(pckInteger, "BrushStyle", FBrushStyle, value, [&] { FBrushStyle = value; });
}

// Unlike the brush colour, the pen index counts from 0, because a line always has a colour; 0 is
// the first palette entry.
void TWZPrintable::SetPenColor(int value)
{
    Change(pckInteger, "PenColor", FPenColor, value, [&] {
        FPenColor = value;
        FLineColor = PaletteColorText(value);
    });
}

void TWZPrintable::SetPenMode(int value)
{
    Change(pckInteger, "PenMode", FPenMode, value, [&] { FPenMode = value; });
}

void TWZPrintable::SetPenStyle(int value)
{
    Change(pckInteger, "PenStyle", FPenStyle, value, [&] { FPenStyle = value; });
}

void TWZPrintable::SetPenWidth(int value)
{
    Change(pckInteger, "PenWidth", FPenWidth, value, [&] { FPenWidth = value; });
}

void TWZPrintable::SetOnPrint(const QString &value)
{
    Change(pckString, "OnPrint", FOnPrint, value, [&] { FOnPrint = value; });
}

void TWZPrintable::SetOnClick(const QString &value)
{
    Change(pckString, "OnClick", FOnClick, value, [&] { FOnClick = value; });
}

// Millimetres lead here and the pixels are rounded from them. The property name and value go to
// the rounding for its error text, and this happens before any field is changed, so an error
// leaves the object as it was.
void TWZPrintable::SetMMValue(int which, float value)
{
    const bool size = which == mWidth || which == mHeight;
    const bool horizontal = which == mLeft || which == mWidth;
    if (size && value < 0)
        value = 0;
    float *mm[] = {&FLeftMM, &FTopMM, &FWidthMM, &FHeightMM};
    int *pix[] = {&FLeftPix, &FTopPix, &FWidthPix, &FHeightPix};
    const int newPix = RoundToPagePixels(double(value) * (horizontal ? PixelsPerMMX() : PixelsPerMMY()),
                                         QString::fromLatin1(mmNames[which]), value);
    // Both units are compared, because the same millimetres can give other pixels once the
    // resolution has changed, and then the pixels still need an update.
    if (*mm[which] == value && *pix[which] == newPix)
        return;
    if (!ChangeThroughCommand(pckSingle, mmNames[which], value)) {
        *mm[which] = value;
        *pix[which] = newPix;
        // A subclass may place itself by its width, so a new left or width means the aligned
        // position must be worked out again.
        if (horizontal)
            ReapplyAlignToParent();
    }
    MarkModified();
}

void TWZPrintable::SetLeftMM(float value) { SetMMValue(mLeft, value); }
void TWZPrintable::SetTopMM(float value) { SetMMValue(mTop, value); }
void TWZPrintable::SetWidthMM(float value) { SetMMValue(mWidth, value); }
void TWZPrintable::SetHeightMM(float value) { SetMMValue(mHeight, value); }

// Pixels lead here and the millimetres are derived from them, so 378 pixels at 96 dots per inch
// become about 100.01 mm, not exactly 100. A command receives the value as given; sizes are
// limited only in the direct branch.
void TWZPrintable::SetPixValue(int which, int value)
{
    int *pix[] = {&FLeftPix, &FTopPix, &FWidthPix, &FHeightPix};
    float *mm[] = {&FLeftMM, &FTopMM, &FWidthMM, &FHeightMM};
    if (*pix[which] == value)
        return;
    if (ChangeThroughCommand(pckInteger, pixNames[which], value)) {
        MarkModified();
        return;
    }
    const bool horizontal = which == mLeft || which == mWidth;
    if ((which == mWidth || which == mHeight) && value < 1)
        value = 0;
    // Compared again because the limit may have restored the old value: a width of 0 set to -5
    // passes the first test, becomes 0 and is no change.
    const bool changed = *pix[which] != value;
    *pix[which] = value;
    *mm[which] = float(value / double(horizontal ? PixelsPerMMX() : PixelsPerMMY()));
    if (horizontal)
        ReapplyAlignToParent();
    if (changed)
        MarkModified();
}

void TWZPrintable::SetLeftPix(int value) { SetPixValue(mLeft, value); }
void TWZPrintable::SetTopPix(int value) { SetPixValue(mTop, value); }
void TWZPrintable::SetWidthPix(int value) { SetPixValue(mWidth, value); }
void TWZPrintable::SetHeightPix(int value) { SetPixValue(mHeight, value); }

// Passing the value already set skips the undo command, so the new placement belongs to the change
// that caused it.
void TWZPrintable::ReapplyAlignToParent()
{
    if (FAlignToParent)
        SetAlignToParent(true);
}

void TWZPrintable::SetAlignToParent(bool value)
{
    // Setting the value it already has re-applies the placement directly;
    // only a real change is recorded.
    if (value != FAlignToParent && ChangeThroughCommand(pckInvertBoolean, "AlignToParent", value)) {
        MarkModified();
        return;
    }
    // The left edge is written straight to the fields, since SetLeftPix would offer an undo
    // command of its own and come back here through ReapplyAlignToParent. Switching the alignment
    // off leaves the object where it stands.
    bool changed = value != FAlignToParent;
    FAlignToParent = value;
    if (value) {
        const int left = AlignedLeftPix();
        const float leftMM = left == 0 ? 0.0f : float(left / double(PixelsPerMMX()));
        changed = changed || FLeftPix != left || FLeftMM != leftMM;
        FLeftPix = left;
        FLeftMM = leftMM;
    }
    if (changed)
        MarkModified();
}

void TWZPrintable::SetVisible(bool value)
{
    Change(pckInvertBoolean, "Visible", FVisible, value, [&] { FVisible = value; });
}

void TWZPrintable::SetHyperLink(const QString &value)
{
    Change(pckString, "HyperLink", FHyperLink, value, [&] { FHyperLink = value; });
}

void TWZPrintable::SetHint(const QString &value)
{
    Change(pckString, "Hint", FHint, value, [&] { FHint = value; });
}

void TWZPrintable::SetHighlightCondition(const QString &value)
{
    Change(pckString, "HighlightCondition", FHighlightCondition, value, [&] { FHighlightCondition = value; });
}

void TWZPrintable::SetHighlightBrushColor(int value)
{
    Change(pckInteger, "HighlightBrushColor", FHighlightBrushColor, value, [&] {
        FHighlightBrushColor = value;
        FHighlightBackgroundColor = value > 0 ? PaletteColorText(value - 1) : QString();
    });
}

void TWZPrintable::SetHighlightBrushStyle(int value)
{
    Change(pckInteger, "HighlightBrushStyle", FHighlightBrushStyle, value, [&] { FHighlightBrushStyle = value; });
}

// The value is corrected before Change sees it, so the comparison and the undo command both work
// with a valid type.
void TWZPrintable::SetHyperLinkType(int value)
{
    if (value < 0 || value > 2 || FIsBand)
        value = 0;
    Change(pckInteger, "HyperLinkType", FHyperLinkType, value, [&] { FHyperLinkType = value; });
}

// Only the stored text is normalised; the comparison and the command use the text as given. The
// palette index BrushColor is not touched.
void TWZPrintable::SetBackgroundColor(const QString &value)
{
    Change(pckString, "BackgroundColor", FBackgroundColor, value,
           [&] { FBackgroundColor = NormalizeColorText(value); });
}

void TWZPrintable::SetHighlightBackgroundColor(const QString &value)
{
    Change(pckString, "HighlightBackgroundColor", FHighlightBackgroundColor, value,
           [&] { FHighlightBackgroundColor = NormalizeColorText(value); });
}

// The test for an empty colour follows the normalising, so text that normalises to nothing also
// ends up black.
void TWZPrintable::SetLineColor(const QString &value)
{
    Change(pckString, "LineColor", FLineColor, value, [&] {
        FLineColor = NormalizeColorText(value);
        if (FLineColor.isEmpty())
            FLineColor = QStringLiteral("#000000");
    });
}

void TWZPrintable::ChangeName(const QString &NewName)
{
    if (NewName == Name())
        return;
    if (!ChangeThroughCommand(pckName, "Name", NewName))
        SetName(NewName);
    MarkModified();
}

// Out-of-range positions are limited to the ends: among five components, 9 becomes 4. The move
// marks the report modified but goes through no undo command.
void TWZPrintable::SetZOrder(int Position)
{
    TComponent *owner = Owner();
    if (!owner)
        return;
    Position = qBound(0, Position, owner->ComponentCount() - 1);
    if (Position == ComponentIndex())
        return;
    SetComponentIndex(Position);
    MarkModified();
}

// Without this the report could still hold a pointer to the destroyed object in its second-pass
// lists.
TWZPrintable::~TWZPrintable()
{
    if (FOwnReport)
        FOwnReport->ForgetDoublePassObject(this);
}

QString TWZPrintable::FileNameOfSource(const QString &Text)
{
    QString name = Text.trimmed();
    if (name.startsWith(QLatin1Char('=')) && FOwnReport)
        name = FOwnReport->ExpressionValue(name.mid(1), this);
    if (name.isEmpty())
        return QString();
    // Existence is tested on the name as it stands, so a relative name is first looked up from the
    // current directory. The name built from the template's folder is returned without a further
    // test.
    if (!QFileInfo::exists(name) && FOwnReport && !FOwnReport->TemplateFileName().isEmpty())
        name = AddTrailingBackslash(QFileInfo(FOwnReport->TemplateFileName()).absolutePath()) + name;
    return name;
}

bool TWZPrintable::IsOnPaper()
{
    if (!FVisible)
        return false;
    // A script that mentions LEFT or WIDTH may move the object when the page is formatted, so its
    // designed place proves nothing and it counts as visible. This is a plain text search, without
    // regard to word boundaries.
    if (FOnPrint.contains(QLatin1String("LEFT")) || FOnPrint.contains(QLatin1String("WIDTH")))
        return true;
    if (!FOwnReport)
        return true;
    const TwzReportPageOptions &page = *FOwnReport->PageOptions();
    QRect r = ClientRect();
    // Objects in a band are placed relative to the margins, so they are shifted before being
    // compared with the paper.
    if (qobject_cast<TWZBand *>(Owner()))
        r.translate(page.LeftMarginPix(), page.TopMarginPix());
    // With ClearMargins, only the area inside the margins counts as paper. One shared pixel is
    // enough for the object to be on it.
    const QRect paper = page.ClearMargins()
        ? RectFromEdges(page.LeftMarginPix(), page.TopMarginPix(), page.WidthPix - page.RightMarginPix(),
                        page.HeightPix - page.BottomMarginPix())
        : QRect(0, 0, page.WidthPix, page.HeightPix);
    return r.intersects(paper);
}

// Relative to the object's own corner. For 100 x 20 pixels, pen width 2 and left and top borders,
// the result starts at (2, 2) and measures 98 x 18.
QRect TWZPrintable::GetForegroundRect()
{
    const int l = (FFrame & wzFrameLeft) ? FPenWidth : 0;
    const int r = (FFrame & wzFrameRight) ? FPenWidth : 0;
    const int t = (FFrame & wzFrameTop) ? FPenWidth : 0;
    const int b = (FFrame & wzFrameBottom) ? FPenWidth : 0;
    return RectFromEdges(l, t, FWidthPix - r, FHeightPix - b);
}

void TWZPrintable::Prepare(QRect &OutRect, bool &AVisible)
{
    // Reset before the early returns, so that a highlight from an earlier record never carries
    // over into design or plain drawing.
    FIsHighlighted = false;
    if (!ReportFormatting)
        return;
    if (FObjectState == osDesign)
        return;
    if (!FHighlightCondition.isEmpty() && FOwnReport)
        FIsHighlighted = FOwnReport->ParseCondition(FHighlightCondition, this) > 0;
    // OnDraw runs before the script is looked at, so a handler can still change the OnPrint text
    // that is about to run.
    if (OnDraw)
        OnDraw(this);
    if (!FOnPrint.isEmpty())
        OnPrintEvent(OutRect, AVisible);
}

// Runs the assignments in order, each on the result of those before it. With left 20 and width
// 200, "LEFT := LEFT + 10; WIDTH := WIDTH - LEFT" first gives left 30 and then width 170. When the
// script ends early, what earlier statements did stays in effect.
void TWZPrintable::OnPrintEvent(QRect &R, bool &AVisible)
{
    if (!FOwnReport)
        return;
    // The order must match targetWords and numbers, with tVisible as the last fixed word; tVisible
    // + 1 is also the count of fixed placeholders.
    enum Target { tLeft, tTop, tWidth, tHeight, tVisible, tVariable };
    static const QString targetWords[] = {QStringLiteral("LEFT"), QStringLiteral("TOP"), QStringLiteral("WIDTH"),
                                          QStringLiteral("HEIGHT"), QStringLiteral("VISIBLE")};
    const QString variablePrefix = QStringLiteral("VARIABLES.");
    TwzReportReportOptions &options = *FOwnReport->ReportOptions();

    TStringList statements;
    SplitPascalStatements(FOnPrint.trimmed(), statements);
    for (qsizetype i = 0; i < statements.Count(); ++i) {
        const QString statement = statements[i];
        if (statement.trimmed().isEmpty())
            continue;
        const qsizetype assign = statement.indexOf(QLatin1String(":="));
        const QString target = statement.left(assign < 0 ? statement.size() : assign).trimmed();
        int kind = -1;
        for (int k = tLeft; k <= tVisible; ++k) {
            if (target == targetWords[k])
                kind = k;
        }
        if (kind < 0 && target.startsWith(variablePrefix))
            kind = tVariable;
        // An unknown target, or a statement without an assignment, ends the whole script, not just
        // this statement. Targets must be in capitals, as the comparison is case-sensitive.
        if (kind < 0 || assign < 0)
            return;

        // A variable's value, from data or from the command line, goes in as
        // one value of the type it reads as (a number, True or False, else a
        // quoted text), never as expression text of its own.
        std::vector<Placeholder> placeholders;
        const QString numbers[] = {QString::number(R.x()), QString::number(R.y()), QString::number(R.width()),
                                   QString::number(R.height()), QStringLiteral("True")};
        // These go in before the variables, because replacePlaceholders uses only the front of the
        // list when the expression cannot be split into tokens. The list is rebuilt for each
        // statement so that it holds the current rectangle.
        for (int k = tLeft; k <= tVisible; ++k)
            placeholders.push_back({targetWords[k], numbers[k], numbers[k]});
        if (const TStringList *values = options.VariableValues()) {
            for (qsizetype v = 0; v < values->Count(); ++v) {
                const QString name = values->Names(v).trimmed();
                // An empty name would leave just the prefix as a placeholder word, so it is
                // skipped.
                if (name.isEmpty())
                    continue;
                const QString value = options.GetVariableValue(name);
                placeholders.push_back({variablePrefix + name, ValueLiteral(value), TextLiteralBody(value)});
            }
        }
        QString expression;
        try {
            expression = replacePlaceholders(statement.mid(assign + 2).trimmed(), placeholders, tVisible + 1);
        } catch (const ETextTooLong &e) {
            FOwnReport->RaiseReportError(PrefixErrorWithObjectName(e.message(), this, FOwnReport));
        }

        // An evaluation error goes on to page formatting; a value that is
        // no number ends the script quietly; a position or size beyond the
        // page's range is an error of its own.
        const QString value = FOwnReport->ExpressionValue(expression, this);
        if (kind == tVisible) {
            // Only the text True, in any case, shows the object; every other result hides it,
            // including an empty one or a number.
            AVisible = value.toUpper() == QLatin1String("TRUE");
            continue;
        }
        if (kind == tVariable) {
            try {
                options.SetVariableValue(target, value);
            } catch (const Exception &) {
                // Ignored: a variable that cannot take the value ends the script quietly,
                // as a value that is no number does.
                return;
            }
            continue;
        }
        double number = 0;
        try {
            number = StrToFloat(value);
        } catch (const Exception &) {
            // Ignored: a value that is no number ends the script quietly.
            return;
        }
        // The object and the target form the name for a range error, such as Label1.WIDTH.
        const int pixels = RoundToPagePixels(number, Name() + QLatin1Char('.') + target, number);
        switch (kind) {
        case tLeft:
            // moveLeft and moveTop keep the size, whereas setLeft and setTop would hold the
            // opposite edge and change the width or height.
            R.moveLeft(pixels);
            break;
        case tTop:
            R.moveTop(pixels);
            break;
        case tWidth:
            R.setWidth(pixels);
            break;
        default:
            R.setHeight(pixels);
            break;
        }
    }
}

} // namespace tabulix
