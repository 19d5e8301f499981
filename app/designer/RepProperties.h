#pragma once

// The designer's properties: one table that names every property the
// object inspector shows, with its caption, the kinds of objects (or the
// report's nodes) that show it, how its text is read from an object or an
// option component and written back through the report's undoable setters,
// how the inspector edits it, and what follows a change of it. The
// inspector's rows, the formatting toolbars and the follow-up of an undo
// all read this table; none of them spells a property by its number.

#include "app/designer/DesignKinds.h"

#include <QFlags>
#include <QList>
#include <QString>

#include <span>

class QObject;

namespace tabulix {

class TWZPrintable;
class TWZReport;
struct FormatSettings;

// A property by its id; the numbers are those the rows' keys carry.
enum class TPropertyId : int {
    None = -1,
    // The report's option components.
    Variables = 0,
    Description = 1,
    GroupingExpression1 = 2,
    EngineVersion = 3,
    PrinterName = 4,
    SelectPrinter = 5,
    PrinterCopies = 7,
    Filter = 8,
    SortOrder = 9,
    Author = 10,
    ReportFormat = 11,
    DocumentTitle = 12,
    DuplexMode = 13,
    PaperSource = 14,
    ChangedBy = 15,
    GroupingExpression2 = 16,
    GroupingExpression3 = 17,
    ReportVersion = 21,
    ClearMargins = 31,
    ColumnCount = 32,
    ColumnSpace = 33,
    Margins = 34,
    BottomMargin = 35,
    LeftMargin = 36,
    RightMargin = 37,
    TopMargin = 38,
    Orientation = 39,
    RecordsPerPage = 40,
    PaperSize = 41,
    // Bands.
    ForceNewPage = 51,
    OnFirstPage = 52,
    OnLastPage = 53,
    AdjustBottoms = 54,
    // Printed objects.
    BackgroundColor = 101,
    Name = 102,
    Frame = 111,
    FrameColor = 112,
    BottomLine = 113,
    LeftLine = 114,
    RightLine = 115,
    TopLine = 116,
    FrameStyle = 117,
    FrameWidth = 118,
    Height = 131,
    Left = 132,
    Top = 133,
    Width = 134,
    Visible = 141,
    HyperLink = 142,
    OnPrint = 161,
    HighlightCondition = 162,
    HighlightBackgroundColor = 163,
    AutoStretch = 171,
    FileName = 172,
    DatabaseField = 181,
    Transparent = 182,
    Checked = 183,
    ConditionTrue = 184,
    ConditionFalse = 185,
    ImageType = 186,
    Align = 191,
    VertAlign = 192,
    AlignToParent = 193,
    AutoSize = 194,
    HideZeros = 195,
    WordWrap = 196,
    Mask = 197,
    Center = 201,
    Picture = 202,
    Stretch = 203,
    IconIndex = 204,
    Brush = 221,
    BrushColor = 222,
    BrushStyle = 223,
    Pen = 224,
    PenColor = 225,
    PenMode = 226,
    PenStyle = 227,
    PenWidth = 228,
    Shape = 229,
    Font = 241,
    FontBold = 242,
    FontCharset = 243,
    FontColor = 244,
    FontItalic = 245,
    FontName = 246,
    FontSize = 247,
    FontStrikeOut = 248,
    FontUnderline = 249,
    HighlightFont = 251,
    TextIndent = 261,
    TextAngle = 262,
    Text = 301,
    CalcType = 311,
    Expression = 312,
    HighlightFontBold = 1242,
    HighlightFontColor = 1244,
    HighlightFontItalic = 1245,
    HighlightFontName = 1246,
    HighlightFontSize = 1247,
    HighlightFontStrikeOut = 1248,
    HighlightFontUnderline = 1249,
};

// Where a property lives.
enum class TPropertyComponent : quint8 { Object, ReportOptions, DataOptions, PageOptions };

// How a row's text stands for the value.
enum class TPropertyValue : quint8 {
    Text,    // trimmed when applied
    RawText, // applied as typed, blanks kept
    Lines,   // one line per entry
    YesNo,   // the translated Yes or No, made so when applied
    Flag,    // read as yes or no when applied, the text left as typed
    Integer,
    Millimetres, // two decimals with the user's separator
    Colour,      // the report model's colour text
    Caption,     // a translated caption of an enumeration (see TPropertyCaption)
    EnumName,    // the value name of an enumeration
    Group,       // a group of rows, with no value of its own
};

// The enumerations whose values rows show as translated captions.
enum class TPropertyCaption : quint8 {
    None,
    Orientation,
    HorzAlignment,
    VertAlignment,
    Aggregation,
    PenStyle,
    BrushStyle,
    PenMode,
    Shape,
    Charset,
    ImageType,
};

// The dialog behind a row's ellipsis button.
enum class TPropertyDialog : quint8 { None, Colour, Variables, Text, Expression, PrintScript, Picture, Font };

// What the value cell shows left of the text.
enum class TPropertyPicture : quint8 { None, CheckBox, Colour, PenStyle, BrushStyle, Shape };

// The characters that may be typed into a row.
enum class TPropertyChars : quint8 { Any, Digits, SignedDigits, Decimal, SignedDecimal };

enum class TPropertyFlag : quint32 {
    // Applying may move or resize the object.
    Geometry = 0x1,
    // Shown for one selected object only.
    OneObject = 0x2,
    // An empty text is a value also when several objects are selected.
    BlankCounts = 0x4,
    // The kind's main row: its caption is bold.
    MainRow = 0x8,
    // No text may be typed: the row is chosen from a list, toggled or read only.
    ReadOnly = 0x10,
    // A list of values to choose from.
    PickList = 0x20,
    // The list only for a data source that is no database.
    FileSystemPickList = 0x40,
    // The dialog only for one selected object.
    DialogForOne = 0x80,
    // The list of a mask, shown in a fixed-width font.
    MaskList = 0x100,
    // A change of the option: the page options go to the printer.
    PrinterAfterEdit = 0x400,
    // An empty value is shown as "(None)".
    NoneWhenEmpty = 0x800,
};
Q_DECLARE_FLAGS(TPropertyFlags, TPropertyFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPropertyFlags)

// One object's share of applying a row's text: what the setter gets and
// what it reports back.
struct TPropertyWrite {
    TWZPrintable &Object;
    const QString &Text;
    // The text read as yes or no.
    bool Flag = false;
    const FormatSettings &Settings;
    // In: the table's geometry flag; the setter may say otherwise.
    bool Geometry = false;
    // False when the object keeps its value by design (the size of an
    // auto-sized text object).
    bool Applied = true;

