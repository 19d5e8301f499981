#pragma once

// The base of every data exporter: the source (a dataset, or a data grid and
// its dataset), the field and table mappings, the output settings, the
// options saved with component streaming, and the expression functions an
// exporter answers for the expression evaluator.

#include "platform/classes/Component.h"
#include "platform/classes/Persistent.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StagedFiles.h"
#include "wzcommon/dataexport/wzDBGridCellParams.h"
#include "wzcommon/dataexport/wzFieldMappings.h"
#include "wzcommon/dataexport/wzTableMappings.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QBuffer;
class QFile;
class QIODevice;
class QTextStream;

namespace tabulix {

class IwzExportGrid;
class TDataSet;
class TEncoding;
class TField;
class TStringList;
class TWZDBStats;
class TWZExport;

enum TExportLevel { elCalcPreparation, elOpenTarget, elHeader, elTitle, elRow, elCell, elFooter, elTotals };
enum TRecordRange { rrAll, rrSelected, rrToFirst, rrToLast };
enum TErrorHandlingType { ehtCancel, ehtCancelCritical, ehtIgnore, ehtSkipFile, ehtPrompt };
enum TExportMode {
    emNone,
    emCreate,
    emReplace,
    emCreateInsert,
    emReplaceInsert,
    emEmptyInsert,
    emAppend,
    emUpdate,
    emDelete,
    emAppendUpdate
};

// The outcome of the last file export.
struct TExportResult {
    bool SkipFile = false;
    bool Cancel = false;
    bool DropTargetAll = false;
    bool EmptyTargetAll = false;
    bool Fail = false;
    quint32 ErrRow = 0;
    QString ErrorMessage;
    // What the run wrote otherwise than it stands, each said once.
    QStringList Warnings;
};

using TExportNotifyEvent = std::function<void(TWZExport *Sender)>;
using TBeforeDropTargetEvent = std::function<void(TWZExport *Sender, const QString &TargetName,
                                                  TExportMode &ExportMode, bool &Skip, bool &Cancel, bool &YesToAll)>;
using TBeforeEmptyTargetEvent = TBeforeDropTargetEvent;
using TOnErrorEvent =
    std::function<void(TWZExport *Sender, const QString &ErrorMessage, TExportLevel ExportLevel,
                       const QString &TargetName, bool &SkipRow, bool &SkipFile, bool &Cancel, bool &Handled)>;

// What an expression evaluation gave.
struct TExportEvalResult {
    QString Value;
    quint16 ResultType = vkNone;
    bool Cancelled = false;
    QString Error; // the "CalcErr-" text when the evaluation failed
};

class TWZExport : public TPersistent {
    Q_OBJECT
public:
    // A member type: the string grid has an event type of this name too.
    using TGetCellParamsEvent = std::function<void(TWZExport *Sender, int MappingIndex, TDBGridCellParams &Params)>;

