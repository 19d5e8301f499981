#pragma once

// The report-wide settings (font, texts, printer, template format,
// grouping, variables, versions) and the page settings (orientation,
// margins, paper, columns) of a report, with the page metrics in screen
// pixels the engine derives from them. Created and freed by the report;
// every published setter is undoable.

#include "platform/classes/Component.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/foundation/wzPrinterUtils.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tabulix {

class TWZReport;
enum TwzPropertyCommandKind : int;

// A component that lets the string-list undo command put lines into one of
// its list properties exactly as they come, past the setter's normalising.
class IwzStringListProperties {
public:
    virtual ~IwzStringListProperties() = default;
    // The list behind the property `Name` (ignoring case); null for none.
    virtual TStrings *StringListProperty(const QString &Name) = 0;
};

enum TwzReportFormat { rfText, rfBinary };

// Variable names are trimmed, upper-cased and lose a leading "VARIABLES.";
// one that is invalid or already in `variables` becomes a unique "VAR" name.
QString BeautifyVariableName(const QString &name, const TStrings &variables);
// Rebuilds `out` from name=value lines (a line without "=" is a name with
// an empty value), normalising each name against the lines before it.
void BuildVariableList(const QStringList &lines, TStrings &out);

class TwzReportReportOptions : public TComponent, public IwzStringListProperties {
    Q_OBJECT
    Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(int FontCharset READ FontCharset WRITE SetFontCharset)
    Q_PROPERTY(QString DocumentTitle READ DocumentTitle WRITE SetDocumentTitle)
    Q_PROPERTY(bool EnableColumns READ EnableColumns WRITE SetEnableColumns)
    Q_PROPERTY(bool BoolAsCheckboxes READ BoolAsCheckboxes WRITE SetBoolAsCheckboxes)
    Q_PROPERTY(bool PrintIfBlank READ PrintIfBlank WRITE SetPrintIfBlank)
    Q_PROPERTY(bool TrimTrailingSpaces READ TrimTrailingSpaces WRITE SetTrimTrailingSpaces)
    Q_PROPERTY(bool SelectPrinter READ SelectPrinter WRITE SetSelectPrinter)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString PrinterName READ PrinterName WRITE SetPrinterName)
    Q_PROPERTY(int PrinterCopies READ PrinterCopies WRITE SetPrinterCopies)
    Q_PROPERTY(QString Author READ Author WRITE SetAuthor)
    Q_PROPERTY(QString ChangedBy READ ChangedBy WRITE SetChangedBy)
    Q_PROPERTY(QString EngineVersion READ EngineVersion WRITE SetEngineVersion)
    Q_PROPERTY(tabulix::TwzReportFormat Format READ Format WRITE SetFormat)
    Q_PROPERTY(QString PaperSourceName READ PaperSourceName WRITE SetPaperSourceName)
    Q_PROPERTY(tabulix::TDuplexMode DuplexMode READ DuplexMode WRITE SetDuplexMode)
    Q_PROPERTY(QString GroupingExpression1 READ GroupingExpression1 WRITE SetGroupingExpression1)
    Q_PROPERTY(QString GroupingExpression2 READ GroupingExpression2 WRITE SetGroupingExpression2)
    Q_PROPERTY(QString GroupingExpression3 READ GroupingExpression3 WRITE SetGroupingExpression3)
    Q_PROPERTY(QStringList Variables READ Variables WRITE SetVariables)
    Q_PROPERTY(QString ReportVersion READ ReportVersion WRITE SetReportVersion)
    Q_PROPERTY(int ReportMajorVersion READ ReportMajorVersion WRITE SetReportMajorVersion)
    Q_PROPERTY(int ReportMinorVersion READ ReportMinorVersion WRITE SetReportMinorVersion)
    Q_PROPERTY(int ReportReleaseVersion READ ReportReleaseVersion WRITE SetReportReleaseVersion)
    Q_PROPERTY(int ReportBuildVersion READ ReportBuildVersion WRITE SetReportBuildVersion)
