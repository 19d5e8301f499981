#pragma once

// The report: three option components, thirteen bands, the objects on the
// page, the SQL parameters, the legacy settings of old templates and the
// undo history. The designer edits it, the engine formats it, the template
// files store it.

#include "platform/classes/Component.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportHelpers.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportParams.h"
#include "wzreport/engine/wzUndoRedo.h"

#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

class QFile;
class QIODevice;

namespace tabulix {

class TEncoding;
class TCanvas;
class TPreviewImage;
class TStrings;
class TwzPageFile;
class TWZDBStats;
class TwzReportCellPositions;

// Registers the option components, the band and the report for streaming,
// and installs the undo commands of the setters (once).
void RegisterReportModelClasses();

class TwzReportDataOptions;
class TwzReportReportOptions;
// Copies the report and data options of a stored report without loading
// its objects: from a prepared report's header (".stt" files, or a stream
// holding one), a template file or stream, or, without file and stream,
// from SourceReport. Either target may be null.
void ReadReportOptions(TWZReport *SourceReport, const QString &FileName, QIODevice *Stream,
                       TwzReportDataOptions *DataOptions, TwzReportReportOptions *ReportOptions);

// The kind of undo command a property change makes.
enum TwzPropertyCommandKind : int {
    pckInvertBoolean,
    pckInteger,
    pckSingle,
    pckString,
    pckStringList,
    pckReportFormat,
    pckDuplexMode,
    pckName,
    pckDataSourceType,
    pckDatasetType,
    pckImageType,
    pckCheckBoxType
};

// Makes the undo command that sets `propertyName` of `object` to `value`
// (by name, with the report update-locked). Null: the change is stored
// directly.
using TwzPropertyCommandFactory =
    std::function<IwzUndoRedoCommandPtr(TWZReport &report, TComponent *object, TwzPropertyCommandKind kind,
                                        const QString &propertyName, const QVariant &value)>;

// The command classes install their factory once; the scope replaces it for
// its lifetime.
void SetPropertyCommandFactory(TwzPropertyCommandFactory factory);
const TwzPropertyCommandFactory &PropertyCommandFactory();
class TPropertyCommandFactoryScope {
public:
    explicit TPropertyCommandFactoryScope(TwzPropertyCommandFactory factory);
    ~TPropertyCommandFactoryScope();
    TPropertyCommandFactoryScope(const TPropertyCommandFactoryScope &) = delete;
    TPropertyCommandFactoryScope &operator=(const TPropertyCommandFactoryScope &) = delete;

private:
    TwzPropertyCommandFactory m_saved;
};

// Report expressions: what print scripts, highlights and colour expressions
// evaluate with. `Component` gives the context (and the name errors carry).
class IwzReportExpressions {
public:
    virtual ~IwzReportExpressions() = default;
    virtual QString ExpressionValue(const QString &sExpression, TComponent *Component) = 0;
    // 0 false, 1 true, or the number the condition gives.
    virtual long double ParseCondition(const QString &Condition, TComponent *Component) = 0;
};

struct TWarningDescr {
    qint32 WarningType = 0;
    QString ComponentName;
    QString PropertyName;
    QString ProblemName;
    qint32 ProblemPos = 0;
};
using TWarningDescrs = QList<TWarningDescr>;

struct TPropertyChangeParam {
    QString ComponentName;
    QString PropertyName;
    QString SourceValue;
    QString TargetValue;
};
using TPropertyChangeParams = QList<TPropertyChangeParam>;

struct TDoublePassAnchor {
    qint64 StreamPos = 0;
    TWZPrintable *Component = nullptr;
};
using TDoublePassAnchors = QList<TDoublePassAnchor>;

using TWZChangeEvent = std::function<void(QObject *Sender)>;

// Where the object entries of one page run in the page stream.
struct TPageSpan {
    qint64 Start = 0;
    qint64 End = 0;
};

class TWZReport : public TComponent {
    Q_OBJECT
    Q_PROPERTY(tabulix::TwzReportDataOptions *DataOptions READ DataOptions)
    Q_PROPERTY(tabulix::TwzReportReportOptions *ReportOptions READ ReportOptions)
    Q_PROPERTY(tabulix::TwzReportPageOptions *PageOptions READ PageOptions)
    Q_PROPERTY(QString DBUserName READ DBUserName WRITE SetDBUserName)
    Q_PROPERTY(QString DBPassword READ DBPassword WRITE SetDBPassword)
    Q_PROPERTY(tabulix::TwzParamList *Parameters READ Parameters)
    Q_PROPERTY(QString DBName READ DBName WRITE SetDBName)
    Q_PROPERTY(QString DSName READ DSName WRITE SetDSName)
    Q_PROPERTY(QString SortOrder READ SortOrder WRITE SetSortOrder)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(tabulix::TWZDataSourceType DataSourceType READ DataSourceType WRITE SetDataSourceType)
    Q_PROPERTY(bool Landscape MEMBER FLandscape)
    Q_PROPERTY(int RecordsPerPage MEMBER FRecordsPerPage)
    Q_PROPERTY(int Columns MEMBER FColumns)
    Q_PROPERTY(QString PaperSizeName MEMBER FPaperSizeName)
    Q_PROPERTY(bool ClearMargins MEMBER FClearMargins)
    Q_PROPERTY(float LeftMarginMM MEMBER FLeftMarginMM)
    Q_PROPERTY(float RightMarginMM MEMBER FRightMarginMM)
    Q_PROPERTY(float TopMarginMM MEMBER FTopMarginMM)
    Q_PROPERTY(float BottomMarginMM MEMBER FBottomMarginMM)
    Q_PROPERTY(float ColumnSpaceMM MEMBER FColumnSpaceMM)
    Q_PROPERTY(bool DrawBool MEMBER FDrawBool)
    Q_PROPERTY(bool EnableColumns MEMBER FEnableColumns)
    Q_PROPERTY(bool PrintIfBlank MEMBER FPrintIfBlank)
    Q_PROPERTY(bool SelectPrinter MEMBER FSelectPrinter)
    Q_PROPERTY(QString Description MEMBER FDescription)
    Q_PROPERTY(QString PrinterName MEMBER FPrinterName)
    Q_PROPERTY(QString GroupExpression MEMBER FGroupExpression)
    Q_PROPERTY(QString SubgroupExpression1 MEMBER FSubgroupExpression1)
    Q_PROPERTY(QString SubgroupExpression2 MEMBER FSubgroupExpression2)
    Q_PROPERTY(QString FontName MEMBER FFontName)
    Q_PROPERTY(int FontCharset MEMBER FFontCharset)
    Q_PROPERTY(QString DocTitle MEMBER FDocTitle)
    Q_PROPERTY(QString Author MEMBER FAuthor)
    Q_PROPERTY(QString ChangedBy MEMBER FChangedBy)
    Q_PROPERTY(QString EngineVersion MEMBER FEngineVersion)
    Q_PROPERTY(QString Format MEMBER FFormat)
    Q_PROPERTY(QString PaperSourceName MEMBER FPaperSourceName)
    Q_PROPERTY(int DuplexMode MEMBER FDuplexMode)
    Q_PROPERTY(QStringList Variables READ Variables WRITE SetVariables)
    Q_PROPERTY(int ReportMajorVersion MEMBER FReportMajorVersion)
    Q_PROPERTY(int ReportMinorVersion MEMBER FReportMinorVersion)
    Q_PROPERTY(int ReportReleaseVersion MEMBER FReportReleaseVersion)
    Q_PROPERTY(int ReportBuildVersion MEMBER FReportBuildVersion)
    Q_PROPERTY(QString ReportVersion READ GetReportVersion WRITE SetReportVersion STORED false)
public:
    explicit TWZReport(TComponent *AOwner = nullptr);
    ~TWZReport() override;

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;