    Q_PROPERTY(int CriticalErrorCount READ CriticalErrorCount WRITE SetCriticalErrorCount)
    Q_PROPERTY(QString RecordLogFileName READ RecordLogFileName WRITE SetRecordLogFileName)
    Q_PROPERTY(QString BadRecordLogFileName READ BadRecordLogFileName WRITE SetBadRecordLogFileName)
    Q_PROPERTY(QString RecordLogExpression READ RecordLogExpression WRITE SetRecordLogExpression)
    Q_PROPERTY(QString BadRecordLogExpression READ BadRecordLogExpression WRITE SetBadRecordLogExpression)
    Q_PROPERTY(tabulix::TFieldMappingsTargetBuilding FieldMappingsTargetBuilding READ FieldMappingsTargetBuilding
                   WRITE SetFieldMappingsTargetBuilding)
    Q_PROPERTY(tabulix::TErrorHandlingType ErrorHandlingType READ ErrorHandlingType WRITE SetErrorHandlingType)
    Q_PROPERTY(bool AppendRecordLogFile READ AppendRecordLogFile WRITE SetAppendRecordLogFile)
    Q_PROPERTY(bool AppendBadRecordLogFile READ AppendBadRecordLogFile WRITE SetAppendBadRecordLogFile)
    Q_PROPERTY(bool PromptDropTarget READ PromptDropTarget WRITE SetPromptDropTarget)
    Q_PROPERTY(bool PromptEmptyTarget READ PromptEmptyTarget WRITE SetPromptEmptyTarget)
    Q_PROPERTY(tabulix::TExportMode ExportMode READ ExportMode WRITE SetExportMode)
    Q_PROPERTY(tabulix::TRecordRange RecordRange READ RecordRange WRITE SetRecordRange)
    Q_PROPERTY(int DestCols READ DestCols WRITE SetDestCols)
    Q_PROPERTY(bool IncludeColHeaders READ IncludeColHeaders WRITE SetIncludeColHeaders)
    Q_PROPERTY(bool IncludeMemo READ IncludeMemo WRITE SetIncludeMemo)
    Q_PROPERTY(bool BytesAsHexStr READ BytesAsHexStr WRITE SetBytesAsHexStr)
    Q_PROPERTY(bool IncludeInvisibleColumns READ IncludeInvisibleColumns WRITE SetIncludeInvisibleColumns)
    Q_PROPERTY(bool TrimTrailingSpaces READ TrimTrailingSpaces WRITE SetTrimTrailingSpaces)
    Q_PROPERTY(int AlternateRowColor READ AlternateRowColor WRITE SetAlternateRowColor)
    Q_PROPERTY(tabulix::TFieldMappings *Mappings READ Mappings WRITE SetMappings)
    Q_PROPERTY(tabulix::TFieldMappings *MappingsOverride READ StreamedMappingsOverride WRITE SetMappingsOverrideCopy)
    Q_PROPERTY(tabulix::TTableMappings *TableMappings READ StreamedTableMappings WRITE SetTableMappings)
    Q_PROPERTY(int MaxRows READ MaxRows WRITE SetMaxRows)
    Q_PROPERTY(QString Encoding READ Encoding WRITE SetEncoding)
    Q_PROPERTY(QString LineTerminator READ LineTerminator WRITE SetLineTerminator)
    Q_PROPERTY(bool IncludeBOM READ IncludeBOM WRITE SetIncludeBOM)
    Q_PROPERTY(QString StepNo READ StepNo WRITE SetStepNo)
    Q_PROPERTY(qint64 StartStreamPos READ StartStreamPos WRITE SetStartStreamPos)
    Q_PROPERTY(qint64 CurrentStreamPos READ CurrentStreamPos)
    Q_PROPERTY(int StatInterval READ StatInterval WRITE SetStatInterval)
    Q_PROPERTY(QString TimeFormat READ TimeFormat WRITE SetTimeFormat)
    Q_PROPERTY(QString DateFormat READ DateFormat WRITE SetDateFormat)
    Q_PROPERTY(QString DateTimeFormat READ DateTimeFormat WRITE SetDateTimeFormat)
    Q_PROPERTY(QString TimeStampFormat READ TimeStampFormat WRITE SetTimeStampFormat)
    Q_PROPERTY(QString FloatFormat READ FloatFormat WRITE SetFloatFormat)
    Q_PROPERTY(bool AppendTimestamp READ AppendTimestamp WRITE SetAppendTimestamp)
    Q_PROPERTY(bool UseGUIViewSettings READ UseGUIViewSettings WRITE SetUseGUIViewSettings)
    Q_PROPERTY(bool SingleRow READ SingleRow WRITE SetSingleRow)
public:
    TWZExport();
    ~TWZExport() override;

    // A new exporter of this one's own class, with its defaults.
    virtual std::unique_ptr<TWZExport> CreateInstance() const = 0;
    // The display name of the format.
    virtual QString GetDescription() const = 0;

    // From another exporter: RecordRange, the field mappings, DestCols,
    // IncludeColHeaders and IncludeMemo; any other source is rejected.
    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;

    // Builds the default mappings, validates given ones, prepares their
    // expressions and merges the override; once per change of the mappings.
    virtual void CheckMappings();
    virtual void ApplyMappingsOverride();
    virtual void CheckTableMappings();
    virtual void UpdateEncoding();

    // The saved options (every published property) through a wrapper
    // component. Loading restores all of them.
    void SaveToStream(QIODevice &stream) const;
    void SaveToFile(const QString &fileName) const;
    void LoadFromStream(QIODevice &stream);
    void LoadFromFile(const QString &fileName);

