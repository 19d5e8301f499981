// The cells of a record: their texts and looks, column sizes, and the field
// files written beside the export.

#include "wzcommon/dataexport/wzExport.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/PathInFolder.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataexport/wzExportDocument.h"
#include "wzcommon/dataexport/wzExportGrid.h"
#include "wzcommon/expressions/wzContentDetection.h"
#include "wzcommon/expressions/wzDBStats.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzGraphicUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace tabulix {

namespace {

void applyFont(TDBGridCellParams &p, const TFont &font)
{
    p.FontName = font.Name;
    p.FontColor = font.Color;
    p.FontSize = font.Size();
    p.FontStyle = font.Style;
}

// The result kinds of a totals expression that may still hold a number:
// unknown, the char kinds and the plain and wide memos.
bool isStringResultType(TFieldType type)
{
    return type == ftUnknown || IsCharDataType(type) || type == ftMemo || type == ftWideMemo;
}

// Sets the level for a scope and puts the previous one back.
class LevelScope {
public:
    // m_saved is initialised before the body assigns the new value, so it holds the old level.
    // m_level is a reference: the owner of the level must outlive the scope.
    LevelScope(TExportLevel &level, TExportLevel value) : m_level(level), m_saved(level) { level = value; }
    ~LevelScope() { m_level = m_saved; }
    LevelScope(const LevelScope &) = delete;
    LevelScope &operator=(const LevelScope &) = delete;

private:
    TExportLevel &m_level;
    TExportLevel m_saved;
};

} // namespace

// Creates the list on first use. A missing list and an empty one mean the same to ApplyColumnSize:
// texts keep their length.
TStringList &TWZExport::EnsureColSizes()
{
    if (!FColSizes)
        FColSizes = std::make_unique<TStringList>();
    return *FColSizes;
}

// With a grid and a column number of 0 or more, the grid's column gives the field; otherwise the
// mapping's source name is looked up in the dataset. In the first case the mapping is not asked
// whether it is an expression, so WriteRecord passes -1 for expressions. The result can be null,
// and callers have to test it.
TField *TWZExport::CellField(int GridColumn, int MappingIndex) const
{
    if (FDBGrid && GridColumn >= 0)
        return FDBGrid->ExportColumnField(GridColumn);
    const TFieldMapping *m = FMappings->GetItem(MappingIndex);
    if (m->SrcIsExpression() || !FSrcDataset)
        return nullptr;
    return FSrcDataset->FindField(m->SrcFieldName());
}

// A mapping with an empty target name has no cell by this test, yet the loop in WriteRecord does
// not skip it and still calls WriteCell for it.
bool TWZExport::HasCell(int MappingIndex) const
{
    const TFieldMapping *m = FMappings->GetItem(MappingIndex);
    return !m->TrgFieldName().isEmpty() && m->TrgFieldComputed().isEmpty() && !m->IsTrgAutoInc();
}

// For totals and expressions the type is the one WriteRecord has just put into FCellParams, so the
// answer holds only while that cell is being written. Otherwise the field's own type counts, or
// ftUnknown without a field. Field is set in both cases, to null in the first.
TFieldType TWZExport::CellDataType(int GridColumn, int MappingIndex, bool Totals, const TField *&Field) const
{
    const bool expression = Totals || FMappings->GetItem(MappingIndex)->SrcIsExpression();
    Field = expression ? nullptr : CellField(GridColumn, MappingIndex);
    return expression ? FCellParams->DataType : (Field ? Field->DataType() : ftUnknown);
}

// Every number kind but the formatted decimals and single bytes, whose cells
// are written as text.
bool IsNumberCellType(TFieldType Type)
{
    return IsNumericDataType(Type) && Type != ftFMTBcd && Type != ftByte;
}