public:
    explicit TwzReportReportOptions(TWZReport *report = nullptr);
    ~TwzReportReportOptions() override;

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults();

    TWZReport *OwnReport() const { return FOwnReport; }

    QString FontName() const { return FFontName; }
    int FontCharset() const { return FFontCharset; }
    QString DocumentTitle() const { return FDocumentTitle; }
    bool EnableColumns() const { return FEnableColumns; }
    bool BoolAsCheckboxes() const { return FBoolAsCheckboxes; }
    bool PrintIfBlank() const { return FPrintIfBlank; }
    bool TrimTrailingSpaces() const { return FTrimTrailingSpaces; }
    bool SelectPrinter() const { return FSelectPrinter; }
    QString Description() const { return FDescription; }
    QString PrinterName() const { return FPrinterName; }
    int PrinterCopies() const { return FPrinterCopies; }
    QString Author() const { return FAuthor; }
    QString ChangedBy() const { return FChangedBy; }
    QString EngineVersion() const { return FEngineVersion; }
    TwzReportFormat Format() const { return FFormat; }
    QString PaperSourceName() const { return FPaperSourceName; }
    TDuplexMode DuplexMode() const { return FDuplexMode; }
    QString GroupingExpression1() const { return FGroupingExpression1; }
    QString GroupingExpression2() const { return FGroupingExpression2; }
    QString GroupingExpression3() const { return FGroupingExpression3; }
    QStringList Variables() const { return FVariables.ToStringList(); }
    const TStringList &VariableList() const { return FVariables; }
    // "%d.%d.%d.%d" of the four report version numbers.
    QString ReportVersion() const;
    int ReportMajorVersion() const { return FReportMajorVersion; }
    int ReportMinorVersion() const { return FReportMinorVersion; }
    int ReportReleaseVersion() const { return FReportReleaseVersion; }
    int ReportBuildVersion() const { return FReportBuildVersion; }
    // The parts of EngineVersion.
    int ReportEngineMajorVersion() const { return FEngineMajor; }
    int ReportEngineMinorVersion() const { return FEngineMinor; }
    int ReportEngineReleaseVersion() const { return FEngineRelease; }
    int ReportEngineBuildVersion() const { return FEngineBuild; }

    // Not undoable.
    void SetFontName(const QString &value);
    void SetFontCharset(int value);
    void SetDocumentTitle(const QString &value);
    // Fires the report's columns-state event instead of marking it modified.
    void SetEnableColumns(bool value);
    void SetBoolAsCheckboxes(bool value);
    void SetPrintIfBlank(bool value);
    void SetTrimTrailingSpaces(bool value);
    void SetSelectPrinter(bool value);
    void SetDescription(const QString &value);
    void SetPrinterName(const QString &value);
    void SetPrinterCopies(int value);
    void SetAuthor(const QString &value);
    void SetChangedBy(const QString &value);
    void SetEngineVersion(const QString &value);
    void SetFormat(TwzReportFormat value);
    void SetPaperSourceName(const QString &value);
    void SetDuplexMode(TDuplexMode value);
    void SetGroupingExpression1(const QString &value);
    void SetGroupingExpression2(const QString &value);
    void SetGroupingExpression3(const QString &value);
    // Lines name=value; names are normalised (duplicates and invalid names
    // get a unique "VAR" name).
    void SetVariables(const QStringList &value);
    void SetReportVersion(const QString &value);
    void SetReportMajorVersion(int value);
    void SetReportMinorVersion(int value);
    void SetReportReleaseVersion(int value);
    void SetReportBuildVersion(int value);

    // The list behind Variables, for the undo command that writes lines
    // as they come.
    TStrings *StringListProperty(const QString &Name) override;

    // "X,Y," or with the prefix "VARIABLES" + separator before each name.
    QString VarsCommaSeparated(bool WithPrefix, QChar PrefixSeparator) const;
    QString BeautifyVarName(const QString &Name) const;

    // The running values of the variables while pages are formatted: a
    // name=value list parallel to Variables, created and freed by the engine.
    TStringList *VariableValues() const { return FVariableValues.get(); }
    void CreateVariableValues();
    void FreeVariableValues();
    // Empty without a running list or for an unknown name.
    QString GetVariableValue(const QString &Name) const;
    // A name that is not a variable changes nothing.
    void SetVariableValue(const QString &Name, const QString &Value);

private:
    template <class T, class Store>
    void Change(TwzPropertyCommandKind kind, const char *name, const T &current, const T &value, Store store);
    void ChangeText(const char *name, QString &field, const QString &value);
    void ChangeFlag(const char *name, bool &field, bool value);
    void ChangeInt(const char *name, int &field, int value);

    TWZReport *FOwnReport;
    QString FFontName;
    int FFontCharset = 1;
    QString FDocumentTitle;
    bool FEnableColumns = true;
    bool FBoolAsCheckboxes = false;
    bool FPrintIfBlank = false;
    bool FTrimTrailingSpaces = true;
    bool FSelectPrinter = false;
    QString FDescription;
    QString FPrinterName;
    int FPrinterCopies = 1;
    QString FAuthor;
    QString FChangedBy;
    QString FEngineVersion;
    int FEngineMajor = 1;
    int FEngineMinor = 0;
    int FEngineRelease = 0;
    int FEngineBuild = 0;
    TwzReportFormat FFormat = rfText;
    QString FPaperSourceName;
    TDuplexMode FDuplexMode = dpmNone;
    QString FGroupingExpression1;
    QString FGroupingExpression2;
    QString FGroupingExpression3;
    TStringList FVariables;
    int FReportMajorVersion = 1;
    int FReportMinorVersion = 0;
    int FReportReleaseVersion = 0;
    int FReportBuildVersion = 0;
    std::unique_ptr<TStringList> FVariableValues;
};

