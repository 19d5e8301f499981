/*
 * Asks for a new record's field values in a two-column grid, names on the left and values on the
 * right. ShowImportReportFields first makes sure the repository has field definitions, then builds
 * the form, has Fill write the rows from those definitions and runs it modally. On OK, GetValues
 * turns the rows back into name=value lines. These go to a local list first, so a cancelled dialog
 * leaves the caller's list as it was. Fill and GetValues both rely on NullText as the mark of a
 * field without a value.
 */
#include "app/dialogs/ImportFields.h"

#include "app/services/DialogKit.h"
#include "app/services/myutils.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataexport/wzDBGridCellParams.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace tabulix {

namespace {

constexpr int kWidth = 420;
constexpr int kFilePanelHeight = 48;
constexpr int kGridHeight = 200;

// Fields whose values cannot be typed in a cell.
bool isListedType(TFieldType type)
{
    // Only the types named here are refused; a type missing from the switch gets a row by default.
    switch (type) {
    case ftUnknown:
    case ftBlob:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return false;
    default: return true;
    }
}

} // namespace

// Compared without regard to case wherever it is read back, so a typed "<NULL>" also means no
// value and cannot be stored as text.
const QString TfrmFields::NullText = QStringLiteral("<null>");

TfrmFields::TfrmFields(TwzReportRepository *ARepository, TImportReportMode Mode, const QString &FileName,
                       QWidget *owner)
    : QDialog(VisibleOwner(owner), kDialogFlags), Repository(ARepository)
{
    setModal(true);
    switch (Mode) {
    case irmImport: setWindowTitle(GetLngText(30001, QStringLiteral("Import Report"))); break;
    case irmDuplicate: setWindowTitle(GetLngText(30002, QStringLiteral("Duplicate Report"))); break;
    case irmCreateTemplate: setWindowTitle(GetLngText(502, QStringLiteral("Create Report Template"))); break;
    }

    int top = 8;
    // Outside import mode FileLabel and FileEdit stay null, so test them before use. The block
    // moves the rest down by 48: the grid starts at 74 instead of 26, and the window is 318 high
    // instead of 270.
    if (Mode == irmImport) {
        FileLabel = MakeLabel(this, GetLngText(30004, QStringLiteral("Import report from file:")), 8, top);
        FileLabel->setObjectName(QStringLiteral("FileLabel"));
        FileEdit = new QLineEdit(FileName, this);
        FileEdit->setObjectName(QStringLiteral("FileEdit"));
        FileEdit->setGeometry(8, top + 18, kWidth - 16, 23);
        FileEdit->setReadOnly(true);
        FileEdit->setFocusPolicy(Qt::NoFocus);
        SetEditLook(FileEdit, elGray);
        top += kFilePanelHeight;
    }
    Label1 = MakeLabel(this, GetLngText(30003, QStringLiteral("Enter values for database fields wherever needed:")), 8,
                       top);
    Label1->setObjectName(QStringLiteral("Label1"));
    top += 18;

    Grid = new TwzStringGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setGeometry(8, top, kWidth - 16, kGridHeight);
    Grid->SetColCount(2);
    Grid->SetRowCount(2);
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(1);
    Grid->SetDefaultRowHeight(18);
    Grid->SetColWidths(0, 186);
    Grid->SetColWidths(1, 200);
    Grid->SetDrawingStyle(gdsGradient);
    Grid->SetAutoSort(true);
    Grid->SetOptions(Grid->Options() | goEditing);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->SetAutoFit(true);
    Grid->SetCells(0, 0, GetLngText(30005, QStringLiteral("Field")));
    Grid->SetCells(1, 0, GetLngText(30006, QStringLiteral("Value")));
    Label1->setBuddy(Grid);
    // Only the values are chosen and edited.
    Grid->OnSelectCell = [](QObject *, int col, int, bool &canSelect) { canSelect = col == 1; };
    // A refusal already in canShow is kept; this handler can only narrow it.
    Grid->OnShowEditor = [](QObject *, int col, int, bool &canShow) { canShow = canShow && col == 1; };
    Grid->OnGetEditButtonStyle = [](QObject *, int col, int, TInplaceButtonStyle &style) {
        style = col == 1 ? ibAuto : ibNone;
    };
    // Offering NullText in the list lets the user take a value away again without typing the mark
    // by hand.
    Grid->OnGetPicklist = [](QObject *, int col, int, QStringList &pickList) {
        if (col == 1)
            pickList = QStringList{NullText};
    };
    Grid->OnGetCellParams = [this](QObject *, int col, int row, TCellParams &params) {
        if (row == 0) {
            params.Font.Color = clBlue;
            params.Font.Style.include(fsBold);
        } else if (col == 0) {
            // The grid has no fixed columns, so the name cells get the fixed state here, cell by
            // cell, when they are drawn.
            params.State |= gdFixed;
            params.Font.Style.include(fsBold);
            // Key fields stand out in maroon. KeyFields is read when a cell is drawn, which is why
            // the constructor can fill it after setting this handler.
            params.Font.Color = KeyFields.contains(Grid->Cells(0, row), Qt::CaseInsensitive) ? clMaroon : clNavy;
        } else {
            params.Font.Color = Grid->Cells(1, row).compare(NullText, Qt::CaseInsensitive) == 0 ? clRed : clWindowText;
        }
    };
    top += kGridHeight + 8;

    CancelBtn = MakeDialogButton(this, GetLngText(1, QStringLiteral("Cancel")), mrCancel, kWidth - 8 - 88, top);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->SetCancel(true);
    OkBtn = MakeDialogButton(this, QStringLiteral("OK"), mrOk, CancelBtn->x() - 6 - 88, top);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    setFixedSize(kWidth, top + 28 + 8);

    setTabOrder(Grid, OkBtn);
    setTabOrder(OkBtn, CancelBtn);
    ApplyFormStyle(this);

    if (Repository) {
        TStringList keys;
        Repository->GetKeyFieldNamesList(keys);
        KeyFields = keys.ToStringList();
    }
}

