/*
 * Writes a dBase or FoxPro table as fixed-width records, with long and binary values in a separate
 * memo file. CheckMappings settles the target columns; WriteHeader fixes them in FColumns and
 * writes their descriptors, and the records must then keep to the widths declared there. During
 * WriteRecord the base class calls WriteCell, which parks the cell's bytes in FCells, and the
 * record goes out in one piece afterwards. Memo values are appended to a work file and the cell
 * keeps their block number. WriteFooter patches the record count into the header, and ExportToFile
 * finally moves the memo file into place or removes it.
 */
#include "wzcommon/dataexport/wzExportDBF.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtilsDDL.h"
#include "wzcommon/dataexport/wzDBGridCellParams.h"
#include "wzcommon/dataexport/wzExportGrid.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <limits>

namespace tabulix {

namespace {

// Columns of these kinds hold a block number in the memo file instead of the value itself.
bool isMemoKind(char kind)
{
    return kind == 'M' || kind == 'B' || kind == 'G';
}

void putLE32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    putLE32(b, 0, v);
    return b;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// Julian day and milliseconds of the day, as FoxPro stores date-times.
// Before 1899-12-30 the whole days count back and the fraction is still
// the time of that day (-1.25 is 1899-12-29 06:00), so the day is the
// value's whole part and the time its fraction's size.
QByteArray julianBytes(TDateTime value)
{
    // For 1.25, days is 1 and the fraction 0.25, which gives day 2415020 and 21600000
    // milliseconds, 06:00. For -1.25 the day is 2415018 with the same time.
    const double days = std::trunc(value);
    qint64 msec = std::llround(std::fabs(value - days) * 86400000.0);
    qint64 day = qint64(days) + 2415019;
    // A fraction a hair below 1 can round up to a full day; it is carried over so that the
    // milliseconds stay below 86400000.
    if (msec >= 86400000) {
        msec -= 86400000;
        ++day;
    }
    return le32(quint32(day)) + le32(quint32(msec));
}

// Types the lower levels cannot hold, whose mappings are left out.
bool dBaseIIIType(TFieldType t)
{
    switch (t) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftAutoInc:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
    case ftLargeint:
    case ftOraClob:
    case ftGuid:
    case ftTimeStamp:
    case ftFMTBcd:
    case ftFixedWideChar:
    case ftWideMemo:
    case ftOraTimeStamp:
    case ftExtended:
    case ftSingle: return true;
    default: return false;
    }
}

} // namespace

int DBaseLevel(TdBaseVersion Version)
{
    switch (Version) {
    case dBaseIV: return 4;
    case dBaseV: return 5;
    case dFoxPro: return 25;
    case dBaseVII: return 7;
    default: return 3;
    }
}

// Roughly the reverse of GetColProperties, used to give default mappings a target type. 'C' and
// letters without a case become ftString, as does a character outside Latin-1, which converts to
// 0.
TFieldType DBaseFieldTypeToFieldType(QChar Letter)
{
    switch (Letter.toLatin1()) {
    case '+': return ftAutoInc;
    case '@': return ftDateTime;
    case 'B': return ftBlob;
    case 'D': return ftDate;
    case 'G': return ftDBaseOle;
    case 'I': return ftInteger;
    case 'L': return ftBoolean;
    case 'M': return ftMemo;
    case 'N':
    case 'O': return ftFloat;
    case 'T': return ftTime;
    case 'Y': return ftCurrency;
    default: return ftString;
    }
}

TWZExport2DBF::TWZExport2DBF()
{
    SetUseGUIViewSettings(false);
}

TWZExport2DBF::~TWZExport2DBF()
{
    CloseMemoFile(false);
}

void TWZExport2DBF::DefineProperties(TPropertyTable &table) const
{
    TWZExport::DefineProperties(table);
    table
        .SetWords("Version", {QStringLiteral("dUnknown"), QStringLiteral("dClipper"), QStringLiteral("dBaseIII"),
                              QStringLiteral("dBaseIV"), QStringLiteral("dBaseV"), QStringLiteral("dFoxPro"),
                              QStringLiteral("dBaseVII")})
        .SetDefault("Version", QStringLiteral("dBaseIII"))
        .SetDefault("LanguageID", 0)
        .SetDefault("IgnoreLanguage", false)
        .SetDefault("ForceCalcFieldSizes", false)
        .SetDefault("ForceDateTimeToDate", false)
        .SetDefault("MemoBlockSize", 512)
        .SetDefault("UseGUIViewSettings", false)
        .SetStored("DestCols", false)
        .SetStored("LineTerminator", false);
}

// Resets the language and the memo block size to the defaults of the level, so those two have to
// be set after the version or they are lost.
void TWZExport2DBF::SetVersion(TdBaseVersion value)
{
    FVersion = value;
    if (value == dBaseIII) {
        FMemoBlockSize = 512;
        FLanguageID = 0;
    } else {
        FLanguageID = 27;
        FMemoBlockSize = 1024;
    }
}