    // ---- published properties
    int CriticalErrorCount() const { return FCriticalErrorCount; }
    void SetCriticalErrorCount(int value) { FCriticalErrorCount = value; }
    QString RecordLogFileName() const { return FRecordLogFileName; }
    void SetRecordLogFileName(const QString &value) { FRecordLogFileName = value; }
    QString BadRecordLogFileName() const { return FBadRecordLogFileName; }
    void SetBadRecordLogFileName(const QString &value) { FBadRecordLogFileName = value; }
    QString RecordLogExpression() const { return FRecordLogExpression; }
    void SetRecordLogExpression(const QString &value) { FRecordLogExpression = value; }
    QString BadRecordLogExpression() const { return FBadRecordLogExpression; }
    void SetBadRecordLogExpression(const QString &value) { FBadRecordLogExpression = value; }
    TFieldMappingsTargetBuilding FieldMappingsTargetBuilding() const { return FFieldMappingsTargetBuilding; }
    void SetFieldMappingsTargetBuilding(TFieldMappingsTargetBuilding value) { FFieldMappingsTargetBuilding = value; }
    TErrorHandlingType ErrorHandlingType() const { return FErrorHandlingType; }
    void SetErrorHandlingType(TErrorHandlingType value) { FErrorHandlingType = value; }
    bool AppendRecordLogFile() const { return FAppendRecordLogFile; }
    void SetAppendRecordLogFile(bool value) { FAppendRecordLogFile = value; }
    bool AppendBadRecordLogFile() const { return FAppendBadRecordLogFile; }
    void SetAppendBadRecordLogFile(bool value) { FAppendBadRecordLogFile = value; }
    bool PromptDropTarget() const { return FPromptDropTarget; }
    void SetPromptDropTarget(bool value) { FPromptDropTarget = value; }
    bool PromptEmptyTarget() const { return FPromptEmptyTarget; }
    void SetPromptEmptyTarget(bool value) { FPromptEmptyTarget = value; }
    TExportMode ExportMode() const { return FExportMode; }
    void SetExportMode(TExportMode value) { FExportMode = value; }
    TRecordRange RecordRange() const { return FRecordRange; }
    void SetRecordRange(TRecordRange value) { FRecordRange = value; }
    int DestCols() const { return FDestCols; }
    // Values below 1 become 1.
    void SetDestCols(int value) { FDestCols = value < 1 ? 1 : value; }
    bool IncludeColHeaders() const { return FIncludeColHeaders; }
    void SetIncludeColHeaders(bool value) { FIncludeColHeaders = value; }
    bool IncludeMemo() const { return FIncludeMemo; }
    void SetIncludeMemo(bool value) { FIncludeMemo = value; }
    bool BytesAsHexStr() const { return FBytesAsHexStr; }
    void SetBytesAsHexStr(bool value) { FBytesAsHexStr = value; }
    bool IncludeInvisibleColumns() const { return FIncludeInvisibleColumns; }
    void SetIncludeInvisibleColumns(bool value) { FIncludeInvisibleColumns = value; }
    bool TrimTrailingSpaces() const { return FTrimTrailingSpaces; }
    void SetTrimTrailingSpaces(bool value) { FTrimTrailingSpaces = value; }
    TColor AlternateRowColor() const { return FAlternateRowColor; }
    void SetAlternateRowColor(TColor value) { FAlternateRowColor = value; }
    TFieldMappings *Mappings() const { return FMappings.get(); }
    // Copies the given mappings (none: clears them) and checks them again.
    void SetMappings(const TFieldMappings *value);
    // None until one is set.
    TFieldMappings *MappingsOverride() const { return FMappingsOverride.get(); }
    // Takes the collection over; it is freed with the exporter.
    void SetMappingsOverride(TFieldMappings *value);
    // None until one is set or CheckTableMappings runs.
    TTableMappings *TableMappings() const { return FTableMappings.get(); }
    // Copies the given table mappings (none: clears them) and checks them.
    void SetTableMappings(const TTableMappings *value);
    int MaxRows() const { return FMaxRows; }
    void SetMaxRows(int value) { FMaxRows = value; }
    QString Encoding() const { return FEncoding; }
    void SetEncoding(const QString &value);
    const TEncoding *EncodingObject() const { return FEncodingObject; }
    QString LineTerminator() const { return FLineTerminator; }
    virtual void SetLineTerminator(const QString &value);
    bool IncludeBOM() const { return FIncludeBOM; }
    void SetIncludeBOM(bool value) { FIncludeBOM = value; }
    QString StepNo() const { return FStepNo; }
    // Trimmed; blank becomes "1".
    void SetStepNo(const QString &value);
    qint64 StartStreamPos() const { return FStartStreamPos; }
    void SetStartStreamPos(qint64 value) { FStartStreamPos = value; }
    qint64 CurrentStreamPos() const { return FCurrentStreamPos; }
    int StatInterval() const { return FStatInterval; }
    void SetStatInterval(int value) { FStatInterval = value; }
    QString TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(const QString &value) { FTimeFormat = value; }
    QString DateFormat() const { return FDateFormat; }
    void SetDateFormat(const QString &value) { FDateFormat = value; }
    QString DateTimeFormat() const { return FDateTimeFormat; }
    void SetDateTimeFormat(const QString &value) { FDateTimeFormat = value; }
    QString TimeStampFormat() const { return FTimeStampFormat; }
    void SetTimeStampFormat(const QString &value) { FTimeStampFormat = value; }
    QString FloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(const QString &value) { FFloatFormat = value; }
    bool AppendTimestamp() const { return FAppendTimestamp; }
    void SetAppendTimestamp(bool value) { FAppendTimestamp = value; }
    bool UseGUIViewSettings() const { return FUseGUIViewSettings; }
    void SetUseGUIViewSettings(bool value) { FUseGUIViewSettings = value; }
    bool SingleRow() const { return FSingleRow; }
    void SetSingleRow(bool value) { FSingleRow = value; }