    int Integer() const;
    float Number() const;
};

struct TPropertyEntry {
    TPropertyId Id = TPropertyId::None;
    // The group row a child row is shown under.
    TPropertyId Group = TPropertyId::None;
    int CaptionId = 0;
    const char *Caption = "";
    // Appended to the translated caption ("Grouping expression 2").
    const char *CaptionSuffix = "";
    const char *HelpTopic = "";
    TPropertyComponent Component = TPropertyComponent::Object;
    // The kinds whose one object (or several of one kind) show the row.
    TDesignKinds Kinds{};
    // Objects of different kinds show the row when every kind is here.
    TDesignKinds SeveralKinds{};
    TPropertyValue Value = TPropertyValue::Text;
    TPropertyCaption Captions = TPropertyCaption::None;
    TPropertyFlags Flags{};
    TPropertyDialog Dialog = TPropertyDialog::None;
    TPropertyPicture Picture = TPropertyPicture::None;
    TPropertyChars Chars = TPropertyChars::Any;
    int MaxLength = 0;
    // The current object's kinds for which the list is offered; empty: all.
    TDesignKinds PickListKinds{};
    // For a band: the band indexes (a bit each) for which the row applies;
    // 0 for every band.
    quint16 Bands = 0;
    // The published property the raw text is read from.
    const char *Property = "";
    // A reading of its own, in place of the published property.
    QString (*Read)(const QObject &) = nullptr;
    // The millimetres shown, from the first object or the option component.
    float (*Millimetres)(const QObject &) = nullptr;
    // The engine's property names whose change reads the row back, "|" between.
    const char *UndoNames = "";
    // The undoable setters of an object's value.
    void (*Write)(TPropertyWrite &) = nullptr;
    // The undoable setter of an option's value.
    void (*WriteOption)(TWZReport &, const QString &, const FormatSettings &) = nullptr;

    bool IsGroup() const { return Value == TPropertyValue::Group; }
    bool IsChild() const { return Group != TPropertyId::None; }
    bool IsYesNo() const { return Value == TPropertyValue::YesNo; }
    // The translated caption, indented under its group.
    QString CaptionText() const;
};

// Every property, in no particular order.
std::span<const TPropertyEntry> PropertyTable();
// The entry of an id; an id outside the table has an empty entry.
const TPropertyEntry &PropertyEntry(TPropertyId Id);
bool IsPropertyId(int Id);
// The child rows of a group, in the order of their ids.
QList<TPropertyId> GroupChildren(TPropertyId Group);

// The rows a change of an engine property reads back, whether it was done,
// undone or redone; found in any order of the table's entries.
struct TUndoReadBack {
    QList<TPropertyId> Rows;
    // A changed row is one the printer takes from the page options.
    bool PageToPrinter = false;
    bool Known = false;
};
TUndoReadBack UndoReadBackOf(const QString &EngineProperty, std::span<const TPropertyEntry> Table = PropertyTable());

// The rows one object, or several objects of one kind, show; the rows of
// the report's nodes for Report, DataSource and Page. In table order.
QList<TPropertyId> RowsOfKind(TDesignKind Kind, bool OneObject);
// The rows objects of different kinds show together.
QList<TPropertyId> RowsOfSeveralKinds(const QList<TDesignKind> &Kinds);

} // namespace tabulix