// ---- columns --------------------------------------------------------------------

int TWZExport2DBF::MeasuredWidth(const QString &ColName) const
{
    // -1 stands for not measured and makes GetColProperties fall back on declared sizes.
    // Expression columns get here with an empty name. The list holds name=width lines, compared
    // without regard to case; a width that is no number reads as 0.
    if (ColName.isEmpty() || !FMeasured)
        return -1;
    for (qsizetype i = 0; i < FMeasured->Count(); ++i) {
        const QString line = (*FMeasured)[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).compare(ColName, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).toInt();
    }
    return -1;
}

// Chooses the column letter in a first switch on data type and version, then width and decimals in
// a second switch on the letter. CheckMappings uses it for default mappings and ColumnOf for the
// final columns. A width set in the first switch is a fixed text width that the 'C' case leaves
// alone.
void TWZExport2DBF::GetColProperties(const QString &ColName, TFieldType DataType, quint8 &Scale, quint16 &Size,
                                     char &ColType, int SrcSize)
{
    Size = 0;
    const bool vii = FVersion == dBaseVII, fox = FVersion == dFoxPro;
    const bool low = FVersion == dBaseIII || FVersion == dBaseIV;
    switch (DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLongWord:
    case ftShortint: ColType = vii ? 'I' : 'N'; break;
    // Level 7's integer kind has four bytes; 64-bit values take digits.
    case ftLargeint: ColType = 'N'; break;
    // Level 7 keeps reals in its binary double column, whole: the digits of
    // "N" hold neither their range nor all their places.
    case ftFloat:
    case ftExtended:
    case ftSingle: ColType = vii ? 'O' : 'N'; break;
    case ftBoolean: ColType = 'L'; break;
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: ColType = fox ? 'Y' : 'N'; break;
    case ftTime:
        if (vii) {
            ColType = '@';
        } else if (fox) {
            ColType = 'T';
        } else {
            ColType = 'C';
            Size = quint16(DefaultFormatSettings().LongTimeFormat.size() + 1);
        }
        break;
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
        // The setting goes before the version. Without it dBaseIII keeps date and time as text of
        // 30 characters, and the levels that are neither dBaseIII, FoxPro nor level 7 store the
        // date alone.
        if (FForceDateTimeToDate) {
            ColType = 'D';
        } else if (vii) {
            ColType = '@';
        } else if (fox) {
            ColType = 'T';
        } else if (FVersion == dBaseIII) {
            ColType = 'C';
            Size = 30;
        } else {
            ColType = 'D';
        }
        break;
    case ftDate: ColType = 'D'; break;
    case ftAutoInc: ColType = vii ? '+' : 'N'; break;
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftTypedBinary:
        ColType = low ? 'C' : 'B';
        if (low)
            Size = 1;
        break;
    case ftDBaseOle:
        ColType = low ? 'C' : 'G';
        if (low)
            Size = 1;
        break;
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
    case ftWideMemo: ColType = 'M'; break;
    default: ColType = 'C'; break;
    }

    Scale = 0;
    const int measured = MeasuredWidth(ColName);
    switch (ColType) {
    case '+':
    case 'I': Size = 4; break;
    case '@':
    case 'O': Size = 8; break;
    case 'B':
    case 'G':
    case 'M': Size = 10; break;
    case 'D': Size = 8; break;
    case 'L': Size = 1; break;
    case 'Y':
        Size = 8;
        Scale = 4;
        break;
    case 'T': Size = FVersion == dBaseIII || fox ? 8 : 14; break;
    case 'C':
        if (DataType == ftBytes || DataType == ftVarBytes) {
            // Two hex digits for each byte and two places more: 16 bytes take 34 places. 125 bytes
            // give 252 and still fit a text column; 126 give 254 and move to a memo.
            Size = quint16(std::max(0, 2 * SrcSize + 2));
            if (Size > 253) {
                ColType = 'M';
                Size = 10;
            }
        } else if (Size == 0) {
            int size = SrcSize;
            // A string of unknown size is taken as 254, which turns it into a memo below. Memo
            // columns are 10 wide because the cell holds a block number as text.
            if (SrcSize <= 0)
                size = DataType == ftString || DataType == ftWideString ? 254 : 0;
            if (size >= 254) {
                ColType = 'M';
                size = 10;
            } else if (!IsCharDataType(DataType) && measured >= 0) {
                // Values that are not text get about a third more room than measured: 8 gives 10.4
                // + 0.5, rounded to 11.
                size = std::min(254, int(std::nearbyint(measured * 1.3 + 0.5)));
            }
            Size = quint16(size);
        }
        break;
    case 'N': {
        int size = 0, scale = 0;
        switch (DataType) {
        case ftSmallint:
        case ftWord:
        case ftShortint: size = 6; break;
        case ftInteger:
        case ftAutoInc:
        // 11 places hold -2147483648. With FForceCalcFieldSizes on, a measured width of at most 4
        // brings the column down to 6.
        case ftLongWord: size = FForceCalcFieldSizes && measured >= 0 && measured < 5 ? 6 : 11; break;
        case ftFloat:
        case ftExtended:
        case ftSingle:
            size = 20;
            scale = 9;
            break;
        case ftCurrency:
            size = 20;
            scale = 4;
            break;
        case ftBCD:
        case ftFMTBcd:
            if (FForceCalcFieldSizes && measured >= 0) {
                size = std::min(22, int(std::nearbyint(measured * 1.3 + 0.5)));
            } else {
                size = 20;
                scale = 4;
            }
            break;
        case ftLargeint: size = 20; break;
        default: break;
        }
        // dBase III's numbers have at most 19 places, but a 64-bit integer
        // needs 20 for its sign and digits.
        size = std::clamp(size, 1, FVersion == dBaseIII && DataType != ftLargeint ? 19 : 20);
        // Leaves two places for a digit and the point. A float at dBaseIII is cut from 20 to 19
        // places and keeps its 9 decimals, since 19 - 2 is 17.
        scale = std::max(0, std::min(scale, size - 2));
        Size = quint16(size);
        Scale = quint8(scale);
        break;
    }
    default: break;
    }
    // The handler has the last word, and what it leaves is not checked again here. The kinds with
    // a fixed binary layout need the width set above, because CellBytes returns their bytes
    // without fitting them to Size.
    if (OnGetColProperties)
        OnGetColProperties(this, ColName, ColType, Size, Scale);
}