    // ---- public, unsaved
    TWZExport *Parent() const { return FParent; }
    void SetParent(TWZExport *value) { FParent = value; }
    IwzExportGrid *DBGrid() const { return FDBGrid; }
    // Also takes the grid's dataset as the source.
    void SetDBGrid(IwzExportGrid *value);
    TDataSet *SrcDataset() const { return FSrcDataset; }
    void SetSrcDataset(TDataSet *value) { FSrcDataset = value; }
    int RowsExported() const { return FRowsExported; }
    // The number of the source record being written, from 1.
    quint32 SourceRowNo() const { return FSourceRowNo; }
    bool InProgress() const { return FInProgress; }
    void SetInProgress(bool value) { FInProgress = value; }
    const TExportResult &ExportResult() const { return FExportResult; }
    // Adds a warning to the run's result, unless it is there already.
    void AddWarning(const QString &Warning);
    QString ExportFileName() const { return FExportFileName; }
    int MultiExportItemIndex() const { return FMultiExportItemIndex; }
    void SetMultiExportItemIndex(int value) { FMultiExportItemIndex = value; }
    bool UseBaseStream() const { return FUseBaseStream; }
    void SetUseBaseStream(bool value) { FUseBaseStream = value; }
    bool UseMemoryStream() const { return FUseMemoryStream; }
    void SetUseMemoryStream(bool value) { FUseMemoryStream = value; }
    int MemoryStreamFlushSize() const { return FMemoryStreamFlushSize; }
    void SetMemoryStreamFlushSize(int value) { FMemoryStreamFlushSize = value; }
    QObject *DocumentRef() const { return FDocumentRef; }
    void SetDocumentRef(QObject *value) { FDocumentRef = value; }
    QTextStream *LogFileWriter() const { return FLogFileWriter; }
    void SetLogFileWriter(QTextStream *value) { FLogFileWriter = value; }
    bool MultipleToOneFile() const { return FMultipleToOneFile; }

    TExportNotifyEvent OnAfterWriteHeader;
    TExportNotifyEvent OnAfterWriteRow;
    TExportNotifyEvent OnBeforeWriteFooter;
    TBeforeDropTargetEvent BeforeDropTarget;
    TBeforeEmptyTargetEvent BeforeEmptyTarget;
    TOnErrorEvent OnError;
    TGetCellParamsEvent OnGetCellParams;

