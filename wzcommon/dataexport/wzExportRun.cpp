// The run of an exporter: the record loop, the output buffer, files,
// streams and the clipboard.

#include "wzcommon/dataexport/wzExport.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/os/Clipboard.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DiskFloor.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"
#include "wzcommon/dataexport/wzExportGrid.h"
#include "wzcommon/expressions/wzDBStats.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryFile>

#include <cmath>
#include <cstdio>

namespace tabulix {

namespace {

bool isAppendingMode(TExportMode mode)
{
    switch (mode) {
    case emEmptyInsert:
    case emAppend:
    case emUpdate:
    case emDelete:
    case emAppendUpdate: return true;
    default: return false;
    }
}

// Policies under which a failing record is dropped from the output: its
// cells stay in the buffer until the record is complete.
bool holdsRecords(TErrorHandlingType policy)
{
    return policy == ehtIgnore || policy == ehtPrompt || policy == ehtCancelCritical;
}

// The words are picked by the mode's numeric value, so their order has to match the enum's, and a
// new mode needs its word at the same place.
QString exportModeWord(TExportMode mode)
{
    static const char *const words[] = {"emNone",        "emCreate", "emReplace", "emCreateInsert", "emReplaceInsert",
                                        "emEmptyInsert", "emAppend", "emUpdate",  "emDelete",       "emAppendUpdate"};
    return QString::fromLatin1(words[mode]);
}

// "name_yyyymmdd_hhnnss.ext" (the year not padded).
QString withTimestamp(const QString &fileName, TDateTime stamp)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    // Only the last suffix is split off: "a.tar.gz" has 8 characters and the suffix "gz", so the
    // base is its first 8 - 2 - 1 = 5 characters, "a.tar", and the stamp goes between the two.
    const QString base = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    const QString time = FormatDateTime(QStringLiteral("yyyymmdd\"_\"hhnnss"), stamp);
    return base + QLatin1Char('_') + time + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

} // namespace

// ---- output ------------------------------------------------------------------------

bool TWZExport::RunInProgressForFlush() const
{
    return FBuffer && FUseMemoryStream;
}

// Text has two ways out. While cells are being collected, its encoded bytes are added to
// FCellBytes; otherwise they go through WriteBytes to the buffer or the output.
void TWZExport::WriteString(const QString &Text)
{
    if (FCollectingCells) {
        FEncodingObject->AppendBytes(Text, FCellBytes);
        FlushCollectedCellsIfDue();
        return;
    }
    WriteBytes(FEncodingObject->GetBytes(Text));
}

void TWZExport::WriteBytes(const QByteArray &bytes)
{
    if (FCollectingCells) {
        FCellBytes.append(bytes.constData(), size_t(bytes.size()));
        FlushCollectedCellsIfDue();
        return;
    }
    QIODevice *target = RunInProgressForFlush() ? static_cast<QIODevice *>(FBuffer.get()) : FOutput;
    if (!target)
        throw EInvalidOperation(QStringLiteral("The export has no output."));
    if (target->write(bytes) != bytes.size())
        throw EWriteError(QStringLiteral("Stream write error. %1").arg(target->errorString()));
    // A policy that holds records forces the copy, so text written outside the cell level, such as
    // a header, reaches the output at once. Inside a record FlushMemoryStream refuses even a
    // forced call. That separates earlier text from the bytes of a record that may still be
    // dropped.
    FlushMemoryStream(holdsRecords(FErrorHandlingType));
}

void TWZExport::PutLine(const QString &Text)
{
    WriteString(Text + FLineTerminator);
}

// The mark goes straight to FOutput, past the buffer. It lands ahead of text still waiting there,
// but has to be written before anything has been copied to the output.
void TWZExport::WriteBOM()
{
    if (!FIncludeBOM || !FOutput)
        return;
    const QByteArray preamble = FEncodingObject->GetPreamble();
    if (!preamble.isEmpty() && FOutput->write(preamble) != preamble.size())
        throw EWriteError(QStringLiteral("Stream write error. %1").arg(FOutput->errorString()));
}

void TWZExport::FlushMemoryStream(bool Force)
{
    if (!RunInProgressForFlush() || !FOutput)
        return;
    if (FExportLevel == elCell && holdsRecords(FErrorHandlingType))
        return;
    // The write position serves as the number of bytes waiting, so without force the copy happens
    // once it reaches FMemoryStreamFlushSize.
    if (Force || FBuffer->pos() >= FMemoryStreamFlushSize)
        CopyMemoryStream(*FOutput);
}

void TWZExport::WriteCollectedCells()
{
    if (FCellBytes.empty() || !FBuffer)
        return;
    const qint64 size = qint64(FCellBytes.size());
    if (FBuffer->write(FCellBytes.data(), size) != size)
        throw EWriteError(QStringLiteral("Stream write error. %1").arg(FBuffer->errorString()));
    FCellBytes.clear(); // keeps its room for the next record
}

void TWZExport::FlushCollectedCellsIfDue()
{
    // Where FlushMemoryStream would have copied the buffer after a write of
    // the cells' own, the gathered bytes go there first.
    const bool holds = holdsRecords(FErrorHandlingType);
    if (!FOutput || (FExportLevel == elCell && holds))
        return;
    // Both stores count towards the limit: with a limit of 1000, 700 bytes in the buffer and 300
    // collected ones trigger the copy. A buffer has to exist whenever cells are collected, as its
    // position is read here.
    if (holds || FBuffer->pos() + qint64(FCellBytes.size()) >= FMemoryStreamFlushSize) {
        WriteCollectedCells();
        CopyMemoryStream(*FOutput);
    }
}

// To be called once the record is complete and the export level is no longer elCell, since at that
// level the flush is refused under the policies that hold records. With KeepBuffered the bytes
// wait for a later call.
void TWZExport::FinishRecordOutput(bool KeepBuffered)
{
    if (!KeepBuffered)
        FlushMemoryStream(holdsRecords(FErrorHandlingType));
}

void TWZExport::CopyMemoryStream(QIODevice &Target)
{
    if (!FBuffer)
        return;
    // The collected cells come after the bytes already in the buffer, so they have to join it
    // before its size is taken.
    WriteCollectedCells();
    if (FBuffer->pos() == 0)
        return;
    const qint64 size = FBuffer->pos();
    if (Target.write(FBuffer->data().constData(), size) != size)
        throw EWriteError(QStringLiteral("Stream write error. %1").arg(Target.errorString()));
    // Emptied, not freed: the next records fill the same memory.
    FBuffer->buffer().resize(0);
    // QBuffer keeps its position when its array is resized from outside. Without this the next
    // write would start at the old end, and the position would no longer tell how many bytes wait.
    FBuffer->seek(0);
}

// Drops the bytes not yet copied to the output; those already copied stay there.
void TWZExport::ResetRunBuffers()
{
    FCellBytes.clear();
    if (FBuffer) {
        FBuffer->buffer().clear();
        FBuffer->seek(0);
    }
}

// Gives the position the output will have once the waiting bytes are copied. With 1000 bytes in
// the output, 200 in the buffer and 50 collected it is 1250, so FinishTableOutput can note a
// table's end before the copy.
qint64 TWZExport::GetOutputPosition() const
{
    qint64 pos = FOutput ? FOutput->pos() : 0;
    if (RunInProgressForFlush())
        pos += FBuffer->pos() + qint64(FCellBytes.size());
    return pos;
}

bool TWZExport::IsTitleRowWritten() const
{
    // FExportOnlyFieldFiles has to be settled before this is asked, as ExportData does. A
    // continued file gets a title row only when FAppendingWriteTitle asks for it, and a grid can
    // hide its titles.
    if ((FAppending && !FAppendingWriteTitle) || FExportOnlyFieldFiles || !FIncludeColHeaders)
        return false;
    return !FDBGrid || FDBGrid->ExportTitlesVisible();
}

// Finds the first grid column that shows the mapping's source field. The result is -1 without a
// grid, for an expression, and for a field the grid does not show, so callers have to test for it.
int TWZExport::MappingGridColumn(int MappingIndex) const
{
    const TFieldMapping *m = FMappings->GetItem(MappingIndex);
    if (!FDBGrid || m->SrcIsExpression())
        return -1;
    for (int i = 0; i < FDBGrid->ExportColumnCount(); ++i) {
        if (SameMappingName(FDBGrid->ExportColumnFieldName(i), m->SrcFieldName()))
            return i;
    }
    return -1;
}

int TWZExport::GetColumnWidth(int MappingIndex) const
{
    const int column = MappingGridColumn(MappingIndex);
    return column < 0 ? 88 : FDBGrid->ExportColumnWidth(column);
}

// Gives back digits that rounding took. For 0.1 + 0.2 the 15-digit text is "0.3": it differs from
// the value but equals what FloatToStr gives, so it becomes "0.30000000000000004". The text "0.5"
// for 0.5 already equals the value and stays, and "0.3 kg" is neither a number nor FloatToStr's
// text and stays too.
QString TWZExport::ExactFloatText(const TField *Field, const QString &Text)
{
    if (!Field || Field->IsNull() || !IsFloatDataType(Field->DataType()))
        return Text;
    const double value = Field->AsFloat();
    if (!std::isfinite(value))
        return Text;
    // A text that holds the value whole already, or was formatted or
    // changed otherwise, stays as it is. The largest reals, rounded to 15
    // digits, read back as no number at all.
    const QString trimmed = Text.trimmed();
    const QString rounded = FloatToStr(value);
    double shown = 0, roundedValue = 0;
    if (!TryStrToFloat(trimmed, shown)) {
        if (trimmed != rounded)
            return Text;
    } else if (shown == value || !TryStrToFloat(rounded, roundedValue) || shown != roundedValue) {
        return Text;
    }
    // QString::number writes a point whatever the settings are, so it is swapped for their decimal
    // separator.
    return QString::number(value, 'g', QLocale::FloatingPointShortest)
        .replace(QLatin1Char('.'), DefaultFormatSettings().DecimalSeparator);
}

// A null Field marks an expression, whose text is the mapping's source name. Without a calculator,
// or when the evaluation reports an error or a cancel, the result is an empty text.
QString TWZExport::GetFieldText(const TField *Field, int MappingIndex)
{
    if (!Field) {
        if (!FCalculator)
            return QString();
        const TExportEvalResult r = Evaluate(FMappings->GetItem(MappingIndex)->SrcFieldName());
        return r.Error.isEmpty() && !r.Cancelled ? r.Value : QString();
    }
    const TFieldType type = Field->DataType();
    if (ShowsBytesOrMemoAs(type)) {
        if (Field->IsNull())
            return QString();
        if ((type == ftBytes || type == ftVarBytes) && FBytesAsHexStr)
            return BytesToHexLiteral(Field->AsBytes());
        return Field->DisplayText();
    }
    const QString &format = DateFormatOf(type);
    // A null date takes the AsString way, so it is not formatted as if it held a time. An empty
    // format also leaves the text to the field.
    QString text = !format.isEmpty() && !Field->IsNull() ? FormatDateTime(format, Field->AsDateTime())
                                                         : Field->AsString();
    if (TrimsTrailingSpaces(type)) {
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
            --end;
        text.truncate(end);
    }
    return text;
}

bool TWZExport::ShowsBytesOrMemoAs(TFieldType Type) const
{
    return (IsGridMemoType(Type) && !FIncludeMemo) || IsBinaryCellFieldType(Type);
}

// An empty result means that the field's own text is used. The function returns a reference, so
// the empty string is static and outlives the call.
const QString &TWZExport::DateFormatOf(TFieldType Type) const
{
    static const QString none;
    switch (Type) {
    case ftDate: return FDateFormat;
    case ftTime: return FTimeFormat;
    case ftDateTime: return FDateTimeFormat;
    case ftTimeStamp:
    case ftOraTimeStamp: return FTimeStampFormat;
    default: return none;
    }
}

bool TWZExport::TrimsTrailingSpaces(TFieldType Type) const
{
    return FTrimTrailingSpaces && IsCharDataType(Type);
}

// Tells that GetFieldText would take the field's AsString, trimming aside. The two have to agree:
// a new special case there needs its test here as well.
bool TWZExport::GivesFieldString(TFieldType Type) const
{
    return !ShowsBytesOrMemoAs(Type) && DateFormatOf(Type).isEmpty();
}

void TWZExport::CollectFunctionCalls(const QString &Text, TFunctionDescrs &Calls) const
{
    if (!Text.trimmed().isEmpty())
        FCalculator->ListFunctionParams(Text, QString(), QString(), QString(),
                                        Text.toLower().contains(QLatin1String("vez_expr")), false, Calls);
}

// Notes where the next table of a shared file starts. With three tables the position is kept after
// items 0 and 1 but not after item 2, as nothing follows it. It has to run after the table's last
// write.
void TWZExport::FinishTableOutput()
{
    FreeCalculator();
    if (FMultipleToOneFile && FTableMappings && FMultiExportItemIndex < FTableMappings->Count() - 1)
        FCurrentStreamPos = GetOutputPosition();
}

QString QuoteSpecialName(const QString &Name)
{
    static const QString special = QStringLiteral(" \"`@!#$%&'()*+,/:;<=>?\\^|~");
    if (IsDoubleQuoted(Name))
        return Name;
    for (const QChar c : Name) {
        if (special.contains(c))
            return QLatin1Char('"') + Name + QLatin1Char('"');
    }
    return Name;
}

void TWZExport::RestoreRowState()
{
    if (FStats)
        FStats->RestoreAll(0, true);
}

// ---- the record loop ---------------------------------------------------------------

void TWZExport::ExportData()
{
    // The order is fixed: the source is checked and the functions are registered before any
    // output, then come header, title, records, totals and footer. FExportLevel names the step at
    // work, and the flush reads it to tell a half-written record from other text.
    FSourceRowNo = 0;
    try {
        CheckForwardOnlySource();
        if (FMappings->HasExpressions() || FMappings->HasTargetTotalsExpressions()) {
            FExportLevel = elCalcPreparation;
            if (CreateCalculator()) {
                TFunctionDescrs calls;
                for (int i = 0; i < FMappings->Count(); ++i) {
                    const TFieldMapping *m = FMappings->GetItem(i);
                    for (const QString &text :
                         {m->SrcIsExpression() ? m->SrcFieldName() : QString(),
                          m->TrgFileIsExpression() ? m->TrgFileName() : QString(), m->TrgTotalsExpression()})
                        CollectFunctionCalls(text, calls);
                }
                // One registration for all: a later one would start the
                // aggregates afresh.
                for (const QString &text : OwnExpressions())
                    CollectFunctionCalls(text, calls);
                if (!calls.isEmpty())
                    PrepareStats(calls);
            }
        }
        // Ends up true when no mapping names a target field, which also holds for an empty list.
        // Neither header nor title is written then.
        FExportOnlyFieldFiles = true;
        for (int i = 0; i < FMappings->Count() && FExportOnlyFieldFiles; ++i)
            FExportOnlyFieldFiles = FMappings->GetItem(i)->TrgFieldName().trimmed().isEmpty();
        if (!(FAppending && !FAppendingWriteHeader) && !FExportOnlyFieldFiles) {
            FExportLevel = elHeader;
            WriteHeader();
        }
        if (IsTitleRowWritten()) {
            FExportLevel = elTitle;
            WriteTitle();
        }
        // The modes emCreate and emReplace make a target without records, and a FMaxRows of 0 asks
        // for none. Header, totals and footer do not depend on this test.
        if (FMaxRows != 0 && FExportMode != emCreate && FExportMode != emReplace)
            ExportRecords();
        if (FMappings->HasTargetTotalsExpressions()) {
            FExportLevel = elTotals;
            WriteTotals();
        }
        FExportLevel = elFooter;
        WriteFooter();
    } catch (const EExportCancelled &) {
        throw;
    } catch (const EDiskFloor &) {
        throw; // the disk's floor ends the run, whatever skips a record
    } catch (const Exception &e) {
        bool skip = false;
        HandleRowError(e.message(), FExportFileName, FSourceRowNo, skip, true);
    }
}

void TWZExport::CheckForwardOnlySource() const
{
    // A run that reads no records can take a forward-only source whatever the range is. ExportData
    // checks this first, so a refusal comes before anything is written.
    if (!FSrcDataset || !FSrcDataset->UniDirectional() || FMaxRows == 0 || FExportMode == emCreate
        || FExportMode == emReplace)
        return;
    if (FRecordRange == rrToFirst || FRecordRange == rrSelected || VisitsRecordsTwice())
        throw Exception(QStringLiteral("The %1 export cannot read a forward-only dataset: it needs to visit "
                                       "records again. Open the dataset with scrolling, or export all records "
                                       "from the current one on.")
                            .arg(GetDescription()));
}

// Walks the range with the dataset's own cursor, so Visit works on the current record and must
// leave the cursor there. The loops ask Done before each record, so a limit reached by one visit
// stops the walk before the next.
void TWZExport::VisitRecords(const std::function<bool()> &Done, const std::function<void()> &Visit)
{
    TDataSet *ds = FSrcDataset;
    if (!ds)
        return;
    TBookmark saved;
    // A forward-only source is walked on from where it stands; its passed
    // rows are gone, so there is no position to come back to.
    const bool forwardOnly = ds->UniDirectional();
    const bool keepPosition = !FParent && !forwardOnly;
    if (keepPosition) {
        ds->DisableControls();
        saved = ds->GetBookmark();
    }
    const auto restore = [&] {
        if (keepPosition) {
            // The bookmark may have become invalid during the walk, so it is checked before the
            // jump. The controls are enabled in either case, to balance the DisableControls above.
            if (!saved.isEmpty() && !ds->IsEmpty() && ds->BookmarkValid(saved))
                ds->GotoBookmark(saved);
            ds->EnableControls();
        }
    };
    try {
        switch (FRecordRange) {
        case rrAll:
            if (!forwardOnly)
                ds->First();
            for (; !ds->Eof() && !Done(); ds->Next())
                Visit();
            break;
        case rrToLast:
            for (; !ds->Eof() && !Done(); ds->Next())
                Visit();
            break;
        case rrToFirst:
            // This range starts at the last record and goes backwards, which is why
            // CheckForwardOnlySource refuses it for a forward-only source.
            ds->Last();
            while (!ds->IsEmpty() && !Done()) {
                Visit();
                // On the first record the number ends the walk at once. Bof usually turns true
                // only after a Prior that could not move, and waiting for it would visit the first
                // record twice.
                if (ds->Bof() || ds->RecNo() <= 1)
                    break;
                ds->Prior();
            }
            break;
        case rrSelected: {
            const auto visitSelected = [&] {
                if (Done())
                    return false;
                Visit();
                return true;
            };
            // The selected rows are visited while this condition is evaluated. The current record
            // is taken instead when a nested export asks for one row, when there is no grid, or
            // when ExportVisitSelectedRows returns false.
            const bool onlyCurrent = (FParent && FMaxRows == 1) || !FDBGrid
                                     || !FDBGrid->ExportVisitSelectedRows(visitSelected);
            if (onlyCurrent && !ds->IsEmpty())
                Visit();
            break;
        }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TWZExport::ExportRecords()
{
    FRowsExported = 0;
    FInProgress = true;
    try {
        // Clearing FInProgress during a visit ends the loop before the next record. A FMaxRows
        // below zero sets no limit.
        VisitRecords([this] { return !FInProgress || (FMaxRows > 0 && FRowsExported >= FMaxRows); },
                     [this] {
                         ExportRow();
                         AfterRow();
                     });
    } catch (...) {
        FInProgress = false;
        throw;
    }
    FInProgress = false;
}

void TWZExport::ExportRow()
{
    FExportLevel = elRow;
    // Counted before the record is written, so an error names the row that caused it and a dropped
    // row still has its number.
    ++FSourceRowNo;
    bool skipped = false;
    try {
        WriteRecord(false, true);
    } catch (const EExportCancelled &) {
        throw;
    } catch (const EDiskFloor &) {
        throw; // the disk's floor ends the run, whatever skips a record
    } catch (const Exception &e) {
        // Unless HandleRowError throws, the error is settled here and the loop goes on with the
        // next record. The early return keeps a failed row from getting the log line below.
        HandleRowError(e.message(), FExportFileName, FSourceRowNo, skipped, true);
        return;
    }
    if (!skipped && !FRecordLogFileName.isEmpty() && !FRecordLogExpression.isEmpty())
        WriteLogLine(false, QString());
}

void TWZExport::AfterRow()
{
    if (OnAfterWriteRow)
        OnAfterWriteRow(this);
    if (FLogFileWriter && FRowsExported % 100000 == 0) {
        QString line = FormatDateTime(QStringLiteral("c"), Now()) + QStringLiteral(" Records exported: ")
                       + QString::number(FRowsExported);
        qint64 total = 0, available = 0;
        if (GetPhysicalMemory(total, available)) {
            const qint64 mb = available / 1024 / 1024;
            line += QStringLiteral("; Available physical memory: ") + FormatFloat(QStringLiteral("#,##"), double(mb))
                    + QStringLiteral(" MB");
        }
        *FLogFileWriter << line << QStringLiteral("\r\n");
    }
}

// ---- streams, files, clipboard ----------------------------------------------------------

void TWZExport::ExportToStream(QIODevice &stream)
{
    FOutput = &stream;
    // A buffer of the run's own, so a dropped record leaves nothing behind.
    const bool ownBuffer = !FBuffer && FUseMemoryStream;
    // ExportToFile brings a buffer of its own and copies it itself, so only a buffer made here is
    // copied and freed here.
    if (ownBuffer) {
        FBuffer = std::make_unique<QBuffer>();
        FBuffer->open(QIODevice::ReadWrite);
    }
    try {
        if (FAppending || FStartStreamPos > 0)
            PrepareAppend(stream);
        ExportData();
    } catch (...) {
        if (ownBuffer) {
            // What is still waiting goes to the stream even when the run fails, before the
            // exception travels on.
            CopyMemoryStream(stream);
            FBuffer.reset();
        }
        FOutput = nullptr;
        throw;
    }
    if (ownBuffer) {
        CopyMemoryStream(stream);
        FBuffer.reset();
    }
    FOutput = nullptr;
}

void TWZExport::ExportToFile(QString &FileName)
{
    // The name is the caller's variable, so a stamped name is handed back through it. Clock, when
    // set, replaces the real time.
    if (FAppendTimestamp)
        FileName = withTimestamp(FileName, Clock ? Clock() : Now());
    FExportFileName = FileName;
    FLastExportFileName = FileName;
    FExportResult = TExportResult();
    FExportResult.DropTargetAll = !FPromptDropTarget;
    FExportResult.EmptyTargetAll = !FPromptEmptyTarget;

    // Clears FExportFileName on each return below, early ones included. FLastExportFileName keeps
    // the name beyond the run.
    struct ClearName {
        QString &name;
        ~ClearName() { name.clear(); }
    } clearName{FExportFileName};

    const bool exists = QFileInfo::exists(FileName);
    // An existing file is continued when a start position is given or when a later table joins the
    // same file. Item 0 begins that file, so it goes through the checks below like a single
    // export.
    bool continueFile = exists
                        && (FStartStreamPos > 0 || (FMultipleToOneFile && FTableMappings && FMultiExportItemIndex > 0));
    if (exists && !continueFile) {
        if (FExportMode == emCreate || FExportMode == emCreateInsert) {
            FExportResult.Fail = true;
            FExportResult.ErrorMessage = QStringLiteral("ExpErr-00001: File '%1' already exists.").arg(FileName);
            return;
        }
        if ((FExportMode == emReplace || FExportMode == emReplaceInsert) && FPromptDropTarget && BeforeDropTarget) {
            bool skip = false, cancel = false, yesToAll = false;
            BeforeDropTarget(this, FileName, FExportMode, skip, cancel, yesToAll);
            FExportResult.SkipFile = skip;
            FExportResult.Cancel = cancel;
            FExportResult.DropTargetAll = yesToAll;
            if (skip || cancel)
                return;
        } else if (isAppendingMode(FExportMode)) {
            if (!ContinuableModes().contains(FExportMode)) {
                FExportResult.Fail = true;
                FExportResult.ErrorMessage = QStringLiteral("The %1 export cannot continue the existing file '%2' "
                                                            "in the mode %3.")
                                                 .arg(GetDescription(), FileName, exportModeWord(FExportMode));
                return;
            }
            // From here the run counts as appending, so ExportToStream calls PrepareAppend, and
            // ExportData writes header and title only if the settings for appending ask for them.
            FAppending = true;
            continueFile = true;
        }
    }

    // Side files follow the target: staged for this run, moved in place
    // with it, dropped with it.
    struct StageSideFiles {
        TWZExport &e;
        ~StageSideFiles()
        {
            e.FStagingSideFiles = false;
            e.FSideFiles.Discard();
        }
    } stageSideFiles{*this};
    FStagingSideFiles = true;
    const auto commitSideFiles = [&] {
        try {
            FSideFiles.Commit();
            return true;
        } catch (const Exception &e) {
            HandleError(e.message(), FileName, true);
            return false;
        }
    };

    // An exporter without the base stream writes its target inside ExportData, so there is no work
    // file to move and only the side files are left to commit.
    if (!FUseBaseStream) {
        ExportData();
        if (!FExportResult.Cancel && !FExportResult.SkipFile && !commitSideFiles())
            return;
    } else {
        // The run writes a file of its own next to the target (holding the
        // old content when it continues it) and moves it into place only
        // when it ends without cancel or skip.
        const QFileInfo target(FileName);
        // The work file lies in the target's own folder because std::rename cannot move a file
        // between file systems. Until the rename the target keeps its old content.
        TFlooredFile<QTemporaryFile> work(TDiskFloor::ForFile(FileName),
                                          target.absoluteDir().filePath(QStringLiteral(".") + target.fileName()
                                                                        + QStringLiteral(".XXXXXX")));
        if (!work.open()) {
            HandleError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, work.errorString()), FileName,
                        true);
            return;
        }
        if (continueFile) {
            QFile old(FileName);
            if (!old.open(QIODevice::ReadOnly)) {
                HandleError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, old.errorString()), FileName,
                            true);
                return;
            }
            while (!old.atEnd()) {
                const QByteArray chunk = old.read(1 << 20);
                if (work.write(chunk) != chunk.size()) {
                    HandleError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, work.errorString()),
                                FileName, true);
                    return;
                }
            }
            // Back to the start, as PrepareAppend chooses where the new text goes.
            work.seek(0);
        }
        if (FUseMemoryStream) {
            FBuffer = std::make_unique<QBuffer>();
            FBuffer->open(QIODevice::ReadWrite);
        }
        struct DropBuffer {
            std::unique_ptr<QBuffer> &buffer;
            ~DropBuffer() { buffer.reset(); }
        } dropBuffer{FBuffer};
        // ExportToStream finds the buffer made above and leaves it filled, so the rest has to be
        // copied afterwards. It has also let go of FOutput by then, which is why the copy names
        // the work file.
        ExportToStream(work);
        try {
            CopyMemoryStream(work);
        } catch (const Exception &e) {
            HandleError(e.message(), FileName, true);
        }
        if (FExportResult.Cancel || FExportResult.SkipFile)
            return; // the work file goes; the target stays as it was
        if (!work.flush()) {
            HandleError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, work.errorString()), FileName,
                        true);
            return;
        }
        const QString workName = work.fileName();
        // The work file must outlast its object from here on. It no longer removes itself, so a
        // failed rename has to do it.
        work.setAutoRemove(false);
        work.close();
        // QTemporaryFile creates its file for the owner alone, so the permissions of the file it
        // replaces are carried over first.
        if (exists)
            QFile::setPermissions(workName, QFile::permissions(FileName));
        if (std::rename(QFile::encodeName(workName).constData(), QFile::encodeName(FileName).constData()) != 0) {
            QFile::remove(workName);
            HandleError(QStringLiteral("Cannot create file \"%1\".").arg(FileName), FileName, true);
            return;
        }
        if (!commitSideFiles())
            return;
    }
    if (FTableMappings && FMultiExportItemIndex >= 0 && FMultiExportItemIndex < FTableMappings->Count()) {
        TTableMapping *t = FTableMappings->GetItem(FMultiExportItemIndex);
        t->SetExported(true);
        t->SetTrgFileName(QFileInfo(FileName).fileName());
    }
}

