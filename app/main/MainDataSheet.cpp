// The report's data opened into the main window's data sheet.
#include "app/main/MainDataSheet.h"

#include "app/main/BusyStatus.h"
#include "app/main/MainDataSources.h"
#include "app/services/myutils.h"
#include "platform/data/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzDBGridEx.h"
#include "wzcommon/controls/wzDBNavigator.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzSplitter.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"

#include <QBoxLayout>
#include <QStyle>

namespace tabulix {

namespace {

// The navigator's hints: the short one, a bar, the long one.
const struct {
    // The number and the English text go to GetLngText together. ApplyInterfaceTexts appends the
    // rows in this order to the one list the navigator gets, so moving a row moves its hint.
    int id;
    const char *english;
} navigatorHints[] = {
    {581, "First|First record"},    {582, "Previous|Previous record"},
    {583, "Next|Next record"},      {584, "Last|Last record"},
    {585, "Add|Add record"},        {586, "Delete|Delete record"},
    {587, "Edit|Edit record"},      {588, "Post|Post record to the database"},
    {589, "Cancel|Cancel changes"}, {590, "Refresh|Refresh data"},
};

} // namespace

MainDataSheet::MainDataSheet(MainDataSources &sources, IWindowTools &tools, IDataSheetWindow &window)
    : m_sources(sources), m_tools(tools), m_window(window)
{
}

MainDataSheet::~MainDataSheet() = default;

// Has to run before the methods that use the grid, the data source or the buttons: those pointers
// are null until then. The sheet is made without a parent and the destructor does not delete it,
// so its life is up to whoever takes the returned widget; the widgets made here hang below it.
QWidget *MainDataSheet::Build()
{
    m_sheet = new QWidget;
    m_sheet->setObjectName(QStringLiteral("TabData"));
    auto *layout = new QVBoxLayout(m_sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    m_dataSource = new TDataSource(m_sheet);
    m_dataSource->setObjectName(QStringLiteral("DataSource"));
    auto *tools = new TwzPanel(m_sheet);
    tools->setObjectName(QStringLiteral("DataToolPanel"));
    tools->setFixedHeight(29);
    auto *toolsLayout = new QHBoxLayout(tools);
    toolsLayout->setContentsMargins(2, 2, 2, 2);
    toolsLayout->setSpacing(1);
    m_fixBtn = new TwzSoftButton(tools);
    m_tools.BindToolButton(m_fixBtn, QStringLiteral("FixBtn"));
    m_fixBtn->SetGlyph(m_tools.StandardGlyph(QStyle::SP_TitleBarShadeButton));
    m_fixBtn->setEnabled(false);
    m_fixBtn->OnClick = [this](QObject *) { m_tools.Guarded([this] { FreezeGridColumns(m_grid); }); };
    m_singleRecViewBtn = new TwzSoftButton(tools);
    m_tools.BindToolButton(m_singleRecViewBtn, QStringLiteral("SingleRecViewBtn"));
    m_singleRecViewBtn->SetGlyph(m_tools.StandardGlyph(QStyle::SP_FileDialogListView));
    m_singleRecViewBtn->SetGroupIndex(1);
    m_singleRecViewBtn->SetAllowAllUp(true);
    m_singleRecViewBtn->setEnabled(false);
    m_singleRecViewBtn->OnClick = [this](QObject *) {
        m_tools.Guarded([this] { m_grid->SetSingleRecordView(m_singleRecViewBtn->Down()); });
    };
    m_navigator = new TwzDBNavigator(tools);
    m_navigator->setObjectName(QStringLiteral("DBNavigator"));
    m_navigator->SetDataSource(m_dataSource);
    toolsLayout->addWidget(m_fixBtn);
    toolsLayout->addWidget(m_singleRecViewBtn);
    toolsLayout->addSpacing(6);
    toolsLayout->addWidget(m_navigator);
    toolsLayout->addStretch(1);
    m_grid = new TwzDBGridEx(m_sheet);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    m_grid->SetDataSource(m_dataSource);
    m_grid->SetShowCaption(true);
    m_grid->SetEnableCornerButton(true);
    // The grid's corner button switches the view too: the button follows.
    m_grid->OnRecordViewChange = [this](QObject *) {
        m_tools.Guarded([this] {
            m_singleRecViewBtn->SetDown(m_grid->SingleRecordView());
            UpdateCornerButtonHint();
        });
    };
    layout->addWidget(tools);
    layout->addWidget(m_grid, 1);
    UpdateCornerButtonHint();
    return m_sheet;
}

bool MainDataSheet::Open()
{
    TwzReportDataOptions *options = m_window.Report()->DataOptions();
    const bool database = options->DataSourceType() == rdstDB;
    if (!options->IsDatasetActive() && database) {
        // The old dataset leaves m_ds and the report's options before a new one is made:
        // CreateReportDataset frees it, and the options would otherwise still point at it. On a
        // false return m_ds stays empty and the local pointer frees whatever is left.
        std::unique_ptr<TDataSet> dataset = std::move(m_ds);
        options->SetDataset(nullptr);
        if (!m_sources.CreateReportDataset(options, dataset))
            return false;
        m_ds = std::move(dataset);
        m_ds->BeforeOpen = [this](TDataSet *DataSet) { BeforeOpen(DataSet); };
        m_ds->AfterOpen = [this](TDataSet *) { SetOpen(true); };
        m_ds->AfterClose = [this](TDataSet *) { SetOpen(false); };
        if (m_ds->Active()) {
            SetOpen(true);
            return true;
        }
    }
    {
        // The inner block ends the life of busy before UpdateStatus runs, and also when the
        // opening raises.
        TBusyStatus busy(m_window.OpeningStatusPanel(), GetLngText(920, QStringLiteral("Opening dataset...")));
        if (database) {
            // A newly made dataset is still closed here, so the sort order and the filter are in
            // place when Open runs. Both are applied through the options, which therefore need the
            // dataset first.
            options->SetDataset(m_ds.get());
            options->ApplySortOrder();
            options->ApplyFilter();
            m_ds->Open();
        } else {
            options->ActivateDataset();
        }
    }
    if (database) {
        options->SetDataset(m_ds.get());
        m_dataSource->SetDataSet(m_ds.get());
        m_window.OfferDataSheet();
    }
    m_window.UpdateStatus();
    return true;
}

void MainDataSheet::Close()
{
    if (TWZReport *report = m_window.Report()) {
        TwzReportDataOptions *options = report->DataOptions();
        try {
            if (options->IsDatasetActive())
                options->DeactivateDataset();
            // Ignored: the data is being closed; a dataset that fails to let go
            // is detached and freed below all the same.
        } catch (const Exception &) {
        }
        // The options and the grid's data source both let go of the dataset before CloseAndFree
        // deletes it; freeing first would leave them with a dangling pointer.
        options->SetDataset(nullptr);
    }
    m_dataSource->SetDataSet(nullptr);
    MainDataSources::CloseAndFree(m_ds);
    m_window.WithdrawDataSheet();
    m_window.UpdateStatus();
}

void MainDataSheet::Toggle()
{
    if (IsOpen())
        Close();
    else
        Open();
    // Open returns false before its own UpdateStatus when a question is cancelled, so the status
    // is refreshed here as well.
    m_window.UpdateStatus();
}

bool MainDataSheet::IsOpen() const
{
    // Asks the report and not m_ds, since sources other than databases open without a dataset of
    // the sheet's own.
    const TWZReport *report = m_window.Report();
    return report && report->DataOptions()->IsDatasetActive();
}

void MainDataSheet::FollowData()
{
    const TWZReport *report = m_window.Report();
    TwzReportDataOptions *options = report ? report->DataOptions() : nullptr;
    // IsOpen() is false without a report, so the order of the tests keeps the null options from
    // being read.
    m_dataSource->SetDataSet(IsOpen() && options->DataSourceType() == rdstDB ? options->Dataset() : nullptr);
}

void MainDataSheet::Detach()
{
    if (!m_ds)
        return;
    // The handlers hold this and reach the window through it, so a later close of the dataset must
    // not find them. The dataset itself stays in m_ds, open or closed as it was.
    m_ds->BeforeOpen = {};
    m_ds->AfterOpen = {};
    m_ds->AfterClose = {};
}

void MainDataSheet::BeforeOpen(TDataSet *DataSet)
{
    DataSet->FieldDefsUpdate();
}

// Reached from the dataset's open and close events, and from Open for a dataset that was made
// already active.
void MainDataSheet::SetOpen(bool Open)
{
    m_window.DataOpenChanged();
    m_fixBtn->setEnabled(Open);
    m_singleRecViewBtn->setEnabled(Open);
}

void MainDataSheet::UpdateCornerButtonHint()
{
    m_grid->SetCornerButtonHint(m_grid->CornerButtonStyle() == cbsMultiRecordView
                                    ? GetLngText(549, QStringLiteral("Switch to multiple rows view"))
                                    : GetLngText(548, QStringLiteral("Switch to single row view")));
}

void MainDataSheet::ApplyInterfaceTexts()
{
    m_sheet->setWindowTitle(GetLngText(707, QStringLiteral("Data")));
    m_grid->SetCaption(GetLngText(40954, QStringLiteral("Data Browser")));
    m_grid->SetFieldNameColumnCaption(GetLngText(30005, QStringLiteral("Field")));
    m_grid->SetFieldValueColumnCaption(GetLngText(30006, QStringLiteral("Value")));
    QStringList hints;
    for (const auto &hint : navigatorHints)
        hints << GetLngText(hint.id, QString::fromUtf8(hint.english));
    m_navigator->SetHints(hints);
    UpdateCornerButtonHint();
}

void MainDataSheet::FreezeGridColumns(TWZDBGrid *Grid)
{
    const int selected = Grid->SelectedIndex();
    if (selected < 0)
        return;
    int visible = 0;
    int width = 11;
    for (int i = 0; i < Grid->ColumnCount(); ++i) {
        const TColumn *column = Grid->Columns(i);
        if (!column->Visible())
            continue;
        ++visible;
        if (i <= selected)
            width += column->Width();
    }
    int fixed = 0;
    // Take four visible columns, the first two 80 and 100 wide, none frozen, column 1 selected:
    // width is 11 + 80 + 100 = 191, and in a viewport of 400 both tests hold (1 < 2, 191 < 380),
    // so two columns freeze. A second call finds column 1 inside the frozen part and sets 1, which
    // frees it and keeps column 0. When a test fails, as for column 2 or a viewport of 200, fixed
    // stays 0 and nothing is frozen.
    if (selected < visible - 2 && width < Grid->viewport()->width() - 20)
        fixed = selected >= Grid->FixedColumns() ? selected + 1 : selected;
    // Changing the fixed columns may move the current row, so it is put back, but only when it did
    // move.
    const int row = Grid->Row();
    Grid->SetFixedColumns(fixed);
    if (row != Grid->Row())
        Grid->SetRow(row);
    if (Grid->OnColEnter)
        CallHandler([Grid] { Grid->OnColEnter(Grid); });
}

} // namespace tabulix