    // ---- the run
    // Writes the records into the stream (not owned).
    virtual void ExportToStream(QIODevice &stream);
    // Writes the records into the file; FileName receives the name with its
    // time stamp. An existing file is replaced only when the run succeeds,
    // and a continued one is left as it was when it does not.
    virtual void ExportToFile(QString &FileName);
    // Exports into the clipboard as text.
    void Export2Clipboard();
    // The template of a run: header, title, records, totals, footer.
    virtual void ExportData();
    TExportLevel ExportLevel() const { return FExportLevel; }
    // The appending modes this exporter can continue an existing file in;
    // any other one on an existing file is refused before it is opened.
    virtual QList<TExportMode> ContinuableModes() const { return {}; }
    bool Appending() const { return FAppending; }
    // The error policy (see ErrorHandlingType) for errors during the run and
    // outside it.
    virtual void HandleRowError(const QString &ErrorMessage, const QString &TargetName, quint32 RowNo,
                                bool &SkipRecord, bool CanRaise);
    virtual void HandleError(const QString &ErrorMessage, const QString &TargetName, bool CanRaise);
    int ErrorCount() const { return FErrorCount; }
    // The clock of time stamps in file names.
    std::function<TDateTime()> Clock;

    // ---- expressions and the functions an exporter answers
    // Creates the calculator when there is none; true when it did.
    bool CreateCalculator();
    TWzCalculator *Calculator() const { return FCalculator.get(); }
    void FreeCalculator();
    TWZDBStats *Stats() const { return FStats.get(); }
    // Evaluates with the calculator (which must exist): a text holding
    // "vez_expr" as text with embedded calls, else as one expression.
    TExportEvalResult Evaluate(const QString &Expression);
    virtual void GetFunctionParamCount(const QString &FunctionName, qint32 &FunctionParamCount,
                                       TFunctionParamDefs &FunctionParamDefs);
    virtual void GetFunctionValue(const QString &FunctionName, const TFunctionParams &FunctionParams,
                                  TFunctionValue &FunctionValue, bool &CancelCalcExpression, QString &ErrMsg);
    // Types the source expressions of a mapping set; raises MapErr-00003 for
    // one that cannot be evaluated.
    void InitializeFieldMappingExpressions(TFieldMappings &AMappings);
    // Registers the running aggregates that the calls read (replacing the
    // aggregates the exporter had).
    void PrepareStats(const TFunctionDescrs &Calls);

protected:
    // The parts of CheckMappings that exporters with their own default
    // mappings share: whether a check is due (mappings not checked, source
    // open); one mapping per shown grid column or dataset field, a column
    // giving its caption as target name unless FieldNamesAsTargets; and the
    // end of every check (expressions, overrides, the checked mark).
    bool MappingsNeedCheck() const;
    void AddDefaultMappings(bool FieldNamesAsTargets);
    void FinishCheckMappings();
    void SetEncodingName(const QString &value) { FEncoding = value; }
    // Where the next table of a multi-table export continues the file, for
    // exporters that assemble their output away from the run's stream.
    void SetCurrentStreamPos(qint64 value) { FCurrentStreamPos = value; }
    // The end of a document: frees the calculator and, in a multi-table
    // export into one file, keeps the output position unless this is the
    // last table.
    void FinishTableOutput();
    // Adds the function calls of an expression (or of a text with embedded
    // expressions) to Calls; the calculator must exist.
    void CollectFunctionCalls(const QString &Text, TFunctionDescrs &Calls) const;

    // The steps of a run an exporter fills in.
    virtual void PrepareAppend(QIODevice & /*stream*/) {}
    // Expressions of the exporter's own, beside the mappings', whose
    // aggregate calls run from the first record on.
    virtual QStringList OwnExpressions() const { return {}; }
    virtual void WriteHeader() {}
    virtual void WriteTitle() {}
    // One record (or the totals row, at level elTotals): computes the text
    // and look of every cell into CellParams and hands it to WriteCell.
    virtual void WriteRecord(bool KeepBuffered, bool UpdateAggregates);
    // One cell of the record; GridColumn is the bound grid's column, -1 for
    // an expression or without a grid.
    virtual void WriteCell(int /*GridColumn*/, int /*MappingIndex*/, bool /*Totals*/) {}
    // Writes the cell into the mapping's target file, when it has one;
    // FileName receives the file's name.
    virtual void WriteFieldFile(int GridColumn, int MappingIndex, QString &FileName);
    // The folder the export writes into: the export file's folder, or the
    // current folder for an export to a stream.
    QString ExportFolder() const;
    // The path of a file that a mapping, the data or a template names inside
    // the export folder; a name that is absolute, climbs out with "..", or
    // leads through a symbolic link to a place outside raises ExpErr-00007.
    QString FilePathInExportFolder(const QString &Name) const;
    virtual void WriteTotals() { WriteRecord(false, true); }
    virtual void WriteFooter() {}
    virtual void RestoreRowState();
    virtual void OpenRow() {}
    // Exporters that read the records twice (to measure or to collect
    // pictures first) cannot run on a forward-only source.
    virtual bool VisitsRecordsTwice() const { return false; }
    virtual void CloseRow() {}