void TWZExport2DBF::CheckMappings()
{
    if (!MappingsNeedCheck())
        return;
    if (Mappings()->Count() == 0) {
        // Without mappings the defaults are built from the source and given upper-case names, with
        // type, size and decimals taken from the column that GetColProperties would make.
        AddDefaultMappings(true);
        for (int i = 0; i < Mappings()->Count(); ++i) {
            TFieldMapping *m = Mappings()->GetItem(i);
            m->SetTrgFieldName(m->TrgFieldName().toUpper());
            char kind = 'C';
            quint16 size = 0;
            quint8 scale = 0;
            GetColProperties(m->SrcFieldName(), m->SrcFieldType(), scale, size, kind, m->SrcFieldSize());
            // An integer column keeps its integer type, so that it gets an
            // integer's width and no decimals.
            const bool integer = kind == 'N' && scale == 0 && IsIntegerDataType(m->SrcFieldType());
            m->SetTrgFieldType(integer ? m->SrcFieldType() : DBaseFieldTypeToFieldType(QLatin1Char(kind)));
            m->SetTrgFieldSize(size);
            m->SetTrgFieldScale(scale);
        }
    } else {
        Mappings()->CheckForInvalid();
    }
    InitializeFieldMappingExpressions(*Mappings());
    const auto addLevel = [this](TFieldMappings &set) {
        if (set.Params().IndexOfName(QStringLiteral("DBFLevel")) < 0)
            set.Params().Add(QStringLiteral("DBFLevel=%1").arg(DBaseLevel(FVersion)));
    };
    addLevel(*Mappings());
    NormalizeFieldMappingTargetNames(Mappings(), ddDBASESimple, grwBDE, FieldMappingsTargetBuilding());
    // Mappings of fields the level cannot hold, or of grid columns without
    // a field, are left out.
    for (int i = Mappings()->Count() - 1; i >= 0; --i) {
        // The loop runs backwards so that a deletion does not shift the mappings still to be
        // looked at.
        const TFieldMapping *m = Mappings()->GetItem(i);
        if (m->SrcIsExpression()) {
            if ((FVersion == dBaseIII || FVersion == dBaseIV) && !dBaseIIIType(m->SrcFieldType()))
                Mappings()->Delete(i);
            continue;
        }
        const TField *field = CellField(MappingGridColumn(i), i);
        if (!field || ((FVersion == dBaseIII || FVersion == dBaseIV) && !dBaseIIIType(field->DataType())))
            Mappings()->Delete(i);
    }
    // The override is applied to what is left after the deletions, and gets its level and
    // normalised names first.
    if (MappingsOverride() && MappingsOverride()->Count() > 0) {
        InitializeFieldMappingExpressions(*MappingsOverride());
        addLevel(*MappingsOverride());
        NormalizeFieldMappingTargetNames(MappingsOverride(), ddDBASESimple, grwBDE, fmbAuto);
        ApplyMappingsOverride();
    }
    Mappings()->SetChecked(true);
}

