// The designer window's side of the object inspector: each row's property
// id names a property of the selected objects or of the report's option
// components; the row's text is read from them and an edited text is
// applied back through the report's undoable setters.

#include "app/designer/Rep.h"

#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzDesignerTransaction.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/services/PropertyValueTexts.h"
#include "app/services/myutils.h"
#include "platform/classes/Component.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzShape.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLabel>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QTreeWidget>

namespace tabulix {

namespace repinsp {

// A linear search through a short literal list. It serves the id tables below and the one-off id
// tests in ApplyGridValues, so a new row id is added by editing a list.
bool repinspIn(int id, std::initializer_list<int> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Membership decides how the cell reads, not how the value is stored. ApplyGridValues turns the
// typed text of these ids into a boolean and back, so the cell ends up with the standard yes/no
// wording, while the setters convert the text again on their own.
bool isYesNoId(int id)
{
    return repinspIn(id, {5,   31,  51,  52,  53,  54,  113, 114, 115, 116,  141,  171,  193,
                          194, 195, 196, 201, 203, 242, 245, 248, 249, 1242, 1245, 1248, 1249});
}

// Ids whose new value may move or resize an object. They set TApplyState::Geometry, after which
// auto-sized labels are measured again and the position rows are read back. Ids 191 and 193 are
// missing on purpose: ApplyValueToObject decides them per object from AlignToParent.
bool isGeometryId(int id)
{
    return repinspIn(id, {113, 114, 115, 116, 118, 131, 132, 133, 134,  171,  194,  196,
                          242, 245, 246, 247, 261, 262, 301, 312, 1242, 1245, 1246, 1247});
}

bool isColorId(int id)
{
    return repinspIn(id, {101, 112, 163, 222, 225, 244, 1244});
}

// The published property behind an id; empty for none.
const char *propertyName(int id)
{
    // Several ids may share one property, since different rows show it: 101 and 222 both give
    // BackgroundColor, 301 and 312 both give Text. Ids 102, 172 and 181 have no entry because
    // GetObjectPropText resolves them itself before it comes here.
    switch (id) {
    case 0: return "Variables";
    case 1: return "Description";
    case 2: return "GroupingExpression1";
    case 3: return "EngineVersion";
    case 4: return "PrinterName";
    case 5: return "SelectPrinter";
    case 7: return "PrinterCopies";
    case 8: return "Filter";
    case 9: return "SortOrder";
    case 10: return "Author";
    case 11: return "Format";
    case 12: return "DocumentTitle";
    case 13: return "DuplexMode";
    case 14: return "PaperSourceName";
    case 15: return "ChangedBy";
    case 16: return "GroupingExpression2";
    case 17: return "GroupingExpression3";
    case 21: return "ReportVersion";
    case 31: return "ClearMargins";
    case 32: return "ColumnCount";
    case 33: return "ColumnSpaceMM";
    case 35: return "BottomMarginMM";
    case 36: return "LeftMarginMM";
    case 37: return "RightMarginMM";
    case 38: return "TopMarginMM";
    case 39: return "Landscape";
    case 40: return "RecordsPerPage";
    case 41: return "PaperSizeName";
    case 51: return "ForceNewPage";
    case 52: return "OnFirstPage";
    case 53: return "OnLastPage";
    case 54: return "AdjustBottoms";
    case 101:
    case 222: return "BackgroundColor";
    case 112:
    case 225: return "LineColor";
    case 113: return "BottomBorderVisible";
    case 114: return "LeftBorderVisible";
    case 115: return "RightBorderVisible";
    case 116: return "TopBorderVisible";
    case 117:
    case 227: return "PenStyle";
    case 118:
    case 228: return "PenWidth";
    case 131: return "HeightPix";
    case 132: return "LeftPix";
    case 133: return "TopPix";
    case 134: return "WidthPix";
    case 141: return "Visible";
    case 142: return "HyperLink";
    case 161: return "OnPrint";
    case 162: return "HighlightCondition";
    case 163: return "HighlightBackgroundColor";
    case 171: return "AutoStretch";
    case 182: return "Transparent";
    case 183: return "Checked";
    case 184: return "ConditionTrue";
    case 185: return "ConditionFalse";
    case 186: return "ImageType";
    case 191: return "Align";
    case 192: return "VertAlign";
    case 193: return "AlignToParent";
    case 194: return "AutoSize";
    case 195: return "HideZeros";
    case 196: return "WordWrap";
    case 197: return "Mask";
    case 201: return "Center";
    case 202: return "Source";
    case 203: return "Stretch";
    case 204: return "IconIndex";
    case 223: return "BrushStyle";
    case 226: return "PenMode";
    case 229: return "Shape";
    case 242: return "FontBold";
    case 243: return "FontCharset";
    case 244: return "ForegroundColor";
    case 245: return "FontItalic";
    case 246: return "FontName";
    case 247: return "FontSize";
    case 248: return "FontStrikeOut";
    case 249: return "FontUnderline";
    case 261: return "TextIndent";
    case 262: return "TextAngle";
    case 301:
    case 312: return "Text";
    case 311: return "CalcType";
    case 1242: return "HighlightFontBold";
    case 1244: return "HighlightForegroundColor";
    case 1245: return "HighlightFontItalic";
    case 1246: return "HighlightFontName";
    case 1247: return "HighlightFontSize";
    case 1248: return "HighlightFontStrikeOut";
    case 1249: return "HighlightFontUnderline";
    // An empty string and not null: GetObjectPropText tests the first character without a null
    // check.
    default: return "";
    }
}

// Fixed notation with two decimals, then the user's decimal separator in place of the point. With
// a comma as separator 12.5 becomes "12,50". ApplyOptionValue and ApplyValueToObject parse with
// the same settings, so a shown value can be typed back.
QString mmText(double value, const FormatSettings &settings)
{
    QString text = QString::number(value, 'f', 2);
    text.replace(QLatin1Char('.'), settings.DecimalSeparator);
    return text;
}

// The text of a published property by its kind.
QString propertyText(const QObject *object, const char *name)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty(name);
    // The exact spelling is tried first. The recursive call passes the name as the meta-object
    // spells it, so its own lookup succeeds and the recursion ends after one level.
    if (index < 0) {
        // Names differ in case only in old spellings: look them up that way.
        for (int i = 0; i < meta->propertyCount(); ++i)
            if (QString::fromLatin1(meta->property(i).name()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return propertyText(object, meta->property(i).name());
        // An unknown property reads as blank, the same result as for a type the switch below does
        // not handle.
        return {};
    }
    const QMetaProperty property = meta->property(index);
    const QVariant value = property.read(object);
    // Tested before the value's type, so an enumeration property gives its key name and not a
    // number. The rows that GetSelectionPropText converts with toInt() therefore depend on
    // properties declared as plain integers; a key name would turn into 0 there.
    if (property.isEnumType()) {
        const QMetaEnum e = property.enumerator();
        const char *key = e.valueToKey(value.toInt());
        return key ? QString::fromLatin1(key) : QString();
    }
    switch (value.typeId()) {
    case QMetaType::Bool: return BoolToYesNoText(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar: return QString::number(value.toLongLong());
    case QMetaType::Float: return QString::number(value.toFloat(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QString: return value.toString();
    // One entry per line; ApplyOptionValue splits the Variables text at the same character.
    case QMetaType::QStringList: return value.toStringList().join(QLatin1Char('\n'));
    default: return {};
    }
}

// Chooses which option component holds an id and hands it back through the reference parameter;
// the returned string is always empty. Ids 8, 9 and 20 go to the data options, 31 to 50 to the
// page options, and the rest to the report options, so a new id must fall in the right range.
QString optionsTextOf(const TWZReport *report, int id, const QObject *&component)
{
    if (repinspIn(id, {8, 9, 20}))
        component = report->DataOptions();
    else if (id >= 31 && id <= 50)
        component = report->PageOptions();
    else
        component = report->ReportOptions();
    return {};
}

// The place of a name (any case) among an enumeration's names; -1 for
// another text, so that no value outside the enumeration is stored.
int enumIndex(std::initializer_list<const char *> names, const QString &name)
{
    // Callers cast the index to the enumeration, so the names must be listed in the order of its
    // values, starting at 0. For {"rfText", "rfBinary"} the text " RFBINARY" gives 1 and "binary"
    // gives -1.
    int index = 0;
    for (const char *n : names) {
        if (name.trimmed().compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return index;
        ++index;
    }
    return -1;
}

int toInt(const QString &text)
{
    return StrToInt(text);
}

} // namespace repinsp

using namespace repinsp;

// The flags of one ApplyGridValues run.
struct TRepFrm::TApplyState {
    int Id = -1;
    QString Text;
    // Whether an empty text is a value to store. With several objects selected a blank cell
    // usually means that their values differ, so it must not overwrite them; ApplyGridValues makes
    // exceptions for ids 161 and 197.
    bool BlankCounts = false;
    bool NameChanged = false;
    // A band's height or visibility was set, which calls for a new selection rectangle and a full
    // redraw.
    bool BandChanged = false;
    // Set as soon as one object of the run may have moved or changed size; later objects do not
    // clear it.
    bool Geometry = false;
    // A label or database image in a column band no longer has its former left or width. This
    // switches the report's EnableColumns option off.
    bool ColumnChanged = false;
    bool TextChanged = false;
    // The labels this run reached, not owned here. Those with AutoSize are measured again once the
    // setters have run.
    QList<TWZLabel *> TextObjects;
};

// Finds a row by the id after the first slash of its key: a key ending in "/131" matches "131".
// Keys without a slash are passed over. The result is -1 when the row is not in the grid at
// present, which Cancelling and ApplyRowValue both accept.
int TRepFrm::GetRow(const QString &Id) const
{
    if (!InspFrm)
        return -1;
    for (int row = 0; row < InspFrm->Grid->RowCount(); ++row) {
        const QString key = InspFrm->RowKey(row);
        const int slash = key.indexOf(QLatin1Char('/'));
        if (slash >= 0 && key.mid(slash + 1).compare(Id, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

// Reads one property of one object as raw text, before the wording for the user is applied. The
// special ids come first, then the table of propertyName. The raw form matters because
// GetSelectionPropText compares it between objects.
QString TRepFrm::GetObjectPropText(const QObject *Object, int Id) const
{
    if (!Object)
        return {};
    if (Id == 102) {
        const auto *component = qobject_cast<const TComponent *>(Object);
        return component ? component->Name() : QString();
    }
    // The format and duplex enumerations by their value names.
    if (const auto *options = qobject_cast<const TwzReportReportOptions *>(Object)) {
        if (Id == 11)
            return options->Format() == rfBinary ? QStringLiteral("rfBinary") : QStringLiteral("rfText");
        if (Id == 13) {
            // The order must follow the values of TDuplexMode, as must the same list in
            // ApplyOptionValue. A value outside 0 to 3 gives a blank, which GetSelectionPropText
            // shows as the "(None)" caption.
            static const char *const duplexNames[] = {"dpmNone", "dpmSimplex", "dpmHorz", "dpmVert"};
            const int mode = int(options->DuplexMode());
            return mode >= 0 && mode < 4 ? QString::fromLatin1(duplexNames[mode]) : QString();
        }
    }
    // These two rows show what an object prints: the text of a label, but the Source of other
    // kinds such as images and checkboxes. The property therefore depends on the class and not on
    // the id alone.
    if (Id == 172 || Id == 181)
        return propertyText(Object, qobject_cast<const TWZLabel *>(Object) ? "Text" : "Source");
    const char *name = propertyName(Id);
    if (!*name)
        return {};
    return propertyText(Object, name);
}

// A null list means the report's own options and an empty list gives a blank. Otherwise the text
// is the value that all listed objects share, worded for the user.
QString TRepFrm::GetSelectionPropText(const QList<TWZPrintable *> *List, int Id) const
{
    if (!FReport)
        return {};
    const FormatSettings &fs = UserFormatSettings;
    if (!List) {
        const QObject *component = nullptr;
        optionsTextOf(FReport, Id, component);
        const QString text = GetObjectPropText(component, Id);
        switch (Id) {
        case 13: return text.isEmpty() ? GetLngText(40428, QStringLiteral("(None)")) : text;
        // Measures bypass the raw text and are read again as numbers, so that they appear with two
        // decimals and the user's separator.
        case 33: return mmText(FReport->PageOptions()->ColumnSpaceMM(), fs);
        case 35: return mmText(FReport->PageOptions()->BottomMarginMM(), fs);
        case 36: return mmText(FReport->PageOptions()->LeftMarginMM(), fs);
        case 37: return mmText(FReport->PageOptions()->RightMarginMM(), fs);
        case 38: return mmText(FReport->PageOptions()->TopMarginMM(), fs);
        // The raw text is the yes/no wording of the Landscape flag; it is turned back into a
        // boolean to choose the orientation's name.
        case 39: return OrientationToName(YesNoTextToBool(text));
        default: return text;
        }
    }
    if (List->isEmpty())
        return {};
    // The raw texts are compared and the first difference makes the row blank. Two labels with
    // font sizes 10 and 12 show nothing, two with 10 show "10". ApplyGridValues relies on this
    // when it ignores a blank for several objects.
    const QString text = GetObjectPropText(List->first(), Id);
    for (int i = 1; i < List->size(); ++i)
        if (GetObjectPropText(List->at(i), Id) != text)
            return {};
    const TWZPrintable *first = List->first();
    switch (Id) {
    case 117:
    case 227: return PenStyleToName(text.toInt());
    // The comparison above used HeightPix, while the text shown is in millimetres. Objects of
    // equal pixel size thus count as equal, and the first one supplies the figure; the next three
    // rows work the same way.
    case 131: return mmText(first->HeightMM(), fs);
    case 132: return mmText(first->LeftMM(), fs);
    case 133: return mmText(first->TopMM(), fs);
    case 134: return mmText(first->WidthMM(), fs);
    case 186: return ImageTypeName(int(ImageTypeFromText(text)));
    case 191: return HorzAlignmentToName(text.toInt());
    case 192: return VertAlignmentToName(text.toInt());
    case 202: return text.isEmpty() ? sNone : text;
    case 223: return BrushStyleToName(text.toInt());
    case 226: return PenModeToName(text.toInt());
    case 229: return ShapeTypeToName(text.toInt());
    case 243: return CharsetToName(text.toInt());
    case 311: return AggregationRangeToName(text.toInt());
    default: return text;
    }
}

// Works in two modes. A row of 0 or more returns that row's text and leaves the grid alone; a
// negative row rewrites the value cell of every row that has an id and returns the text of the
// last row. AbsIndex above 2 means that selected objects are inspected, otherwise the report's
// options.
QString TRepFrm::GetPropString(int Row)
{
    if (!InspFrm)
        return {};
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    auto textOf = [&](int row) {
        const int id = InspFrm->RowId(row);
        if (id < 0)
            return QString();
        return AbsIndex > 2 ? GetSelectionPropText(&selected, id) : GetSelectionPropText(nullptr, id);
    };
    if (Row >= 0)
        return textOf(Row);
    QString text;
    for (int row = 0; row < InspFrm->Grid->RowCount(); ++row) {
        text = textOf(row);
        if (InspFrm->RowId(row) >= 0)
            InspFrm->Grid->SetCells(1, row, text);
    }
    return text;
}

// Puts the stored value back into a row's cell and closes its editor if it is open. It serves a
// rejected edit and also a successful one, to show the value as it was really stored. A row of -1,
// as GetRow returns for an absent row, is ignored.
void TRepFrm::Cancelling(int Row)
{
    if (Row < 0 || !InspFrm || Row >= InspFrm->Grid->RowCount() || InspFrm->RowId(Row) < 0)
        return;
    InspFrm->Grid->SetCells(1, Row, GetPropString(Row));
    if (InspFrm->Grid->Row() == Row && InspFrm->Grid->EditorMode())
        InspFrm->Grid->SetEditorMode(false);
    InspFrm->Grid->InvalidateRowOf(Row);
}

// Lets code outside the grid set a property as if the user had typed it. The cell must be written
// first, because ApplyGridValues takes its text from there.
void TRepFrm::ApplyRowValue(int Row, const QString &Value)
{
    if (!InspFrm || ReportDesignerBox->SelectedObjects().isEmpty() || Row < 0 || Row >= InspFrm->Grid->RowCount())
        return;
    InspFrm->Grid->SetCells(1, Row, Value);
    ApplyGridValues(Row);
}

// Sets a property whose row may be hidden in a collapsed group: the group is opened if necessary,
// the value goes through ApplyRowValue, and the group is closed again only if it was closed
// before.
void TRepFrm::ApplyHiddenRowValue(int GroupRow, int ChildId, const QString &Value)
{
    if (!InspFrm || ReportDesignerBox->SelectedObjects().isEmpty())
        return;
    TExpandableRows &rows = InspFrm->Grid->ExpandableRows();
    const bool collapsed = rows.RowStatus(GroupRow) == ersCollapsed;
    if (collapsed)
        rows.ExpandRow(GroupRow);
    // Expanding rebuilds the rows: the child is found by its id.
    QCoreApplication::processEvents();
    // If the child does not appear even now, GetRow gives -1 and ApplyRowValue returns without a
    // change.
    ApplyRowValue(GetRow(QString::number(ChildId)), Value);
    if (collapsed) {
        // The rows may have shifted while the value was applied, so the group is looked up by its
        // id; if no key matches, the row number passed in is used.
        const int group = GetRow(QString::number(InspFrm->RowId(GroupRow)));
        rows.CollapseRow(group >= 0 ? group : GroupRow);
        QCoreApplication::processEvents();
    }
}

// Collects the selection in the report's order and not in the order of clicking: each band
// followed by its components, then the objects the report owns directly. Either list may be null,
// and entries are appended without clearing what is already there.
void TRepFrm::GetSelInfo(QList<TWZPrintable *> *ObjectList, QStringList *ClassList, QStringList *) const
{
    if (!FReport)
        return;
    auto take = [&](TWZPrintable *object) {
        if (!object || !ReportDesignerBox->IsObjectSelected(object))
            return;
        if (ObjectList)
            ObjectList->append(object);
        // The class name without namespace, in lower case: "tabulix::TWZLabel" becomes "twzlabel".
        // Each name enters the list once, however many objects of the class are selected.
        const QString cls =
            QString::fromLatin1(object->metaObject()->className()).section(QLatin1String("::"), -1).toLower();
        if (ClassList && !ClassList->contains(cls))
            ClassList->append(cls);
    };
    for (int i = 0; i < 13; ++i) {
        // A slot of the band array may be empty, so each one is checked before use.
        TWZBand *band = FReport->Bands[i];
        if (!band)
            continue;
        take(band);
        for (int c = 0; c < band->ComponentCount(); ++c)
            take(qobject_cast<TWZPrintable *>(band->Components(c)));
    }
    for (int c = 0; c < FReport->ComponentCount(); ++c) {
        auto *object = qobject_cast<TWZPrintable *>(FReport->Components(c));
        // Bands were taken in the loop above; without this test a band among the report's
        // components would be listed twice.
        if (object && !qobject_cast<TWZBand *>(object))
            take(object);
    }
}

// Stores one option through its component's setter. A text that names no format or duplex mode
// throws before the setter is reached; ApplyGridValues then restores the cell and passes the
// exception on.
void TRepFrm::ApplyOptionValue(int Id, const QString &Text)
{
    TwzReportReportOptions *report = FReport->ReportOptions();
    TwzReportPageOptions *page = FReport->PageOptions();
    TwzReportDataOptions *data = FReport->DataOptions();
    const FormatSettings &fs = UserFormatSettings;
    switch (Id) {
    case 0: {
        // One variable per line. Carriage returns go first, because a line holding nothing else
        // would not count as empty and would survive removeAll. "a=1\r\n\r\nb=2" is stored as the
        // two entries "a=1" and "b=2".
        QStringList lines = Text.split(QLatin1Char('\n'));
        for (QString &line : lines)
            line.remove(QLatin1Char('\r'));
        lines.removeAll(QString());
        report->SetVariables(lines);
        return;
    }
    case 1: report->SetDescription(Text); return;
    case 2: report->SetGroupingExpression1(Text); return;
    case 16: report->SetGroupingExpression2(Text); return;
    case 17: report->SetGroupingExpression3(Text); return;
    case 4: report->SetPrinterName(Text); return;
    case 5: report->SetSelectPrinter(YesNoTextToBool(Text)); return;
    case 7: report->SetPrinterCopies(toInt(Text)); return;
    case 8: data->SetFilter(Text); return;
    case 9: data->SetSortOrder(Text); return;
    case 10: report->SetAuthor(Text); return;
    case 11: {
        const int value = enumIndex({"rfText", "rfBinary"}, Text);
        if (value < 0)
            throw EConvertError(QStringLiteral("'%1' is not a valid report format").arg(Text));
        report->SetFormat(TwzReportFormat(value));
        return;
    }
    case 12: report->SetDocumentTitle(Text); return;
    case 13: {
        // Besides the value names, the translated "(None)" caption that the row can display is
        // accepted, and means dpmNone.
        int value = Text == GetLngText(40428, QStringLiteral("(None)"))
                        ? int(dpmNone)
                        : enumIndex({"dpmNone", "dpmSimplex", "dpmHorz", "dpmVert"}, Text);
        if (value < 0)
            throw EConvertError(QStringLiteral("'%1' is not a valid duplex mode").arg(Text));
        report->SetDuplexMode(TDuplexMode(value));
        return;
    }
    case 14: report->SetPaperSourceName(Text); return;
    case 15: report->SetChangedBy(Text); return;
    case 21: report->SetReportVersion(Text); return;
    case 31: page->SetClearMargins(YesNoTextToBool(Text)); return;
    case 32: page->SetColumnCount(toInt(Text)); return;
    case 33: page->SetColumnSpaceMM(float(StrToFloat(Text, fs))); return;
    case 35: page->SetBottomMarginMM(float(StrToFloat(Text, fs))); return;
    case 36: page->SetLeftMarginMM(float(StrToFloat(Text, fs))); return;
    case 37: page->SetRightMarginMM(float(StrToFloat(Text, fs))); return;
    case 38: page->SetTopMarginMM(float(StrToFloat(Text, fs))); return;
    case 39: page->SetLandscape(NameToOrientation(Text)); return;
    case 40: page->SetRecordsPerPage(toInt(Text)); return;
    case 41: page->SetPaperSizeName(Text); return;
    // An id without a setter here changes nothing. EngineVersion, id 3, can be read through
    // propertyName but not edited.
    default: return;
    }
}

// Applies the run's value to one selected object and notes in State what the caller must refresh
// afterwards. A property that does not suit the object's class is skipped without an error, so a
// mixed selection changes where it can.
void TRepFrm::ApplyValueToObject(TWZPrintable *Object, TApplyState &State)
{
    const QString &text = State.Text;
    const int id = State.Id;
    // A blank for several objects stands for differing values. Without this test, confirming the
    // empty cell of two labels sized 10 and 12 would try to store an empty size in both.
    if (text.isEmpty() && !State.BlankCounts)
        return;
    // Computed for every id, but meaningful just in the yes/no cases.
    const bool flag = YesNoTextToBool(text);
    const FormatSettings &fs = UserFormatSettings;
    // These casts give null for an object of another class, and the cases below test them before
    // calling a setter that belongs to one kind.
    auto *band = qobject_cast<TWZBand *>(Object);
    auto *label = qobject_cast<TWZLabel *>(Object);
    auto *image = qobject_cast<TWZImage *>(Object);
    auto *check = qobject_cast<TWZCheckbox *>(Object);
    auto *dbCheck = qobject_cast<TWZDBCheckbox *>(Object);
    auto *expression = qobject_cast<TWZExpression *>(Object);
    auto *dbText = qobject_cast<TWZDBText *>(Object);
    auto *shape = qobject_cast<TWZShape *>(Object);
    // A starting value from the id alone; cases 191 and 193 replace it with a test on the object.
    bool geometry = isGeometryId(id);
    switch (id) {
    case 51:
        if (band)
            band->SetForceNewPage(flag);
        break;
    case 52:
        if (band)
            band->SetOnFirstPage(flag);
        break;
    case 53:
        if (band)
            band->SetOnLastPage(flag);
        break;
    case 54:
        if (band)
            band->SetAdjustBottoms(flag);
        break;
    case 101: Object->SetBackgroundColor(text); break;
    case 102: {
        // Both name checks come before any change. They restore the cell and move the grid back to
        // the name row, so the user is there when the exception's message is shown. Finding the
        // object itself under the name is no clash.
        if (!IsValidIdent(text)) {
            Cancelling(GetRow(QStringLiteral("102")));
            InspFrm->Grid->SetRow(GetRow(QStringLiteral("102")));
            throw Exception(GetLngText(39, QStringLiteral("Invalid object name.")));
        }
        TWZPrintable *other = FReport->FindComponentByName(text);
        if (other && other != Object) {
            Cancelling(GetRow(QStringLiteral("102")));
            InspFrm->Grid->SetRow(GetRow(QStringLiteral("102")));
            throw Exception(GetLngText(40, QStringLiteral("An object named %s already exists."))
                                .replace(QStringLiteral("%s"), text));
        }
        // An unchanged name does not set NameChanged, which spares the rebuilding of the tree and
        // the reselecting of the objects.
        if (text != Object->Name()) {
            Object->ChangeName(text);
            State.NameChanged = true;
        }
        break;
    }
    case 112:
    case 225: Object->SetLineColor(text); break;
    case 113: Object->SetBottomBorderVisible(flag); break;
    case 114: Object->SetLeftBorderVisible(flag); break;
    case 115: Object->SetRightBorderVisible(flag); break;
    case 116: Object->SetTopBorderVisible(flag); break;
    case 117:
    case 227: Object->SetPenStyle(NameToPenStyle(text)); break;
    case 118:
    case 228: Object->SetPenWidth(toInt(text)); break;
    case 131:
        // The height of an auto-sized label follows from its text. Returning here, and not
        // breaking, also keeps the label from marking the geometry as changed.
        if (label && label->AutoSize())
            return;
        Object->SetHeightMM(float(StrToFloat(text, fs)));
        State.BandChanged = State.BandChanged || band;
        break;
    case 132: Object->SetLeftMM(float(StrToFloat(text, fs))); break;
    case 133: Object->SetTopMM(float(StrToFloat(text, fs))); break;
    case 134:
        if (label && label->AutoSize())
            return;
        Object->SetWidthMM(float(StrToFloat(text, fs)));
        break;
    case 141:
        Object->SetVisible(flag);
        State.BandChanged = State.BandChanged || band;
        break;
    case 142: Object->SetHyperLink(text); break;
    case 161: Object->SetOnPrint(text); break;
    case 162: Object->SetHighlightCondition(text); break;
    case 163: Object->SetHighlightBackgroundColor(text); break;
    case 171:
        if (label)
            label->SetAutoStretch(flag);
        else if (band && band->Index() == 4)
            band->SetAutoStretch(flag);
        break;
    case 172:
        if (label)
            label->SetText(text.trimmed());
        else if (image)
            image->SetSource(text.trimmed());
        break;
    case 181:
    case 202:
        // The source of a database checkbox or image is stored in upper case, while a database
        // text keeps the letters as typed.
        if (dbCheck)
            dbCheck->SetSource(text.toUpper());
        else if (qobject_cast<TWZDBImage *>(Object))
            image->SetSource(text.toUpper());
        else if (dbText)
            label->SetText(text);
        break;
    case 182:
        if (check)
            check->SetTransparent(flag);
        else if (image)
            image->SetTransparent(flag);
        break;
    case 183:
        if (check)
            check->SetChecked(flag);
        break;
    case 184:
        if (dbCheck)
            dbCheck->SetConditionTrue(text);
        break;
    case 185:
        if (dbCheck)
            dbCheck->SetConditionFalse(text);
        break;
    case 186:
        if (image)
            image->SetImageType(ImageTypeFromText(text));
        break;
    case 191:
        // Changing the alignment can move the object only while it is aligned to its parent;
        // otherwise just the text inside it shifts and the position rows need no refresh.
        geometry = Object->AlignToParent();
        if (label)
            label->SetAlign(NameToHorzAlignment(text));
        break;
    case 192:
        if (label)
            label->SetVertAlign(NameToVertAlignment(text));
        break;
    case 193:
        // The setter is called only for a real change, and only then does the geometry count as
        // touched.
        geometry = Object->AlignToParent() != flag;
        if (geometry)
            Object->SetAlignToParent(flag);
        break;
    case 194:
        if (label)
            label->SetAutoSize(flag);
        break;
    case 195:
        if (label)
            label->SetHideZeros(flag);
        break;
    case 196:
        if (label)
            label->SetWordWrap(flag);
        break;
    case 197:
        if (expression)
            expression->SetMask(text);
        else if (dbText)
            dbText->SetMask(text);
        break;
    case 201:
        if (image)
            image->SetCenter(flag);
        break;
    case 203:
        if (image)
            image->SetStretch(flag);
        break;
    case 204:
        if (auto *icon = qobject_cast<TWZFileIcon *>(Object))
            icon->SetIconIndex(toInt(text));
        break;
    case 222:
        Object->SetBackgroundColor(text);
        // Colour and brush style are kept in step. With style 1 in force, choosing "#FF0000"
        // resets the style to 0, while "#ffffff" leaves it at 1. Case 223 does the reverse:
        // choosing style 1 sets the colour to white.
        if (Object->BrushStyle() == 1 && text.compare(QLatin1String("#FFFFFF"), Qt::CaseInsensitive) != 0)
            Object->SetBrushStyle(0);
        break;
    case 223: {
        const int style = NameToBrushStyle(text);
        Object->SetBrushStyle(style);
        if (style == 1)
            Object->SetBackgroundColor(QStringLiteral("#FFFFFF"));
        break;
    }
    case 226: Object->SetPenMode(NameToPenMode(text)); break;
    case 229:
        if (shape)
            shape->SetShape(NameToShapeType(text));
        break;
    case 242:
        if (label)
            label->SetFontBold(flag);
        break;
    case 243:
        if (label)
            label->SetFontCharset(NameToCharset(text));
        break;
    case 244:
        if (label)
            label->SetForegroundColor(text);
        break;
    case 245:
        if (label)
            label->SetFontItalic(flag);
        break;
    case 246:
        if (label)
            label->SetFontName(text);
        break;
    case 247:
        if (label)
            label->SetFontSize(toInt(text));
        break;
    case 248:
        if (label)
            label->SetFontStrikeOut(flag);
        break;
    case 249:
        if (label)
            label->SetFontUnderline(flag);
        break;
    case 261:
        if (label)
            label->SetTextIndent(toInt(text));
        break;
    case 262:
        if (label)
            label->SetTextAngle(toInt(text));
        break;
    case 301:
    case 312:
        if (label)
            label->SetText(text);
        break;
    case 311:
        if (expression)
            expression->SetCalcType(NameToAggregationRange(text));
        break;
    case 1242:
    case 1245:
    case 1248:
    case 1249:
        if (label) {
            // The four highlight rows share one bit set: bold 1, italic 2, strikeout 4, underline
            // 8. From bold and strikeout, 5, turning italic on gives 7, and then turning bold off
            // gives 6. The other bits must be kept, hence the read before the write.
            const int bit = id == 1242 ? 1 : id == 1245 ? 2 : id == 1248 ? 4 : 8;
            label->SetHighlightFontStyle(flag ? (label->HighlightFontStyle() | bit)
                                              : (label->HighlightFontStyle() & ~bit));
        }
        break;
    case 1244:
        if (label)
            label->SetHighlightForegroundColor(text);
        break;
    case 1246:
        if (label)
            label->SetHighlightFontName(text);
        break;
    case 1247:
        if (label)
            label->SetHighlightFontSize(toInt(text));
        break;
    // An unknown id leaves State untouched: it marks no geometry and records no label.
    default: return;
    }
    if (geometry)
        State.Geometry = true;
    if (label)
        State.TextObjects.append(label);
}

// Takes an edited cell through to the model. The text is brought to its standard wording, then
// stored either in the report's options or, as one undoable group, in all selected objects; last,
// the views that depend on the value are refreshed. Exceptions from the setters reach the caller
// after the state has been tidied up.
void TRepFrm::ApplyGridValues(int Row)
{
    if (!InspFrm || !FReport || Row < 0 || Row >= InspFrm->Grid->RowCount())
        return;
    const int id = InspFrm->RowId(Row);
    if (id < 0 || (AbsIndex > 2 && ReportDesignerBox->SelectType() == -1))
        return;
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    TApplyState state;
    state.Id = id;
    // One object can be given an empty value, several cannot, because their blank cell may mean
    // differing values. Ids 161 and 197, the OnPrint and Mask rows, accept a blank in both cases.
    state.BlankCounts = selected.size() < 2 || id == 161 || id == 197;
    QString text = InspFrm->Grid->Cells(1, Row);
    // These rows hold free text, so spaces at either end belong to the value and are kept.
    if (!repinspIn(id, {1, 2, 4, 301, 312})) {
        text = text.trimmed();
        if (!text.isEmpty() || state.BlankCounts) {
            QString canonical = text;
            if (isYesNoId(id)) {
                // A selection of several bands with a blank cell means mixed values; turning the
                // blank into a yes/no word would make it a value the user never chose.
                const bool severalBands = ReportDesignerBox->SelectType() == 0 && ReportDesignerBox->BandIndex() < 0;
                if (!(text.isEmpty() && severalBands))
                    canonical = BoolToYesNoText(YesNoTextToBool(text));
            } else if (id == 39) {
                canonical = OrientationToName(NameToOrientation(text));
            } else if (id == 191) {
                canonical = HorzAlignmentToName(NameToHorzAlignment(text));
            } else if (id == 192) {
                canonical = VertAlignmentToName(NameToVertAlignment(text));
            } else if (id == 311) {
                canonical = AggregationRangeToName(NameToAggregationRange(text));
            }
            // Compared with the cell and not with the trimmed text, so that spaces typed around a
            // value disappear from the grid too.
            if (canonical != InspFrm->Grid->Cells(1, Row))
                InspFrm->Grid->SetCells(1, Row, canonical);
            text = canonical;
        }
    }
    state.Text = text;

    if (AbsIndex <= 2) {
        const bool wasModified = FReport->Modified();
        // The length of the undo list before the setter runs; comparing it afterwards shows
        // whether the setter recorded a step.
        const int steps = int(FReport->UndoRedoManager()->UndoList().size());
        try {
            ApplyOptionValue(id, text);
        } catch (...) {
            // The cell returns to the stored value before the exception goes on, so the grid does
            // not keep a text that was refused.
            Cancelling(Row);
            throw;
        }
        const bool changed = int(FReport->UndoRedoManager()->UndoList().size()) != steps || !wasModified;
        // Without a new undo step the modified flag, the page and the printer are left alone.
        if (changed && FReport->UndoRedoManager()->UndoList().size() != steps) {
            FReport->SetModified(true);
            if (repinspIn(id, {32, 35, 36, 37, 38}))
                ReportDesignerBox->RedrawArea(darAll);
            // Printer, paper size and orientation affect the page itself, so the printer callback,
            // if one is set, runs before the page's metrics and size are worked out again.
            if (repinspIn(id, {4, 5, 39, 41})) {
                if (ApplyPageOptionsToPrinter)
                    ApplyPageOptionsToPrinter();
                UpdatePageMetrics();
                UpdatePageSize();
                update();
            }
        }
        // Done after success as well: the cell takes the stored value's format, so with a decimal
        // point a margin typed as "12.5" reads "12.50".
        Cancelling(Row);
        UpdateReportState();
        return;
    }

    // Requested while the objects still stand at their old places; the redraw of the whole surface
    // follows further down if something was modified.
    ReportDesignerBox->RedrawArea(darSelection);
    // Left and width before, to find the objects that left their columns.
    QList<std::pair<TWZPrintable *, QPair<int, int>>> before;
    for (TWZPrintable *object : selected)
        before.append({object, {object->LeftPix(), object->WidthPix()}});

    TUndoRedoManager &undo = *FReport->UndoRedoManager();
    // If a caller has already opened a transaction, this run joins it and neither executes nor
    // ends it. The count of executed commands then stays 0, so the steps below that depend on a
    // modification are left out here.
    const bool own = !undo.InTransaction();
    int executed = 0;
    // Closes the transaction on both the normal and the failing path. The transaction ends before
    // OnChange fires, so a handler does not run inside the open group.
    auto finish = [&] {
        if (!own)
            return;
        undo.EndTransaction();
        if (executed > 0 && FReport->OnChange)
            FReport->OnChange(FReport);
        // A colour row is read back so that it shows the colour as stored and not as typed.
        for (int colorId : {101, 112, 163, 225, 244, 1244})
            if (colorId == id)
                Cancelling(Row);
        // Setting either of these two properties may alter the other, as cases 222 and 223 of
        // ApplyValueToObject show, so both rows are refreshed.
        if (id == 222 || id == 223) {
            Cancelling(GetRow(QStringLiteral("222")));
            Cancelling(GetRow(QStringLiteral("223")));
        }
    };
    if (own)
        undo.BeginTransaction();
    try {
        for (TWZPrintable *object : selected)
            ApplyValueToObject(object, state);
        if (own)
            executed = undo.ExecCommandGroup();
    } catch (...) {
        // No command has been counted at this point, so the transaction is closed without a change
        // event before the exception goes on.
        finish();
        throw;
    }
    finish();
    const bool modified = executed > 0;
    if (modified)
        FReport->SetModified(true);

    // Now that the setters have run, the pixel positions are compared with those noted before.
    // Only labels and database images whose owner is a column band matter; a shift of even one
    // pixel in left or width counts.
    for (const auto &[object, geometry] : before) {
        auto *parentBand = qobject_cast<TWZBand *>(object->Owner());
        const bool columnKind = qobject_cast<TWZLabel *>(object) || qobject_cast<TWZDBImage *>(object);
        if (columnKind && parentBand && designer::isColumnBandIndex(parentBand->Index())
            && (object->LeftPix() != geometry.first || object->WidthPix() != geometry.second))
            state.ColumnChanged = true;
    }
    // A new font, text direction or similar value changes the room an auto-sized label needs. The
    // one-pixel image is never shown; it merely provides a canvas to measure on.
    if (modified && state.Geometry) {
        QImage scratch(1, 1, QImage::Format_ARGB32);
        TCanvas canvas(&scratch);
        for (TWZLabel *label : std::as_const(state.TextObjects))
            if (label->AutoSize())
                label->AdjustBounds(canvas, label->Text(), true);
    }
    if (state.BandChanged) {
        ReportDesignerBox->UpdateSelectRect();
        ReportDesignerBox->RedrawArea(darAll);
    }
    // The tree is rebuilt first, since it still carries the old names; then each object is taken
    // out of the selection and selected again. For a single object the list is empty after the
    // removal, so the second argument is false; with two objects the other one remains and it is
    // true.
    if (state.NameChanged) {
        UpdateTree();
        for (TWZPrintable *object : selected) {
            ReportDesignerBox->RemoveObjectFromSelection(object);
            ReportDesignerBox->SelectReportObject(object, !ReportDesignerBox->SelectedObjects().isEmpty());
        }
    }
    if (state.Geometry) {
        // Left out when the band branch above has already updated the rectangle.
        if (modified && !state.BandChanged)
            ReportDesignerBox->UpdateSelectRect();
        // A column that was moved or resized by hand no longer fits the automatic columns, so the
        // option is turned off and its controls are refreshed.
        if (state.ColumnChanged && FReport->ReportOptions()->EnableColumns()) {
            FReport->ReportOptions()->SetEnableColumns(false);
            UpdateColState();
        }
        for (const char *geometryRow : {"131", "132", "134"})
            Cancelling(GetRow(QString::fromLatin1(geometryRow)));
    } else if (state.ColumnChanged && FReport->ReportOptions()->EnableColumns()) {
        FReport->ReportOptions()->SetEnableColumns(false);
        UpdateColState();
    }
    if (modified)
        ReportDesignerBox->RedrawArea(darAll);
    // The tree marks visibility by a state picture, 2 for visible and 1 for hidden. Objects
    // without a node are skipped.
    if (id == 141)
        for (TWZPrintable *object : selected)
            if (QTreeWidgetItem *node = GetNodeFromObject(object))
                TTreeFrm::SetStateIndex(node, object->Visible() ? 2 : 1);
    UpdateStatusPosition();
    UpdateReportState();
}

// Fills the inspector's drop-down from the tree, which must already hold its root, page and band
// nodes. Each entry carries a code for its kind: 0, 1 and 2 for the fixed nodes, 11 for children
// of the page node, 100 plus the position for a band and 1000 plus the position for its children.
// Band 3 gets 103 and its objects 1003.
void TRepFrm::FillObjectList()
{
    if (!InspFrm)
        return;
    QList<std::pair<QString, int>> items;
    QTreeWidgetItem *root = TreeFrm->Tree()->topLevelItem(0);
    items.append({root->text(0), 0});
    items.append({root->child(0)->text(0), 1});
    items.append({TreeFrm->PageNode()->text(0), 2});
    for (int i = 0; i < TreeFrm->PageNode()->childCount(); ++i)
        items.append({TreeFrm->PageNode()->child(i)->text(0), 11});
    for (int position = 0; position < 13; ++position) {
        QTreeWidgetItem *band = TreeFrm->BandNode(position);
        items.append({band->text(0), 100 + position});
        for (int i = 0; i < band->childCount(); ++i)
            items.append({band->child(i)->text(0), 1000 + position});
    }
    // Sorted by the rules of the user's language without regard to case. The stable sort leaves
    // entries with equal texts in tree order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto &a, const auto &b) { return collator.compare(a.first, b.first) < 0; });
    TWZCombo *combo = InspFrm->ObjectCombo;
    // Clearing and refilling changes the combo's current index; blocking its signals keeps that
    // from looking like a choice made by the user.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const auto &[text, code] : items)
        combo->addItem(text, code);
}

void TRepFrm::UpdateInspector()
{
    if (!InspFrm)
        return;
    // The list and the picture show the current node.
    if (QTreeWidgetItem *node = TreeFrm->Tree()->currentItem()) {
        const QSignalBlocker blocker(InspFrm->ObjectCombo);
        // The entry is matched by its text. If the list lacks the node's text, the index becomes
        // -1 and the combo shows no entry.
        InspFrm->ObjectCombo->setCurrentIndex(InspFrm->ObjectCombo->findText(node->text(0)));
        InspFrm->Image1->setPixmap(node->icon(0).pixmap(16, 16));
    }
    // Selected objects choose their rows by the selection's type. The report's own nodes use a
    // separate range starting at InspReportNode, where AbsIndex 0 to 2 is the offset and a
    // negative index counts as 0.
    if (AbsIndex > 2)
        InspFrm->SetGridRows(ReportDesignerBox->SelectType());
    else
        InspFrm->SetGridRows(InspReportNode + qMax(0, AbsIndex));
    UpdateFormatControls();
}

} // namespace tabulix
