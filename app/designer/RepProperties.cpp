/*
 * Holds the designer's property table, in which one row describes how a report property is
 * captioned, read, edited, written and matched to undo records, and the lookups over that table.
 * Callers find rows by object kind, by group or by id, and then use the row's own functions to
 * read or store a value. Rows for report, data and page options write through the report, while
 * rows for bands and printed objects write through a TPropertyWrite that carries the object, the
 * typed text and the outcome. Writers check the object's type themselves where a setter belongs to
 * one class. The id index is built from the table on first use and shared afterwards.
 */
#include "app/designer/RepProperties.h"

#include "app/services/PropertyValueTexts.h"
#include "app/services/myutils.h"
#include "platform/classes/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzShape.h"

#include <QHash>

#include <algorithm>

namespace tabulix {

namespace repprops {

using K = TDesignKind;
using P = TPropertyId;
using F = TPropertyFlag;
using V = TPropertyValue;
using Cap = TPropertyCaption;
using D = TPropertyDialog;
using Pic = TPropertyPicture;
using Ch = TPropertyChars;
using Comp = TPropertyComponent;

// Short names for kind sets, so that the table rows below read as set arithmetic. Objects - Old,
// for example, is the printed objects without the old kinds, and Texts | Band adds bands to the
// text objects.
constexpr TDesignKinds Band{K::Band};
constexpr TDesignKinds Shape{K::Shape};
constexpr TDesignKinds Images = designkinds::Images;
constexpr TDesignKinds Texts = designkinds::Texts;
constexpr TDesignKinds Checks = designkinds::Checks;
constexpr TDesignKinds Old = designkinds::OldKinds;
constexpr TDesignKinds Objects = designkinds::Objects;
constexpr TDesignKinds Printables = designkinds::Printables;
// Everything but shapes has a fill and a frame.
constexpr TDesignKinds Framed = Printables - Shape;
// The three option groups each belong to one node, so their rows are chosen by a set with a single
// kind and do not mix with the rows of printed objects.
constexpr TDesignKinds ReportNode{K::Report};
constexpr TDesignKinds DataNode{K::DataSource};
constexpr TDesignKinds PageNode{K::Page};

// Packs band indexes into a mask with bit n standing for index n. {0, 2, 6, 8} gives 1 + 4 + 64 +
// 256 = 325, and {4} gives 16. A repeated index changes nothing because the bits are joined with
// OR. Indexes must stay within 0 to 15, the width of the result.
constexpr quint16 bandBits(std::initializer_list<int> indexes)
{
    quint16 bits = 0;
    for (int index : indexes)
        bits |= quint16(1u << index);
    return bits;
}

// Casts the object being written to a concrete class and gives null when it is of another class.
// The writers rely on that null to skip objects a row does not apply to, so the result has to be
// tested before use. Objects of derived classes match too, which makes the order of tests matter
// when one class derives from another.
template <typename T>
T *as(TPropertyWrite &w)
{
    return qobject_cast<T *>(&w.Object);
}

// The labels' setters; other kinds ignore the row.
template <typename Setter>
void onLabel(TPropertyWrite &w, Setter setter)
{
    // A failed cast leaves the object alone and does not touch w.Applied, so a write to another
    // kind passes silently instead of being reported as refused.
    if (auto *label = as<TWZLabel>(w))
        setter(*label);
}

// Reads the name from the component base class, not through a Qt property, which is why the Name
// row has a Read function and no Property. An object that is not a component gives a null string.
QString readName(const QObject &object)
{
    const auto *component = qobject_cast<const TComponent *>(&object);
    return component ? component->Name() : QString();
}

// Turns the stored format into the same identifier that writeFormat accepts, so that a value read
// from the grid can be written back unchanged. An object other than the report options gives an
// empty text.
QString readFormat(const QObject &object)
{
    const auto *options = qobject_cast<const TwzReportReportOptions *>(&object);
    if (!options)
        return {};
    // Two outcomes only: whatever is not rfBinary reads as rfText.
    return options->Format() == rfBinary ? QStringLiteral("rfBinary") : QStringLiteral("rfText");
}

// The position of a name is the numeric value of the mode, so the order must follow the
// TDuplexMode declaration. writeDuplex repeats the same order in its own list, and a new mode has
// to be added in both places.
const char *const duplexNames[] = {"dpmNone", "dpmSimplex", "dpmHorz", "dpmVert"};

// Gives the identifier of the duplex mode, or an empty text when the object is not the report
// options or the mode has no name here. The row's NoneWhenEmpty flag belongs with that empty
// result.
QString readDuplex(const QObject &object)
{
    const auto *options = qobject_cast<const TwzReportReportOptions *>(&object);
    if (!options)
        return {};
    const int mode = int(options->DuplexMode());
    // The range test protects the array of four names: mode 2 gives "dpmHorz", while 4 or a
    // negative number gives an empty text and never indexes past the end.
    return mode >= 0 && mode < 4 ? QString::fromLatin1(duplexNames[mode]) : QString();
}

// The enumeration has no names of its own for the property system.
QString readImageType(const QObject &object)
{
    // The cast comes first because the row serves two image kinds through their common base class;
    // anything else reads as empty.
    const auto *image = qobject_cast<const TWZImage *>(&object);
    return image ? ImageTypeName(int(image->ImageType())) : QString();
}

// A text object's text, the source of any other.
QString readTextOrSource(const QObject &object)
{
    // Labels are tested first because their content lives in Text. Only when the cast fails is the
    // Source property consulted.
    if (const auto *label = qobject_cast<const TWZLabel *>(&object))
        return label->Text();
    // Source is looked up by name in the meta-object, so one line serves image and check box
    // classes without casting to each. Qt returns an invalid QVariant when the object has no such
    // property, and that becomes an empty text below.
    const QVariant source = object.property("Source");
    return source.isValid() ? source.toString() : QString();
}

// The place of a name (any case) among an enumeration's names; -1 for
// another text, so that no value outside the enumeration is stored.
int enumIndex(std::initializer_list<const char *> names, const QString &name)
{
    // Counts along with the loop, so the result is the position in the list as written at the
    // call. Callers cast it straight to an enumeration, which makes the order of their lists part
    // of the contract.
    int index = 0;
    for (const char *n : names) {
        // Blanks around the typed name and differences in case are ignored: " RFBINARY " against
        // {"rfText", "rfBinary"} fails at index 0 and returns 1.
        if (name.trimmed().compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return index;
        ++index;
    }
    return -1;
}

// Parses a decimal with the given format settings, so the decimal separator is the one those
// settings name and not a fixed point. The result is narrowed to float, the type the millimetre
// setters are fed with. Both the option rows and TPropertyWrite::Number come through here, which
// keeps the two kinds of write reading numbers alike.
float number(const QString &text, const FormatSettings &fs)
{
    return float(StrToFloat(text, fs));
}

// Gives the option writers a reference to work on. The pointer is dereferenced without a test, so
// a report handed to a WriteOption must already own its options object.
TwzReportReportOptions &reportOptions(TWZReport &report)
{
    return *report.ReportOptions();
}

// The counterpart for the page rows, with the same condition that the page options exist.
TwzReportPageOptions &pageOptions(TWZReport &report)
{
    return *report.PageOptions();
}

// Stores the edited lines as the report's variable list. The text is cut at line feeds, carriage
// returns are removed and empty lines are dropped, so "a=1\r\n\r\nb=2" is stored as the two
// entries "a=1" and "b=2".
void writeVariables(TWZReport &report, const QString &text, const FormatSettings &)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Carriage returns have to go before the empty lines are removed. A blank line in text with CR
    // LF endings is still "\r" after the split and would otherwise survive as an entry.
    for (QString &line : lines)
        line.remove(QLatin1Char('\r'));
    // Only lines with no characters at all are dropped; a line of spaces stays in the list.
    lines.removeAll(QString());
    reportOptions(report).SetVariables(lines);
}

// Accepts the two identifiers readFormat produces and rejects other texts with an exception before
// the report is touched, so a mistyped format leaves the old value in place.
void writeFormat(TWZReport &report, const QString &text, const FormatSettings &)
{
    // The names stand in the order of TwzReportFormat, because the index found here is cast to
    // that type below. "rfBinary" gives 1.
    const int value = enumIndex({"rfText", "rfBinary"}, text);
    if (value < 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid report format").arg(text));
    reportOptions(report).SetFormat(TwzReportFormat(value));
}

// Takes either the translated word for no duplex mode or one of the mode identifiers. Any other
// text raises EConvertError and leaves the report's mode as it was.
void writeDuplex(TWZReport &report, const QString &text, const FormatSettings &)
{
    // The translated caption is compared first, since it is not among the identifiers and would be
    // refused by enumIndex. This comparison is exact, while the identifiers may differ in case or
    // have blanks around them. "DPMHORZ" therefore gives 2, the same value readDuplex shows as
    // "dpmHorz".
    const int value = text == GetLngText(40428, QStringLiteral("(None)"))
                          ? int(dpmNone)
                          : enumIndex({"dpmNone", "dpmSimplex", "dpmHorz", "dpmVert"}, text);
    if (value < 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid duplex mode").arg(text));
    reportOptions(report).SetDuplexMode(TDuplexMode(value));
}

// A valid name not used by another object renames the object.
void writeName(TPropertyWrite &w)
{
    // The checks run before anything changes: first the form of the name, then its uniqueness. A
    // failure throws with a translated message, and the object keeps its old name.
    if (!IsValidIdent(w.Text))
        throw Exception(GetLngText(39, QStringLiteral("Invalid object name.")));
    // An object without a report has nothing to clash with, so the search is skipped and the
    // uniqueness check passes.
    TWZReport *report = w.Object.OwnReport();
    TWZPrintable *other = report ? report->FindComponentByName(w.Text) : nullptr;
    // The search may find the object itself, for instance when the name was not changed. That is
    // no clash, so only a different object stops the write.
    if (other && other != &w.Object)
        throw Exception(
            GetLngText(40, QStringLiteral("An object named %s already exists.")).replace(QStringLiteral("%s"), w.Text));
    // An unchanged name does not go through ChangeName. The comparison is case-sensitive, so
    // changing "label1" to "Label1" still counts as a rename.
    if (w.Text != w.Object.Name())
        w.Object.ChangeName(w.Text);
}

// A source or a text, by the kind of object.
void writeSource(TPropertyWrite &w)
{
    // Check boxes and images bound to a field store its name in upper case, so "customer" becomes
    // "CUSTOMER", while a database text keeps the name as typed. An object of none of the three
    // classes falls through without being changed. The Picture row relies on this: a plain image
    // passed here keeps its picture.
    if (auto *dbCheck = as<TWZDBCheckbox>(w))
        dbCheck->SetSource(w.Text.toUpper());
    else if (auto *image = as<TWZDBImage>(w))
        image->SetSource(w.Text.toUpper());
    else if (auto *dbText = as<TWZDBText>(w))
        dbText->SetText(w.Text);
}

// Changes one bit of the highlight font style and keeps the others. The table passes 1 for bold, 2
// for italic, 4 for strikeout and 8 for underline. The four rows share this one value, and that is
// why each of them also lists HighlightFontStyle among its undo names.
void writeHighlightStyle(TPropertyWrite &w, int bit)
{
    // Reading the old style and writing back the whole number is what preserves the neighbours.
    // With style 5, bold and strikeout, switching bold off gives 5 & ~1 = 4, and switching
    // underline on gives 5 | 8 = 13.
    onLabel(w, [&](TWZLabel &label) {
        label.SetHighlightFontStyle(w.Flag ? (label.HighlightFontStyle() | bit) : (label.HighlightFontStyle() & ~bit));
    });
}

// Width and height of an auto-sized text object follow its text.
bool sizedByText(TPropertyWrite &w)
{
    // A failed cast means the object is no text object, so its size is free and the Height and
    // Width writers go ahead.
    auto *label = as<TWZLabel>(w);
    return label && label->AutoSize();
}

// One row per property. Fields left out keep the defaults of TPropertyEntry, and designated
// initialisers must follow the order in which its fields are declared. Row order matters, because
// RowsOfKind and RowsOfSeveralKinds return rows as they stand here. Ids must be unique, since the
// index keeps one row per id. A row that stores a value has either WriteOption, which gets the
// report, or Write, which gets the object; group headings and EngineVersion have neither.
// UndoNames lists engine property names separated by '|'. Kinds applies to one selected kind,
// SeveralKinds to a mixed selection.
const TPropertyEntry table[] = {
    // --- report options ---------------------------------------------------
    {.Id = P::Variables,
     .CaptionId = 40000,
     .Caption = "Global variables",
     .HelpTopic = "property-global-variables",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Value = V::Lines,
     .Flags = F::ReadOnly,
     .Dialog = D::Variables,
     .Property = "Variables",
     .UndoNames = "Variables",
     .WriteOption = writeVariables},
    {.Id = P::Description,
     .CaptionId = 40001,
     .Caption = "Description",
     .HelpTopic = "property-report-description",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Value = V::RawText,
     .Dialog = D::Text,
     .Property = "Description",
     .UndoNames = "Description",
     .WriteOption = [](TWZReport &r, const QString &t, const FormatSettings &) { reportOptions(r).SetDescription(t); }},
    {.Id = P::GroupingExpression1,
     .CaptionId = 40002,
     .Caption = "Grouping expression",
     .CaptionSuffix = " 1",
     .HelpTopic = "property-grouping-expression",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Value = V::RawText,
     .Dialog = D::Expression,
     .Property = "GroupingExpression1",
     .UndoNames = "GroupingExpression1",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &) { reportOptions(r).SetGroupingExpression1(t); }},
    {.Id = P::EngineVersion,
     .CaptionId = 40003,
     .Caption = "Engine version",
     .HelpTopic = "property-engine-version",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Flags = F::ReadOnly,
     .Property = "EngineVersion"},
    {.Id = P::PrinterName,
     .CaptionId = 40004,
     .Caption = "Printer",
     .HelpTopic = "property-printer",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Value = V::RawText,
     .Flags = F::ReadOnly | F::PickList | F::PrinterAfterEdit,
     .Property = "PrinterName",
     .UndoNames = "PrinterName",
     .WriteOption = [](TWZReport &r, const QString &t, const FormatSettings &) { reportOptions(r).SetPrinterName(t); }},
    {.Id = P::SelectPrinter,
     .CaptionId = 40005,
     .Caption = "Select printer",
     .HelpTopic = "property-select-printer",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList | F::PrinterAfterEdit,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "SelectPrinter",
     .UndoNames = "SelectPrinter",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &) { reportOptions(r).SetSelectPrinter(YesNoTextToBool(t)); }},
    {.Id = P::PrinterCopies,
     .CaptionId = 40007,
     .Caption = "Number of copies",
     .HelpTopic = "property-number-of-copies",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Value = V::Integer,
     .Property = "PrinterCopies",
     .UndoNames = "PrinterCopies",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &) { reportOptions(r).SetPrinterCopies(StrToInt(t)); }},
    {.Id = P::Author,
     .CaptionId = 40010,
     .Caption = "Author",
     .HelpTopic = "property-report-author",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Property = "Author",
     .UndoNames = "Author",
     .WriteOption = [](TWZReport &r, const QString &t, const FormatSettings &) { reportOptions(r).SetAuthor(t); }},
    {.Id = P::ReportFormat,
     .CaptionId = 40011,
     .Caption = "Format",
     .HelpTopic = "property-report-format",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Value = V::EnumName,
     .Flags = F::ReadOnly | F::PickList,
     .Read = readFormat,
     .UndoNames = "Format",
     .WriteOption = writeFormat},
    {.Id = P::DocumentTitle,
     .CaptionId = 40012,
     .Caption = "Document title",
     .HelpTopic = "property-document-title",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Property = "DocumentTitle",
     .UndoNames = "DocumentTitle",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &) { reportOptions(r).SetDocumentTitle(t); }},
    {.Id = P::DuplexMode,
     .CaptionId = 40013,
     .Caption = "Duplex mode",
     .HelpTopic = "property-duplex-mode",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Value = V::EnumName,
     .Flags = F::ReadOnly | F::PickList | F::NoneWhenEmpty,
     .Read = readDuplex,
     .UndoNames = "DuplexMode",
     .WriteOption = writeDuplex},
    {.Id = P::PaperSource,
     .CaptionId = 40014,
     .Caption = "Paper source",
     .HelpTopic = "property-paper-source",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Property = "PaperSourceName",
     .UndoNames = "PaperSourceName",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &) { reportOptions(r).SetPaperSourceName(t); }},
    {.Id = P::ChangedBy,
     .CaptionId = 40015,
     .Caption = "Changed by",
     .HelpTopic = "property-report-changed-by",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Property = "ChangedBy",
     .UndoNames = "ChangedBy",
     .WriteOption = [](TWZReport &r, const QString &t, const FormatSettings &) { reportOptions(r).SetChangedBy(t); }},
    {.Id = P::GroupingExpression2,
     .CaptionId = 40002,
     .Caption = "Grouping expression",
     .CaptionSuffix = " 2",
     .HelpTopic = "property-grouping-expression",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Dialog = D::Expression,
     .Property = "GroupingExpression2",
     .UndoNames = "GroupingExpression2",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &) { reportOptions(r).SetGroupingExpression2(t); }},
    {.Id = P::GroupingExpression3,
     .CaptionId = 40002,
     .Caption = "Grouping expression",
     .CaptionSuffix = " 3",
     .HelpTopic = "property-grouping-expression",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Dialog = D::Expression,
     .Property = "GroupingExpression3",
     .UndoNames = "GroupingExpression3",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &) { reportOptions(r).SetGroupingExpression3(t); }},
    {.Id = P::ReportVersion,
     .CaptionId = 40021,
     .Caption = "Report version",
     .HelpTopic = "property-report-version",
     .Component = Comp::ReportOptions,
     .Kinds = ReportNode,
     .Property = "ReportVersion",
     .UndoNames = "ReportVersion|ReportMajorVersion|ReportMinorVersion|ReportReleaseVersion|ReportBuildVersion",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &) { reportOptions(r).SetReportVersion(t); }},

    // --- data options ------------------------------------------------------
    {.Id = P::Filter,
     .CaptionId = 40008,
     .Caption = "Filter",
     .HelpTopic = "property-filter",
     .Component = Comp::DataOptions,
     .Kinds = DataNode,
     .Property = "Filter",
     .UndoNames = "Filter",
     .WriteOption = [](TWZReport &r, const QString &t, const FormatSettings &) { r.DataOptions()->SetFilter(t); }},
    {.Id = P::SortOrder,
     .CaptionId = 40009,
     .Caption = "Sort order",
     .HelpTopic = "property-sort-order",
     .Component = Comp::DataOptions,
     .Kinds = DataNode,
     .Flags = F::PickList | F::FileSystemPickList,
     .Property = "SortOrder",
     .UndoNames = "SortOrder",
     .WriteOption = [](TWZReport &r, const QString &t, const FormatSettings &) { r.DataOptions()->SetSortOrder(t); }},

    // --- page options ------------------------------------------------------
    {.Id = P::ClearMargins,
     .CaptionId = 40031,
     .Caption = "Clear margins",
     .HelpTopic = "property-clear-margins",
     .Component = Comp::PageOptions,
     .Kinds = PageNode,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "ClearMargins",
     .UndoNames = "ClearMargins",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &) { pageOptions(r).SetClearMargins(YesNoTextToBool(t)); }},
    {.Id = P::ColumnCount,
     .CaptionId = 40032,
     .Caption = "Column count",
     .HelpTopic = "property-columns",
     .Component = Comp::PageOptions,
     .Kinds = PageNode,
     .Value = V::Integer,
     .Chars = Ch::Digits,
     .MaxLength = 4,
     .Property = "ColumnCount",
     .UndoNames = "ColumnCount",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &) { pageOptions(r).SetColumnCount(StrToInt(t)); }},
    {.Id = P::ColumnSpace,
     .CaptionId = 40033,
     .Caption = "Column space in mm",
     .HelpTopic = "property-column-space",
     .Component = Comp::PageOptions,
     .Kinds = PageNode,
     .Value = V::Millimetres,
     .Chars = Ch::Decimal,
     .MaxLength = 6,
     .Property = "ColumnSpaceMM",
     .Millimetres = [](const QObject &o) { return qobject_cast<const TwzReportPageOptions *>(&o)->ColumnSpaceMM(); },
     .UndoNames = "ColumnSpaceMM",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &fs) { pageOptions(r).SetColumnSpaceMM(number(t, fs)); }},
    {.Id = P::Margins,
     .CaptionId = 40034,
     .Caption = "Margins in mm",
     .HelpTopic = "property-margins",
     .Component = Comp::PageOptions,
     .Kinds = PageNode,
     .Value = V::Group,
     .Flags = F::ReadOnly},
    {.Id = P::BottomMargin,
     .Group = P::Margins,
     .CaptionId = 40035,
     .Caption = "Bottom",
     .HelpTopic = "property-margins",
     .Component = Comp::PageOptions,
     .Kinds = PageNode,
     .Value = V::Millimetres,
     .Chars = Ch::Decimal,
     .MaxLength = 6,
     .Property = "BottomMarginMM",
     .Millimetres = [](const QObject &o) { return qobject_cast<const TwzReportPageOptions *>(&o)->BottomMarginMM(); },
     .UndoNames = "BottomMarginMM",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &fs) { pageOptions(r).SetBottomMarginMM(number(t, fs)); }},
    {.Id = P::LeftMargin,
     .Group = P::Margins,
     .CaptionId = 40036,
     .Caption = "Left",
     .HelpTopic = "property-margins",
     .Component = Comp::PageOptions,
     .Kinds = PageNode,
     .Value = V::Millimetres,
     .Chars = Ch::Decimal,
     .MaxLength = 6,
     .Property = "LeftMarginMM",
     .Millimetres = [](const QObject &o) { return qobject_cast<const TwzReportPageOptions *>(&o)->LeftMarginMM(); },
     .UndoNames = "LeftMarginMM",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &fs) { pageOptions(r).SetLeftMarginMM(number(t, fs)); }},
    {.Id = P::RightMargin,
     .Group = P::Margins,
     .CaptionId = 40037,
     .Caption = "Right",
     .HelpTopic = "property-margins",
     .Component = Comp::PageOptions,
     .Kinds = PageNode,
     .Value = V::Millimetres,
     .Chars = Ch::Decimal,
     .MaxLength = 6,
     .Property = "RightMarginMM",
     .Millimetres = [](const QObject &o) { return qobject_cast<const TwzReportPageOptions *>(&o)->RightMarginMM(); },
     .UndoNames = "RightMarginMM",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &fs) { pageOptions(r).SetRightMarginMM(number(t, fs)); }},
    {.Id = P::TopMargin,
     .Group = P::Margins,
     .CaptionId = 40038,
     .Caption = "Top",
     .HelpTopic = "property-margins",
     .Component = Comp::PageOptions,
     .Kinds = PageNode,
     .Value = V::Millimetres,
     .Chars = Ch::Decimal,
     .MaxLength = 6,
     .Property = "TopMarginMM",
     .Millimetres = [](const QObject &o) { return qobject_cast<const TwzReportPageOptions *>(&o)->TopMarginMM(); },
     .UndoNames = "TopMarginMM",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &fs) { pageOptions(r).SetTopMarginMM(number(t, fs)); }},
    {.Id = P::Orientation,
     .CaptionId = 40039,
     .Caption = "Orientation",
     .HelpTopic = "property-orientation",
     .Component = Comp::PageOptions,
     .Kinds = PageNode,
     .Value = V::Caption,
     .Captions = Cap::Orientation,
     .Flags = F::PickList | F::PrinterAfterEdit,
     .Property = "Landscape",
     .UndoNames = "Landscape",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &) { pageOptions(r).SetLandscape(NameToOrientation(t)); }},
    {.Id = P::RecordsPerPage,
     .CaptionId = 40040,
     .Caption = "Records per page",
     .HelpTopic = "property-records-per-page",
     .Component = Comp::PageOptions,
     .Kinds = PageNode,
     .Value = V::Integer,
     .Chars = Ch::Digits,
     .Property = "RecordsPerPage",
     .UndoNames = "RecordsPerPage",
     .WriteOption = [](TWZReport &r, const QString &t,
                       const FormatSettings &) { pageOptions(r).SetRecordsPerPage(StrToInt(t)); }},
    {.Id = P::PaperSize,
     .CaptionId = 40041,
     .Caption = "Paper size",
     .HelpTopic = "property-paper-size",
     .Component = Comp::PageOptions,
     .Kinds = PageNode,
     .Flags = F::PickList | F::PrinterAfterEdit,
     .Property = "PaperSizeName",
     .UndoNames = "PaperSizeName",
     .WriteOption = [](TWZReport &r, const QString &t, const FormatSettings &) { pageOptions(r).SetPaperSizeName(t); }},

    // --- bands -------------------------------------------------------------
    {.Id = P::ForceNewPage,
     .CaptionId = 40051,
     .Caption = "Force new page",
     .HelpTopic = "property-force-new-page",
     .Kinds = Band,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "ForceNewPage",
     .UndoNames = "ForceNewPage",
     .Write =
         [](TPropertyWrite &w) {
             // The object arrives as a general printable, so the band class has to be recovered
             // before its setter can be called. w.Flag carries the yes or no already turned into a
             // bool; the writer does not parse the text again.
             if (auto *band = as<TWZBand>(w))
                 band->SetForceNewPage(w.Flag);
         }},
    {.Id = P::OnFirstPage,
     .CaptionId = 40052,
     .Caption = "On first page",
     .HelpTopic = "property-on-first-page",
     .Kinds = Band,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Bands = bandBits({0, 2, 6, 8}),
     .Property = "OnFirstPage",
     .UndoNames = "OnFirstPage",
     .Write =
         [](TPropertyWrite &w) {
             // The row's Bands mask names indexes 0, 2, 6 and 8, which is 325. The writer does not
             // look at the index, so the mask is the only place in the row that says which bands
             // have this property.
             if (auto *band = as<TWZBand>(w))
                 band->SetOnFirstPage(w.Flag);
         }},
    {.Id = P::OnLastPage,
     .CaptionId = 40053,
     .Caption = "On last page",
     .HelpTopic = "property-on-last-page",
     .Kinds = Band,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Bands = bandBits({8}),
     .Property = "OnLastPage",
     .UndoNames = "OnLastPage",
     .Write =
         [](TPropertyWrite &w) {
             // Here the mask holds index 8 alone, 1 << 8 = 256. A change of the band numbering
             // would have to be carried into these masks.
             if (auto *band = as<TWZBand>(w))
                 band->SetOnLastPage(w.Flag);
         }},
    {.Id = P::AdjustBottoms,
     .CaptionId = 40054,
     .Caption = "Stretch to align bottoms",
     .HelpTopic = "property-stretch-to-align-bottoms",
     .Kinds = Band,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "AdjustBottoms",
     .UndoNames = "AdjustBottoms",
     .Write =
         [](TPropertyWrite &w) {
             // This row has no Bands mask, as the property is not tied to particular band indexes.
             if (auto *band = as<TWZBand>(w))
                 band->SetAdjustBottoms(w.Flag);
         }},

    // --- every printed object ------------------------------------------------
    {.Id = P::BackgroundColor,
     .CaptionId = 40101,
     .Caption = "Background color",
     .HelpTopic = "property-background-color",
     .Kinds = Framed,
     .SeveralKinds = Framed,
     .Value = V::Colour,
     .Dialog = D::Colour,
     .Picture = Pic::Colour,
     .Property = "BackgroundColor",
     .UndoNames = "BackgroundColor|BrushColor",
     .Write = [](TPropertyWrite &w) { w.Object.SetBackgroundColor(w.Text); }},
    {.Id = P::Name,
     .CaptionId = 40102,
     .Caption = "Name",
     .HelpTopic = "property-name",
     .Kinds = Objects,
     .Flags = F::OneObject,
     .Read = readName,
     .UndoNames = "Name",
     .Write = writeName},
    {.Id = P::Frame,
     .CaptionId = 40111,
     .Caption = "Frame",
     .HelpTopic = "property-frame",
     .Kinds = Framed,
     .SeveralKinds = Framed,
     .Value = V::Group,
     .Flags = F::ReadOnly},
    {.Id = P::FrameColor,
     .Group = P::Frame,
     .CaptionId = 40112,
     .Caption = "Color",
     .HelpTopic = "property-frame",
     .Kinds = Framed,
     .Value = V::Colour,
     .Dialog = D::Colour,
     .Picture = Pic::Colour,
     .Property = "LineColor",
     .UndoNames = "LineColor|PenColor",
     .Write = [](TPropertyWrite &w) { w.Object.SetLineColor(w.Text); }},
    {.Id = P::BottomLine,
     .Group = P::Frame,
     .CaptionId = 40113,
     .Caption = "Draw bottom",
     .HelpTopic = "property-frame",
     .Kinds = Framed,
     .Value = V::YesNo,
     .Flags = F::Geometry | F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "BottomBorderVisible",
     .UndoNames = "Frame|LeftBorderVisible|RightBorderVisible|TopBorderVisible|BottomBorderVisible",
     .Write = [](TPropertyWrite &w) { w.Object.SetBottomBorderVisible(w.Flag); }},
    {.Id = P::LeftLine,
     .Group = P::Frame,
     .CaptionId = 40114,
     .Caption = "Draw left",
     .HelpTopic = "property-frame",
     .Kinds = Framed,
     .Value = V::YesNo,
     .Flags = F::Geometry | F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "LeftBorderVisible",
     .UndoNames = "Frame|LeftBorderVisible|RightBorderVisible|TopBorderVisible|BottomBorderVisible",
     .Write = [](TPropertyWrite &w) { w.Object.SetLeftBorderVisible(w.Flag); }},
    {.Id = P::RightLine,
     .Group = P::Frame,
     .CaptionId = 40115,
     .Caption = "Draw right",
     .HelpTopic = "property-frame",
     .Kinds = Framed,
     .Value = V::YesNo,
     .Flags = F::Geometry | F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "RightBorderVisible",
     .UndoNames = "Frame|LeftBorderVisible|RightBorderVisible|TopBorderVisible|BottomBorderVisible",
     .Write = [](TPropertyWrite &w) { w.Object.SetRightBorderVisible(w.Flag); }},
    {.Id = P::TopLine,
     .Group = P::Frame,
     .CaptionId = 40116,
     .Caption = "Draw top",
     .HelpTopic = "property-frame",
     .Kinds = Framed,
     .Value = V::YesNo,
     .Flags = F::Geometry | F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "TopBorderVisible",
     .UndoNames = "Frame|LeftBorderVisible|RightBorderVisible|TopBorderVisible|BottomBorderVisible",
     .Write = [](TPropertyWrite &w) { w.Object.SetTopBorderVisible(w.Flag); }},
    {.Id = P::FrameStyle,
     .Group = P::Frame,
     .CaptionId = 40117,
     .Caption = "Style",
     .HelpTopic = "property-frame",
     .Kinds = Framed,
     .Value = V::Caption,
     .Captions = Cap::PenStyle,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::PenStyle,
     .Property = "PenStyle",
     .UndoNames = "PenStyle",
     .Write = [](TPropertyWrite &w) { w.Object.SetPenStyle(NameToPenStyle(w.Text)); }},
    {.Id = P::FrameWidth,
     .Group = P::Frame,
     .CaptionId = 40118,
     .Caption = "Width",
     .HelpTopic = "property-frame",
     .Kinds = Framed,
     .Value = V::Integer,
     .Flags = F::Geometry,
     .Chars = Ch::Digits,
     .MaxLength = 4,
     .Property = "PenWidth",
     .UndoNames = "PenWidth",
     .Write = [](TPropertyWrite &w) { w.Object.SetPenWidth(w.Integer()); }},
    {.Id = P::Height,
     .CaptionId = 40131,
     .Caption = "Height in mm",
     .HelpTopic = "property-height",
     .Kinds = Printables,
     .SeveralKinds = Printables,
     .Value = V::Millimetres,
     .Flags = F::Geometry,
     .Chars = Ch::Decimal,
     .MaxLength = 6,
     .Property = "HeightPix",
     .Millimetres = [](const QObject &o) { return qobject_cast<const TWZPrintable *>(&o)->HeightMM(); },
     .UndoNames = "HeightMM|HeightPix",
     .Write =
         [](TPropertyWrite &w) {
             // The size of an auto-sized text object is worked out from its text, so a typed
             // height would not last. The test also lets objects that are not text through, bands
             // included, since it is false for them.
             if (sizedByText(w)) {
                 // Tells the caller that the value was refused, which is different from a write
                 // that succeeded. A label with AutoSize on that is given 12.5 keeps its height
                 // and comes back with Applied false.
                 w.Applied = false;
                 return;
             }
             // The text is parsed only here, after the refusal above, so an auto-sized object
             // never raises a conversion error for its height.
             w.Object.SetHeightMM(w.Number());
         }},
    {.Id = P::Left,
     .CaptionId = 40132,
     .Caption = "Left in mm",
     .HelpTopic = "property-left",
     .Kinds = Objects,
     .SeveralKinds = Objects,
     .Value = V::Millimetres,
     .Flags = F::Geometry,
     .Chars = Ch::SignedDecimal,
     .MaxLength = 6,
     .Property = "LeftPix",
     .Millimetres = [](const QObject &o) { return qobject_cast<const TWZPrintable *>(&o)->LeftMM(); },
     .UndoNames = "LeftMM|LeftPix",
     .Write = [](TPropertyWrite &w) { w.Object.SetLeftMM(w.Number()); }},
    {.Id = P::Top,
     .CaptionId = 40133,
     .Caption = "Top in mm",
     .HelpTopic = "property-top",
     .Kinds = Objects,
     .SeveralKinds = Objects,
     .Value = V::Millimetres,
     .Flags = F::Geometry,
     .Chars = Ch::SignedDecimal,
     .MaxLength = 6,
     .Property = "TopPix",
     .Millimetres = [](const QObject &o) { return qobject_cast<const TWZPrintable *>(&o)->TopMM(); },
     .UndoNames = "TopMM|TopPix",
     .Write = [](TPropertyWrite &w) { w.Object.SetTopMM(w.Number()); }},
    {.Id = P::Width,
     .CaptionId = 40134,
     .Caption = "Width in mm",
     .HelpTopic = "property-width",
     .Kinds = Objects,
     .SeveralKinds = Objects,
     .Value = V::Millimetres,
     .Flags = F::Geometry,
     .Chars = Ch::Decimal,
     .MaxLength = 6,
     .Property = "WidthPix",
     .Millimetres = [](const QObject &o) { return qobject_cast<const TWZPrintable *>(&o)->WidthMM(); },
     .UndoNames = "WidthMM|WidthPix",
     .Write =
         [](TPropertyWrite &w) {
             // Follows the same rule as the height: an auto-sized text object refuses the value
             // and reports it through Applied. Left and Top have no such test, because auto sizing
             // leaves the position free.
             if (sizedByText(w))
                 w.Applied = false;
             else
                 w.Object.SetWidthMM(w.Number());
         }},
    {.Id = P::Visible,
     .CaptionId = 40141,
     .Caption = "Visible",
     .HelpTopic = "property-visible",
     .Kinds = Printables,
     .SeveralKinds = Printables,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "Visible",
     .UndoNames = "Visible",
     .Write = [](TPropertyWrite &w) { w.Object.SetVisible(w.Flag); }},
    {.Id = P::HyperLink,
     .CaptionId = 40142,
     .Caption = "Hyperlink",
     .HelpTopic = "property-hyper-link",
     .Kinds = Objects - Old,
     .SeveralKinds = Objects,
     .Flags = F::DialogForOne,
     .Dialog = D::Expression,
     .Property = "HyperLink",
     .UndoNames = "HyperLink",
     .Write = [](TPropertyWrite &w) { w.Object.SetHyperLink(w.Text); }},
    {.Id = P::OnPrint,
     .CaptionId = 40161,
     .Caption = "On Print",
     .HelpTopic = "property-on-print",
     .Kinds = Objects,
     .SeveralKinds = Objects,
     .Flags = F::BlankCounts | F::DialogForOne,
     .Dialog = D::PrintScript,
     .Property = "OnPrint",
     .UndoNames = "OnPrint",
     .Write = [](TPropertyWrite &w) { w.Object.SetOnPrint(w.Text); }},
    {.Id = P::HighlightCondition,
     .CaptionId = 40162,
     .Caption = "Highlight condition",
     .HelpTopic = "property-highlight-condition",
     .Kinds = Framed - Old,
     .SeveralKinds = Framed,
     .Flags = F::DialogForOne,
     .Dialog = D::Expression,
     .Property = "HighlightCondition",
     .UndoNames = "HighlightCondition",
     .Write = [](TPropertyWrite &w) { w.Object.SetHighlightCondition(w.Text); }},
    {.Id = P::HighlightBackgroundColor,
     .CaptionId = 40163,
     .Caption = "Highlight background color",
     .HelpTopic = "property-highlight-background-color",
     .Kinds = Framed - Old,
     .SeveralKinds = Framed,
     .Value = V::Colour,
     .Dialog = D::Colour,
     .Picture = Pic::Colour,
     .Property = "HighlightBackgroundColor",
     .UndoNames = "HighlightBackgroundColor|HighlightBrushColor",
     .Write = [](TPropertyWrite &w) { w.Object.SetHighlightBackgroundColor(w.Text); }},
    {.Id = P::AutoStretch,
     .CaptionId = 40171,
     .Caption = "Auto stretching",
     .HelpTopic = "property-auto-stretching",
     .Kinds = Texts | Band,
     .SeveralKinds = Texts,
     .Value = V::YesNo,
     .Flags = F::Geometry | F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Bands = bandBits({4}),
     .Property = "AutoStretch",
     .UndoNames = "AutoStretch",
     .Write =
         [](TPropertyWrite &w) {
             // Two unrelated classes share this row, so each is tried in turn. For bands the index
             // is checked again in the writer, matching the row's mask of 1 << 4 = 16. A band with
             // index 3 is left unchanged even if the write reaches it.
             if (auto *label = as<TWZLabel>(w))
                 label->SetAutoStretch(w.Flag);
             else if (auto *band = as<TWZBand>(w); band && band->Index() == 4)
                 band->SetAutoStretch(w.Flag);
         }},

    // --- sources and kinds of their own --------------------------------------
    {.Id = P::FileName,
     .CaptionId = 40172,
     .Caption = "File name",
     .HelpTopic = "property-file-name",
     .Kinds = {K::FileText, K::FileImage, K::FileIcon},
     .Flags = F::MainRow | F::DialogForOne,
     .Dialog = D::Expression,
     .Read = readTextOrSource,
     .UndoNames = "Text|Source",
     .Write =
         [](TPropertyWrite &w) {
             // The file name goes to where readTextOrSource looks for it: into Text for a text
             // object, into Source for an image. Blanks at both ends are cut off in either case,
             // so " logo.png " is stored as "logo.png". The undo names list both properties
             // because one row stands for the two.
             if (auto *label = as<TWZLabel>(w))
                 label->SetText(w.Text.trimmed());
             else if (auto *image = as<TWZImage>(w))
                 image->SetSource(w.Text.trimmed());
         }},
    {.Id = P::DatabaseField,
     .CaptionId = 40181,
     .Caption = "Database field",
     .HelpTopic = "property-database-field",
     .Kinds = {K::DBText, K::DBImage, K::DBCheckBox},
     .Flags = F::MainRow | F::PickList,
     .Read = readTextOrSource,
     .UndoNames = "Text|Source",
     .Write = writeSource},
    {.Id = P::Transparent,
     .CaptionId = 40182,
     .Caption = "Transparent",
     .HelpTopic = "property-transparent",
     .Kinds = (Images - TDesignKinds{K::FileIcon}) | Checks,
     .SeveralKinds = (Images - TDesignKinds{K::FileIcon}) | Checks,
     .Value = V::Flag,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .Property = "Transparent",
     .UndoNames = "Transparent",
     .Write =
         [](TPropertyWrite &w) {
             // Check boxes and images each have their own setter for this property, so the class
             // decides which one is called. The kinds above leave out the file icon.
             if (auto *check = as<TWZCheckbox>(w))
                 check->SetTransparent(w.Flag);
             else if (auto *image = as<TWZImage>(w))
                 image->SetTransparent(w.Flag);
         }},
    {.Id = P::Checked,
     .CaptionId = 40183,
     .Caption = "Checked",
     .HelpTopic = "property-checked",
     .Kinds = {K::CheckBox},
     .Value = V::Flag,
     .Flags = F::MainRow | F::PickList,
     .Property = "Checked",
     .UndoNames = "Checked",
     .Write =
         [](TPropertyWrite &w) {
             // The row's value type is Flag, not YesNo, but the writer gets the same ready-made
             // bool in w.Flag.
             if (auto *check = as<TWZCheckbox>(w))
                 check->SetChecked(w.Flag);
         }},
    {.Id = P::ConditionTrue,
     .CaptionId = 40184,
     .Caption = "Condition TRUE",
     .HelpTopic = "property-condition-true",
     .Kinds = {K::DBCheckBox},
     .Dialog = D::Expression,
     .Property = "ConditionTrue",
     .UndoNames = "ConditionTrue",
     .Write =
         [](TPropertyWrite &w) {
             // The two conditions exist only on the check box bound to a field, so the cast asks
             // for that class and not for the plain check box. The expression is stored exactly as
             // typed.
             if (auto *check = as<TWZDBCheckbox>(w))
                 check->SetConditionTrue(w.Text);
         }},
    {.Id = P::ConditionFalse,
     .CaptionId = 40185,
     .Caption = "Condition FALSE",
     .HelpTopic = "property-condition-false",
     .Kinds = {K::DBCheckBox},
     .Dialog = D::Expression,
     .Property = "ConditionFalse",
     .UndoNames = "ConditionFalse",
     .Write =
         [](TPropertyWrite &w) {
             // Pairs with the condition for TRUE but is written on its own; neither writer
             // compares the two expressions.
             if (auto *check = as<TWZDBCheckbox>(w))
                 check->SetConditionFalse(w.Text);
         }},
    {.Id = P::ImageType,
     .CaptionId = 40186,
     .Caption = "Data type",
     .HelpTopic = "property-data-type",
     .Kinds = {K::DBImage, K::FileImage},
     .Value = V::Caption,
     .Captions = Cap::ImageType,
     .Flags = F::ReadOnly | F::PickList,
     .Read = readImageType,
     .UndoNames = "ImageType",
     .Write =
         [](TPropertyWrite &w) {
             // The text shown is translated back to an image type by ImageTypeFromText, the
             // reverse of the ImageTypeName call in readImageType. The two must agree on the
             // captions for a value to survive a read and a write.
             if (auto *image = as<TWZImage>(w))
                 image->SetImageType(ImageTypeFromText(w.Text));
         }},

    // --- text objects ---------------------------------------------------------
    {.Id = P::Align,
     .CaptionId = 40191,
     .Caption = "Align horizontally",
     .HelpTopic = "property-align-horizontally",
     .Kinds = Texts,
     .SeveralKinds = Texts,
     .Value = V::Caption,
     .Captions = Cap::HorzAlignment,
     .Flags = F::PickList,
     .Property = "Align",
     .UndoNames = "Align",
     .Write =
         [](TPropertyWrite &w) {
             // The row has no Geometry flag, because whether the alignment concerns the object's
             // place depends on the object. With AlignToParent on, the write reports a geometry
             // change; otherwise only the text inside the object is affected.
             w.Geometry = w.Object.AlignToParent();
             // The shown caption is converted to an alignment only when the object is a label,
             // since the conversion sits inside the callback.
             onLabel(w, [&](TWZLabel &label) { label.SetAlign(NameToHorzAlignment(w.Text)); });
         }},
    {.Id = P::VertAlign,
     .CaptionId = 40192,
     .Caption = "Align vertically",
     .HelpTopic = "property-align-vertically",
     .Kinds = Texts,
     .SeveralKinds = Texts,
     .Value = V::Caption,
     .Captions = Cap::VertAlignment,
     .Flags = F::PickList,
     .Property = "VertAlign",
     .UndoNames = "VertAlign",
     .Write =
         [](TPropertyWrite &w) {
             // Unlike the horizontal alignment, this writer never sets w.Geometry.
             onLabel(w, [&](TWZLabel &label) { label.SetVertAlign(NameToVertAlignment(w.Text)); });
         }},
    {.Id = P::AlignToParent,
     .CaptionId = 40193,
     .Caption = "Align to container",
     .HelpTopic = "property-align-to-container",
     .Kinds = Texts,
     .SeveralKinds = Texts,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "AlignToParent",
     .UndoNames = "AlignToParent",
     .Write =
         [](TPropertyWrite &w) {
             // The old value must be compared before it is overwritten; afterwards both sides
             // would be equal and no change would ever be reported. Going from false to true sets
             // Geometry, and true to true clears it.
             w.Geometry = w.Object.AlignToParent() != w.Flag;
             // The setter is skipped when the value is already right, so repeating the same choice
             // causes neither a write nor a geometry update.
             if (w.Geometry)
                 w.Object.SetAlignToParent(w.Flag);
         }},
    {.Id = P::AutoSize,
     .CaptionId = 40194,
     .Caption = "Auto sizing",
     .HelpTopic = "property-auto-sizing",
     .Kinds = Texts,
     .SeveralKinds = Texts,
     .Value = V::YesNo,
     .Flags = F::Geometry | F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "AutoSize",
     .UndoNames = "AutoSize",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetAutoSize(w.Flag); }); }},
    {.Id = P::HideZeros,
     .CaptionId = 40195,
     .Caption = "Hide zeros",
     .HelpTopic = "property-hide-zeros",
     .Kinds = Texts,
     .SeveralKinds = Texts,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "HideZeros",
     .UndoNames = "HideZeros",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetHideZeros(w.Flag); }); }},
    {.Id = P::WordWrap,
     .CaptionId = 40196,
     .Caption = "Word wrapping",
     .HelpTopic = "property-word-wrapping",
     .Kinds = Texts,
     .SeveralKinds = Texts,
     .Value = V::YesNo,
     .Flags = F::Geometry | F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "WordWrap",
     .UndoNames = "WordWrap",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetWordWrap(w.Flag); }); }},
    {.Id = P::Mask,
     .CaptionId = 40197,
     .Caption = "Display mask",
     .HelpTopic = "property-display-mask",
     .Kinds = {K::DBText, K::Expression},
     .SeveralKinds = {K::DBText, K::Expression, K::FileText},
     .Flags = F::BlankCounts | F::PickList | F::MaskList,
     .Property = "Mask",
     .UndoNames = "Mask",
     .Write =
         [](TPropertyWrite &w) {
             // Expressions and database texts each have a SetMask of their own, so both classes
             // are tried. The mask is passed on untrimmed, since blanks can be part of it; the
             // row's BlankCounts flag goes with that.
             if (auto *expression = as<TWZExpression>(w))
                 expression->SetMask(w.Text);
             else if (auto *dbText = as<TWZDBText>(w))
                 dbText->SetMask(w.Text);
         }},

    // --- images ---------------------------------------------------------------
    {.Id = P::Center,
     .CaptionId = 40201,
     .Caption = "Center",
     .HelpTopic = "property-center",
     .Kinds = Images,
     .SeveralKinds = Images,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .PickListKinds = {K::Image, K::DBImage, K::FileImage},
     .Property = "Center",
     .UndoNames = "Center",
     .Write =
         [](TPropertyWrite &w) {
             // The cast to the image base class covers the kinds in the row. PickListKinds above
             // is narrower than Kinds: it names three image kinds and leaves out the file icon.
             if (auto *image = as<TWZImage>(w))
                 image->SetCenter(w.Flag);
         }},
    {.Id = P::Picture,
     .CaptionId = 40202,
     .Caption = "Picture",
     .HelpTopic = "property-picture",
     .Kinds = {K::Image},
     .Flags = F::MainRow | F::ReadOnly | F::DialogForOne | F::NoneWhenEmpty,
     .Dialog = D::Picture,
     .Property = "Source",
     .UndoNames = "Source",
     // A picture of its own is edited by the picture editor only.
     .Write = writeSource},
    {.Id = P::Stretch,
     .CaptionId = 40203,
     .Caption = "Stretch",
     .HelpTopic = "property-stretch",
     .Kinds = Images,
     .SeveralKinds = Images,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .PickListKinds = {K::Image, K::DBImage, K::FileImage},
     .Property = "Stretch",
     .UndoNames = "Stretch",
     .Write =
         [](TPropertyWrite &w) {
             // Works like Center and carries the same narrower PickListKinds, so a change to one
             // of the two rows usually concerns the other as well.
             if (auto *image = as<TWZImage>(w))
                 image->SetStretch(w.Flag);
         }},
    {.Id = P::IconIndex,
     .CaptionId = 40204,
     .Caption = "Icon index",
     .HelpTopic = "property-icon-index",
     .Kinds = {K::FileIcon},
     .Value = V::Integer,
     .Chars = Ch::SignedDigits,
     .MaxLength = 4,
     .Property = "IconIndex",
     .UndoNames = "IconIndex",
     .Write =
         [](TPropertyWrite &w) {
             // Only the icon class has an index. SignedDigits lets a minus sign be typed, so
             // negative values reach the setter unchanged through Integer().
             if (auto *icon = as<TWZFileIcon>(w))
                 icon->SetIconIndex(w.Integer());
         }},

    // --- shapes ---------------------------------------------------------------
    {.Id = P::Brush,
     .CaptionId = 40221,
     .Caption = "Brush",
     .HelpTopic = "property-brush",
     .Kinds = Shape,
     .Value = V::Group,
     .Flags = F::ReadOnly},
    {.Id = P::BrushColor,
     .Group = P::Brush,
     .CaptionId = 40222,
     .Caption = "Color",
     .HelpTopic = "property-brush",
     .Kinds = Shape,
     .Value = V::Colour,
     .Dialog = D::Colour,
     .Picture = Pic::Colour,
     .Property = "BackgroundColor",
     .UndoNames = "BackgroundColor|BrushColor",
     // A colour other than white fills a clear brush.
     .Write =
         [](TPropertyWrite &w) {
             // The colour is stored first and the style is then adjusted to it. Together with the
             // BrushStyle row this keeps a clear brush white and a coloured brush visible.
             w.Object.SetBackgroundColor(w.Text);
             // Style 1 is the clear brush. Setting "#FF0000" on a clear shape switches the style
             // to 0 so that the colour shows, while "#ffffff" leaves it clear, the comparison
             // ignoring case. Any other style is kept, whatever the colour.
             if (w.Object.BrushStyle() == 1 && w.Text.compare(QLatin1String("#FFFFFF"), Qt::CaseInsensitive) != 0)
                 w.Object.SetBrushStyle(0);
         }},
    {.Id = P::BrushStyle,
     .Group = P::Brush,
     .CaptionId = 40223,
     .Caption = "Style",
     .HelpTopic = "property-brush",
     .Kinds = Shape,
     .Value = V::Caption,
     .Captions = Cap::BrushStyle,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::BrushStyle,
     .Property = "BrushStyle",
     .UndoNames = "BrushStyle",
     // A clear brush leaves the colour white.
     .Write =
         [](TPropertyWrite &w) {
             // The caption is converted once, because the number is needed both for the setter and
             // for the test below.
             const int style = NameToBrushStyle(w.Text);
             w.Object.SetBrushStyle(style);
             // The other half of the rule in BrushColor. Choosing the clear style on a red shape
             // gives style 1 and colour "#FFFFFF"; the old red is not remembered, so going back to
             // a filled style starts from white.
             if (style == 1)
                 w.Object.SetBackgroundColor(QStringLiteral("#FFFFFF"));
         }},
    {.Id = P::Pen,
     .CaptionId = 40224,
     .Caption = "Pen",
     .HelpTopic = "property-pen",
     .Kinds = Shape,
     .Value = V::Group,
     .Flags = F::ReadOnly},
    {.Id = P::PenColor,
     .Group = P::Pen,
     .CaptionId = 40225,
     .Caption = "Color",
     .HelpTopic = "property-pen",
     .Kinds = Shape,
     .Value = V::Colour,
     .Dialog = D::Colour,
     .Picture = Pic::Colour,
     .Property = "LineColor",
     .UndoNames = "LineColor|PenColor",
     .Write = [](TPropertyWrite &w) { w.Object.SetLineColor(w.Text); }},
    {.Id = P::PenMode,
     .Group = P::Pen,
     .CaptionId = 40226,
     .Caption = "Mode",
     .HelpTopic = "property-pen",
     .Kinds = Shape,
     .Value = V::Caption,
     .Captions = Cap::PenMode,
     .Flags = F::ReadOnly | F::PickList,
     .Property = "PenMode",
     .UndoNames = "PenMode",
     .Write = [](TPropertyWrite &w) { w.Object.SetPenMode(NameToPenMode(w.Text)); }},
    {.Id = P::PenStyle,
     .Group = P::Pen,
     .CaptionId = 40227,
     .Caption = "Style",
     .HelpTopic = "property-pen",
     .Kinds = Shape,
     .Value = V::Caption,
     .Captions = Cap::PenStyle,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::PenStyle,
     .Property = "PenStyle",
     .UndoNames = "PenStyle",
     .Write = [](TPropertyWrite &w) { w.Object.SetPenStyle(NameToPenStyle(w.Text)); }},
    {.Id = P::PenWidth,
     .Group = P::Pen,
     .CaptionId = 40228,
     .Caption = "Width",
     .HelpTopic = "property-pen",
     .Kinds = Shape,
     .Value = V::Integer,
     .Chars = Ch::Digits,
     .MaxLength = 4,
     .Property = "PenWidth",
     .UndoNames = "PenWidth",
     .Write = [](TPropertyWrite &w) { w.Object.SetPenWidth(w.Integer()); }},
    {.Id = P::Shape,
     .CaptionId = 40229,
     .Caption = "Shape",
     .HelpTopic = "property-shape",
     .Kinds = Shape,
     .Value = V::Caption,
     .Captions = Cap::Shape,
     .Flags = F::MainRow | F::ReadOnly | F::PickList,
     .Picture = Pic::Shape,
     .Property = "Shape",
     .UndoNames = "Shape",
     .Write =
         [](TPropertyWrite &w) {
             // SetShape belongs to the shape class alone, so the cast is needed although the row's
             // Kinds already name only shapes.
             if (auto *shape = as<TWZShape>(w))
                 shape->SetShape(NameToShapeType(w.Text));
         }},

    // --- fonts ----------------------------------------------------------------
    {.Id = P::Font,
     .CaptionId = 40241,
     .Caption = "Font",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .SeveralKinds = Texts,
     .Value = V::Group,
     .Flags = F::ReadOnly | F::DialogForOne,
     .Dialog = D::Font},
    {.Id = P::FontBold,
     .Group = P::Font,
     .CaptionId = 40242,
     .Caption = "Bold",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Value = V::YesNo,
     .Flags = F::Geometry | F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "FontBold",
     .UndoNames = "FontBold",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetFontBold(w.Flag); }); }},
    {.Id = P::FontCharset,
     .Group = P::Font,
     .CaptionId = 40243,
     .Caption = "Charset",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Value = V::Caption,
     .Captions = Cap::Charset,
     .Flags = F::ReadOnly | F::PickList,
     .Property = "FontCharset",
     .UndoNames = "FontCharset",
     .Write =
         [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetFontCharset(NameToCharset(w.Text)); }); }},
    {.Id = P::FontColor,
     .Group = P::Font,
     .CaptionId = 40244,
     .Caption = "Color",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Value = V::Colour,
     .Dialog = D::Colour,
     .Picture = Pic::Colour,
     .Property = "ForegroundColor",
     .UndoNames = "ForegroundColor|FontColor",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetForegroundColor(w.Text); }); }},
    {.Id = P::FontItalic,
     .Group = P::Font,
     .CaptionId = 40245,
     .Caption = "Italic",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Value = V::YesNo,
     .Flags = F::Geometry | F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "FontItalic",
     .UndoNames = "FontItalic",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetFontItalic(w.Flag); }); }},
    {.Id = P::FontName,
     .Group = P::Font,
     .CaptionId = 40246,
     .Caption = "Name",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Flags = F::Geometry,
     .Property = "FontName",
     .UndoNames = "FontName",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetFontName(w.Text); }); }},
    {.Id = P::FontSize,
     .Group = P::Font,
     .CaptionId = 40247,
     .Caption = "Size",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Value = V::Integer,
     .Flags = F::Geometry,
     .Chars = Ch::Digits,
     .MaxLength = 4,
     .Property = "FontSize",
     .UndoNames = "FontSize",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetFontSize(w.Integer()); }); }},
    {.Id = P::FontStrikeOut,
     .Group = P::Font,
     .CaptionId = 40248,
     .Caption = "Strikeout",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "FontStrikeOut",
     .UndoNames = "FontStrikeOut",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetFontStrikeOut(w.Flag); }); }},
    {.Id = P::FontUnderline,
     .Group = P::Font,
     .CaptionId = 40249,
     .Caption = "Underline",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "FontUnderline",
     .UndoNames = "FontUnderline",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetFontUnderline(w.Flag); }); }},
    {.Id = P::HighlightFont,
     .CaptionId = 40251,
     .Caption = "Highlight font",
     .HelpTopic = "property-highlight-font",
     .Kinds = Texts,
     .SeveralKinds = Texts,
     .Value = V::Group,
     .Flags = F::ReadOnly | F::DialogForOne,
     .Dialog = D::Font},
    {.Id = P::HighlightFontBold,
     .Group = P::HighlightFont,
     .CaptionId = 40242,
     .Caption = "Bold",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Value = V::YesNo,
     .Flags = F::Geometry | F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "HighlightFontBold",
     .UndoNames = "HighlightFontBold|HighlightFontStyle",
     .Write = [](TPropertyWrite &w) { writeHighlightStyle(w, 1); }},
    {.Id = P::HighlightFontColor,
     .Group = P::HighlightFont,
     .CaptionId = 40244,
     .Caption = "Color",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Value = V::Colour,
     .Dialog = D::Colour,
     .Picture = Pic::Colour,
     .Property = "HighlightForegroundColor",
     .UndoNames = "HighlightForegroundColor|HighlightFontColor",
     .Write =
         [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetHighlightForegroundColor(w.Text); }); }},
    {.Id = P::HighlightFontItalic,
     .Group = P::HighlightFont,
     .CaptionId = 40245,
     .Caption = "Italic",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Value = V::YesNo,
     .Flags = F::Geometry | F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "HighlightFontItalic",
     .UndoNames = "HighlightFontItalic|HighlightFontStyle",
     .Write = [](TPropertyWrite &w) { writeHighlightStyle(w, 2); }},
    {.Id = P::HighlightFontName,
     .Group = P::HighlightFont,
     .CaptionId = 40246,
     .Caption = "Name",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Flags = F::Geometry,
     .Property = "HighlightFontName",
     .UndoNames = "HighlightFontName",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetHighlightFontName(w.Text); }); }},
    {.Id = P::HighlightFontSize,
     .Group = P::HighlightFont,
     .CaptionId = 40247,
     .Caption = "Size",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Value = V::Integer,
     .Flags = F::Geometry,
     .Chars = Ch::Digits,
     .MaxLength = 4,
     .Property = "HighlightFontSize",
     .UndoNames = "HighlightFontSize",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetHighlightFontSize(w.Integer()); }); }},
    {.Id = P::HighlightFontStrikeOut,
     .Group = P::HighlightFont,
     .CaptionId = 40248,
     .Caption = "Strikeout",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "HighlightFontStrikeOut",
     .UndoNames = "HighlightFontStrikeOut|HighlightFontStyle",
     .Write = [](TPropertyWrite &w) { writeHighlightStyle(w, 4); }},
    {.Id = P::HighlightFontUnderline,
     .Group = P::HighlightFont,
     .CaptionId = 40249,
     .Caption = "Underline",
     .HelpTopic = "property-font",
     .Kinds = Texts,
     .Value = V::YesNo,
     .Flags = F::ReadOnly | F::PickList,
     .Picture = Pic::CheckBox,
     .MaxLength = 4,
     .Property = "HighlightFontUnderline",
     .UndoNames = "HighlightFontUnderline|HighlightFontStyle",
     .Write = [](TPropertyWrite &w) { writeHighlightStyle(w, 8); }},
    {.Id = P::TextIndent,
     .CaptionId = 40261,
     .Caption = "Text offset",
     .HelpTopic = "property-text-offset",
     .Kinds = Texts,
     .SeveralKinds = Texts,
     .Value = V::Integer,
     .Flags = F::Geometry,
     .Chars = Ch::Digits,
     .MaxLength = 4,
     .Property = "TextIndent",
     .UndoNames = "TextIndent",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetTextIndent(w.Integer()); }); }},
    {.Id = P::TextAngle,
     .CaptionId = 40262,
     .Caption = "Text orientation angle",
     .HelpTopic = "property-text-orientation-angle",
     .Kinds = Texts,
     .SeveralKinds = Texts,
     .Value = V::Integer,
     .Flags = F::Geometry,
     .Chars = Ch::Digits,
     .MaxLength = 4,
     .Property = "TextAngle",
     .UndoNames = "TextAngle",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetTextAngle(w.Integer()); }); }},
    {.Id = P::Text,
     .CaptionId = 40301,
     .Caption = "Text",
     .HelpTopic = "property-text",
     .Kinds = {K::Label},
     .Value = V::RawText,
     .Flags = F::Geometry | F::MainRow | F::DialogForOne,
     .Dialog = D::Text,
     .Property = "Text",
     .UndoNames = "Text",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetText(w.Text); }); }},
    {.Id = P::CalcType,
     .CaptionId = 40311,
     .Caption = "Aggregation range",
     .HelpTopic = "property-aggregation-range",
     .Kinds = {K::Expression},
     .Value = V::Caption,
     .Captions = Cap::Aggregation,
     .Flags = F::PickList,
     .Property = "CalcType",
     .UndoNames = "CalcType",
     .Write =
         [](TPropertyWrite &w) {
             // The aggregation range exists only on expressions, not on labels in general, so this
             // writer casts directly and does not use onLabel.
             if (auto *expression = as<TWZExpression>(w))
                 expression->SetCalcType(NameToAggregationRange(w.Text));
         }},
    {.Id = P::Expression,
     .CaptionId = 40312,
     .Caption = "Expression",
     .HelpTopic = "property-expression",
     .Kinds = {K::Expression},
     .Value = V::RawText,
     .Flags = F::Geometry | F::MainRow | F::DialogForOne,
     .Dialog = D::Expression,
     .Property = "Text",
     .UndoNames = "Text",
     .Write = [](TPropertyWrite &w) { onLabel(w, [&](TWZLabel &label) { label.SetText(w.Text); }); }},
};