// Describes one output column. An expression goes by its source type and then its target type,
// while a field mapping goes by the target type and then the field's. Sizes are taken from the
// target first. An expression's column has no name, hence no measured width.
TWZExport2DBF::Column TWZExport2DBF::ColumnOf(int MappingIndex, bool Totals)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    Column c;
    c.Mapping = MappingIndex;
    int srcSize = 0;
    if (m->SrcIsExpression() || Totals) {
        c.DataType = Totals ? CellParams().DataType : m->SrcFieldType();
        if (c.DataType == ftUnknown)
            c.DataType = m->TrgFieldType();
        srcSize = m->TrgFieldSize() > 0 ? m->TrgFieldSize() : m->SrcFieldSize();
    } else {
        const TField *field = CellField(MappingGridColumn(MappingIndex), MappingIndex);
        c.Name = field ? field->FieldName() : m->SrcFieldName();
        c.DataType = m->TrgFieldType() != ftUnknown ? m->TrgFieldType() : (field ? field->DataType() : ftUnknown);
        srcSize = m->TrgFieldSize() > 0   ? m->TrgFieldSize()
                  : m->SrcFieldSize() > 0 ? m->SrcFieldSize()
                                          : (field ? field->Size() : 0);
    }
    GetColProperties(c.Name, c.DataType, c.Scale, c.Size, c.Kind, srcSize);
    return c;
}

bool TWZExport2DBF::HasMemoColumns() const
{
    for (const Column &c : FColumns) {
        if (isMemoKind(c.Kind))
            return true;
    }
    return false;
}

// ---- the run --------------------------------------------------------------------

void TWZExport2DBF::ExportToFile(QString &FileName)
{
    try {
        TWZExport::ExportToFile(FileName);
    } catch (...) {
        // A run that stops (the disk's floor, a cancel) leaves no memo file.
        CloseMemoFile(false);
        throw;
    }
    // A failed, cancelled or skipped export can also end without an exception, so the result is
    // asked before the memo file is kept.
    const bool ok = !ExportResult().Fail && !ExportResult().Cancel && !ExportResult().SkipFile;
    CloseMemoFile(ok);
}

void TWZExport2DBF::WriteHeader()
{
    // What the table format cannot hold is refused before anything is
    // written.
    if (!EncodingObject()->IsSingleByte())
        throw Exception(QStringLiteral("A dBase table holds 8-bit text; the encoding %1 has characters of several "
                                       "bytes.")
                            .arg(Encoding()));
    if (FMemoBlockSize == 0 || FMemoBlockSize % 512 != 0 || (FVersion == dBaseIII && FMemoBlockSize != 512))
        throw Exception(QStringLiteral("The memo block size %1 does not suit the dBase level: it must be 512 for "
                                       "dBase III and a multiple of 512 for the others.")
                            .arg(FMemoBlockSize));
    if (StartStreamPos() > 0 || Appending())
        throw Exception(QStringLiteral("A dBase table cannot be continued; export it to a new file."));

    // The widths of the data, measured before the first record.
    FMeasured.reset();
    // A one-way dataset could not be read for measuring and then again for the export. The
    // bookmark and the controls are restored on both paths. Without a measurement FMeasured stays
    // empty and MeasuredWidth gives -1.
    if (TDataSet *ds = SrcDataset(); ds && !ds->UniDirectional() && !ds->IsEmpty()) {
        ds->DisableControls();
        const TBookmark saved = ds->GetBookmark();
        try {
            CalcColumnSizes(ddDBASE, ds, FForceCalcFieldSizes, FMeasured);
        } catch (...) {
            ds->GotoBookmark(saved);
            ds->EnableControls();
            throw;
        }
        ds->GotoBookmark(saved);
        ds->EnableControls();
    }

    // Built after measuring, since ColumnOf uses the widths. From here to the footer FColumns is
    // the layout that the records must match.
    FColumns.clear();
    for (int i = 0; i < Mappings()->Count(); ++i) {
        if (!Mappings()->GetItem(i)->TrgFieldName().isEmpty())
            FColumns.push_back(ColumnOf(i, false));
    }
    if (HasMemoColumns() && ExportFileName().isEmpty())
        throw Exception(QStringLiteral("A dBase table with memo columns needs a file name for its memo file; "
                                       "export it to a file."));
    // Indexed by mapping, not by column: with a mapping that has no target name the two numberings
    // differ.
    FCells.assign(size_t(Mappings()->Count()), QByteArray());
    FCellWritten.assign(size_t(Mappings()->Count()), false);
    FRecordsWritten = 0;
    FMemoFileName.clear();

    const bool memo = HasMemoColumns();
    // The first header byte tells readers the level and whether a memo file belongs to the table.
    quint8 version = 0x03;
    switch (FVersion) {
    case dBaseIV:
    case dBaseV: version = memo ? 0x8B : 0x03; break;
    case dFoxPro: version = memo ? 0xF5 : 0x03; break;
    case dBaseVII: version = memo ? 0x8C : 0x04; break;
    default: version = memo ? 0x83 : 0x03; break;
    }
    // One byte stands in front of the columns for the deletion mark. Widths 10, 8 and 1 make a
    // record of 20 bytes.
    int recordLength = 1;
    for (const Column &c : FColumns)
        recordLength += c.Size;
    QByteArray header(32, '\0');
    const QDate today = QDate::currentDate();
    header[0] = char(version);
    header[1] = char(today.year() - 1900);
    header[2] = char(today.month());
    header[3] = char(today.day());
    // Header length: 32 bytes, 32 for each column and one end byte, 129 for three columns. Bytes 4
    // to 7, the record count, stay 0 until WriteFooter.
    qToLittleEndian(quint16(32 * FColumns.size() + 33), header.data() + 8);
    qToLittleEndian(quint16(recordLength), header.data() + 10);
    header[29] = char(FLanguageID);
    int position = 1;
    for (const Column &c : FColumns) {
        QByteArray d(32, '\0');
        // At most 10 bytes of the name are copied, so the eleventh stays 0 and ends it.
        const QByteArray name = TEncoding::ANSI()->GetBytes(Mappings()->GetItem(c.Mapping)->TrgFieldName()).left(10);
        d.replace(0, name.size(), name);
        d[11] = c.Kind;
        // The column's offset in the record, counted from the deletion mark at 0; the first column
        // starts at 1.
        putLE32(d, 12, quint32(position));
        d[16] = char(quint8(c.Size));
        d[17] = char(c.Scale);
        position += c.Size;
        header += d;
    }
    header += '\x0D';
    FHeaderPos = GetOutputPosition();
    WriteBytes(header);
    if (OnAfterWriteHeader)
        OnAfterWriteHeader(this);
}