// Finds the field, and with a grid also its column, that a mapping's source name stands for. The
// name is tried as written, then without its quotes. A name found neither way throws, so with a
// grid a normal return means that GridColumn is 0 or more.
void TWZExport::ResolveMappingField(TFieldMapping &Mapping, int MappingIndex, int &GridColumn, TField *&Field) const
{
    GridColumn = -1;
    Field = nullptr;
    // The field found for the previous record, while nothing it rests on
    // has changed: the name (as kept last time) and the dataset's fields.
    const bool cacheable = !FDBGrid && FSrcDataset && MappingIndex >= 0;
    if (cacheable && size_t(MappingIndex) < FResolvedFields.size()) {
        const TResolvedField &known = FResolvedFields[size_t(MappingIndex)];
        // The stored pointer is reused only if dataset, field generation and name still agree;
        // after a change in one of them the search below runs again.
        if (known.Field && known.DataSet == FSrcDataset && known.Generation == FSrcDataset->FieldsGeneration()
            && known.Name == Mapping.SrcFieldName()) {
            Field = known.Field;
            return;
        }
    }
    const auto find = [&](const QString &name) {
        if (FDBGrid) {
            // The first matching column wins when several show the same field. The dataset is not
            // asked when there is a grid.
            for (int c = 0; c < FDBGrid->ExportColumnCount(); ++c) {
                if (FDBGrid->ExportColumnFieldName(c).compare(name, Qt::CaseInsensitive) == 0) {
                    GridColumn = c;
                    Field = FDBGrid->ExportColumnField(c);
                    return true;
                }
            }
            return false;
        }
        Field = FSrcDataset ? FSrcDataset->FindField(name) : nullptr;
        return Field != nullptr;
    };
    QString name = Mapping.SrcFieldName();
    if (!find(name)) {
        int style = 0;
        if (!DetectQuoteStyle(name, style) || !find(UnquoteByStyle(name, style)))
            throw Exception(QStringLiteral("ExpErr-00006: Unknown source field name: %1.").arg(name));
        name = UnquoteByStyle(name, style);
    }
    // From here on the mapping carries the name that worked, so the next record finds it at the
    // first try. The cache below reads the name back from the mapping, because that is what the
    // next comparison uses.
    Mapping.SetSrcFieldName(name);
    if (cacheable && Field) {
        if (FResolvedFields.size() <= size_t(MappingIndex))
            FResolvedFields.resize(size_t(MappingIndex) + 1);
        FResolvedFields[size_t(MappingIndex)] = {FSrcDataset, FSrcDataset->FieldsGeneration(), Mapping.SrcFieldName(),
                                                 Field};
    }
}

void TWZExport::ApplyColumnSize(int MappingIndex, const TField *Field)
{
    if (!FColSizes || FColSizes->Count() == 0)
        return;
    bool ok = false;
    int width = -1;
    // The first line decides how the whole list is read. Without a '=' after at least one
    // character, as in "12", line i is the width of mapping i. With one, as in "CITY=12", widths
    // are looked up by field name, which leaves cells without a field untouched.
    if (FColSizes->Strings(0).indexOf(QLatin1Char('=')) < 1) {
        if (MappingIndex < FColSizes->Count())
            width = FColSizes->Strings(MappingIndex).trimmed().toInt(&ok);
    } else if (Field && FColSizes->IndexOfName(Field->FieldName()) >= 0) {
        width = FColSizes->Values(Field->FieldName()).trimmed().toInt(&ok);
    }
    // A missing or unreadable entry leaves the text alone, while a width of 0 is valid and empties
    // it.
    if (!ok || width < 0)
        return;
    QString &text = FCellParams->Text;
    // With width 5, "Amsterdam" becomes "Amste" and "Rome" gets one blank behind it.
    text = text.size() > width ? text.left(width) : text.leftJustified(width, QLatin1Char(' '));
}