// An empty entry for ids outside the table.
const TPropertyEntry noProperty{};

// Maps ids to rows so that a lookup does not have to walk the table. The keys are plain ints,
// which lets IsPropertyId test a number before it is turned into an id.
const QHash<int, const TPropertyEntry *> &byId()
{
    // Built on the first call and kept for the life of the program. C++ runs the initialiser of a
    // local static once, even if several threads arrive together.
    static const QHash<int, const TPropertyEntry *> index = [] {
        QHash<int, const TPropertyEntry *> map;
        // The stored pointers stay valid because the table is a constant array that never moves.
        // Two rows with the same id would leave only the later one in the index, although both
        // would still turn up when the table is walked.
        for (const TPropertyEntry &info : table)
            map.insert(int(info.Id), &info);
        return map;
    }();
    return index;
}

} // namespace repprops

// Converts the typed text each time it is called. Writers call it only when they really store the
// value, so a conversion error arises at that point and not while the write is being prepared.
int TPropertyWrite::Integer() const
{
    return StrToInt(Text);
}

// Parses with the settings carried by the write, so the decimal separator matches what the user
// typed in the grid.
float TPropertyWrite::Number() const
{
    return repprops::number(Text, Settings);
}

// Builds the caption shown in the grid: the text for CaptionId, with the built-in English caption
// handed along, then the indent for children, then the suffix. The suffix lets several rows share
// one translated text: id 40002 serves all three grouping expressions, which end up as "Grouping
// expression 1", "2" and "3".
QString TPropertyEntry::CaptionText() const
{
    QString text = GetLngText(CaptionId, QString::fromLatin1(Caption));
    // Children keep their indent also in a language module.
    if (IsChild() && !text.startsWith(QLatin1String("   ")))
        text = QStringLiteral("   ") + text.trimmed();
    // The suffix is added as it stands in the table, without translation. For a child the indent
    // is already in place: "Bottom" under Margins gives "   Bottom", and a translation with a
    // single leading blank is trimmed and brought to the same three.
    return text + QLatin1String(CaptionSuffix);
}