// Gathers the record before writing it: the base pass makes WriteCell fill FCells, then the bytes
// are joined in the order of FColumns. A value that cannot be converted throws before WriteBytes,
// so no half record reaches the table and FRecordsWritten is not raised.
void TWZExport2DBF::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    const TExportLevel saved = ExportLevel();
    const bool totals = saved == elTotals;
    if (!totals)
        SetExportLevel(elCell);
    // The marks of the previous record must go, or a skipped column would repeat its old bytes.
    std::fill(FCellWritten.begin(), FCellWritten.end(), false);
    try {
        TWZExport::WriteRecord(true, UpdateAggregates);
        // Every column the header declares gets its bytes, also those the
        // run writes no cell for (computed and auto-increment targets).
        QByteArray record(1, ' ');
        // The record starts with a blank, the mark of a record that is not deleted.
        for (const Column &c : FColumns) {
            if (FCellWritten[size_t(c.Mapping)]) {
                record += FCells[size_t(c.Mapping)];
                continue;
            }
            const TField *field = totals ? nullptr : CellField(MappingGridColumn(c.Mapping), c.Mapping);
            // For an ASCII table dataset IsNull is not taken as null, and the field's value is
            // converted instead.
            const bool null = !field || (field->IsNull() && !IsAsciiTableDataset(SrcDataset()));
            record += CellBytes(c, field, field ? GetFieldText(field, c.Mapping) : QString(), null, false);
        }
        WriteBytes(record);
    } catch (...) {
        SetExportLevel(saved);
        throw;
    }
    SetExportLevel(saved);
    ++FRecordsWritten;
    FinishRecordOutput(KeepBuffered && ErrorHandlingType() != ehtIgnore && ErrorHandlingType() != ehtPrompt);
}

// Converts the current cell and parks the bytes under its mapping's index for WriteRecord to
// collect. Kind and width come from the declared column; for totals just the data type is replaced
// by that of the result.
void TWZExport2DBF::WriteCell(int GridColumn, int MappingIndex, bool Totals)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    if (!m->TrgFieldName().isEmpty()) {
        Column c;
        for (const Column &declared : FColumns) {
            if (declared.Mapping == MappingIndex)
                c = declared;
        }
        const TDBGridCellParams &p = CellParams();
        const bool expression = Totals || m->SrcIsExpression();
        const TField *field = expression ? nullptr : CellField(GridColumn, MappingIndex);
        if (Totals)
            c.DataType = p.DataType;
        const bool null = expression ? p.IsNull : (!field || (field->IsNull() && !IsAsciiTableDataset(SrcDataset())));
        FCells[size_t(MappingIndex)] = CellBytes(c, field, p.Text, null, expression);
        FCellWritten[size_t(MappingIndex)] = true;
    }
    if (Mappings()->HasTargetFiles()) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

QByteArray TWZExport2DBF::TextBytes(const QString &Text, bool Oem) const
{
    return (Oem ? TEncoding::OEM() : EncodingObject())->GetBytes(Text);
}