void TWZExport::FailExport(const QString &Message)
{
    // Starts from a fresh result, so answers from an earlier target do not linger. Cancel is set
    // along with Fail, so a test for either one sees the stop.
    FExportResult = TExportResult();
    FExportResult.Cancel = true;
    FExportResult.Fail = true;
    FExportResult.ErrorMessage = Message;
}

void TWZExport::Export2Clipboard()
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    ExportToStream(stream);
    PutStreamToClipboard(FEncodingObject, stream.data());
}

void PutStreamToClipboard(const TEncoding *Encoding, const QByteArray &Bytes)
{
    // The text keeps a byte-order mark the export wrote at its start.
    const QByteArray preamble = Encoding->GetPreamble();
    // For UTF-8 the mark is the three bytes EF BB BF. They are cut off before decoding and put
    // back as the one character U+FEFF.
    const bool marked = !preamble.isEmpty() && Bytes.startsWith(preamble);
    PutTextToClipboard((marked ? QString(QChar(0xFEFF)) : QString())
                       + Encoding->GetString(marked ? Bytes.mid(preamble.size()) : Bytes));
}

bool TruncateStream(QIODevice &Stream, qint64 Size)
{
    // A file can also grow by resize, while the truncate of a buffer ignores a size beyond its
    // end. A device of any other kind is left alone and gives false.
    if (auto *file = qobject_cast<QFileDevice *>(&Stream))
        return file->resize(Size);
    if (auto *buffer = qobject_cast<QBuffer *>(&Stream)) {
        buffer->buffer().truncate(Size);
        return true;
    }
    return false;
}

void PutTextToClipboard(const QString &Text)
{
    if (!setClipboardText(Text))
        throw EInvalidOperation(QStringLiteral("The clipboard cannot be reached."));
}

} // namespace tabulix