// Gives a view of the static table, not a copy, so it costs nothing to call and stays valid for
// the whole run. The rows are in table order.
std::span<const TPropertyEntry> PropertyTable()
{
    return repprops::table;
}

// Finds a row by its id and always returns a usable reference. An id without a row gives the
// shared empty entry, so callers need no null test but should not take the result as proof that
// the id exists; IsPropertyId answers that.
const TPropertyEntry &PropertyEntry(TPropertyId Id)
{
    // QHash::value returns a null pointer for a missing key and adds nothing to the index.
    const TPropertyEntry *info = repprops::byId().value(int(Id));
    return info ? *info : repprops::noProperty;
}

// Takes an int so that a number from outside the enumeration can be checked before it is cast.
// Only ids with a row in the table count.
bool IsPropertyId(int Id)
{
    return repprops::byId().contains(Id);
}

// Collects the rows that name the given id as their group, for example the four margins for
// Margins. An id that heads no group gives an empty list.
QList<TPropertyId> GroupChildren(TPropertyId Group)
{
    QList<TPropertyId> children;
    // Without the test for None, asking for the children of None would return the rows that belong
    // to no group, which is the top level and not a set of children.
    for (const TPropertyEntry &info : PropertyTable())
        if (info.Group == Group && Group != TPropertyId::None)
            children << info.Id;
    // Children come back in the order of their id values, not in table order. Moving a row within
    // the table therefore does not change its place inside the group, while renumbering the
    // enumeration does.
    std::sort(children.begin(), children.end());
    return children;
}