    // Output helpers.
    void WriteString(const QString &Text);
    // Bytes as they stand, to the buffer or the output like WriteString.
    void WriteBytes(const QByteArray &Bytes);
    // The encoding of the output without a name (the name stays as it is).
    void SetEncodingObject(const TEncoding *value) { FEncodingObject = value; }
    void PutLine(const QString &Text);
    void WriteBOM();
    void FlushMemoryStream(bool Force);
    void CopyMemoryStream(QIODevice &Target);
    // The end of a record's output: unless KeepBuffered, the buffer is
    // flushed, at once under the policies that drop failing records.
    void FinishRecordOutput(bool KeepBuffered);
    qint64 GetOutputPosition() const;
    bool IsTitleRowWritten() const;
    int GetColumnWidth(int MappingIndex) const;
    // The bound grid's column of a mapping's source field; -1 for an
    // expression, without a grid or when no column shows the field.
    int MappingGridColumn(int MappingIndex) const;
    // The text of one value: the field's (formatted) text, or the mapping's
    // expression evaluated when there is no field.
    QString GetFieldText(const TField *Field, int MappingIndex);
    // Whether GetFieldText gives a field of the type its AsString, cut of
    // trailing blanks where TrimsTrailingSpaces says so: no bytes or memo
    // shown by their display text, no date format of the export's own.
    bool GivesFieldString(TFieldType Type) const;
    bool TrimsTrailingSpaces(TFieldType Type) const;
    // A real number's text with every place the value has, in place of a
    // text that only shows it to the usual 15 digits; a text formatted or
    // changed otherwise stays as it is.
    static QString ExactFloatText(const TField *Field, const QString &Text);
    void SetExportLevel(TExportLevel value) { FExportLevel = value; }
    bool ExportOnlyFieldFiles() const { return FExportOnlyFieldFiles; }
    // Where a file beside the target (a schema file, a field file) is to be
    // written. While a file export runs it is a work file that takes its
    // name only when the target does; KeepContent starts it with the old
    // file's bytes.
    QString SideFilePath(const QString &FileName, bool KeepContent = false);
    // Makes a folder for files beside the target. While a file export runs
    // a missing folder is made under a work name and takes its name only
    // when the target does. Raises EFOpenError when it cannot be made.
    void MakeSideFolder(const QString &Folder);
    void SetAppendingWriteHeader(bool value) { FAppendingWriteHeader = value; }
    void SetAppendingWriteTitle(bool value) { FAppendingWriteTitle = value; }
    void SetRowsExported(int value) { FRowsExported = value; }
    QIODevice *OutputStream() const { return FOutput; }
    // The parameters of the cell being written; one object for the run.
    TDBGridCellParams &CellParams() { return *FCellParams; }
    const TDBGridCellParams &CellParams() const { return *FCellParams; }
    // Widths that cut or pad cell texts: one line per mapping, or lines of
    // "field=width". Created on demand; none until then.
    TStringList *ColSizes() const { return FColSizes.get(); }
    TStringList &EnsureColSizes();
    // Unstyled cells take the screen's menu font; exporters that style their
    // cells themselves clear it.
    bool InitializeCellFont() const { return FInitializeCellFont; }
    void SetInitializeCellFont(bool value) { FInitializeCellFont = value; }
    // The field of a grid column or of the mapping's source name; none for
    // an expression mapping.
    TField *CellField(int GridColumn, int MappingIndex) const;
    // Whether the run writes a cell for the mapping: it has a target name
    // and is neither computed by the target nor an auto-increment column.
    bool HasCell(int MappingIndex) const;
    // The data type of a cell's value: the computed type for an expression
    // mapping and the totals row (Field none), else its field's type.
    TFieldType CellDataType(int GridColumn, int MappingIndex, bool Totals, const TField *&Field) const;
    bool RunInProgressForFlush() const;
    // Finds the grid column (or, without a grid, the field) of a mapping's
    // source name and keeps the name found; raises ExpErr-00006. A field
    // found in the source dataset is kept for the next records while the
    // mapping's name and the dataset's fields stay.
    void ResolveMappingField(TFieldMapping &Mapping, int MappingIndex, int &GridColumn, TField *&Field) const;