QByteArray TWZExport2DBF::NumberBytes(const Column &c, double Value) const
{
    // The message names the value as a person reads it (1e+300), not in
    // the hundreds of digits it would take in the column.
    return NumberText(c,
                      c.Scale > 0 ? QString::number(Value, 'f', c.Scale)
                                  : QString::number(std::nearbyint(Value), 'f', 0),
                      QString::number(Value, 'g', 15));
}

// In a column of 6 places, 42 gets four blanks in front and 1234567 throws. Infinity and NaN fail
// whatever their length.
QByteArray TWZExport2DBF::NumberText(const Column &c, const QString &Text, const QString &Shown) const
{
    // Right-aligned with leading blanks, as the readers of the format expect;
    // a number that does not fit fails its record, never cut into another
    // number nor starred.
    if (Text.size() > c.Size || Text.contains(QLatin1String("inf")) || Text.contains(QLatin1String("nan"))) {
        constexpr qsizetype longest = 40;
        QString value = Shown.isNull() ? Text : Shown;
        if (value.size() > longest)
            value = value.left(longest - 3) + QStringLiteral("...");
        throw Exception(QStringLiteral("The value %1 does not fit the dBase column %2 of %3 places.")
                            .arg(value, Mappings()->GetItem(c.Mapping)->TrgFieldName())
                            .arg(c.Size));
    }
    return Text.rightJustified(c.Size, QLatin1Char(' ')).toLatin1();
}

// Turns one value into the bytes of its column. A field supplies its own typed value, while an
// expression has nothing but its text, which is parsed. The result must be as long as the declared
// column, or the columns behind it in the record would shift.
QByteArray TWZExport2DBF::CellBytes(const Column &c, const TField *Field, const QString &Text, bool Null,
                                    bool Expression)
{
    const int size = c.Size;
    // A named result type: with the string builder on, a plain return of
    // "bytes + padding" would hand back an expression over this call's
    // locals, read after they are gone.
    const auto fit = [size](QByteArray bytes, char pad) -> QByteArray {
        if (bytes.size() > size)
            bytes.truncate(size);
        return bytes + QByteArray(size - bytes.size(), pad);
    };
    // The four kinds named here give zero bytes, the others blanks. Returning this early also
    // means that a null takes no block in the memo file.
    if (Null)
        return c.Kind == 'I' || c.Kind == '+' || c.Kind == 'Y' || c.Kind == 'O' ? QByteArray(size, '\0')
                                                                                : QByteArray(size, ' ');
    // The three language numbers, or FIgnoreLanguage, select the export's own encoding instead of
    // the OEM one.
    const bool oem = !(FLanguageID == 87 || FLanguageID == 88 || FLanguageID == 89) && !FIgnoreLanguage;

    // The value as the column's type reads it: a field's own, or an
    // expression's text converted.
    const auto number = [&]() -> double {
        if (Field)
            return Field->AsFloat();
        return StrToFloat(Text.trimmed());
    };
    const auto dateTime = [&]() -> TDateTime {
        if (Field)
            return Field->AsDateTime();
        return StrToDateTime(Text.trimmed());
    };
    if (Expression && c.DataType == ftBoolean) {
        const QString t = Text.trimmed();
        return fit(t.isEmpty() ? QByteArray("F") : t.left(1).toLatin1(), c.Kind == 'C' ? ' ' : '\0');
    }
    switch (c.Kind) {
    case 'N':
        // An expression declared as a type outside this list gives a blank number when its text
        // cannot be read. The listed types go on to number(), which calls StrToFloat without such
        // a way out.
        if (Expression
            && !(c.DataType == ftFloat || c.DataType == ftExtended || c.DataType == ftSingle || c.DataType == ftInteger
                 || c.DataType == ftSmallint || c.DataType == ftLargeint || c.DataType == ftCurrency
                 || c.DataType == ftBCD || c.DataType == ftFMTBcd)) {
            double v = 0;
            if (!TryStrToFloat(Text.trimmed(), v))
                return QByteArray(size, ' ');
            return NumberBytes(c, v);
        }
        // Integers are written from their own value: through a double a
        // 64-bit value would lose its last places.
        if (Field && IsIntegerDataType(Field->DataType()) && c.Scale == 0)
            return NumberText(c, QString::number(Field->AsLargeInt()));
        return NumberBytes(c, number());
    case 'I':
    case '+': {
        // The conversion is done in 64 bits so that the range test sees the full value: 2147483648
        // is refused instead of wrapping round to a negative number.
        const qint64 value = Field ? Field->AsLargeInt() : qint64(std::nearbyint(number()));
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
            throw Exception(QStringLiteral("The value %1 does not fit the 32-bit dBase column %2.")
                                .arg(value)
                                .arg(Mappings()->GetItem(c.Mapping)->TrgFieldName()));
        return le32(quint32(qint32(value)));
    }
    case 'Y': {
        QByteArray b(8, '\0');
        // Currency is a 64-bit integer in ten-thousandths, which is the Scale of 4: 12.34 is
        // stored as 123400.
        qToLittleEndian(qint64(std::llround(number() * 10000.0)), b.data());
        return b;
    }
    case 'O': {
        QByteArray b(8, '\0');
        qToLittleEndian(number(), b.data());
        return b;
    }
    case 'T':
    case '@': return julianBytes(dateTime());
    case 'D': {
        int y = 0, mo = 0, d = 0;
        // The time of day is dropped. 5 March 2024 becomes 20240305, eight digits whatever the
        // date format settings.
        DecodeDate(dateTime(), y, mo, d);
        return QStringLiteral("%1%2%3")
            .arg(y, 4, 10, QLatin1Char('0'))
            .arg(mo, 2, 10, QLatin1Char('0'))
            .arg(d, 2, 10, QLatin1Char('0'))
            .toLatin1();
    }
    case 'L': {
        bool value = false;
        // Outside a Boolean field the text decides: one starting with T or t is true, and
        // everything else, "1" included, is false.
        if (Field && Field->DataType() == ftBoolean)
            value = Field->AsBoolean();
        else
            value = Text.trimmed().startsWith(QLatin1Char('T'), Qt::CaseInsensitive);
        return value ? QByteArray("T") : QByteArray("F");
    }
    case 'M':
    case 'B':
    case 'G': {
        // AppendMemo stores the value and hands back its block number; block 3 becomes nine blanks
        // and a 3 in a column of 10.
        const QString block = AppendMemo(c, Field, Text);
        return block.rightJustified(size, QLatin1Char(' ')).toLatin1();
    }
    default: {
        QString text = Text;
        if (!Expression && Field) {
            if (c.DataType == ftTime)
                text = FormatDateTime(DefaultFormatSettings().LongTimeFormat, Field->AsDateTime());
            else if ((c.DataType == ftBytes || c.DataType == ftVarBytes) && BytesAsHexStr())
                text = BytesToHexLiteral(Field->AsBytes());
            else
                text = GetFieldText(Field, c.Mapping);
            if (TrimTrailingSpaces() && IsCharDataType(c.DataType)) {
                qsizetype end = text.size();
                while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
                    --end;
                text.truncate(end);
            }
        } else if (Expression
                   && (c.DataType == ftDate || c.DataType == ftDateTime || c.DataType == ftTimeStamp
                       || c.DataType == ftOraTimeStamp)) {
            int y = 0, mo = 0, d = 0;
            DecodeDate(dateTime(), y, mo, d);
            text = QStringLiteral("%1%2%3")
                       .arg(y, 4, 10, QLatin1Char('0'))
                       .arg(mo, 2, 10, QLatin1Char('0'))
                       .arg(d, 2, 10, QLatin1Char('0'));
        }
        return fit(TextBytes(text, oem), ' ');
    }
    }
}