// Finds the grid rows to read again after undo or redo has changed one engine property. A property
// may concern several rows: "PenWidth" yields both FrameWidth and PenWidth, since frames and
// shapes store their line width in the same place. The table is a parameter, so the search works
// on whatever rows the caller passes.
TUndoReadBack UndoReadBackOf(const QString &EngineProperty, std::span<const TPropertyEntry> Table)
{
    TUndoReadBack readBack;
    for (const TPropertyEntry &info : Table) {
        // The list is split and whole names are compared, with case. A plain substring search
        // would take "Text" for a match in "TextIndent" as well. "HeightPix" is found in
        // "HeightMM|HeightPix" and leads to the Height row.
        if (!QString::fromLatin1(info.UndoNames).split(QLatin1Char('|')).contains(EngineProperty))
            continue;
        readBack.Rows << info.Id;
        // One matching row with the PrinterAfterEdit flag is enough, and later rows cannot clear
        // it again. "Landscape" sets it through the Orientation row; "ColumnCount" does not.
        readBack.PageToPrinter = readBack.PageToPrinter || info.Flags.testFlag(TPropertyFlag::PrinterAfterEdit);
        // Set only when a row matched, so the caller can tell a property the grid does not show
        // from one whose rows have to be refreshed.
        readBack.Known = true;
    }
    // Puts the rows in id order, as GroupChildren does, so the result does not depend on how the
    // table is arranged.
    std::sort(readBack.Rows.begin(), readBack.Rows.end());
    return readBack;
}