    // The external functions the calculator knows; exporters may add theirs.
    virtual QString ExternalFunctionNames() const;
    void SetExportFileName(const QString &value) { FExportFileName = value; }

    // The records the run visits by RecordRange, each written by ExportRow
    // (level, row number, WriteRecord, errors, record log) and followed by
    // AfterRow; the dataset's position is kept unless it is forward-only.
    void ExportRecords();
    void ExportRow();
    // Visits the records RecordRange chooses, in its order, until Done says
    // so; the dataset's position and controls come back afterwards, also on
    // failure, unless the source is forward-only or a parent runs it.
    void VisitRecords(const std::function<bool()> &Done, const std::function<void()> &Visit);
    // Ends a file export before anything is written: cancel and fail set,
    // with the message.
    void FailExport(const QString &Message);

private:
    // Refuses a forward-only source for a run that must go back on it.
    void CheckForwardOnlySource() const;
    // The bytes a record's cells write, gathered while the record's cells
    // are written to the memory buffer and written there in one piece; they
    // count as written to it throughout.
    bool CollectsCellBytes() const { return FCollectingCells; }
    void WriteCollectedCells();
    // Writes the gathered bytes out when a write of its own would have
    // flushed the memory buffer here.
    void FlushCollectedCellsIfDue();
    void ApplyColumnSize(int MappingIndex, const TField *Field);
    // Memos left out and binary values, shown by their display text.
    bool ShowsBytesOrMemoAs(TFieldType Type) const;
    // The export's own format for values of a date type; empty for others.
    const QString &DateFormatOf(TFieldType Type) const;
    void AfterRow();
    void WriteLogLine(bool bad, const QString &message);
    QString LogExpressionText(const QString &expression, const QString &message) const;
    void ResetRunBuffers();
    // Streaming creates the optional collections on demand for reading.
    TFieldMappings *StreamedMappingsOverride() const;
    void SetMappingsOverrideCopy(const TFieldMappings *value);
    TTableMappings *StreamedTableMappings() const;
    void EnsureTableMappings() const;
    void AggregateValue(const QString &name, int groupLevel, const QString &fieldName, const QString &condition,
                        TFunctionValue &out) const;
    void RunQueryRes(const QString &sql, TFunctionValue &out) const;
    // The picture and loop functions of HTML templates: their parameter
    // types, and the text the HTML exporter takes apart.
    static void CheckTemplateFunctionParams(const QString &name, const TFunctionParams &p);
    static QString TemplateFunctionText(const QString &name, const TFunctionParams &p);
    // Refuses anything but one statement that only reads rows.
    static void CheckReadOnlyQuery(const QString &sql, TDBDrv drv);
    // Registers the aggregates of the calls under ParentIndex (which follows
    // the parent when registrations move it); with WalkConditions, also those
    // inside the conditions of the _ex calls. Gives the condition to walk next
    // and its parent.
    void RegisterAggregateCalls(const TFunctionDescrs &Calls, int &ParentIndex, bool WalkConditions,
                                QString &NextCondition, int &NextParent);

    int FCriticalErrorCount = 20;
    QString FRecordLogFileName;
    QString FBadRecordLogFileName;
    QString FRecordLogExpression;
    QString FBadRecordLogExpression;
    TFieldMappingsTargetBuilding FFieldMappingsTargetBuilding = fmbAuto;
    TErrorHandlingType FErrorHandlingType = ehtCancel;
    bool FAppendRecordLogFile = false;
    bool FAppendBadRecordLogFile = false;
    bool FPromptDropTarget = true;
    bool FPromptEmptyTarget = true;
    TExportMode FExportMode = emCreateInsert;
    TRecordRange FRecordRange = rrAll;
    int FDestCols = 1;
    bool FIncludeColHeaders = true;
    bool FIncludeMemo = true;
    bool FBytesAsHexStr = true;
    bool FIncludeInvisibleColumns = false;
    bool FTrimTrailingSpaces = false;
    TColor FAlternateRowColor = clNone;
    std::unique_ptr<TFieldMappings> FMappings;
    mutable std::unique_ptr<TFieldMappings> FMappingsOverride;
    mutable std::unique_ptr<TTableMappings> FTableMappings;
    int FMaxRows = -1;
    QString FEncoding;
    const TEncoding *FEncodingObject = nullptr;
    QString FLineTerminator = QStringLiteral("\r\n");
    bool FIncludeBOM = true;
    QString FStepNo = QStringLiteral("1");
    qint64 FStartStreamPos = 0;
    qint64 FCurrentStreamPos = 0;
    int FStatInterval = 100;
    QString FTimeFormat;
    QString FDateFormat;
    QString FDateTimeFormat;
    QString FTimeStampFormat;
    QString FFloatFormat;
    bool FAppendTimestamp = false;
    bool FUseGUIViewSettings = true;
    bool FSingleRow = false;