    // The thirteen bands; Bands[i] has index i.
    std::array<TWZBand *, 13> Bands{};

    TwzReportDataOptions *DataOptions() const { return FDataOptions.get(); }
    TwzReportReportOptions *ReportOptions() const { return FReportOptions.get(); }
    TwzReportPageOptions *PageOptions() const { return FPageOptions.get(); }
    TwzParamList *Parameters() const { return FParameters.get(); }
    TUndoRedoManager *UndoRedoManager() const { return FUndoRedoManager.get(); }

    // An empty template's settings; objects, bands, parameters and the
    // legacy data-source fields stay.
    void SetToDefaults();
    // Deletes every object, empties the undo history, recreates the
    // parameter list, frees an owned external stream, resets, marks modified.
    void Clear();
    // At most one page-level object and no band objects, except that the
    // page footer may hold exactly one.
    bool IsEmpty() const;

    void BeginUpdate();
    void EndUpdate();
    int LockCount() const { return FLockCount; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value);

    // Undo mode, switched on while the designer is open.
    void LoadBuilder();
    void UnloadBuilder();
    bool UseUndoRedo() const { return FUseUndoRedo; }
    bool CanUndo() const { return !FUndoRedoManager->UndoList().isEmpty(); }
    bool CanRedo() const { return !FUndoRedoManager->RedoList().isEmpty(); }
    bool Undoing() const { return FUndoing; }
    bool Redoing() const { return FRedoing; }
    // Undo or redo the last command group; callers ask CanUndo/CanRedo first.
    void Undo();
    void Redo();