// Lists the top-level rows for one kind of object in table order, which is the order they are
// meant to be taken in, and does not sort them. Children are left out and come from GroupChildren:
// for a page the list has Margins but not BottomMargin. When OneObject is false, rows flagged
// OneObject are dropped as well; in this table that is Name, which cannot be the same for several
// objects.
QList<TPropertyId> RowsOfKind(TDesignKind Kind, bool OneObject)
{
    QList<TPropertyId> rows;
    for (const TPropertyEntry &info : PropertyTable())
        if (!info.IsChild() && info.Kinds.contains(Kind)
            && (OneObject || !info.Flags.testFlag(TPropertyFlag::OneObject)))
            rows << info.Id;
    return rows;
}

// Lists the top-level rows offered for a selection of mixed kinds. A row qualifies only if its
// SeveralKinds holds each selected kind, so DBText with Expression keeps Mask, while DBText with
// Image loses it. SeveralKinds is separate from Kinds and can be wider, as in the HyperLink row,
// which takes in the old kinds only here. The result keeps table order.
QList<TPropertyId> RowsOfSeveralKinds(const QList<TDesignKind> &Kinds)
{
    QList<TPropertyId> rows;
    // The empty test is needed because std::all_of is true for an empty range; without it, a
    // selection of nothing would return every top-level row.
    for (const TPropertyEntry &info : PropertyTable())
        if (!info.IsChild() && !Kinds.isEmpty() && std::all_of(Kinds.begin(), Kinds.end(), [&](TDesignKind kind) {
                // Order and repetition in the list do not matter, since each kind is tested on its
                // own and the first one that is missing rules the row out.
                return info.SeveralKinds.contains(kind);
            }))
            rows << info.Id;
    return rows;
}

} // namespace tabulix
