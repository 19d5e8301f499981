// Templates written by engines before major version 4 kept the data source,
// the report and the page settings on the report itself, colours as indexes
// into a small palette and borders as frame bits. After loading, those values
// move into the current model.

#include "wzreport/engine/wzReport.h"

#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzEngineUtils.h"

namespace tabulix {

namespace {

// The index is used as it comes, counted from 0. Callers whose stored value counts from 1, with 0
// for no colour, subtract one before calling.
QString paletteColorText(int index)
{
    return ColorToHtml(LegacyColorIndexToColor(index));
}

bool isLabel(const TComponent *object)
{
    return object->inherits("tabulix::TWZLabel");
}

// Colour indexes of templates before major version 3 into colour texts.
void upgradePaletteColors(TWZPrintable *object)
{
    // A shape keeps its brush as a number and only moves up by one, so a stored 0 becomes 1. The
    // step is not repeatable: a second pass would shift the brush again.
    if (object->inherits("tabulix::TWZShape")) {
        object->SetBrushColor(object->BrushColor() + 1);
    } else {
        // A stored brush of 0 means no background and becomes an empty text; 3 becomes the text of
        // palette entry 2. The highlight brush follows the same rule.
        object->SetBackgroundColor(object->BrushColor() > 0 ? paletteColorText(object->BrushColor() - 1) : QString());
        object->SetHighlightBackgroundColor(
            object->HighlightBrushColor() > 0 ? paletteColorText(object->HighlightBrushColor() - 1) : QString());
    }
    // Pen and font indexes have no value for none, so they go to the palette without the shift
    // used for brushes.
    object->SetLineColor(paletteColorText(object->PenColor()));
    if (isLabel(object)) {
        object->setProperty("ForegroundColor", paletteColorText(object->property("FontColor").toInt()));
        object->setProperty("HighlightForegroundColor",
                            paletteColorText(object->property("HighlightFontColor").toInt()));
    }
}

// Spreads one style code over four boolean properties whose names start with the prefix: an empty
// prefix sets FontBold, "Highlight" sets HighlightFontBold. A code of 5 (1 + 4) turns on bold and
// strike-out and writes false to the other two, so earlier values do not survive.
void setFontFlags(TWZPrintable *object, const char *prefix, int code)
{
    const QString p = QString::fromLatin1(prefix);
    object->setProperty(QString(p + QStringLiteral("FontBold")).toLatin1(), (code & 1) != 0);
    object->setProperty(QString(p + QStringLiteral("FontItalic")).toLatin1(), (code & 2) != 0);
    object->setProperty(QString(p + QStringLiteral("FontStrikeOut")).toLatin1(), (code & 4) != 0);
    object->setProperty(QString(p + QStringLiteral("FontUnderline")).toLatin1(), (code & 8) != 0);
}

// Border flags (and a label's font flags) from the codes older engines kept.
void upgradeFrameFlags(TWZPrintable *object)
{
    const quint16 frame = object->Frame();
    if (frame == 0)
        return;
    // Each side is written from its own bit, also when the bit is clear, so a side missing from
    // the frame is hidden whatever it was before.
    object->SetLeftBorderVisible((frame & wzFrameLeft) != 0);
    object->SetRightBorderVisible((frame & wzFrameRight) != 0);
    object->SetTopBorderVisible((frame & wzFrameTop) != 0);
    object->SetBottomBorderVisible((frame & wzFrameBottom) != 0);
    if (isLabel(object)) {
        setFontFlags(object, "", object->property("FontStyle").toInt());
        setFontFlags(object, "Highlight", object->property("HighlightFontStyle").toInt());
    }
}

// Folder, text file and list sources have a counterpart of their own; every other old type counts
// as a database. UpgradeLegacyDataSource relies on this when it picks the engine from the old
// type.
TwzReportDataSourceType sourceTypeOf(TWZDataSourceType legacy)
{
    switch (legacy) {
    case dstFolderAndFile: return rdstFileSystem;
    case dstTextFile: return rdstTextFile;
    case dstList: return rdstList;
    default: return rdstDB;
    }
}

} // namespace

// Brings a loaded report to the current model, depending on the major version that wrote it. From
// version 4 on only the connection password is treated. Below that, frames, data source and
// settings are moved, and below 3 the palette colours as well. The steps read the old fields and
// clear some of them, so they run once per load.
void TWZReport::UpgradeLegacyTemplate(int Major, bool WasEmpty)
{
    if (Major >= 4) {
        TConnectionAttrs *attrs = FDataOptions->ConnectionAttrs();
        attrs->PreparePasswordAfterDeSerializing();
        attrs->UnPreparePasswordForSerializing();
        // Only a report that was empty beforehand is set back to unmodified; otherwise the flag
        // keeps its value.
        if (WasEmpty)
            SetModified(false);
        return;
    }
    // Visits the printable objects held by the report itself, then those of each band. With
    // withBands the band is visited too, before its contents.
    const auto eachObject = [this](const std::function<void(TWZPrintable *)> &f, bool withBands) {
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto *p = qobject_cast<TWZPrintable *>(Components(i)))
                f(p);
        for (TWZBand *band : Bands) {
            if (withBands)
                f(band);
            for (int i = 0; i < band->ComponentCount(); ++i)
                if (auto *p = qobject_cast<TWZPrintable *>(band->Components(i)))
                    f(p);
        }
    };
    // A version 3 template already has colour texts, and reading them as indexes would lose them,
    // so it skips this pass. Bands are left out of the colours but take part in the frame flags.
    if (Major < 3)
        eachObject(upgradePaletteColors, false);
    eachObject(upgradeFrameFlags, true);
    UpgradeLegacyDataSource();
    UpgradeLegacyReportSettings();
    // The report now differs from what was loaded, so it counts as changed even though nobody has
    // edited it.
    SetModified(true);
}