    // Runs a property change through an undo command when undo is on and
    // the report is not locked, then fires OnChange for Sender. False when
    // the caller has to store the value itself.
    // Whether property changes go through undo commands now.
    bool RecordsCommands() const;
    bool ExecPropertyCommand(TComponent *Sender, TwzPropertyCommandKind Kind, const QString &PropertyName,
                             const QVariant &Value);

    QString BeautifyVarName(const QString &VarName) const;
    QStringList Variables() const { return FVariables.ToStringList(); }
    void SetVariables(const QStringList &Value);
    bool IsVariablesStored() const;
    QString GetReportVersion() const;
    void SetReportVersion(const QString &Value);

    void ApplyPrinterSettings(int aDuplexMode, const QString &aPaperSourceName);
    void ApplyPageSettings(const QString &aPaperSizeName);
    void ResetPrinterSettings();

    // The page size in pixels; parent-aligned labels follow the new width.
    void Sizing(int W, int H);
    int BandWidth(int BandIndex) const;
    QRect BandRect(int BandIndex) const;

    void DeleteObject(TComponent *Obj, TComponent *Parent);
    QString ResolveFolderPath(const QString &Folder) const;
    QString ResolveFilePath(const QString &FileName) const;
    // Deactivates a non-database data source first.
    [[noreturn]] void RaiseReportError(const QString &Message);
    void FreeTempResources();

    // Option component, page-level object, band or band object of that
    // name (ignoring case); null when none.
    TComponent *FindReportObject(const QString &Name) const;
    // Every name FindReportObject finds, case-folded: a new name is
    // checked against it without a search through the report per try.
    QSet<QString> ReportObjectNames() const;
    // Page-level object or band object (not bands); null when none.
    TWZPrintable *FindComponentByName(const QString &ComponentName) const;
    // The band at display position 0..12 (BandOrder).
    TWZBand *BandAtPosition(int Position) const;
    // The next or previous object in walking order: page-level objects,
    // then the bands in display order, each followed by its objects. A null
    // start stands before everything.
    TComponent *FindNextObject(TComponent *StartComponent) const;
    TComponent *FindPrevObject(TComponent *StartComponent) const;
    // The next object after (Down) or before the start whose "Text" (labels
    // only) or "HyperLink" matches, as PropertyList names them; PropertyName
    // gets the property that matched. Bands are never found.
    TComponent *FindText(TComponent *StartComponent, const QString &Text, const QStringList &PropertyList, bool Down,
                         bool MatchCase, bool WholeWord, QString &PropertyName) const;
    // Moves Obj to NewIndex (clamped) among its owner's components. With
    // undo on, every object of the owner is made again in the new order as
    // one undo step, so references to them (Obj too) no longer hold: find
    // them again by name.
    void SetObjectZOrder(TWZPrintable *Obj, int NewIndex);