// Fills the shared FCellParams afresh for each mapping, lets the grid or OnGetCellParams change
// it, and then calls WriteCell. The same loop serves data records and totals; the level on entry
// tells them apart, so it is read before LevelScope replaces it.
void TWZExport::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    const bool totals = FExportLevel == elTotals;
    {
        LevelScope level(FExportLevel, elCell);
        const bool gridStyling = FDBGrid && FUseGUIViewSettings;
        // The aggregates are refreshed before the loop, since the cell expressions evaluated in it
        // may read them.
        if (UpdateAggregates && !totals && FStats && FStats->Count() > 0)
            FStats->FillAll(FCalculator.get(), 0, true, true);
        // FDestCols records share one output row, so the colour alternates by row: with FDestCols
        // 3, records 0 to 2 are plain and 3 to 5 coloured. FDestCols must not be 0.
        const TColor altColor = FAlternateRowColor != clNone && (FRowsExported / FDestCols) % 2 == 1
                                    ? FAlternateRowColor
                                    : clNone;
        TFont columnFont;              // the last font a grid column gave in this record
        std::optional<TFont> menuFont; // made when a cell first needs it
        TDBGridCellParams &p = *FCellParams;
        // The cells' bytes go to the memory buffer in one piece at the end
        // of the record, also when a cell fails.
        const bool collect = !FCollectingCells && RunInProgressForFlush();
        if (collect)
            FCollectingCells = true;
        const auto endCollecting = [&] {
            if (collect) {
                FCollectingCells = false;
                WriteCollectedCells();
            }
        };
        try {
            for (int i = 0; i < FMappings->Count(); ++i) {
                TFieldMapping *m = FMappings->GetItem(i);
                if (!m->TrgFieldComputed().isEmpty() || m->IsTrgAutoInc())
                    continue;
                const bool expression = m->SrcIsExpression() || (totals && !m->TrgTotalsExpression().isEmpty());
                int gridColumn = -1;
                TField *field = nullptr;
                if (!m->SrcIsExpression()) {
                    ResolveMappingField(*m, i, gridColumn, field);
                    if (FDBGrid && gridColumn >= 0)
                        columnFont = FDBGrid->ExportColumnFont(gridColumn);
                }

                // The parameters object is shared by the cells, so what an event handler left in
                // it for the previous cell must be cleared.
                p.State = 0;
                p.IsNull = false;
                p.Text.clear();
                p.CellErrorMsg.clear();
                p.DataType = ftUnknown;
                p.SetImageIndex(-1);
                if (gridStyling && !expression) {
                    applyFont(p, columnFont);
                    const TColor color = FDBGrid->ExportColumnColor(gridColumn);
                    p.SetBackColor(color == clNone ? FDBGrid->ExportGridColor() : color);
                    p.Alignment = FDBGrid->ExportColumnAlignment(gridColumn);
                } else {
                    if (gridStyling) {
                        // An expression has no grid column of its own and takes the font of the
                        // last field column before it in this record.
                        applyFont(p, columnFont);
                        p.SetBackColor(FDBGrid->ExportGridColor());
                    } else {
                        if (FInitializeCellFont) {
                            if (!menuFont)
                                menuFont = ScreenMenuFont();
                            applyFont(p, *menuFont);
                        } else {
                            p.FontName.clear();
                            p.FontColor = clNone;
                            p.FontSize = 0;
                            p.FontStyle = TFontStyles();
                        }
                        p.SetBackColor(clWhite);
                    }
                    if (field)
                        p.Alignment = field->Alignment();
                    else
                        p.Alignment = IsNumericFieldType(m->SrcFieldType()) ? taRightJustify : taLeftJustify;
                }
                // Kept to tell later whether the grid or the handler chose a background; if so,
                // the alternate row colour gives way.
                const TColor chosenBack = p.BackColor();

                if (expression) {
                    if (totals)
                        p.DataType = GuessExpressionType(m->TrgTotalsExpression());
                    else if (m->SrcFieldType() != ftUnknown)
                        p.DataType = m->SrcFieldType();
                    else if (m->TrgFieldType() != ftUnknown)
                        p.DataType = m->TrgFieldType();
                    else
                        p.DataType = FieldTypeFromSQLType(m->TrgFieldSQLType(), ddUnknown);
                    if (!FCalculator)
                        CreateCalculator();
                    const TExportEvalResult r = Evaluate(totals ? m->TrgTotalsExpression() : m->SrcFieldName());
                    if (!r.Error.isEmpty())
                        throw Exception(
                            QStringLiteral("MapErr-00003: Invalid expression:\r\n%1.").arg(m->SrcFieldName()));
                    p.Text = r.Value;
                    p.IsNull = r.ResultType == vkDbNull;
                    // A total that came back as text but reads as a number becomes ftFloat, unless
                    // the mapping's field is not numeric. With a comma as separator, "12,5" is
                    // tested as "12.5"; the copy is changed, and p.Text keeps its comma.
                    if (totals && isStringResultType(p.DataType) && (!field || IsNumericFieldType(field->DataType()))) {
                        QString number = p.Text;
                        const qsizetype sep = number.indexOf(DefaultFormatSettings().DecimalSeparator);
                        if (sep >= 0)
                            number[sep] = QLatin1Char('.');
                        if (IsNumberText(number, true))
                            p.DataType = ftFloat;
                    }
                } else {
                    p.Text = totals ? QString() : GetFieldText(field, i);
                }

                if (!expression && !totals) {
                    if (gridStyling) {
                        FDBGrid->ExportCellParams(gridColumn, p);
                        // Runs after the grid has set the cell, so a null field ends up empty
                        // whatever text the grid supplied.
                        if (field && field->IsNull()) {
                            p.Text.clear();
                            p.IsNull = true;
                        }
                    } else if (OnGetCellParams) {
                        OnGetCellParams(this, i, p);
                    }
                }
                if (altColor != clNone && p.BackColor() == chosenBack)
                    p.SetBackColor(altColor);
                // Outside a run, records that do not start a new row are blank fillers: with
                // FDestCols 3 and FRowsExported 4, 4 % 3 is 1, so the text is cleared. The same
                // test below keeps such fillers out of the count.
                if (!totals && !FInProgress && FRowsExported % FDestCols != 0)
                    p.Text.clear();
                ApplyColumnSize(i, field);
                WriteCell(expression || !FDBGrid ? -1 : gridColumn, i, totals);
                p.ReleaseBitmapHandle();
            }
        } catch (...) {
            endCollecting();
            throw;
        }
        endCollecting();
        if (!totals && (FInProgress || FRowsExported % FDestCols == 0))
            ++FRowsExported;
    }
    FinishRecordOutput(KeepBuffered);
}