// ---- the memo file ------------------------------------------------------------------

void TWZExport2DBF::OpenMemoFile()
{
    const QFileInfo target(ExportFileName());
    FMemoFileName = target.absoluteDir().filePath(
        target.completeBaseName() + (FVersion == dFoxPro ? QStringLiteral(".fpt") : QStringLiteral(".dbt")));
    // Written beside the table and moved into place with it.
    QTemporaryFile work(FMemoFileName + QStringLiteral(".XXXXXX"));
    // The temporary file object goes out of scope at the end of this method; without this call it
    // would take the reserved work file with it.
    work.setAutoRemove(false);
    if (!work.open())
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2").arg(FMemoFileName, work.errorString()));
    // Stored before the stream is opened, so that CloseMemoFile can remove the file if something
    // below throws.
    FMemoWorkName = work.fileName();
    work.close();
    FMemoStream = std::make_unique<TFlooredFile<QFile>>(TDiskFloor::ForFile(FMemoFileName), FMemoWorkName);
    if (!FMemoStream->open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw EFOpenError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(FMemoFileName, FMemoStream->errorString()));
    // The header fills one whole block, since WriteHeader has required a block size that is a
    // multiple of 512. The first value therefore starts at block 1, the number written below as
    // the next free block.
    const int headerSize = FVersion == dBaseIII ? 512 : std::max<int>(512, FMemoBlockSize);
    QByteArray header(headerSize, '\0');
    if (FVersion == dFoxPro) {
        qToBigEndian(quint32(1), header.data());
        qToBigEndian(quint16(FMemoBlockSize), header.data() + 6);
    } else {
        putLE32(header, 0, 1);
        if (FVersion != dBaseIII) {
            const QByteArray name = TEncoding::ANSI()->GetBytes(target.completeBaseName().toUpper()).left(8);
            header.replace(8, name.size(), name);
            qToLittleEndian(quint16(FMemoBlockSize), header.data() + 20);
        }
    }
    if (FMemoStream->write(header) != header.size())
        throw EWriteError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(FMemoFileName, FMemoStream->errorString()));
}