    // The problems that would make the printed result wrong or empty; none
    // for a static report.
    void CollectWarnings(TWarningDescrs &WarningDescrs);
    // Rewrites the calls of obsolete function names in every expression,
    // after OnBeforeReplaceObsoleteFunctions has seen the proposals. False
    // when the handler asked to abort.
    bool ReplaceObsoleteFunctions();
    // The calls of the old upper-case function names in every expression.
    TFunctionDescrs ObsoleteFunctionCalls();
    // The property an expression listed as ListedName lives in: "FileName"
    // of file pictures is their Source, "Expression" of expression objects
    // their Text.
    static QString ExpressionPropertyName(const TComponent *Object, const QString &ListedName);

    // Expressions evaluate with the report's own calculator and functions;
    // tests may hand in other expressions instead.
    void SetExpressions(IwzReportExpressions *expressions) { FExpressions = expressions; }
    IwzReportExpressions *Expressions() const { return FExpressions; }
    // The value of an expression in the context of Component (an object of
    // the report, the report itself or none); a failing expression raises
    // with the object's name in front.
    QString ExpressionValue(const QString &sExpression, TComponent *Component);
    // 0 false, 1 true, or the number the condition gives.
    long double ParseCondition(const QString &Condition, TComponent *Component);

    // Creates and sets up the calculator when there is none; true when it
    // was created now. It lives until FreeTempResources.
    bool EnsureCalculator();
    TWzCalculator *Calculator() const { return FCalculator.get(); }
    // The calculator's handlers: parameter counts and values of the report
    // functions.
    void GetFunctionParamCount(TWzCalculator *Sender, const QString &FunctionName, qint32 &FunctionParamCount,
                               TFunctionParamDefs &FunctionParamDefs);
    virtual void GetFunctionValue(TWzCalculator *Sender, const QString &FunctionName,
                                  const TFunctionParams &FunctionParams, TFunctionValue &FunctionValue,
                                  bool &CancelCalcExpression, QString &ErrMsg);
    // Appends the calls of the functions of sFuncs (comma-terminated) made
    // by the grouping expressions and every object's expressions; true when
    // the list grew.
    bool ListReportFunctions(const QString &sFuncs, bool PartialParse, TFunctionDescrs &List, bool DeterministicParams);
    // Creates the running aggregates for the listed calls of the aggregate
    // and row-count functions, nested conditions included.
    void SetupStatistics(const TFunctionDescrs &Calls);
    TWZDBStats *DBStats() const { return FDBStats.get(); }

    // Where the walk over the records stands, kept up by page formatting.
    int PageRecNo() const { return FPageRecNo; }
    void SetPageRecNo(int value) { FPageRecNo = value; }
    // Level 1 to 3.
    int GroupRecNo(int Level) const;
    void SetGroupRecNo(int Level, int value);
    // Moves the record number of every group level by Delta, as the walk
    // steps a record forward or back.
    void MoveGroupRecNos(int Delta);
    int GroupNumber(int Level) const;
    void SetGroupNumber(int Level, int value);
    // Formatting needs a second pass, and the second pass is running.
    bool DoublePass() const { return FDoublePass; }
    void SetDoublePass(bool value) { FDoublePass = value; }
    bool FinalPass() const { return FFinalPass; }
    void SetFinalPass(bool value) { FFinalPass = value; }
    // The places in the page stream the second pass completes, and the
    // objects whose values wait for it.
    TDoublePassAnchors &DoublePassAnchors() { return FDoublePassAnchors; }
    QList<TWZPrintable *> &DoublePassComponents() { return FDoublePassComponents; }
    // Drops a destroyed object from the second-pass lists.
    void ForgetDoublePassObject(TWZPrintable *Object);

