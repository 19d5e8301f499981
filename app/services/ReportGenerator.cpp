// The report generator: bands, title, footer, and per field a heading, a
// data object and its totals, laid out in pixels of the engine's screen.
#include "app/services/ReportGenerator.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/expressions/wzPascalParser.h"
#include "wzreport/engine/wzCheckbox.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportHelpers.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzShape.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <initializer_list>

namespace tabulix {

namespace {

// Indexes into the report's Bands. The group totals band is that of the first grouping level;
// GenerateReportObjects passes the bands of the other levels as plain numbers.
constexpr int titleBand = 1;
constexpr int columnHeaderBand = 2;
constexpr int dataBand = 4;
constexpr int groupTotalsBand = 5;
constexpr int pageTotalsBand = 6;
constexpr int totalsBand = 7;
constexpr int pageFooterBand = 8;

const QString yellow = QStringLiteral("#FFFFDD");
const QString grey = QStringLiteral("#C0C0C0");

bool isIn(TFieldType type, std::initializer_list<TFieldType> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// A type outside this list gets no column at all, neither heading nor data object. ftUnknown is
// not in it, so a field whose type can't be determined is passed over too.
bool getsColumn(TFieldType t)
{
    return isIn(t, {ftString,    ftSmallint,   ftInteger,  ftWord,     ftBoolean,   ftFloat,  ftCurrency,
                    ftBCD,       ftDate,       ftTime,     ftDateTime, ftAutoInc,   ftMemo,   ftGraphic,
                    ftFixedChar, ftWideString, ftLargeint, ftOraClob,  ftTimeStamp, ftFMTBcd, ftFixedWideChar,
                    ftWideMemo,  ftLongWord,   ftShortint, ftExtended, ftSingle});
}

// The numeric types. getsTotals builds on this list, so a type added here gets totals as well as
// right alignment.
bool isRightAligned(TFieldType t)
{
    return isIn(t, {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc, ftLargeint, ftFMTBcd,
                    ftLongWord, ftShortint, ftExtended, ftSingle});
}

bool getsTotals(TFieldType t)
{
    // An auto-increment value is aligned like a number but never summed.
    return t != ftAutoInc && isRightAligned(t);
}

bool isMemo(TFieldType t)
{
    return isIn(t, {ftMemo, ftOraClob, ftWideMemo});
}

// Object kinds as the names show them: the class name without "TWZ".
QString kindOf(const TWZPrintable *object)
{
    // A TWZDBText object is named from "DBText", for example.
    return TPersistent::ClassNameOf(object->metaObject()).mid(3);
}

// What columnOf works out from one field name. The left edge is not part of that: the caller fills
// it in, since it depends on the columns already placed. Positions and widths are in pixels.
struct Column {
    QString field; // for an expression column, the expression
    TFieldType type = ftUnknown;
    bool expression = false;
    int align = 0;
    int left = 0;
    int width = 0;
};

// Builds the layout in steps that depend on their order. The two group flags are set first, then
// addGroupBands runs, then setBandHeights, and only then the title, footer and columns, which size
// their objects from the band heights. addColumn stores its column in m_column, from which the
// private methods read field, type and position. The look is tested by its number: above
// rvsClassic means elegant, shadowed, rounded or grayed, the looks without a full frame around
// data objects.
class Generator {
public:
    Generator(TWZReport &report, int viewSchema, int nameSchema)
        : m_report(report), m_view(viewSchema), m_names(nameSchema)
    {
    }

    bool m_groupHeaders = false;
    bool m_groupFooters = false;

    void addGroupBands(const QString &expression, int headerBand, int totalsBand)
    {
        // Without a grouping expression the level's two bands are left untouched. Inside this
        // method totalsBand is the parameter, which hides the constant of the same name.
        if (expression.isEmpty())
            return;
        TWZBand *header = m_report.Bands[headerBand];
        header->SetVisible(m_groupHeaders);
        m_report.Bands[totalsBand]->SetVisible(m_groupFooters);
        // The footer band has its visibility by now, so group footers can be shown without group
        // headers.
        if (!m_groupHeaders)
            return;
        auto *heading = new TWZExpression(header);
        heading->SetText(expression);
        heading->SetFontBold(true);
        heading->SetTopMM(0);
        // The band's height as it is before the generator sets the heights.
        heading->SetHeightMM(header->HeightMM());
        heading->SetWidthMM(24);
        heading->SetAutoSize(true);
    }

    void setBandHeights()
    {
        // Before the engine has set its screen resolution 96 dots per inch are assumed, about 3.78
        // pixels per millimetre. A line of 17 pixels then gives 20 / 3.78, about 5.3 mm; the title
        // band gets 2 mm more, and each band 1 mm more in the looks above rvsClassic.
        const float pixelsPerMM = ScreenPixelsPerMMY > 0 ? ScreenPixelsPerMMY : float(96 / 25.4);
        const float height = float(GeneratorLineHeightPix() + 3) / pixelsPerMM;
        // Hidden bands get the height too, because addTotalObject may show one later and sizes its
        // objects from it.
        for (int i = 0; i < int(m_report.Bands.size()); ++i)
            m_report.Bands[i]->SetHeightMM(height + (i == titleBand ? 2 : 0) + (m_view > rvsClassic ? 1 : 0));
    }

    void addTitle(const QString &title)
    {
        // Needs the final band height, so setBandHeights must have run. The title objects don't go
        // through nameObject and keep the names they were created with in every naming scheme.
        TWZBand *band = m_report.Bands[titleBand];
        const bool shaped = m_view == rvsShadowed || m_view == rvsRounded;
        auto *label = new TWZLabel(band);
        label->SetText(title);
        label->SetFontBold(true);
        if (m_view > rvsClassic) {
            label->SetFontSize(10);
            label->SetVertAlign(2);
        }
        label->SetAlign(2);
        label->SetLeftMM(40);
        label->SetTopMM(0);
        label->SetWidthMM(80);
        // In the shadowed and rounded looks 1.5 mm of the band stay free below the label, which
        // leaves room for the shifted shape.
        label->SetHeightMM(band->HeightMM() - (shaped ? 1.5f : 0.0f));
        if (m_view == rvsShadowed) {
            label->SetBackgroundColor(QStringLiteral("#FFFFFF"));
            setAllBorders(label);
        }
        label->SetWordWrap(true);
        label->SetAlignToParent(true);
        if (!shaped)
            return;
        auto *shape = new TWZShape(band);
        // The rounded shape reaches 2 pixels beyond the label on both sides, hence 4 more in
        // width. The shadow is as wide as the label but moved 2 pixels right and down, so that it
        // shows along two edges only.
        if (m_view == rvsRounded) {
            shape->SetBackgroundColor(yellow);
            shape->SetShape(1);
            shape->SetTopPix(0);
            shape->SetLeftPix(label->LeftPix() - 2);
            shape->SetWidthPix(label->WidthPix() + 4);
        } else {
            shape->SetBackgroundColor(QString());
            shape->SetTopPix(2);
            shape->SetLeftPix(label->LeftPix() + 2);
            shape->SetWidthPix(label->WidthPix());
        }
        shape->SetHeightMM(band->HeightMM() - 1.5f);
        // This shape is created after its label, unlike those of headings and totals, so its place
        // in the stacking order has to be set.
        shape->SetZOrder(0);
    }

    void addPageFooter(bool fileName, bool pageNumber)
    {
        TWZBand *band = m_report.Bands[pageFooterBand];
        // Hides the band when neither object is wanted, so that no empty footer is shown.
        band->SetVisible(fileName || pageNumber);
        if (fileName) {
            auto *expression = new TWZExpression(band);
            expression->SetText(QStringLiteral("report_file_name"));
            expression->SetTopMM(0);
            expression->SetHeightMM(band->HeightMM());
            expression->SetFontSize(7);
            expression->SetWidthMM(24);
            expression->SetAutoSize(true);
            expression->SetAlignToParent(true);
        }
        if (pageNumber) {
            auto *expression = new TWZExpression(band);
            expression->SetText(QStringLiteral("page_number"));
            // The page number is aligned right, while the file name keeps the default alignment;
            // both boxes start out 24 mm wide.
            expression->SetAlign(1);
            expression->SetTopMM(0);
            expression->SetHeightMM(band->HeightMM());
            expression->SetWidthMM(24);
            expression->SetAlignToParent(true);
        }
    }

    // The column of a field name, or false for a type that gets none.
    bool columnOf(const QString &name, Column &column) const
    {
        // The prefix is tested in any case. The name carries its line breaks escaped, so they are
        // restored before the expression is taken out of its wrapper.
        column.expression = name.toLower().startsWith(QLatin1String("vez_expr"));
        if (column.expression) {
            column.field = ExtractWrappedExpression(UnescapeLineBreaks(name), QStringLiteral("vez_expr"));
            column.type = GuessExpressionFieldType(column.field, m_report.ReportOptions()->VariableValues());
        } else {
            column.field = name;
            column.type = m_report.DataOptions()->DatasetFieldDataType(name);
        }
        // The column is only partly filled at this point, so a caller must not use it after false.
        if (!getsColumn(column.type))
            return false;
        // Widths in pixels. A Boolean column follows its name, 10 per character up to 80: "Paid"
        // gives 40. A string column follows the field size, 3 per character within 60 to 140:
        // sizes 10, 30 and 100 give 60, 90 and 140. The expression test comes before the string
        // test because an expression has no dataset field whose size could be asked; memo and
        // Boolean expressions are caught earlier and get the widths of those types.
        if (isMemo(column.type))
            column.width = 140;
        else if (column.type == ftBoolean)
            column.width = std::min(int(column.field.size()) * 10, 80);
        else if (column.expression)
            column.width = 80;
        else if (column.type == ftString || column.type == ftWideString)
            column.width = std::clamp(m_report.DataOptions()->DatasetFieldSize(name) * 3, 60, 140);
        else
            column.width = 80;
        column.align = isRightAligned(column.type) ? 1 : 0;
        return true;
    }

    void addColumn(const Column &column, bool totals, bool pageTotals)
    {
        // Must come first: the heading, data object and totals all take their field and position
        // from here, and nextLeft reads it afterwards.
        m_column = column;
        addHeading();
        addDataObject();
        // A key adds up to nothing anybody reads: order numbers get no sum.
        if (!column.expression && getsTotals(column.type)
            && !m_report.DataOptions()->DatasetFieldInKey(column.field)) {
            // Each kind of total has its own switch. Group totals go to the first level's band
            // only.
            if (m_groupFooters)
                addTotalObject(groupTotalsBand);
            if (pageTotals)
                addTotalObject(pageTotalsBand);
            if (totals)
                addTotalObject(totalsBand);
        }
    }

    // The next column's left edge: neighbours share their border line in
    // the framed looks and keep 5 pixels apart in the others.
    int nextLeft() const { return m_column.left + m_column.width - 1 + (m_view > rvsClassic ? 6 : 0); }

private:
    static void setAllBorders(TWZPrintable *object)
    {
        object->SetLeftBorderVisible(true);
        object->SetRightBorderVisible(true);
        object->SetTopBorderVisible(true);
        object->SetBottomBorderVisible(true);
    }

    // Width of an object of the current column.
    int objectWidth() const { return m_column.width - (m_view <= rvsClassic ? 1 : 0); }

    // Height of a heading or total on a band of the given pixels.
    int cellHeight(int bandPix) const
    {
        // For a band of 20 pixels this gives 20 in the modern look, 21 in the classic, 19 in the
        // elegant and 18 in the shadowed, rounded and grayed ones. The extra classic pixel lets
        // the border overlap that of the next band.
        return bandPix + (m_view == rvsClassic ? 1 : 0) - (m_view > rvsClassic ? 1 : 0) - (m_view > rvsElegant ? 1 : 0);
    }

    void nameObject(TWZPrintable *object, int mode)
    {
        if (m_names == rnsNone)
            return;
        // Read anew for each object, so names given to earlier columns count as taken. The
        // object's own present name does not, otherwise an object that already has the wanted name
        // would be given another.
        const QSet<QString> taken = m_report.ReportObjectNames();
        const auto used = [&taken, object](const QString &name) {
            return name.compare(object->Name(), Qt::CaseInsensitive) != 0 && taken.contains(name.toCaseFolded());
        };
        object->ChangeName(MakeUniqueObjectName(used, mode, kindOf(object), m_column.field));
    }

    // The shape behind a heading or total in the shadowed and rounded looks.
    void addShapeBehind(TWZBand *band)
    {
        // Call this before creating the heading or total, so that the shape comes first on the
        // band and the text lies over it.
        if (m_view != rvsShadowed && m_view != rvsRounded)
            return;
        auto *shape = new TWZShape(band);
        shape->SetWidthPix(m_column.width);
        if (m_view == rvsRounded) {
            shape->SetBackgroundColor(yellow);
            shape->SetShape(1);
            shape->SetTopPix(0);
            shape->SetLeftPix(m_column.left);
            shape->SetHeightPix(band->HeightPix());
        } else {
            // The shadow starts 2 pixels down and is 2 shorter than the band, so it ends at the
            // band's bottom. With 30 pixels the text covers 0 to 28 and the shadow 2 to 30,
            // leaving 2 visible below. The 2 pixels on the right fall into the 5 pixel gap between
            // columns.
            shape->SetBackgroundColor(QString());
            shape->SetTopPix(2);
            shape->SetLeftPix(m_column.left + 2);
            shape->SetHeightPix(band->HeightPix() - 2);
        }
        nameObject(shape, rnsKindAndField);
    }

    void addHeading()
    {
        TWZBand *band = m_report.Bands[columnHeaderBand];
        addShapeBehind(band);
        auto *label = new TWZLabel(band);
        label->SetText(m_column.field);
        // The looks above rvsClassic underline the heading, and the shadowed one frames it whole.
        // The modern and classic looks always draw the full frame and differ here in alignment and
        // line colour.
        if (m_view > rvsClassic) {
            if (m_view == rvsGrayed)
                label->SetBackgroundColor(grey);
            else if (m_view == rvsShadowed)
                label->SetBackgroundColor(yellow);
            label->SetBottomBorderVisible(true);
            if (m_view == rvsShadowed)
                setAllBorders(label);
            label->SetForegroundColor(QStringLiteral("#000080"));
            label->SetAlign(2);
            label->SetFontSize(9);
            // The shadowed label starts at the top of the band because its shadow needs the 2
            // pixels below.
            label->SetTopPix(m_view == rvsShadowed ? 0 : 1);
        } else {
            label->SetBackgroundColor(yellow);
            label->SetForegroundColor(QStringLiteral("#800000"));
            setAllBorders(label);
            label->SetTopPix(0);
            label->SetVertAlign(2);
            label->SetAlign(m_view == rvsClassic ? 2 : 0);
            label->SetLineColor(m_view == rvsClassic ? QStringLiteral("#CCCC00") : QStringLiteral("#FF8000"));
        }
        label->SetFontBold(true);
        label->SetLeftPix(m_column.left);
        label->SetWidthPix(objectWidth());
        label->SetHeightPix(cellHeight(band->HeightPix()));
        nameObject(label, rnsKindAndField);
    }

    void addDataObject()
    {
        TWZBand *band = m_report.Bands[dataBand];
        // Field names are bound in upper case. An expression is taken as written, since
        // upper-casing could change quoted text inside it.
        const QString source = m_column.field.toUpper();
        const bool memo = isMemo(m_column.type);
        TWZPrintable *object = nullptr;
        TWZLabel *text = nullptr;
        // The expression test comes first, so an expression whose guessed type is graphic or
        // Boolean is still shown as text and not bound to a field that doesn't exist.
        if (m_column.expression) {
            text = new TWZExpression(band);
            text->SetText(m_column.field);
        } else if (m_column.type == ftGraphic) {
            auto *image = new TWZDBImage(band);
            image->SetSource(source);
            image->SetSourceType(1);
            image->SetStretch(true);
            object = image;
        } else if (m_column.type == ftBoolean) {
            auto *box = new TWZDBCheckbox(band);
            box->SetSource(source);
            object = box;
        } else {
            text = new TWZDBText(band);
            text->SetText(source);
        }
        // Only memo columns wrap and grow; other texts stay on one line. From here on object is
        // set for every kind, while text stays null for images and checkboxes, which is why the
        // font and alignment calls test it.
        if (text) {
            text->SetAutoStretch(memo);
            text->SetWordWrap(memo);
            object = text;
        }
        if (m_view > rvsClassic) {
            object->SetTopPix(1);
            if (text)
                text->SetFontSize(9);
        } else {
            setAllBorders(object);
            object->SetTopPix(0);
            object->SetLineColor(QStringLiteral("#CCCCBB"));
            if (text)
                text->SetVertAlign(2);
        }
        if (text)
            text->SetAlign(m_column.align);
        object->SetLeftPix(m_column.left);
        object->SetWidthPix(objectWidth());
        // For a band of 20 pixels: 20 in the modern look, 21 in the classic, 19 in the others,
        // which start one pixel down.
        object->SetHeightPix(band->HeightPix() + (m_view == rvsClassic ? 1 : 0) - (m_view > rvsClassic ? 1 : 0));
        // An expression column is named by kind and field even where data objects take the plain
        // field name. rnsNone still wins, as nameObject tests it first.
        nameObject(object, m_column.expression ? int(rnsKindAndField) : m_names);
    }

    void addTotalObject(int bandIndex)
    {
        TWZBand *band = m_report.Bands[bandIndex];
        // Done when a total is really placed, so a column without totals never causes a totals
        // band to be shown.
        band->SetVisible(true);
        addShapeBehind(band);
        const int level = bandIndex == groupTotalsBand ? 1 : bandIndex == pageTotalsBand ? -1 : 0;
        auto *total = new TWZExpression(band);
        // For a field Amount the group band gets dataset_sum(1, 1, 'Amount') with calculation type
        // 2, the page band level -1 with type 1, and the report totals level 0 with type 0. The
        // level and type must change together. The field goes in last, so a percent sign in its
        // name is not taken for a placeholder.
        total->SetText(QStringLiteral("dataset_sum(1, %1, '%2')").arg(level).arg(m_column.field));
        total->SetCalcType(bandIndex == groupTotalsBand ? 2 : bandIndex == pageTotalsBand ? 1 : 0);
        if (m_view > rvsClassic) {
            if (m_view == rvsGrayed)
                total->SetBackgroundColor(grey);
            else if (m_view == rvsShadowed)
                total->SetBackgroundColor(yellow);
            // The line is above the total, to set it off from the data, where a heading has it
            // below.
            total->SetTopBorderVisible(true);
            if (m_view == rvsShadowed)
                setAllBorders(total);
            total->SetForegroundColor(QStringLiteral("#800000"));
            total->SetFontSize(9);
            total->SetTopPix(m_view == rvsShadowed ? 0 : 1);
        } else {
            total->SetBackgroundColor(yellow);
            total->SetLineColor(QStringLiteral("#CCCCBB"));
            setAllBorders(total);
            total->SetTopPix(0);
            total->SetVertAlign(2);
        }
        total->SetFontBold(true);
        total->SetAlign(m_column.align);
        total->SetLeftPix(m_column.left);
        total->SetWidthPix(objectWidth());
        total->SetHeightPix(cellHeight(band->HeightPix()));
        nameObject(total, rnsKindAndField);
    }

    TWZReport &m_report;
    int m_view;
    int m_names;
    // The column being built; meaningful only from addColumn on.
    Column m_column;
};

} // namespace

int GeneratorLineHeightPix()
{
    // The one-pixel image is never drawn on; it only carries the engine's resolution, so the font
    // is measured for that screen and not for the monitor. At 96 dots per inch it is set to 3780
    // dots per metre. The result is the font's full line height.
    QImage screen(1, 1, QImage::Format_RGB32);
    const int ppi = ScreenPixelsPerInchY > 0 ? ScreenPixelsPerInchY : 96;
    screen.setDotsPerMeterX(qRound(ppi / 0.0254));
    screen.setDotsPerMeterY(qRound(ppi / 0.0254));
    return QFontMetrics(QGuiApplication::font(), &screen).height();
}

void GenerateReportObjects(bool BlankReport, const TStrings *Fields, const QString &Title, int ViewSchema,
                           int NameSchema, bool HasTitle, bool TemplateFileName, bool Totals, bool GroupHeaders,
                           bool GroupFooters, bool PageTotals, bool PageNumbering, TWZReport &Report)
{
    Generator generator(Report, ViewSchema, NameSchema);
    generator.m_groupHeaders = GroupHeaders;
    generator.m_groupFooters = GroupFooters;
    const TwzReportReportOptions &options = *Report.ReportOptions();
    // The numbers are the header and totals bands of each level. These calls need the group flags
    // set above and must precede setBandHeights.
    generator.addGroupBands(options.GroupingExpression1(), 3, 5);
    generator.addGroupBands(options.GroupingExpression2(), 9, 11);
    generator.addGroupBands(options.GroupingExpression3(), 10, 12);
    Report.Bands[dataBand]->SetAdjustBottoms(ViewSchema == rvsClassic);
    generator.setBandHeights();
    if (HasTitle)
        generator.addTitle(Title);
    generator.addPageFooter(TemplateFileName, PageNumbering);

    if (!BlankReport) {
        // Declared outside the test below because fields may point to it throughout the loop.
        TStringList datasetFields;
        const TStrings *fields = Fields;
        // Only a null list falls back to the dataset; an empty one is taken as given and makes no
        // columns. With no open dataset either, fields stays null and the loop ends at once.
        if (!fields) {
            TwzReportDataOptions *data = Report.DataOptions();
            if (TDataSet *dataset = data->Dataset(); dataset && data->IsDatasetActive()) {
                for (int i = 0; i < dataset->FieldCount(); ++i)
                    datasetFields.Add(dataset->Fields(i)->FieldName());
                fields = &datasetFields;
            }
        }
        // Moves on only after a column was made, so skipped fields leave no gap. Two columns of
        // width 80 start at 0 and 79 in the classic look, at 0 and 85 in the elegant one.
        int left = 0;
        for (qsizetype i = 0; fields && i < fields->Count(); ++i) {
            Column column;
            if (!generator.columnOf(fields->Strings(i), column))
                continue;
            column.left = left;
            generator.addColumn(column, Totals, PageTotals);
            left = generator.nextLeft();
        }
    }
    // Last, because building the layout counts as changing the report.
    Report.SetModified(false);
}

} // namespace tabulix