    TWZExport *FParent = nullptr;
    IwzExportGrid *FDBGrid = nullptr;
    TDataSet *FSrcDataset = nullptr;
    int FRowsExported = 0;
    bool FInProgress = false;
    TExportResult FExportResult;
    QString FExportFileName;
    int FMultiExportItemIndex = -1;
    bool FUseBaseStream = true;
    bool FUseMemoryStream = true;
    int FMemoryStreamFlushSize = 8000;
    QObject *FDocumentRef = nullptr;
    QTextStream *FLogFileWriter = nullptr;
    bool FMultipleToOneFile = false;

    std::unique_ptr<TDBGridCellParams> FCellParams;
    std::unique_ptr<TStringList> FColSizes;
    bool FInitializeCellFont = true;
    std::unique_ptr<TWzCalculator> FCalculator;
    std::unique_ptr<TWZDBStats> FStats;

    TExportLevel FExportLevel = elCalcPreparation;
    quint32 FSourceRowNo = 0;
    int FErrorCount = 0;
    bool FAppending = false;
    bool FAppendingWriteHeader = false;
    bool FAppendingWriteTitle = false;
    bool FExportOnlyFieldFiles = false;
    TStagedFiles FSideFiles;
    bool FStagingSideFiles = false;
    QIODevice *FOutput = nullptr;
    std::unique_ptr<QBuffer> FBuffer;
    std::string FCellBytes;
    bool FCollectingCells = false;
    struct TResolvedField {
        const TDataSet *DataSet = nullptr;
        quint64 Generation = 0;
        QString Name;
        TField *Field = nullptr;
    };
    mutable std::vector<TResolvedField> FResolvedFields; // by mapping index
    QString FLastExportFileName;
    std::unique_ptr<QFile> FRecordLog;
    std::unique_ptr<QFile> FBadRecordLog;
};

// Raised when an error cancels an export; it passes through the run to the
// caller unchanged.
class EExportCancelled : public Exception {
public:
    using Exception::Exception;
};

// Carries an exporter through component streaming.
class TExportWrapper : public TComponent {
    Q_OBJECT
    Q_PROPERTY(tabulix::TWZExport *WZExport READ WZExport)
public:
    explicit TExportWrapper(TWZExport *exporter);
    TWZExport *WZExport() const { return FWZExport; }

private:
    TWZExport *FWZExport;
};

// A text table read through the text driver.
bool IsAsciiTableDataset(const TDataSet *DataSet);
// Equal, or both InterBase/Firebird, or both SQL Server/SQL Server Compact.
bool SameDbDriverFamily(TDBDrv Drv1, TDBDrv Drv2);
// Fills ColSizes with "field=width" lines holding the longest text of each
// character field over all records. Without the force flag only for file
// formats under 1000 records; *ColSizes stays null when nothing was listed.
// The caller keeps the dataset position.
void CalcColumnSizes(TDBDrv Drv, TDataSet *DataSet, bool Force, std::unique_ptr<TStringList> &ColSizes);
// The clipboard as text: the bytes decoded with the encoding (a byte-order
// mark at their start stays as the text's first character), or the text.
void PutStreamToClipboard(const TEncoding *Encoding, const QByteArray &Bytes);
void PutTextToClipboard(const QString &Text);
// A name holding a blank, a quote, a backtick, "@" or punctuation in
// double quotes, unless it already stands in them.
QString QuoteSpecialName(const QString &Name);
// The field type of a totals expression's value.
TFieldType GuessExpressionType(const QString &Text);
// The types whose cells hold numbers in the spreadsheet formats.
bool IsNumberCellType(TFieldType Type);
// Cuts a file or memory stream at Size; false for any other stream, or
// when the file cannot be cut.
bool TruncateStream(QIODevice &Stream, qint64 Size);

} // namespace tabulix