    // Templates, in the text or the binary form. Loading detects the form
    // (and the encoding from a byte-order mark, else Encoding, else ANSI);
    // saving writes the form of the report options' Format. A file is
    // written to a temporary file beside it and renamed.
    void LoadFromFile(const QString &FileName, const TEncoding *Encoding = nullptr);
    void LoadFromStream(QIODevice &Stream, const TEncoding *Encoding = nullptr);
    void SaveToFile(const QString &FileName, const TEncoding *Encoding = nullptr);
    void SaveToStream(QIODevice &Stream, const TEncoding *Encoding = nullptr);
    // The template in text form; setting it loads a text-form template.
    QString AsText() { return GetAsText(); }
    void SetAsText(const QString &Value);
    QString GetAsText();

    // Prepared reports. HeaderToStream writes the header at the stream's
    // position; HeaderFromStream reads it from position 0 into the report
    // (Skip: only steps over it), making the report static; HeaderFromFile
    // reads a file's header; SaveStaticReport saves the formatted pages
    // with a new header, to a temporary file beside the target first.
    // The engine version whose layout the pages are in: the prepared
    // report's own, or this engine's for pages it formatted.
    QString PageLayoutVersion() const;
    void HeaderToStream(QIODevice &Stream);
    void HeaderFromStream(QIODevice &Stream, bool Skip);
    void HeaderFromFile(const QString &FileName);
    void SaveStaticReport(const QString &FileName);
    // Whether Entered opens the prepared report: true without a password.
    // StaticPassword holds a password given here until the header is
    // written, then its one-way verifier; the check compares in constant
    // time either way.
    bool CheckStaticPassword(const QString &Entered) const;

    // Page formatting. FormatPages lays the report out over its opened
    // data into a new page file and shows page 1 in Image1 (and the
    // overview image Image2); False when a handler aborted. Images and the
    // canvas may be null when nothing is shown. VarInitValues holds
    // name=value lines giving report variables their start values.
    bool FormatPages(int ZoomFactor, TPreviewImage *Image1, TPreviewImage *Image2, TCanvas *PreviewFormCanvas,
                     const TStrings *VarInitValues);
    // Prepares a run: the data sorted, filtered and activated, the pixel
    // geometry at the given screen resolution, the variables' running
    // values, and the page file PageFile created (a static report reads its
    // own stream instead).
    void LoadPreview(const QString &PageFile, const TStrings *VarInitValues, float ScreenPixInMMx,
                     float ScreenPixInMMy);
    // Ends a preview: the page file deleted, a filter the run applied
    // switched off, the legacy sort order taken off the data.
    void UnloadPreview();
    // The lowest bottom, from the band's top, of the band's stretching
    // objects as measured on Canvas; 0 without any.
    int MaxBottom(int BandIndex, TCanvas &Canvas);
    // Whether the page stream holds every page with its object boxes and
    // page table: False while formatting and after a failed or aborted run.
    bool PagesComplete() const { return FPagesComplete; }
    // A formatting run that failed or was stopped left its page file without the page table.
    bool HasIncompletePages() const { return FPageFile && !FPagesComplete; }
    QString PageFileName() const { return FPageFileName; }
    // Puts everything formatted so far into the page file; false when the
    // pages go to a stream of the caller's instead of a page file.
    bool FlushPageFile();
    // Opens Reader on the page file (see TwzPageFile::OpenReader); false
    // when there is none or it cannot be opened.
    bool OpenPageFileReader(QFile &Reader) const;
    // Draws page Current on the screen into Image1 (and the overview
    // image), or to the printer.
    virtual void DrawPage(bool ToPrinter, bool OwnPrintMode, int Current, int ZoomFactor, TPreviewImage *Image1,
                          TPreviewImage *Image2, TCanvas *PreviewFormCanvas);
    // Draws page PageNum onto Canvas in page pixels, on white over
    // (0, 0, AWidth, AHeight) unless ToPrinter.
    void DrawPageEx(TCanvas &Canvas, TCanvas *OuterFormCanvas, bool ToPrinter, int PageNum, int AWidth, int AHeight);
    // The overview image's frame and shadow, below zoom 96.
    static void DrawPreviewSmallFrame(TPreviewImage *SmallImage, int ZoomFactor);
    // Adds a box for every visible record of page PageNum whose reading
    // class (TWZLabel, TWZImage, TWZShape, TWZCheckbox, or TWZPrintable for
    // bands and plain objects) is in ClassNames, all when it is empty.
    void ReadCellPositions(int PageNum, const QStringList &ClassNames, TwzReportCellPositions &Positions);
    // The object of the current page whose box holds P (page pixels), read
    // back from its record; bands and plain objects only with AllObjects.
    // Null when there is none.
    std::unique_ptr<TWZPrintable> PreviewObjectAtPos(const QPoint &P, bool AllObjects);
    // The box of the next label of the current page, in reading order after
    // StartRect, whose text matches; (0, 0, 0, 0) when there is none. The
    // empty start stands before everything.
    QRect PreviewFindTextStatic(const QRect &StartRect, const QString &SearchText, bool Down, bool MatchCase,
                                bool WholeWord);
    // Seeks to page PageNum's object entries: through the page table of a
    // complete stream, else (while formatting) by walking from the header.
    TPageSpan LocatePage(int PageNum);
    // The object that reads a page record of this kind back; bands and
    // plain objects as bands when Drawing, else as plain printables. It
    // reads from RecordStream where one is given, else from Stream().
    std::unique_ptr<TWZPrintable> CreatePageRecordObject(qint32 Kind, bool Drawing, QIODevice *RecordStream = nullptr);