// Builds the data options from the old source fields and then empties those fields. The source
// type is set early to choose the branch, and set again after the connection attributes where
// there are any.
void TWZReport::UpgradeLegacyDataSource()
{
    TwzReportDataOptions &data = *FDataOptions;
    // Defaults come first, because called later they would wipe the values set below.
    data.SetToDefaults();
    data.SetDataSourceType(sourceTypeOf(FDataSourceType));
    data.SetDatasetText(FDSName);
    data.SetFilter(FFilter);
    data.SetSortOrder(FSortOrder);
    TConnectionAttrs attrs;
    // Files, text files and lists come here. A list matches neither inner case and so gets no
    // connection attributes.
    if (data.DataSourceType() != rdstDB) {
        data.SetDatasetType(rdstXmlDescription);
        if (FDataSourceType == dstFolderAndFile) {
            attrs.Initialize(grwFileSystem, ddUnknown, dntUnknown);
            attrs.SetParamValue(cprDatabase, FDBName);
            data.SetConnectionAttrs(&attrs);
            data.SetDataSourceType(rdstFileSystem);
        } else if (FDataSourceType == dstTextFile) {
            // The text file is read from the database value; setting the
            // attributes makes the source a database one, so the type is
            // set again after them.
            attrs.SetParamValue(cprDatabase, FDBName);
            data.SetConnectionAttrs(&attrs);
            data.SetDataSourceType(rdstTextFile);
        }
    } else {
        // The old type tells only the engine; the other two arguments are passed as unknown.
        attrs.Initialize(LegacyDataSourceTypeToDbEngine(FDataSourceType), ddUnknown, dntUnknown);
        attrs.SetParamValue(cprDatabase, FDBName);
        // An empty user name or password is not written, so the attributes keep what Initialize
        // left there.
        if (!FDBUserName.isEmpty())
            attrs.SetParamValue(cprUserName, FDBUserName);
        if (!FDBPassword.isEmpty())
            attrs.SetParamValue(cprPassword, FDBPassword);
        data.SetConnectionAttrs(&attrs);
        data.SetDataSourceType(rdstDB);
        // The old list has to be handed over before the next line replaces it. With the two lines
        // swapped the data options would receive the new list instead of the report's parameters.
        data.SetParamList(FParameters.get());
        FParameters = std::make_unique<TwzParamList>(this);
        // A dataset text that does not count as a statement returning rows is taken for a table.
        if (!SQLReturnsRows(data.DatasetText(), ddUnknown))
            data.SetDatasetType(rdstTable);
    }
    // From here on the data options alone hold the source, and neither the password nor the old
    // names stay behind on the report.
    FDataSourceType = dstBDE;
    FDBName.clear();
    FDSName.clear();
    FDBUserName.clear();
    FDBPassword.clear();
    FFilter.clear();
    FSortOrder.clear();
}

// Copies the old fields into the report and page options, each set to its defaults first.
// ResetLegacySettings has to stay the last call, since the setters above it read the fields it
// resets.
void TWZReport::UpgradeLegacyReportSettings()
{
    TwzReportReportOptions &options = *FReportOptions;
    options.SetToDefaults();
    options.SetFontName(FFontName);
    options.SetFontCharset(FFontCharset);
    options.SetDocumentTitle(FDocTitle);
    options.SetEnableColumns(FEnableColumns);
    options.SetBoolAsCheckboxes(FDrawBool);
    options.SetPrintIfBlank(FPrintIfBlank);
    options.SetSelectPrinter(FSelectPrinter);
    options.SetDescription(FDescription);
    options.SetPrinterName(FPrinterName);
    options.SetAuthor(FAuthor);
    options.SetChangedBy(FChangedBy);
    options.SetEngineVersion(FEngineVersion);
    // Only the word "Binary", in upper or lower case, selects the binary format; an empty or
    // unknown text becomes the text format.
    options.SetFormat(FFormat.compare(QLatin1String("Binary"), Qt::CaseInsensitive) == 0 ? rfBinary : rfText);
    options.SetPaperSourceName(FPaperSourceName);
    options.SetDuplexMode(IntToDuplexMode(FDuplexMode));
    options.SetReportMajorVersion(FReportMajorVersion);
    options.SetReportMinorVersion(FReportMinorVersion);
    options.SetReportReleaseVersion(FReportReleaseVersion);
    options.SetReportBuildVersion(FReportBuildVersion);
    options.SetVariables(FVariables.ToStringList());
    // The numbering shifts by one: the group becomes expression 1, and subgroups 1 and 2 become
    // expressions 2 and 3.
    options.SetGroupingExpression1(FGroupExpression);
    options.SetGroupingExpression2(FSubgroupExpression1);
    options.SetGroupingExpression3(FSubgroupExpression2);

    TwzReportPageOptions &page = *FPageOptions;
    page.SetToDefaults();
    page.SetLandscape(FLandscape);
    page.SetClearMargins(FClearMargins);
    page.SetRecordsPerPage(FRecordsPerPage);
    page.SetColumnCount(FColumns);
    page.SetPaperSizeName(FPaperSizeName);
    page.SetLeftMarginMM(FLeftMarginMM);
    page.SetRightMarginMM(FRightMarginMM);
    page.SetTopMarginMM(FTopMarginMM);
    page.SetBottomMarginMM(FBottomMarginMM);
    page.SetColumnSpaceMM(FColumnSpaceMM);

    // The settings now live in the option components.
    ResetLegacySettings();
}

} // namespace tabulix