QString TWZExport2DBF::AppendMemo(const Column &c, const TField *Field, const QString &Text)
{
    if (!FMemoStream)
        OpenMemoFile();
    QFile &f = *FMemoStream;
    const qint64 block = FVersion == dBaseIII ? 512 : FMemoBlockSize;
    // Values are padded to whole blocks below, so the end of the file is a block boundary and the
    // place for the next value.
    const qint64 start = f.size();
    QByteArray data;
    bool binary = c.Kind == 'B' || c.Kind == 'G';
    if (binary) {
        data = Field ? Field->AsBytes() : Text.toLatin1();
    } else {
        QString text = Text;
        if (Field && (c.DataType == ftBytes || c.DataType == ftVarBytes) && BytesAsHexStr())
            text = BytesToHexLiteral(Field->AsBytes());
        else if (Field)
            text = GetFieldGridText(Field);
        data = TextBytes(text, !(FLanguageID == 87 || FLanguageID == 88 || FLanguageID == 89));
    }
    QByteArray value;
    if (FVersion == dFoxPro) {
        // Typed blocks: 1 text, 0 picture or binary, 2 object.
        value = be32(binary ? (c.Kind == 'G' ? 2 : 0) : 1) + be32(quint32(data.size())) + data;
    } else if (FVersion == dBaseIII) {
        // No length is stored at this level; two 0x1A bytes mark the end of the value.
        value = data + QByteArray("\x1A\x1A");
    } else {
        // An 8-byte head comes first and the stored length includes it: 100 bytes of data are
        // recorded as 108.
        value = QByteArray("\xFF\xFF\x08\x00", 4) + le32(quint32(data.size() + 8)) + data;
        if (!binary && value.size() % block != 0)
            value += '\0';
    }
    // Rounds up to whole blocks: with a block of 512, 513 bytes take 1024 and 512 stay 512.
    const qint64 total = (value.size() + block - 1) / block * block;
    const char pad = FVersion != dBaseIII && FVersion != dFoxPro && !binary ? ' ' : '\0';
    value += QByteArray(total - value.size(), pad);
    f.seek(start);
    if (f.write(value) != value.size())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FMemoFileName, f.errorString()));
    QByteArray next(4, '\0');
    // After the write the file size in blocks is the number of the next free block; the header is
    // updated after each value.
    if (FVersion == dFoxPro)
        qToBigEndian(quint32(f.size() / block), next.data());
    else
        putLE32(next, 0, quint32(f.size() / block));
    f.seek(0);
    f.write(next);
    f.seek(f.size());
    return QString::number(start / block);
}

// Ends the memo file: with Keep the work file moves to its final name, otherwise it is deleted. An
// empty FMemoWorkName means there is nothing to do, so the destructor can call this again after
// ExportToFile.
void TWZExport2DBF::CloseMemoFile(bool Keep)
{
    if (FMemoStream) {
        FMemoStream->close();
        FMemoStream.reset();
    }
    if (FMemoWorkName.isEmpty())
        return;
    if (Keep) {
        // The old file goes first, because std::rename does not replace an existing file on every
        // platform.
        QFile::remove(FMemoFileName);
        if (std::rename(QFile::encodeName(FMemoWorkName).constData(), QFile::encodeName(FMemoFileName).constData())
            != 0) {
            QFile::remove(FMemoWorkName);
            FMemoWorkName.clear();
            throw EWriteError(QStringLiteral("Cannot create file \"%1\".").arg(FMemoFileName));
        }
    } else {
        QFile::remove(FMemoWorkName);
    }
    FMemoWorkName.clear();
}

void TWZExport2DBF::WriteFooter()
{
    // close() returns no result, so the last buffered bytes are flushed here, while an error can
    // still fail the export.
    if (FMemoStream && !FMemoStream->flush())
        throw EWriteError(QStringLiteral("Cannot write file \"%1\".").arg(FMemoFileName));
    if (OnBeforeWriteFooter)
        OnBeforeWriteFooter(this);
    QIODevice *out = OutputStream();
    if (FRecordsWritten > 0 && out) {
        CopyMemoryStream(*out);
        const qint64 end = out->pos();
        // Bytes 4 to 7 of the header take the record count. With no records the zeros from
        // WriteHeader already say so.
        out->seek(FHeaderPos + 4);
        out->write(le32(quint32(FRecordsWritten)));
        out->seek(end);
    }
    WriteBytes(QByteArray(1, '\x1A'));
    FinishTableOutput();
}

} // namespace tabulix