    QStringList &LastLoadingErrros() { return FLastLoadingErrors; }
    bool InPreview() const { return FInPreview; }
    void SetInPreview(bool value) { FInPreview = value; }
    bool Static() const { return FStatic; }
    void SetStatic(bool value) { FStatic = value; }
    bool NonVisualOnly() const { return FNonVisualOnly; }
    void SetNonVisualOnly(bool value) { FNonVisualOnly = value; }
    QString TemplateFileName() const { return FTemplateFileName; }
    void SetTemplateFileName(const QString &value) { FTemplateFileName = value; }
    // The page stream that formatting writes the page records to and page
    // drawing reads them from; not owned. Null outside formatting and drawing.
    QIODevice *Stream() const { return FStream; }
    void SetStream(QIODevice *value) { FStream = value; }
    QIODevice *ExternalStream() const { return FExternalStream; }
    void SetExternalStream(QIODevice *value) { FExternalStream = value; }
    bool DestroyExternalStream() const { return FDestroyExternalStream; }
    void SetDestroyExternalStream(bool value) { FDestroyExternalStream = value; }
    QString StaticPassword() const { return FStaticPassword; }
    // A new password is kept as typed until the header is written, which
    // stores a verifier of it; handing back the verifier this report holds
    // keeps it. Whatever the text looks like, it is a password unless it
    // came from a file or from the header writer.
    void SetStaticPassword(const QString &value);
    int CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(int value) { FCurrentPage = value; }
    int PageCount() const { return FPageCount; }
    void SetPageCount(int value) { FPageCount = value; }
    int RecordCount() const { return FRecordCount; }
    // The 1-based number of the record being printed; 0 before the first.
    // The non-database data sources walk on it.
    int RecNo() const { return FRecNo; }
    void SetRecNo(int value) { FRecNo = value; }
    // Whether unloading the preview takes the data filter off again.
    bool RemoveFilterOnUnload() const { return FRemoveFilterOnUnload; }
    void SetRemoveFilterOnUnload(bool value) { FRemoveFilterOnUnload = value; }
    void SetRecordCount(int value) { FRecordCount = value; }
    int TopMarginPix() const { return FTopMarginPix; }
    int LeftMarginPix() const { return FLeftMarginPix; }
    int BottomMarginPix() const { return FBottomMarginPix; }
    int RightMarginPix() const { return FRightMarginPix; }
    int ColumnSpace() const { return FColumnSpace; }