class TwzReportPageOptions : public TComponent {
    Q_OBJECT
    Q_PROPERTY(bool Landscape READ Landscape WRITE SetLandscape)
    Q_PROPERTY(bool ClearMargins READ ClearMargins WRITE SetClearMargins)
    Q_PROPERTY(int RecordsPerPage READ RecordsPerPage WRITE SetRecordsPerPage)
    Q_PROPERTY(QString PaperSizeName READ PaperSizeName WRITE SetPaperSizeName)
    Q_PROPERTY(int ColumnCount READ ColumnCount WRITE SetColumnCount)
    Q_PROPERTY(float LeftMarginMM READ LeftMarginMM WRITE SetLeftMarginMM)
    Q_PROPERTY(float RightMarginMM READ RightMarginMM WRITE SetRightMarginMM)
    Q_PROPERTY(float TopMarginMM READ TopMarginMM WRITE SetTopMarginMM)
    Q_PROPERTY(float BottomMarginMM READ BottomMarginMM WRITE SetBottomMarginMM)
    Q_PROPERTY(float ColumnSpaceMM READ ColumnSpaceMM WRITE SetColumnSpaceMM)
public:
    explicit TwzReportPageOptions(TWZReport *report = nullptr);

    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults();

    TWZReport *OwnReport() const { return FOwnReport; }

    bool Landscape() const { return FLandscape; }
    bool ClearMargins() const { return FClearMargins; }
    int RecordsPerPage() const { return FRecordsPerPage; }
    QString PaperSizeName() const { return FPaperSizeName; }
    int ColumnCount() const { return FColumnCount; }
    float LeftMarginMM() const { return FLeftMarginMM; }
    float RightMarginMM() const { return FRightMarginMM; }
    float TopMarginMM() const { return FTopMarginMM; }
    float BottomMarginMM() const { return FBottomMarginMM; }
    float ColumnSpaceMM() const { return FColumnSpaceMM; }

    void SetLandscape(bool value);
    void SetClearMargins(bool value);
    void SetRecordsPerPage(int value);
    void SetPaperSizeName(const QString &value);
    // 0 or below becomes 1.
    void SetColumnCount(int value);
    void SetLeftMarginMM(float value);
    void SetRightMarginMM(float value);
    void SetTopMarginMM(float value);
    void SetBottomMarginMM(float value);
    // Negative becomes 0.
    void SetColumnSpaceMM(float value);

    // Screen pixels.
    int LeftMarginPix() const { return FLeftMarginPix; }
    int RightMarginPix() const { return FRightMarginPix; }
    int TopMarginPix() const { return FTopMarginPix; }
    int BottomMarginPix() const { return FBottomMarginPix; }
    int ColumnSpace() const { return FColumnSpace; }
    // The printer's unprintable offsets and the page used by formatting.
    int osx = 0;
    int osy = 0;
    int PageW = 0;
    int PageH = 0;
    // The page in screen pixels.
    int WidthPix = 0;
    int HeightPix = 0;
    float ScreenPixelsPerMMX() const { return FPixelsPerMMX; }
    float ScreenPixelsPerMMY() const { return FPixelsPerMMY; }
    int ScreenPixelsPerInchX() const { return FPixelsPerInchX; }
    int ScreenPixelsPerInchY() const { return FPixelsPerInchY; }
    // The screen a prepared report's pages were formatted at.
    void SetLoadedScreenPixelsPerInch(int x, int y)
    {
        FPixelsPerInchX = x;
        FPixelsPerInchY = y;
    }
    // The margins and the column spacing in pixels at this resolution,
    // stored directly (formatting lays pages out at the screen's).
    void ApplyPixelsPerMM(float x, float y);
    float PixelsToMMHorz(int pixels) const;
    float PixelsToMMVert(int pixels) const;

private:
    template <class T, class Store>
    void Change(TwzPropertyCommandKind kind, const char *name, const T &current, const T &value, Store store);
    void ChangeFlag(const char *name, bool &field, bool value);
    void ChangeMargin(const char *name, float &mm, int &pix, float value, bool horizontal);

    TWZReport *FOwnReport;
    bool FLandscape = false;
    bool FClearMargins = true;
    int FRecordsPerPage = 0;
    QString FPaperSizeName;
    int FColumnCount = 1;
    float FLeftMarginMM = 0;
    float FRightMarginMM = 0;
    float FTopMarginMM = 0;
    float FBottomMarginMM = 0;
    float FColumnSpaceMM = 0;
    int FLeftMarginPix = 0;
    int FRightMarginPix = 0;
    int FTopMarginPix = 0;
    int FBottomMarginPix = 0;
    int FColumnSpace = 0;
    float FPixelsPerMMX = 96 / 25.4f;
    float FPixelsPerMMY = 96 / 25.4f;
    int FPixelsPerInchX = 96;
    int FPixelsPerInchY = 96;
};

} // namespace tabulix