QString TWZExport::ExportFolder() const
{
    return FExportFileName.isEmpty() ? QDir::currentPath() : QFileInfo(FExportFileName).absolutePath();
}

// An empty result from resolveInsideFolder means that the name leaves the folder, and ends in an
// exception, so callers do not have to test the path.
QString TWZExport::FilePathInExportFolder(const QString &Name) const
{
    const QString folder = ExportFolder();
    const QString path = resolveInsideFolder(folder, Name);
    if (path.isEmpty())
        throw Exception(
            QStringLiteral("ExpErr-00007: The file name '%1' leads outside the export folder '%2'.").arg(Name, folder));
    return path;
}

QString TWZExport::SideFilePath(const QString &FileName, bool KeepContent)
{
    return FStagingSideFiles ? FSideFiles.Stage(FileName, KeepContent) : FileName;
}

void TWZExport::MakeSideFolder(const QString &Folder)
{
    if (FStagingSideFiles)
        FSideFiles.StageFolder(Folder);
    else if (!QDir().mkpath(Folder))
        throw EFOpenError(QStringLiteral("Cannot create folder \"%1\".").arg(Folder));
}

// Writes the cell's content to a file of its own and reports the name through FileName, as the
// mapping gave it and not as a full path. An empty name, from the mapping or from its expression,
// means no file for this record.
void TWZExport::WriteFieldFile(int GridColumn, int MappingIndex, QString &FileName)
{
    const TFieldMapping *m = FMappings->GetItem(MappingIndex);
    FileName.clear();
    if (m->TrgFileName().isEmpty())
        return;
    if (m->TrgFileIsExpression()) {
        if (!FCalculator)
            CreateCalculator();
        const TExportEvalResult r = Evaluate(m->TrgFileName());
        if (!r.Error.isEmpty() || r.Cancelled)
            throw Exception(QStringLiteral("MapErr-00003: Invalid expression:\r\n%1.").arg(m->TrgFileName()));
        FileName = r.Value;
    } else {
        FileName = m->TrgFileName();
    }
    if (FileName.isEmpty())
        return;
    const QString path = FilePathInExportFolder(FileName);

    const TField *field = m->SrcIsExpression() ? nullptr : CellField(GridColumn, MappingIndex);
    // Expressions and non-binary fields give a text file: the UTF-8 preamble, then the cell's text
    // as it stands in FCellParams, including a cut or padding by ApplyColumnSize.
    if (!field || !IsBinaryBlobDataType(field->DataType())) {
        QByteArray bytes = TEncoding::UTF8()->GetPreamble();
        bytes += FCellParams->Text.toUtf8();
        writeFileAtomically(SideFilePath(path), bytes, true);
        return;
    }

    const QByteArray content = field->AsBytes();
    QBuffer stream;
    stream.setData(content);
    stream.open(QIODevice::ReadOnly);
    int offset = 0;
    TPicture picture;
    if (field->DataType() == ftGraphic) {
        // A graphic field always holds a picture, possibly behind a header.
        GraphicClassFromStream(stream, offset);
        if (!content.isEmpty())
            picture = TPicture::fromData(content.mid(offset));
    } else {
        // RTF, XML, HTML or template text has no picture in it: the file
        // gets the bytes as they are, like any other blob that is no picture.
        if (DetectContentFormat(stream) != cfNone || GraphicClassFromStream(stream, offset) == gkNone) {
            writeFileAtomically(SideFilePath(path), content, true);
            return;
        }
        // Content of fewer than two bytes leaves the picture empty, and the method then ends
        // without a file.
        if (content.size() >= 2)
            picture = TPicture::fromData(content.mid(offset));
    }
    if (picture.isEmpty())
        return;
    SaveGraphicAsPictureType(picture, SideFilePath(path),
                             PictureTypeFromExt(QLatin1Char('.') + QFileInfo(path).suffix()), true);
}

} // namespace tabulix