    // Legacy data source of old templates.
    QString DBUserName() const { return FDBUserName; }
    void SetDBUserName(const QString &v) { FDBUserName = v; }
    QString DBPassword() const { return FDBPassword; }
    void SetDBPassword(const QString &v) { FDBPassword = v; }
    QString DBName() const { return FDBName; }
    void SetDBName(const QString &v) { FDBName = v; }
    QString DSName() const { return FDSName; }
    void SetDSName(const QString &v) { FDSName = v; }
    QString SortOrder() const { return FSortOrder; }
    void SetSortOrder(const QString &v) { FSortOrder = v; }
    QString Filter() const { return FFilter; }
    void SetFilter(const QString &v) { FFilter = v; }
    TWZDataSourceType DataSourceType() const { return FDataSourceType; }
    void SetDataSourceType(TWZDataSourceType v) { FDataSourceType = v; }

    TWZChangeEvent OnChange;
    std::function<void(QObject *Sender)> OnDestroy;
    std::function<void(QObject *Sender)> OnUpdateColumnsState;
    std::function<void(QObject *Sender, const QString &AVersion, bool &NeedAbort)> OnBeforeLoad;
    std::function<void(QObject *Sender, const TWarningDescrs &WarningDescrs, bool &NeedAbort)> OnBeforePreview;
    std::function<void(QObject *Sender, qint32 PageCount, bool &NeedAbort)> OnAfterFormatPage;
    std::function<void(QObject *Sender, qint32 RecCount)> OnFormatProgress;
    // Told during a formatting run without a second pass whenever a page is
    // complete in the page file (and there for a reader of
    // OpenPageFileReader), with its number and the stored boxes of its objects;
    // a run with a second pass, whose pages change at its end, tells none.
    // Formatting waits while it runs.
    std::function<void(int PageNum, const QByteArray &Boxes)> OnPageFormatted;
    std::function<void(QObject *Sender, TPropertyChangeParams &PropertyChangeParams, bool &NeedAbort, bool &Ignore)>
        OnBeforeReplaceObsoleteFunctions;
    std::function<void(QObject *Sender, const QString &AData)> OnUndoRedo;

Q_SIGNALS:
    // Every step the report undergoes, done, undone or redone, once, from
    // its undo manager: what the designer's views follow.
    void StepTaken(const tabulix::TwzReportStep &Step);

private:
    // Every band's and object's pixels from millimetres at this resolution.
    void ApplyPixelGeometry(float PixPerMMx, float PixPerMMy);
    void ApplyVariableInitValues(const TStrings *VarInitValues);
    void ReleasePageStream();
    QString TemplateText();
    void SaveBinary(QIODevice &Stream);
    void LoadBinary(QIODevice &Stream);
    void ReadTextObject(const QString &ClassName, const QString &ComponentName, const QString &Text,
                        TComponent *&Parent, int LineOffset, int FirstLine);
    // Adds the message of an aborted load; true when OnBeforeLoad aborted.
    bool AbortedByHandler(const QString &Version, int Major, int Minor, int Build);
    // Templates of engines before major version 4 into the current model.
    void UpgradeLegacyTemplate(int Major, bool WasEmpty);
    void UpgradeLegacyDataSource();
    void UpgradeLegacyReportSettings();
    // The report and page settings older templates kept on the report.
    void ResetLegacySettings();
    template <class F>
    void ForEachObject(F f) const;
    void FreePageObjects();
    void CopyObjects(const TComponent *source, TComponent *target);
    QString TemplateFolder() const;
    QString ExpandPathMacros(const QString &text) const;