void TfrmFields::Fill(const TStrings &KeyValues)
{
    // Without a repository or its definitions the loop does not run, and the grid keeps its one
    // empty data row.
    const TFieldDefs *defs = Repository ? Repository->GetDatasetFieldDefs() : nullptr;
    const QString reportField = Repository ? Repository->ReportFieldName() : QString();
    int row = 1;
    for (int i = 0; defs && i < defs->Count(); ++i) {
        const TFieldDef &def = (*defs)[i];
        // The field that holds the report itself is left out, as its content does not come from
        // the user.
        if (def.Name.compare(reportField, Qt::CaseInsensitive) == 0 || !isListedType(def.DataType))
            continue;
        // The grid starts with a title row and one data row, so the first field fits as it is; the
        // second, at row 2, raises the count from 2 to 3. Rows are only added here, not removed.
        if (row >= Grid->RowCount())
            Grid->SetRowCount(row + 1);
        Grid->SetCells(0, row, def.Name);
        // A field missing from KeyValues and one with an empty value look the same in the grid:
        // both show NullText.
        const qsizetype line = KeyValues.IndexOfName(def.Name);
        const QString value = line < 0 ? QString() : KeyValues.ValueFromIndex(line);
        Grid->SetCells(1, row, value.isEmpty() ? NullText : value);
        ++row;
    }
    // Column 1 has to be chosen, since OnSelectCell refuses column 0.
    Grid->SetCol(1);
    Grid->SetRow(1);
}

void TfrmFields::GetValues(TStrings &KeyValues)
{
    // Must come before the cells are read, as a cell may still be in its editor when OK is
    // pressed.
    Grid->FlashEditorBuffer();
    KeyValues.Clear();
    for (int row = 1; row < Grid->RowCount(); ++row) {
        // Name and value are taken from the same row, so the result holds however the user has
        // sorted the grid; only the order of the lines follows the sorting.
        const QString name = Grid->Cells(0, row);
        const QString value = Grid->Cells(1, row);
        // The empty row of a dataset without a listed field gives nothing.
        if (name.isEmpty() || value.compare(NullText, Qt::CaseInsensitive) == 0)
            continue;
        // A cell cleared to empty text is not NullText and still gives a line, such as "TITLE=".
        KeyValues.Add(name + QLatin1Char('=') + value);
    }
}

bool ShowImportReportFields(QWidget *Owner, TImportReportMode Mode, TStrings &KeyValues, const QString &FileName,
                            TwzReportRepository *Repository)
{
    // Fill needs the field definitions, so the dataset is opened first if they are not there yet.
    // When that fails, the error is shown and KeyValues stays untouched.
    if (Repository && !Repository->GetDatasetFieldDefs()) {
        QString error;
        if (!Repository->OpenDataset(false, error)) {
            ShowErrorMessage(error);
            return false;
        }
    }
    TStringList answered;
    bool confirmed = false;
    ExecuteDialog(
        QStringLiteral("ImportReportFields"),
        [&] {
            QPointer<TfrmFields> dialog = new TfrmFields(Repository, Mode, FileName, Owner);
            TDialogDeleter guard(dialog);
            dialog->Fill(KeyValues);
            CenterFormOnOwner(dialog);
            const int result = dialog->exec();
            // The pointer turns null if the form is destroyed while exec runs, for instance
            // together with its owner; that counts as a cancel.
            if (!dialog || result != mrOk)
                return int(IDCANCEL);
            dialog->GetValues(answered);
            confirmed = true;
            return int(IDOK);
        },
        FileName);
    // Only the form's own OK sets the flag, so the return value of ExecuteDialog is not needed
    // here.
    if (!confirmed)
        return false;
    KeyValues.Clear();
    KeyValues.AddStrings(answered);
    return true;
}

} // namespace tabulix
