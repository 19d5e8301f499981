/*
 * Builds, copies, clears and measures a report, and tracks its edits. A property change enters
 * through ExecPropertyCommand, which has the installed factory make a command and passes it to the
 * undo manager; the manager's step callback marks the report modified and emits StepTaken. The
 * update lock count and the initializing and loading flags decide whether a change is recorded or
 * announced. Between LoadBuilder and UnloadBuilder, a digest of the unmodified template lets Undo
 * and Redo clear the modified flag. RegisterReportModelClasses has to run before objects are
 * copied by class name, and it installs the factory that recording depends on.
 */
#include "wzreport/engine/wzReport.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/PropertyTable.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Printer.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/expressions/wzDBStats.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzcommon/foundation/wzPrinterUtils.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzLegacyObjects.h"
#include "wzreport/engine/wzPageFile.h"
#include "wzreport/engine/wzPropertyCommands.h"
#include "wzreport/engine/wzShape.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>

namespace tabulix {

namespace {

// The factory is constructed on first use, so a call made during another unit's static
// initialization still finds it. Until one is installed it is empty, and RecordsCommands answers
// false.
TwzPropertyCommandFactory &commandFactory()
{
    static TwzPropertyCommandFactory factory;
    return factory;
}

// Indexed by band number: the constructor names Bands[i] from entry i, so the order must follow
// the band indexes, with the page footer at 8 and the subgroup bands at 9 to 12.
const char *const bandNames[] = {
    "PageHeaderBand",      "ReportTitleBand",     "ColumnHeaderBand",   "GroupHeaderBand", "DataBand",
    "GroupTotalsBand",     "PageTotalsBand",      "TotalsBand",         "PageFooterBand",  "SubGroup1HeaderBand",
    "SubGroup2HeaderBand", "SubGroup1TotalsBand", "SubGroup2TotalsBand"};

constexpr int pageFooterBand = 8;

// Bands 0, 1 and 8 (page header, report title, page footer) are left out: they span the full page
// width, while the others are as wide as one column.
bool isColumnBand(int index)
{
    return (index >= 2 && index <= 7) || (index >= 9 && index <= 12);
}

// Height of "I" in the default font on a screen of the engine's resolution.
int screenTextHeight()
{
    // One pixel is enough because nothing is drawn; the image only lends its resolution to the
    // font measurement. At 96 pixels per inch, 96 / 0.0254 rounds to 3780 dots per metre.
    QImage image(1, 1, QImage::Format_RGB32);
    const int ppi = ScreenPixelsPerInchY > 0 ? ScreenPixelsPerInchY : 96;
    image.setDotsPerMeterX(qRound(ppi / 0.0254));
    image.setDotsPerMeterY(qRound(ppi / 0.0254));
    TCanvas canvas(&image);
    return canvas.TextHeight(QStringLiteral("I"));
}

// Both accepted prefixes are three characters long; ResolveFolderPath relies on that when it cuts
// them off.
bool startsWithParent(const QString &path)
{
    return path.startsWith(QLatin1String("..\\")) || path.startsWith(QLatin1String("../"));
}

bool folderExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

void SetPropertyCommandFactory(TwzPropertyCommandFactory factory)
{
    commandFactory() = std::move(factory);
}

const TwzPropertyCommandFactory &PropertyCommandFactory()
{
    return commandFactory();
}

// The exchange installs the new factory and keeps the old one in one step. Nested scopes must end
// in reverse order, or the factory left installed at the end is not the one that stood before
// them.
TPropertyCommandFactoryScope::TPropertyCommandFactoryScope(TwzPropertyCommandFactory factory)
    : m_saved(std::exchange(commandFactory(), std::move(factory)))
{
}

TPropertyCommandFactoryScope::~TPropertyCommandFactoryScope()
{
    commandFactory() = std::move(m_saved);
}

void RegisterReportModelClasses()
{
    // The option components are bound to the report that owns them.
    const auto option = [](auto make) {
        return [make](TComponent *owner) -> TComponent * {
            // An owner that is not a report, or no owner, gives a null report here; the component
            // is still made, and inserted into whatever owner there is.
            TComponent *created = make(qobject_cast<TWZReport *>(owner));
            if (owner)
                owner->InsertComponent(created);
            return created;
        };
    };
    RegisterClass(&TwzReportDataOptions::staticMetaObject,
                  option([](TWZReport *r) -> TComponent * { return new TwzReportDataOptions(r); }));
    RegisterClass(&TwzReportReportOptions::staticMetaObject,
                  option([](TWZReport *r) -> TComponent * { return new TwzReportReportOptions(r); }));
    RegisterClass(&TwzReportPageOptions::staticMetaObject,
                  option([](TWZReport *r) -> TComponent * { return new TwzReportPageOptions(r); }));
    RegisterClass<TWZBand>();
    RegisterClass<TWZLabel>();
    RegisterClass<TWZDBText>();
    RegisterClass<TWZFileText>();
    RegisterClass<TWZExpression>();
    RegisterClass<TWZImage>();
    RegisterClass<TWZDBImage>();
    RegisterClass<TWZFileImage>();
    RegisterClass<TWZFileIcon>();
    RegisterClass<TWZShape>();
    RegisterClass<TWZCheckbox>();
    RegisterClass<TWZDBCheckbox>();
    RegisterClass<TWZBarcode>();
    RegisterClass<TWZDBBarcode>();
    RegisterClass<TWZChart>();
    RegisterClass<TWZDBChart>();
    RegisterClass<TWZRichText>();
    RegisterClass<TWZDBRichText>();
    RegisterClass<TWZReport>();
    // The static initializer runs on the first call only, so registering again does not overwrite
    // a factory that was set in the meantime.
    static const bool commandsInstalled = [] {
        SetPropertyCommandFactory(CreatePropertyCommand);
        return true;
    }();
    Q_UNUSED(commandsInstalled);
}

// --- life cycle -------------------------------------------------------------

TWZReport::TWZReport(TComponent *AOwner) : TComponent(AOwner)
{
    FModified = false;
    // While this flag is set SetModified returns at once, so the setters called during
    // construction neither mark the new report modified nor fire OnChange.
    FInitializing = true;
    FNonVisualOnly = false;
    FDataOptions = std::make_unique<TwzReportDataOptions>(this);
    FDataOptions->SetName(QStringLiteral("DataOptions"));
    FReportOptions = std::make_unique<TwzReportReportOptions>(this);
    FPageOptions = std::make_unique<TwzReportPageOptions>(this);
    FParameters = std::make_unique<TwzParamList>(this);
    // Writes through the report and page option pointers, so both must exist by now.
    SetToDefaults();

    BeginUpdate();
    const int textHeight = screenTextHeight();
    for (int i = 0; i < int(Bands.size()); ++i) {
        FBands[i] = std::make_unique<TWZBand>();
        TWZBand *band = FBands[i].get();
        Bands[i] = band;
        band->FOwnReport = this;
        band->FIndex = i;
        // One line of text plus 3 pixels, turned into millimetres, with 2 mm more for the title
        // band. With a text height of 15 and 4 pixels per mm, 18 / 4 gives 4.5 mm, and 6.5 mm for
        // band 1.
        band->SetHeightMM(float((textHeight + 3) / double(FPageOptions->ScreenPixelsPerMMY())) + (i == 1 ? 2 : 0));
        // A new report shows the title, column header, data and page footer bands; the other nine
        // start hidden.
        band->SetVisible(i == 1 || i == 2 || i == 4 || i == pageFooterBand);
    }
    EndUpdate();

    for (int i = 0; i < int(Bands.size()); ++i)
        Bands[i]->SetName(QString::fromLatin1(bandNames[i]));
    Bands[0]->SetOnFirstPage(false);
    Bands[1]->SetOnLastPage(false);
    Bands[4]->SetAutoStretch(true);

    FUndoRedoManager = std::make_unique<TUndoRedoManager>();
    // A step done is an edit: the report is modified before anyone follows it.
    FUndoRedoManager->OnStep = [this](const TwzReportStep &Step) {
        // Undone and redone steps are passed on without setting the flag here. For a done step
        // SetModified may fire OnChange, and that happens before StepTaken reaches its listeners.
        if (Step.Kind == TwzStepKind::Done)
            SetModified(true);
        Q_EMIT StepTaken(Step);
    };
    FUseUndoRedo = false;
    FUndoing = false;
    FRedoing = false;
    FInitializing = false;
}

TWZReport::~TWZReport()
{
    // Fires first, while the bands, options and objects can still be reached by the handler.
    if (OnDestroy)
        OnDestroy(this);
    // The manager's step callback captures this report, so it goes before the parts the callback's
    // listeners might look at.
    FUndoRedoManager.reset();
    if (FDestroyExternalStream)
        delete FExternalStream;
    FExternalStream = nullptr;
    // Bands holds plain pointers to what FBands owns; they are nulled first so that none is left
    // pointing at a freed band.
    Bands.fill(nullptr);
    for (auto &band : FBands)
        band.reset();
    FParameters.reset();
    FVariables.Clear();
    FLastLoadingErrors.clear();
    // Page-level objects go before the options their setters read.
    DestroyComponents();
    FDataOptions.reset();
    FReportOptions.reset();
    FPageOptions.reset();
}

// Compares pointers and never dereferences Object, so it can be called while the object is being
// destroyed. Every occurrence is removed from both lists.
void TWZReport::ForgetDoublePassObject(TWZPrintable *Object)
{
    FDoublePassComponents.removeAll(Object);
    FDoublePassAnchors.removeIf([Object](const TDoublePassAnchor &a) { return a.Component == Object; });
}

// These defaults repeat the values set by ResetLegacySettings, and for DataSourceType the field's
// initializer; both places describe the same starting state and have to change together.
void TWZReport::DefineProperties(TPropertyTable &table) const
{
    TComponent::DefineProperties(table);
    table
        .SetWords("DataSourceType",
                  {QStringLiteral("dstADO"), QStringLiteral("dstFireDAC"), QStringLiteral("dstInterbase"),
                   QStringLiteral("dstBDE"), QStringLiteral("dstFolderAndFile"), QStringLiteral("dstTextFile"),
                   QStringLiteral("dstList")})
        .SetDefault("DataSourceType", QStringLiteral("dstBDE"))
        .SetDefault("Landscape", false)
        .SetDefault("RecordsPerPage", 0)
        .SetDefault("Columns", 1)
        .SetDefault("ClearMargins", true)
        .SetDefault("DrawBool", false)
        .SetDefault("EnableColumns", true)
        .SetDefault("PrintIfBlank", false)
        .SetDefault("SelectPrinter", false)
        .SetDefault("FontCharset", 1)
        .SetDefault("DuplexMode", 0)
        .SetStoredRule("Variables",
                       [](const TPersistent *o) { return static_cast<const TWZReport *>(o)->IsVariablesStored(); })
        .SetDefault("ReportMajorVersion", 1)
        .SetDefault("ReportMinorVersion", 0)
        .SetDefault("ReportReleaseVersion", 0)
        .SetDefault("ReportBuildVersion", 0);
}

// Only forgets the external stream. A caller whose report owns the stream must delete it
// beforehand, as Clear does, because the ownership flag is lost here too.
void TWZReport::SetToDefaults()
{
    FExternalStream = nullptr;
    FDestroyExternalStream = false;
    FLastLoadingErrors.clear();
    FReportOptions->SetToDefaults();
    FPageOptions->SetToDefaults();
    FStaticPassword.clear();
    FStaticPasswordIsVerifier = false;
    ResetLegacySettings();
}

// Stores straight into the fields, so no undo command is built and the modified flag stays as it
// was. The legacy data-source fields are left alone.
void TWZReport::ResetLegacySettings()
{
    FEnableColumns = true;
    FDrawBool = FPrintIfBlank = FSelectPrinter = false;
    FDescription.clear();
    FPrinterName.clear();
    FGroupExpression.clear();
    FSubgroupExpression1.clear();
    FSubgroupExpression2.clear();
    FFontName.clear();
    FDocTitle.clear();
    FAuthor.clear();
    FChangedBy.clear();
    FEngineVersion.clear();
    FFormat.clear();
    FPaperSourceName.clear();
    FFontCharset = 1;
    FDuplexMode = 0;
    FVariables.Clear();
    FReportMajorVersion = 1;
    FReportMinorVersion = FReportReleaseVersion = FReportBuildVersion = 0;
    FLandscape = false;
    FClearMargins = true;
    FRecordsPerPage = 0;
    FColumns = 1;
    FPaperSizeName.clear();
    FLeftMarginMM = FTopMarginMM = FRightMarginMM = FBottomMarginMM = 0;
    FColumnSpaceMM = 0;
}

// Frees only what sits directly on the report. Objects inside bands belong to their band, so Clear
// and Assign empty the bands separately.
void TWZReport::FreePageObjects()
{
    DestroyComponents();
}

void TWZReport::Clear()
{
    FreePageObjects();
    for (TWZBand *band : Bands)
        band->DestroyComponents();
    FUndoRedoManager->Clear();
    // Without a digest, undoing later edits cannot match the state from before the clearing, so
    // the report stays modified.
    FUnmodifiedDigest.clear();
    FParameters = std::make_unique<TwzParamList>(this);
    // Must come before SetToDefaults, which resets both the pointer and the flag that says the
    // report owns the stream.
    if (FDestroyExternalStream)
        delete FExternalStream;
    FExternalStream = nullptr;
    SetToDefaults();
    SetModified(true);
}

// Counts objects only; band settings and visibility play no part. One page-level object and one
// page footer object may both be present and the report still counts as empty.
bool TWZReport::IsEmpty() const
{
    if (ComponentCount() > 1)
        return false;
    for (const TWZBand *band : Bands) {
        const int allowed = band->Index() == pageFooterBand ? 1 : 0;
        if (band->ComponentCount() > allowed)
            return false;
    }
    return true;
}

void TWZReport::CopyObjects(const TComponent *source, TComponent *target)
{
    for (int i = 0; i < source->ComponentCount(); ++i) {
        const TComponent *from = source->Components(i);
        // The copy is made from the class name, so the class has to be registered. Walking the
        // source by index keeps the objects in their order, which is also their stacking order.
        TComponent *copy = CreateComponent(from->ClassName(), target);
        copy->Assign(from);
        copy->SetName(from->Name());
    }
}

// A source that is not a report leaves this one untouched. The lock keeps the setters from
// building undo commands during the copy.
void TWZReport::Assign(const TPersistent *source)
{
    const auto *src = qobject_cast<const TWZReport *>(source);
    if (!src)
        return;
    BeginUpdate();
    try {
        FReportOptions->Assign(src->FReportOptions.get());
        FPageOptions->Assign(src->FPageOptions.get());
        FDataOptions->Assign(src->FDataOptions.get());
        FStaticPassword = src->FStaticPassword;
        FStaticPasswordIsVerifier = src->FStaticPasswordIsVerifier;
        FTemplateFileName = src->FTemplateFileName;
        {
            // Page-level objects are copied under index -1, and each band's objects under a nested
            // scope with that band's index.
            TReportLoadingScope loading(this, -1);
            FreePageObjects();
            CopyObjects(src, this);
            for (int i = 0; i < int(Bands.size()); ++i) {
                Bands[i]->Assign(src->Bands[i]);
                Bands[i]->DestroyComponents();
                TReportLoadingScope bandLoading(this, i);
                CopyObjects(src->Bands[i], Bands[i]);
            }
        }
        FReportOptions->SetEnableColumns(src->FReportOptions->EnableColumns());
    } catch (...) {
        // Gives the lock back before passing the error on; otherwise the report would stay locked
        // and record no further edits. Whatever was copied by then remains.
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Written directly, since SetModified could fire OnChange; the copy simply takes over the
    // source's state.
    FModified = src->FModified;
}

// --- update lock, modified flag, undo ---------------------------------------

void TWZReport::BeginUpdate()
{
    if (FLockCount < 0)
        FLockCount = 0;
    ++FLockCount;
}

// Calls nest, and only the outermost one opens the lock. A surplus call is ignored, so the count
// cannot fall below zero.
void TWZReport::EndUpdate()
{
    if (FLockCount > 0)
        --FLockCount;
}

// Ignored during construction and loading. OnChange fires only when the flag flips, so a second
// edit of an already modified report raises no event from here.
void TWZReport::SetModified(bool Value)
{
    if (FInitializing || ReportLoading)
        return;
    // Also when it was unmodified already: a template loaded under the
    // update lock is whole only now.
    if (!Value)
        RecordUnmodified();
    if (Value == FModified)
        return;
    FModified = Value;
    // The lock, a static report or a preview suppresses only the event: the flag is already
    // stored, and EndUpdate does not deliver the event later.
    if (OnChange && !FStatic && !FInPreview && FLockCount <= 0)
        OnChange(this);
}

bool TWZReport::RecordsCommands() const
{
    return FLockCount <= 0 && FUseUndoRedo && PropertyCommandFactory();
}

bool TWZReport::ExecPropertyCommand(TComponent *Sender, TwzPropertyCommandKind Kind, const QString &PropertyName,
                                    const QVariant &Value)
{
    if (!RecordsCommands())
        return false;
    // The factory may decline by returning null; the caller then stores the value itself, as it
    // does when nothing is being recorded.
    IwzUndoRedoCommandPtr command = PropertyCommandFactory()(*this, Sender, Kind, PropertyName, Value);
    if (!command)
        return false;
    FUndoRedoManager->ExecCommand(command);
    // Fires for each recorded change with the changed component as sender, whereas SetModified
    // passes the report and fires only on a flip of the flag.
    if (OnChange && FLockCount <= 0)
        OnChange(Sender);
    return true;
}

namespace {

// Clears an undo or redo running flag also when the step fails.
class FlagScope {
public:
    // The destructor sets false instead of the earlier value, so two scopes on the same flag must
    // not be nested.
    explicit FlagScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
};

} // namespace

void TWZReport::LoadBuilder()
{
    // Has to be set before RecordUnmodified, which takes a digest only while undo is on. A report
    // already modified gets none, because its unmodified text is not known.
    FUseUndoRedo = true;
    FUnmodifiedDigest.clear();
    if (!FModified)
        RecordUnmodified();
}

void TWZReport::UnloadBuilder()
{
    FUseUndoRedo = false;
    FUnmodifiedDigest.clear();
}

QByteArray TWZReport::TemplateDigest()
{
    // A digest, not the text: no second copy of a connection's password.
    return QCryptographicHash::hash(TemplateText().toUtf8(), QCryptographicHash::Sha256);
}

void TWZReport::RecordUnmodified()
{
    // Only while undo steps are recorded: the text is then whole, not half
    // loaded under the update lock.
    if (FUseUndoRedo && FLockCount <= 0 && !FStatic)
        FUnmodifiedDigest = TemplateDigest();
    else
        FUnmodifiedDigest.clear();
}

void TWZReport::Undo()
{
    if (!CanUndo())
        return;
    FlagScope running(FUndoing);
    // Taken before the step runs, because afterwards the group is no longer the last entry of the
    // undo list, and OnUndoRedo still needs its data.
    const IwzUndoRedoCommandGroupPtr step = FUndoRedoManager->UndoList().last();
    FUndoRedoManager->Undo(1);
    // Every change taken back: nothing is left to save.
    if (FModified && !FUnmodifiedDigest.isEmpty() && TemplateDigest() == FUnmodifiedDigest)
        FModified = false;
    if (OnUndoRedo)
        OnUndoRedo(this, step->GetData());
    // Fired here because the flag above is cleared directly, without SetModified and its event.
    if (OnChange)
        OnChange(this);
}

// A redo can reach the unmodified text as well: if the template was last unmodified after this
// step and the step was then undone, redoing it brings the digest back to a match.
void TWZReport::Redo()
{
    if (!CanRedo())
        return;
    FlagScope running(FRedoing);
    const IwzUndoRedoCommandGroupPtr step = FUndoRedoManager->RedoList().last();
    FUndoRedoManager->Redo(1);
    if (FModified && !FUnmodifiedDigest.isEmpty() && TemplateDigest() == FUnmodifiedDigest)
        FModified = false;
    if (OnUndoRedo)
        OnUndoRedo(this, step->GetData());
    if (OnChange)
        OnChange(this);
}

// --- variables and versions -------------------------------------------------

QString TWZReport::BeautifyVarName(const QString &VarName) const
{
    return BeautifyVariableName(VarName, FVariables);
}

void TWZReport::SetVariables(const QStringList &Value)
{
    if (Value == FVariables.ToStringList())
        return;
    BuildVariableList(Value, FVariables);
    SetModified(true);
}

bool TWZReport::IsVariablesStored() const
{
    return FReportEngineMajorVersion > 2 && (FReportEngineReleaseVersion > 0 || FReportEngineMinorVersion > 0)
           && (FReportEngineBuildVersion > 2 || FReportEngineReleaseVersion > 1);
}

QString TWZReport::GetReportVersion() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(FReportMajorVersion)
        .arg(FReportMinorVersion)
        .arg(FReportReleaseVersion)
        .arg(FReportBuildVersion);
}

void TWZReport::SetReportVersion(const QString &Value)
{
    if (Value == GetReportVersion())
        return;
    ParseVersionNumber(Value, FReportMajorVersion, FReportMinorVersion, FReportReleaseVersion, FReportBuildVersion);
    SetModified(true);
}

// --- printer ----------------------------------------------------------------

void TWZReport::ApplyPrinterSettings(int aDuplexMode, const QString &aPaperSourceName)
{
    if (Printer().Printers().isEmpty())
        return;
    const TDuplexMode optionsMode = FReportOptions->DuplexMode();
    const QString optionsBin = FReportOptions->PaperSourceName();
    // An argument of 0 or less means that no duplex mode was given, and the report option decides.
    // If neither asks for duplex, the printer's mode is left as it is.
    const bool duplexAsked = aDuplexMode > 0 || optionsMode != dpmNone;
    if (!duplexAsked && aPaperSourceName.isEmpty() && optionsBin.isEmpty())
        return;
    if (duplexAsked && PrinterSupportsDuplex())
        SetPrinterDuplexMode(IntToDuplexMode(aDuplexMode >= 1 ? aDuplexMode : DuplexModeToInt(optionsMode)));
    // The caller's paper source goes first. If it is empty or the printer does not know it, the
    // option's name is tried; if that fails too, the bin stays unchanged.
    int bin = 0;
    if (!aPaperSourceName.isEmpty() && FindPrinterBinByName(aPaperSourceName, bin))
        SetPrinterBin(bin);
    else if (!optionsBin.isEmpty() && FindPrinterBinByName(optionsBin, bin))
        SetPrinterBin(bin);
}

void TWZReport::ApplyPageSettings(const QString &aPaperSizeName)
{
    if (Printer().Printers().isEmpty())
        return;
    // Paper size follows the same precedence as the paper source: the argument, then the page
    // options, then whatever the printer has set.
    const QString optionsPaper = FPageOptions->PaperSizeName();
    int paper = 0;
    if (!aPaperSizeName.isEmpty() && FindPrinterPaperByName(aPaperSizeName, paper))
        SetPrinterPaperSize(paper);
    else if (!optionsPaper.isEmpty() && FindPrinterPaperByName(optionsPaper, paper))
        SetPrinterPaperSize(paper);
}

void TWZReport::ResetPrinterSettings()
{
    if (!Printer().Printers().isEmpty())
        ResetPrinterDeviceMode();
}

// --- geometry ---------------------------------------------------------------

template <class F>
void TWZReport::ForEachObject(F f) const
{
    // Visits band objects first and page-level objects last. The loops run by index over live
    // lists, so f must not add or remove objects.
    for (const TWZBand *band : Bands) {
        for (int i = 0; i < band->ComponentCount(); ++i)
            f(band->Components(i));
    }
    for (int i = 0; i < ComponentCount(); ++i)
        f(Components(i));
}

void TWZReport::Sizing(int W, int H)
{
    // A new pixel size is not an edit, so the flag is remembered here and put back after the
    // labels have been realigned.
    const bool modified = FModified;
    FPageOptions->WidthPix = W;
    FPageOptions->HeightPix = H;
    FPageOptions->PageW = W;
    FPageOptions->PageH = H;
    ForEachObject([](TComponent *c) {
        auto *printable = qobject_cast<TWZPrintable *>(c);
        // Setting the flag to the value it already has makes the label align again, which is why
        // the new sizes are stored first. Classes derived from TWZLabel match too.
        if (printable && printable->inherits("tabulix::TWZLabel") && printable->AlignToParent())
            printable->SetAlignToParent(true);
    });
    SetModified(modified);
}

int TWZReport::BandWidth(int BandIndex) const
{
    const TwzReportPageOptions &page = *FPageOptions;
    const int width = page.WidthPix - page.LeftMarginPix() - page.RightMarginPix();
    if (!isColumnBand(BandIndex))
        return width;
    // Example: 800 pixels less two margins of 40 leave 720; three columns with a space of 15 give
    // (720 - 30) / 3 = 230. The division drops any remainder, and the column count must be at
    // least 1.
    const int columns = page.ColumnCount();
    return (width - page.ColumnSpace() * (columns - 1)) / columns;
}

QRect TWZReport::BandRect(int BandIndex) const
{
    const TwzReportPageOptions &page = *FPageOptions;
    // Bands stack in index order and hidden ones take no room. With a top margin of 40 and visible
    // bands of 20 and 30 pixels before it, a band starts at 90.
    int top = page.TopMarginPix();
    for (int i = 0; i < BandIndex && i < int(Bands.size()); ++i) {
        if (Bands[i]->Visible())
            top += Bands[i]->HeightPix();
    }
    // A hidden band still gets a rectangle with its own height. An index outside 0 to 12 makes
    // at() throw.
    return QRect(page.LeftMarginPix(), top, BandWidth(BandIndex), Bands.at(BandIndex)->HeightPix());
}

void TWZReport::DeleteObject(TComponent *Obj, TComponent *Parent)
{
    if (!Obj)
        return;
    // Taken off the parent's list before it is deleted, so the parent keeps no pointer to it.
    if (Parent)
        Parent->RemoveComponent(Obj);
    delete Obj;
}

// --- paths ------------------------------------------------------------------

QString TWZReport::TemplateFolder() const
{
    // An unnamed template gives an empty folder, which the resolvers take as having none; a bare
    // file name gives "." instead.
    const QString name = FTemplateFileName.trimmed();
    return name.isEmpty() ? QString() : QFileInfo(name).path();
}

// Templates written elsewhere may separate folders with backslashes.
QString TWZReport::ExpandPathMacros(const QString &text) const
{
    QString result = text;
    result.replace(QLatin1String("<CURRENT_DIR>"), QDir::currentPath(), Qt::CaseInsensitive);
    result.replace(QLatin1String("<TEMPLATE_DIR>"), TemplateFolder(), Qt::CaseInsensitive);
    // Doubled backslashes shrink to one first, so the next replacement does not turn them into
    // double slashes. With the template in /r, <template_dir>\img\a.png becomes /r/img/a.png.
    result.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

// Tries parent steps from the template's folder, then the expanded path as it stands, then the
// path below the template's folder. If none exists the input comes back unchanged, so a result is
// no proof that the folder exists.
QString TWZReport::ResolveFolderPath(const QString &Folder) const
{
    const QString folder = TemplateFolder();
    if (startsWithParent(Folder) && !folder.isEmpty()) {
        QString base = folder;
        QString rest = Folder;
        // Each leading parent step moves base up one folder. For a template in /r/a/b and the
        // folder ..\..\img, base goes to /r/a and then /r, and the candidate is /r/img.
        while (startsWithParent(rest)) {
            rest.remove(0, 3);
            base = QFileInfo(base).path();
        }
        const QString candidate = base + QLatin1Char('/') + ExpandPathMacros(rest);
        if (folderExists(candidate))
            return candidate;
    }
    const QString expanded = ExpandPathMacros(Folder);
    if (folderExists(expanded))
        return expanded;
    if (!folder.isEmpty() && folderExists(folder + QLatin1Char('/') + expanded))
        return folder + QLatin1Char('/') + expanded;
    return Folder;
}

QString TWZReport::ResolveFilePath(const QString &FileName) const
{
    // A file that exists under the name as given wins before macros or backslashes are touched.
    // Unlike in ResolveFolderPath, parent steps are left in the path for the file system to
    // follow.
    if (fileExists(FileName))
        return FileName;
    const QString expanded = ExpandPathMacros(FileName);
    if (fileExists(expanded))
        return expanded;
    const QString folder = TemplateFolder();
    if (!folder.isEmpty() && fileExists(folder + QLatin1Char('/') + expanded))
        return folder + QLatin1Char('/') + expanded;
    return FileName;
}

// --- errors, expressions, look-ups ------------------------------------------

void TWZReport::RaiseReportError(const QString &Message)
{
    if (FDataOptions && FDataOptions->DataSourceType() != rdstDB)
        FDataOptions->DeactivateDataset();
    throw Exception(Message);
}

void TWZReport::FreeTempResources()
{
    // Calculator and DBStats return null from here on, until EnsureCalculator and SetupStatistics
    // make them again.
    FDBStats.reset();
    FCalculator.reset();
}

TComponent *TWZReport::FindReportObject(const QString &Name) const
{
    // The option names are matched first, so an object bearing one of them is not found. After
    // them come page-level objects, then each band in index order, its own name ahead of its
    // objects.
    const QString lower = Name.toLower();
    if (lower == QLatin1String("reportoptions"))
        return FReportOptions.get();
    if (lower == QLatin1String("pageoptions"))
        return FPageOptions.get();
    if (lower == QLatin1String("dataoptions"))
        return FDataOptions.get();
    if (TComponent *c = FindComponent(Name))
        return c;
    // Stops an empty name from matching a band without a name in the comparison below.
    if (Name.isEmpty())
        return nullptr;
    for (TWZBand *band : Bands) {
        if (band->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return band;
        if (TComponent *c = band->FindComponent(Name))
            return c;
    }
    return nullptr;
}

// Names are stored case-folded, so a candidate has to be folded the same way before the look-up.
// Unnamed objects are left out.
QSet<QString> TWZReport::ReportObjectNames() const
{
    QSet<QString> names{QStringLiteral("reportoptions"), QStringLiteral("pageoptions"), QStringLiteral("dataoptions")};
    const auto add = [&names](const TComponent &owner) {
        for (int i = 0; i < owner.ComponentCount(); ++i)
            if (!owner.Components(i)->Name().isEmpty())
                names.insert(owner.Components(i)->Name().toCaseFolded());
    };
    add(*this);
    for (TWZBand *band : Bands) {
        names.insert(band->Name().toCaseFolded());
        add(*band);
    }
    return names;
}

TWZPrintable *TWZReport::FindComponentByName(const QString &ComponentName) const
{
    // A page-level component of this name that is not printable does not end the search; the cast
    // gives null and the bands are tried next.
    if (auto *c = qobject_cast<TWZPrintable *>(FindComponent(ComponentName)))
        return c;
    for (TWZBand *band : Bands) {
        if (auto *c = qobject_cast<TWZPrintable *>(band->FindComponent(ComponentName)))
            return c;
    }
    return nullptr;
}

} // namespace tabulix