    bool FVisible = false;
    bool FPagesComplete = false;
    QString FPageFileName;
    std::unique_ptr<TwzPageFile> FPageFile;
    // The template file a static report's pages are read from.
    std::unique_ptr<QIODevice> FStaticFile;
    bool FStatic = false;
    QString FTemplateFileName;
    QIODevice *FStream = nullptr;
    QIODevice *FExternalStream = nullptr;
    bool FDestroyExternalStream = false;
    qint32 FRecordCount = 0;
    qint32 FRecNo = 0;
    qint32 FPageRecNo = 0;
    std::array<qint32, 3> FGroupRecNo{};
    std::array<qint32, 3> FGroupNumber{};
    bool FDoublePass = false;
    bool FFinalPass = false;
    TDoublePassAnchors FDoublePassAnchors;
    QList<TWZPrintable *> FDoublePassComponents;
    bool FRemoveFilterOnUnload = false;
    QString FStaticPassword;
    // FStaticPassword holds a verifier (read from a file or made on writing).
    bool FStaticPasswordIsVerifier = false;
    qint32 FCurrentPage = 0;
    bool FModified = false;
    qint32 FLockCount = 0;
    bool FInPreview = false;
    bool FInitializing = true;
    bool FUseUndoRedo = false;
    // A digest of the template as it stood when last unmodified while the
    // designer records undo steps; empty when unknown. An undo or redo that
    // brings the template back to it leaves the report unmodified.
    QByteArray FUnmodifiedDigest;
    QByteArray TemplateDigest();
    void RecordUnmodified();
    qint32 FPageCount = 0;
    QStringList FLastLoadingErrors;
    std::array<std::unique_ptr<TWZBand>, 13> FBands;
    std::unique_ptr<TwzReportDataOptions> FDataOptions;
    std::unique_ptr<TwzReportReportOptions> FReportOptions;
    std::unique_ptr<TwzReportPageOptions> FPageOptions;
    std::unique_ptr<TUndoRedoManager> FUndoRedoManager;
    bool FUndoing = false;
    bool FRedoing = false;
    QString FDBName, FDSName, FDBUserName, FDBPassword;
    TWZDataSourceType FDataSourceType = dstBDE;
    QString FFilter, FSortOrder;
    QString FEngineVersion;
    int FReportMajorVersion = 1, FReportMinorVersion = 0, FReportReleaseVersion = 0, FReportBuildVersion = 0;
    // Never set; they keep the legacy Variables from being written.
    int FReportEngineMajorVersion = 0, FReportEngineMinorVersion = 0, FReportEngineReleaseVersion = 0,
        FReportEngineBuildVersion = 0;
    bool FEnableColumns = true;
    bool FPrintIfBlank = false;
    QString FFormat, FDocTitle, FFontName;
    int FFontCharset = 1;
    QString FDescription, FAuthor, FChangedBy, FPrinterName;
    bool FSelectPrinter = false;
    QString FGroupExpression, FSubgroupExpression1, FSubgroupExpression2;
    QString FPaperSourceName;
    int FDuplexMode = 0;
    bool FDrawBool = false;
    int FColumns = 1;
    int FColumnSpace = 0;
    float FColumnSpaceMM = 0;
    int FRecordsPerPage = 0;
    bool FLandscape = false;
    QString FPaperSizeName;
    bool FClearMargins = true;
    float FLeftMarginMM = 0, FTopMarginMM = 0, FRightMarginMM = 0, FBottomMarginMM = 0;
    int FLeftMarginPix = 0, FTopMarginPix = 0, FRightMarginPix = 0, FBottomMarginPix = 0;
    std::unique_ptr<TwzParamList> FParameters;
    TStringList FVariables;
    std::unique_ptr<TWzCalculator> FCalculator;
    std::unique_ptr<TWZDBStats> FDBStats;
    bool FNonVisualOnly = false;
    IwzReportExpressions *FExpressions = nullptr;
};

// Holds a report's update lock, so that setters store directly and build no
// undo command; lowered also when what runs under it fails. Null: no lock.
class TReportUpdateLock {
public:
    explicit TReportUpdateLock(TWZReport *report) : m_report(report)
    {
        if (m_report)
            m_report->BeginUpdate();
    }
    ~TReportUpdateLock()
    {
        if (m_report)
            m_report->EndUpdate();
    }
    TReportUpdateLock(const TReportUpdateLock &) = delete;
    TReportUpdateLock &operator=(const TReportUpdateLock &) = delete;

private:
    TWZReport *m_report;
};

} // namespace tabulix
