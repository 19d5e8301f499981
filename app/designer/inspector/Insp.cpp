/*
 * Shows the properties of what is selected in the designer as a two-column grid and sends the
 * user's edits back to the report. SetGridRows chooses the properties, sorts them and stores a key
 * and a property number with each row; the other methods get the property from RowId and let its
 * table entry decide on buttons, lists, permitted characters, pictures and dialogs. An edited
 * value is put into its cell and then goes through ApplyEdited to the host, while fonts and
 * pictures are changed in undo steps made here. FBuilding is set while the rows are being
 * replaced, so that texts written by the program are not applied as edits.
 */
#include "app/designer/inspector/Insp.h"

#include "app/designer/DesignKinds.h"
#include "app/designer/DesignerCommands.h"
#include "app/designer/DesignerMainServices.h"
#include "app/designer/DesignerViews.h"
#include "app/designer/RepDockPanel.h"
#include "app/designer/RepInspector.h"
#include "app/designer/RepTree.h"
#include "app/designer/editors/propedit.h"
#include "app/designer/expression/ExprFrm.h"
#include "app/designer/wzDesignerTransaction.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/dialogs/ListFrm.h"
#include "app/services/PropertyValueTexts.h"
#include "app/services/myutils.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/os/UserPrompt.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzGridEdit.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzImage.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportDataOptions.h"
#include "wzreport/engine/wzReportOptions.h"

#include <QCheckBox>
#include <QCollator>
#include <QColorDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tabulix {

namespace insp {

// A caption is drawn after the group marker's indent and keeps a margin
// before the value column.
constexpr int kCaptionIndent = 21;
constexpr int kCaptionMargin = 4;
// Digits a value column shows whole at its narrowest, beside the room of
// its edit button.
constexpr int kUsableValueDigits = 12;
constexpr int kEditButtonRoom = 20;

using P = TPropertyId;

// The group rows and the flags of the window that keep them expanded.
struct Group {
    P id;
    // A pointer to member lets one table serve both to read the flag, when rows are built, and to
    // set it, when a group is opened or closed.
    bool TInspFrm::*flag;
};

const Group groups[] = {
    {P::Margins, &TInspFrm::MarginsExpanded}, {P::Frame, &TInspFrm::FrameExpanded},
    {P::Font, &TInspFrm::FontExpanded},       {P::HighlightFont, &TInspFrm::HiFontExpanded},
    {P::Brush, &TInspFrm::BrushExpanded},     {P::Pen, &TInspFrm::PenExpanded},
};

// The answer is null for a property that heads no group, and callers use that as their test for a
// group row.
const Group *groupOf(P id)
{
    for (const Group &g : groups)
        if (g.id == id)
            return &g;
    return nullptr;
}

const TPropertyEntry &infoOf(P id)
{
    return PropertyEntry(id);
}

// The check-box pictures, drawn by the program: a sunken white box with a
// tick, its frame blue under the pointer.
QImage drawCheckBox(bool checked, bool hot)
{
    QImage image(13, 13, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor frame = hot ? QColor(0x33, 0x66, 0xCC) : QColor(0x80, 0x80, 0x80);
    // The frame colour fills the whole 13 by 13 square and the inner 11 by 11 square is painted
    // over it, which leaves a border one pixel wide.
    p.fillRect(QRect(0, 0, 13, 13), frame);
    p.fillRect(QRect(1, 1, 11, 11), hot ? QColor(0xE8, 0xF0, 0xFF) : Qt::white);
    if (checked) {
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
        const QPoint tick[] = {{3, 5}, {5, 7}, {9, 3}};
        // The tick is drawn three times, each one pixel lower, for a stroke three pixels high. Its
        // lowest point is at 7 + 2 = 9, still inside the frame.
        for (int dy = 0; dy < 3; ++dy) {
            p.drawLine(tick[0] + QPoint(0, dy), tick[1] + QPoint(0, dy));
            p.drawLine(tick[1] + QPoint(0, dy), tick[2] + QPoint(0, dy));
        }
    }
    return image;
}

} // namespace insp

TInspFrm::TInspFrm(QWidget *window, IDesignerInspectorHost &host)
    : TDesignerToolWindow(window), FWindow(window), FHost(host)
{
    setObjectName(QStringLiteral("InspFrm"));
    setWindowTitle(GetLngText(40441, QStringLiteral("Object Inspector")));
    setMinimumSize(136, 160);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Grip());
    Grip()->SetCaption(windowTitle());

    Panel2 = new QWidget(this);
    auto *top = new QHBoxLayout(Panel2);
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(2);
    Image1 = new QLabel(Panel2);
    Image1->setFixedSize(16, 16);
    top->addWidget(Image1);
    ObjectCombo = new TWZCombo(Panel2);
    ObjectCombo->setObjectName(QStringLiteral("ObjectCombo"));
    ObjectCombo->setMaxVisibleItems(16);
    ObjectCombo->OnDrawItem = [this](QObject *, TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state) {
        ObjectComboDrawItem(canvas.painter(), rect, index, state & odSelected, state & odComboBoxEdit);
    };
    top->addWidget(ObjectCombo, 1);
    SelectionLabel = new QLabel(Panel2);
    SelectionLabel->hide();
    top->addWidget(SelectionLabel, 1);
    layout->addWidget(Panel2);

    Grid = new TwzStringGridEx(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetColCount(2);
    Grid->SetFixedRows(0);
    Grid->SetFixedCols(0);
    Grid->SetDefaultRowHeight(18);
    Grid->SetMinColWidth(48);
    // The captions keep their width while it leaves room for values; the
    // values take the rest (see resizeEvent).
    Grid->SetAutoFit(false);
    Grid->SetCellHints(true);
    // An editor stands open on the current value cell, which is why eventFilter has to watch that
    // editor's keys and clicks besides those of the grid.
    Grid->SetOptions((Grid->Options() | goEditing | goAlwaysShowEditor | goColSizing) & ~goRangeSelect);
    SetHint(Grid, GetLngText(40444, QStringLiteral("|Press F1 for help")));
    layout->addWidget(Grid, 1);

    Panel1 = new QWidget(this);
    auto *bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(2, 2, 2, 2);
    FormBtn = new QPushButton(GetLngText(40442, QStringLiteral("View as form")), Panel1);
    FormBtn->setObjectName(QStringLiteral("FormBtn"));
    // The report settings command is not there yet.
    FormBtn->setEnabled(false);
    bottom->addWidget(FormBtn);
    bottom->addStretch(1);
    OffsetCheck = new QCheckBox(GetLngText(40443, QStringLiteral("Data offset")), Panel1);
    OffsetCheck->hide();
    // A repaint is enough here, because ValueTextOffset and GridDrawCell read the check box each
    // time they run.
    connect(OffsetCheck, &QCheckBox::toggled, this, [this] { Grid->viewport()->update(); });
    HelpBtn = new TwzSoftButton(Panel1);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->SetCaption(QStringLiteral("?"));
    HelpBtn->setFixedSize(22, 22);
    HelpBtn->setToolTip(GetLngText(40741, QStringLiteral("Help")));
    HelpBtn->OnClick = [this](QObject *) {
        // The help topic is the part of the key before the first "|" or "/". A group's key has
        // both marks and a plain row's only the second, so cutting at one and then the other suits
        // both.
        const QString key = RowKey(Grid->Row());
        if (!key.isEmpty() && OnHelp)
            OnHelp(key.section(QLatin1Char('|'), 0, 0).section(QLatin1Char('/'), 0, 0));
    };
    bottom->addWidget(HelpBtn);
    layout->addWidget(Panel1);

    // The grid's callbacks are set once OffsetCheck exists, since the text offsets asked for
    // through them depend on it.
    Grid->OnGetEditButtonStyle = [this](QObject *, int col, int row, TInplaceButtonStyle &style) {
        int s = ibNone;
        GridGetEditButtonStyle(col, row, s);
        style = TInplaceButtonStyle(s);
    };
    Grid->OnGetPicklist = [this](QObject *, int, int row, QStringList &list) { GridGetPicklist(row, list); };
    Grid->OnGetEditReadOnly = [this](QObject *, int col, int row, bool &flag) {
        flag = col == 0 || GridGetEditReadOnly(row);
    };
    Grid->OnGetEditLimit = [this](QObject *, int &maxLength) { maxLength = GridGetEditLimit(Grid->Row()); };
    Grid->OnGetCellParams = [this](QObject *, int col, int row, TCellParams &params) {
        GridGetCellParams(col, row, params);
    };
    Grid->OnDrawCell = [this](QObject *, TCanvas &canvas, int col, int row, const QRect &rect, TGridDrawState) {
        GridDrawCell(canvas, col, row, rect);
    };
    Grid->OnDrawPickListItem = [this](QObject *, TCanvas &canvas, const QString &text, const QRect &rect, int, int row,
                                      TOwnerDrawState) { GridDrawPickListItem(canvas, text, rect, row); };
    Grid->OnSetEditText = [this](QObject *, int col, int row, const QString &value) {
        // While SetGridRows fills the cells, a text arriving here is the program's own and must
        // not be written to the report.
        if (col == 1 && !FBuilding)
            ApplyEdited(row, value);
    };
    Grid->OnEditButtonClick = [this](QObject *) { GridEllipsisClick(); };
    Grid->OnSelectCell = [this](QObject *, int col, int row, bool &canSelect) {
        if (col == 0) {
            // A caption can't become the current cell; pressing it leads to the value beside it
            // instead. The move is queued because the grid is still busy with this selection. The
            // arrow test leaves out presses made while the pointer has another shape, as when a
            // column is being sized.
            canSelect = false;
            if (Grid->cursor().shape() == Qt::ArrowCursor && row != Grid->Row())
                QMetaObject::invokeMethod(
                    this, [this, row] { Grid->FocusCell(1, row, true); }, Qt::QueuedConnection);
        }
    };
    Grid->OnExpandRow = [this](QObject *, int row, int) { ExpandCollapse(row, true); };
    Grid->OnCollapseRow = [this](QObject *, int row, int) { ExpandCollapse(row, false); };
    Grid->viewport()->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and the check boxes could not
    // light up under the pointer.
    Grid->viewport()->setMouseTracking(true);
    Grid->installEventFilter(this);
    // This signal comes only from a choice by the user, so filling or setting the list from code
    // doesn't move the tree. A name the tree doesn't know changes nothing.
    connect(ObjectCombo, &QComboBox::activated, this, [this](int index) {
        if (QTreeWidgetItem *node = FHost.TreeWindow()->FindNodeByName(ObjectCombo->itemText(index))) {
            FHost.TreeWindow()->Tree()->setCurrentItem(node);
            Grid->setFocus();
        }
    });
    Grid->SetCol(1);
    resize(qMax(240, OpeningWidth()), 360);
    FitColumns();
}

TInspFrm::~TInspFrm() = default;

QString TInspFrm::RowKey(int row) const
{
    // A row out of range gives an empty key, which the help calls take as having no topic.
    if (row < 0 || row >= Grid->RowCount())
        return {};
    return Grid->Objects(0, row).toString();
}

TPropertyId TInspFrm::RowId(int row) const
{
    if (row < 0 || row >= Grid->RowCount())
        return TPropertyId::None;
    const QVariant id = Grid->Objects(1, row);
    // A blank row carries no number and reads as None, just like a row out of range, so callers
    // need a single test for "no property here".
    return id.isValid() ? TPropertyId(id.toInt()) : TPropertyId::None;
}

// Rebuilds the grid for the selection. The property numbers go into the rows before the host is
// asked for values, and the current row is restored last, when the new rows are complete. Editing
// state and stored keys of the old rows are dropped first.
void TInspFrm::SetGridRows(TDesignKind NodeKind)
{
    TwzReportDesignerBox *box = &FHost.Surface();
    const QList<TWZPrintable *> selected = box->SelectedObjects();
    const bool one = selected.size() == 1;

    // The user stays on the same property where the new rows have it.
    const int oldRow = Grid->Row();
    const bool hadRow = oldRow >= 0 && oldRow < Grid->RowCount();
    // The property and caption must be read now, as the loop below wipes the stored numbers. They
    // are what finds the same row again among the new ones.
    const TPropertyId keptId = hadRow ? RowId(oldRow) : TPropertyId::None;
    const QString keptCaption = hadRow ? Grid->Cells(0, oldRow) : QString();

    // The blocker holds back the grid's Qt signals. The On... callbacks are plain functions it
    // doesn't reach, hence the separate FBuilding flag.
    const QSignalBlocker blocker(Grid);
    FBuilding = true;
    // The editor is closed before its row gets another property. FBuilding is already set, so a
    // text it may hand over on closing isn't applied to the wrong one.
    if (Grid->EditorMode())
        Grid->SetEditorMode(false);
    for (int r = 0; r < Grid->RowCount(); ++r) {
        // With the old keys gone, no row can answer for a property of the previous selection.
        Grid->SetObjects(0, r, QVariant());
        Grid->SetObjects(1, r, QVariant());
    }
    Grid->ExpandableRows().Clear();

    // Several objects of one kind show that kind's rows (without a name).
    TDesignKind kind = NodeKind;
    QList<TDesignKind> kinds;
    if (selected.size() > 1) {
        // Three labels give one kind and show the rows of a label; a label and an image give two
        // and show the rows chosen for several kinds.
        kinds = FHost.InspectorRows().SelectionKinds();
        kind = kinds.size() == 1 ? kinds.first() : TDesignKind::Several;
    }
    QList<TPropertyId> ids;
    if (kind == TDesignKind::Several) {
        ids = RowsOfSeveralKinds(kinds);
        OnlyTextObjects = std::all_of(kinds.begin(), kinds.end(), IsTextKind);
        OnlyBandObjects = false;
        OnlyShapeObjects = false;
    } else {
        ids = RowsOfKind(kind, one);
        OnlyTextObjects = IsTextKind(kind);
        OnlyBandObjects = kind == TDesignKind::Band;
        OnlyShapeObjects = kind == TDesignKind::Shape;
    }

    // Sorted by the captions of the user's language.
    QList<std::pair<QString, TPropertyId>> pairs;
    for (TPropertyId id : std::as_const(ids))
        pairs.append({insp::infoOf(id).CaptionText(), id});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so properties whose captions compare equal keep the order in which the
    // row list names them.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [&](const auto &a, const auto &b) { return collator.compare(a.first, b.first) < 0; });

    struct Row {
        QString caption;
        // The text RowKey returns: the help topic, for a group "|" with a sign and the number of
        // children, then "/" and the property number. A group with topic "x", four children and
        // number 12 reads "x|+4/12" when closed and "x|-4/12" when open; a plain row reads "x/12".
        QString key;
        TPropertyId id;
    };
    QList<Row> rows;
    for (const auto &[text, id] : std::as_const(pairs)) {
        const TPropertyEntry &info = insp::infoOf(id);
        const QString topic = QString::fromLatin1(info.HelpTopic);
        const QString idText = QString::number(int(id));
        if (const insp::Group *g = insp::groupOf(id)) {
            const bool open = this->*(g->flag);
            const QList<TPropertyId> children = GroupChildren(id);
            rows.append({text,
                         topic + QLatin1Char('|') + QLatin1Char(open ? '-' : '+') + QString::number(children.size())
                             + QLatin1Char('/') + idText,
                         id});
            // Children have rows only while their group is open. Closing a group doesn't hide
            // rows, it makes the next rebuild leave them out.
            if (open)
                for (TPropertyId child : children)
                    rows.append({insp::infoOf(child).CaptionText(),
                                 QString::fromLatin1(insp::infoOf(child).HelpTopic) + QLatin1Char('/')
                                     + QString::number(int(child)),
                                 child});
        } else {
            rows.append({text, topic + QLatin1Char('/') + idText, id});
        }
    }
    // The grid keeps one row even when there is nothing to show. That row stays blank and has no
    // property, so RowId gives None for it.
    Grid->SetRowCount(qMax(1, int(rows.size())));
    for (int r = 0; r < Grid->RowCount(); ++r) {
        const bool filled = r < rows.size();
        Grid->SetCells(0, r, filled ? rows[r].caption : QString());
        Grid->SetObjects(0, r, filled ? QVariant(rows[r].key) : QVariant());
        Grid->SetObjects(1, r, filled ? QVariant(int(rows[r].id)) : QVariant());
        // The value is emptied first, so a cell the host writes nothing to doesn't keep the value
        // of an earlier property.
        Grid->SetCells(1, r, QString());
    }
    FHost.InspectorRows().ShowRowValues();
    for (int r = 0; r < rows.size(); ++r) {
        const insp::Group *g = insp::groupOf(RowId(r));
        // The grid is told the number of children even for a closed group, whose children have no
        // rows yet.
        if (g && RowKey(r).contains(QLatin1Char('|')))
            Grid->ExpandableRows().SetRowExpandable(r, int(GroupChildren(g->id).size()), this->*(g->flag));
    }
    // By the property, else by its caption, else the first row.
    const auto rowToKeep = [&rows, keptId, &keptCaption] {
        if (keptId != TPropertyId::None)
            for (int r = 0; r < int(rows.size()); ++r)
                if (rows[r].id == keptId)
                    return r;
        for (int r = 0; r < int(rows.size()); ++r)
            if (rows[r].caption == keptCaption)
                return r;
        // Row 0 exists even with an empty list, because the row count is at least one.
        return 0;
    };
    // Moving to the row opens no editor: the focus stays where it is.
    const TGridOptions options = Grid->Options();
    Grid->SetOptions(options & ~goAlwaysShowEditor);
    Grid->SetRow(rowToKeep());
    Grid->SetCol(1);
    // The flag comes back after the move, so that the next row the user goes to opens its editor
    // again.
    Grid->SetOptions(options);
    FBuilding = false;
    Grid->viewport()->update();

    // Several objects: their name and count instead of the list.
    const bool several = selected.size() > 1;
    ObjectCombo->setVisible(!several);
    SelectionLabel->setVisible(several);
    // The text after the last "|" is the one shown, so the default with three selected objects
    // gives "Report objects (3)".
    if (several)
        SelectionLabel->setText(GetLngText(40446, QStringLiteral("|Report objects")).section(QLatin1Char('|'), -1)
                                + QStringLiteral(" (") + QString::number(selected.size()) + QLatin1Char(')'));
}

void TInspFrm::Rebuild()
{
    SetGridRows(FHost.InspectorRows().CurrentNodeKind());
}

void TInspFrm::ExpandCollapse(int row, bool expanded)
{
    // The flag is set at once and outlives the rows, so a group stays open or closed when the
    // selection changes.
    if (const insp::Group *g = insp::groupOf(RowId(row)))
        this->*(g->flag) = expanded;
    // The grid is still inside its own expand or collapse call, and replacing its rows there would
    // pull them away beneath it. The rebuild waits until control is back in the event loop.
    QMetaObject::invokeMethod(
        this, [this] { Rebuild(); }, Qt::QueuedConnection);
}

TWZPrintable *TInspFrm::SelectedObject() const
{
    // No object and several objects both give null, so an editor meant for one object can simply
    // leave on it.
    const QList<TWZPrintable *> selected = FHost.Surface().SelectedObjects();
    return selected.size() == 1 ? selected.first() : nullptr;
}

// --- editors ------------------------------------------------------------------

void TInspFrm::GridGetEditButtonStyle(int col, int row, int &style)
{
    style = ibNone;
    const TPropertyId id = RowId(row);
    if (col != 1 || id == TPropertyId::None)
        return;
    const TPropertyEntry &info = insp::infoOf(id);
    TwzReportDesignerBox *box = &FHost.Surface();
    const bool one = box->SelectedObjects().size() == 1;
    // A dialog, some only for one object.
    if (info.Dialog != TPropertyDialog::None && (one || !info.Flags.testFlag(TPropertyFlag::DialogForOne))) {
        // The dialog wins over the list. A property that has both, with its dialog for one object
        // only, shows the ellipsis for a single object and falls through to its list for any other
        // number.
        style = ibEllipsis;
        return;
    }
    if (!info.Flags.testFlag(TPropertyFlag::PickList))
        return;
    // A list of values, where it applies.
    if (!FHost.InspectorRows().ShowsObjects()) {
        // When the rows don't belong to objects, a list meant for the file system is offered only
        // if the report reads from there; without a report there is no such list.
        if (info.Flags.testFlag(TPropertyFlag::FileSystemPickList)) {
            TWZReport *report = box->Report();
            if (!report || report->DataOptions()->DataSourceType() != rdstFileSystem)
                return;
        }
        style = ibAuto;
        return;
    }
    const TDesignKind current = box->SelectType().Kind;
    // For a band the band mask decides. For other objects the property's own list of kinds does,
    // and an empty list there admits each kind except None.
    if (current == TDesignKind::Band) {
        if (AppliesToBand(info, box->BandIndex()))
            style = ibAuto;
    } else if (current != TDesignKind::None && (info.PickListKinds.isEmpty() || info.PickListKinds.contains(current))) {
        style = ibAuto;
    }
}

bool TInspFrm::AppliesToBand(const TPropertyEntry &Info, int BandIndex)
{
    // Bands holds one bit for each band index, and zero means no restriction. A mask of 5 has bits
    // 0 and 2 set and so applies to bands 0 and 2. An index outside 0 to 15 fits only unrestricted
    // properties; the range test also keeps the shift within the mask.
    return Info.Bands == 0 || (BandIndex >= 0 && BandIndex < 16 && (Info.Bands & (1u << BandIndex)));
}

void TInspFrm::GridGetPicklist(int row, QStringList &list)
{
    const TPropertyId id = RowId(row);
    if (id == TPropertyId::None)
        return;
    TWZReport *report = FHost.Surface().Report();
    // Without a report the field source stays empty and the data source type stays 0, but the list
    // is still asked for, as many values need no data.
    TReportFieldSource fields;
    int dataSourceType = 0;
    if (report) {
        fields.DataOptions = report->DataOptions();
        dataSourceType = int(report->DataOptions()->DataSourceType());
        // Opening the data is the main window's, as its connection panel does.
        fields.OpenData = [this] {
            const TDesignerMainServices &main = FHost.MainServices();
            if (main.ToggleDataSet)
                main.ToggleDataSet();
            // The answer is whether the data is open after the call. Both services may be unset,
            // and without this one the answer is false.
            return main.DataSetActive && main.DataSetActive();
        };
    }
    FillPropertyValueList(int(id), list, 0, dataSourceType, fields);
}

bool TInspFrm::GridGetEditReadOnly(int row) const
{
    return insp::infoOf(RowId(row)).Flags.testFlag(TPropertyFlag::ReadOnly);
}

int TInspFrm::GridGetEditLimit(int row) const
{
    return insp::infoOf(RowId(row)).MaxLength;
}

bool TInspFrm::GridKeyPress(int row, QChar ch) const
{
    // Control characters such as Backspace (8) and Enter (13) pass for each property; otherwise a
    // digits-only field could not be corrected or confirmed.
    if (ch.unicode() < 32)
        return true;
    const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    const bool minus = ch == QLatin1Char('-');
    // The separator comes from the host's number settings: where it is a comma, "2,5" can be typed
    // into a decimal field and a point is refused.
    const bool separator = ch == FHost.NumberSettings().DecimalSeparator;
    // Each character is judged by itself, without regard to its place in the text.
    switch (insp::infoOf(RowId(row)).Chars) {
    case TPropertyChars::Digits: return digit;
    case TPropertyChars::SignedDigits: return digit || minus;
    case TPropertyChars::Decimal: return digit || separator;
    case TPropertyChars::SignedDecimal: return digit || minus || separator;
    case TPropertyChars::Any: break;
    }
    return true;
}

// Sends the row's value to the host. The text argument is not used: the host is given only the row
// number, so a caller must put the new text into the cell before calling.
void TInspFrm::ApplyEdited(int row, const QString &)
{
    // The designer reports a failure itself; the row shows the value again.
    try {
        FHost.InspectorRows().ApplyGridValues(row);
    } catch (const Exception &e) {
        FHost.InspectorRows().Cancelling(row);
        FHost.ReportError(e.message());
    }
}

void TInspFrm::ToggleYesNo(int row)
{
    const QString value = Grid->Cells(1, row);
    // An empty value is neither yes nor no, so there is nothing to turn round, and GridDrawCell
    // draws no box for it.
    if (!IsCheckBoxRow(row) || value.isEmpty())
        return;
    Grid->SetCells(1, row, BoolToYesNoText(!YesNoTextToBool(value)));
    ApplyEdited(row, Grid->Cells(1, row));
}

QRect TInspFrm::CheckBoxRect(const QRect &cell)
{
    // Drawing, clicking and hovering all take the box from here, so they can't drift apart. In a
    // cell 18 pixels high with its top at 0, the box starts at 0 + 9 - 6 = 3 and is 13 pixels
    // high.
    return QRect(cell.left() + 5, cell.top() + cell.height() / 2 - 6, 13, 13);
}

QImage TInspFrm::CheckBoxPicture(int index)
{
    // 11 is checked and 19 checked under the pointer; 20 is unchecked under the pointer, and any
    // other number, such as the 14 GridDrawCell passes, is plain unchecked.
    return insp::drawCheckBox(index == 11 || index == 19, index == 19 || index == 20);
}

bool TInspFrm::IsCheckBoxRow(int row) const
{
    return insp::infoOf(RowId(row)).Picture == TPropertyPicture::CheckBox;
}

void TInspFrm::GridMouseUp(QPoint pos)
{
    const TGridCoord cell = Grid->MouseCoord(pos.x(), pos.y());
    if (cell.X != 1 || cell.Y < 0 || !IsCheckBoxRow(cell.Y))
        return;
    // Only the box itself toggles the value; a click elsewhere in the cell just places the user
    // there.
    if (CheckBoxRect(Grid->CellRect(1, cell.Y)).contains(pos))
        ToggleYesNo(cell.Y);
}

void TInspFrm::GridMouseMove(QPoint pos)
{
    const QPoint old = FMousePos;
    FMousePos = pos;
    // Both positions are looked at: the box the pointer has left must lose its blue frame and the
    // one it has entered must gain it.
    for (const QPoint p : {old, pos}) {
        const TGridCoord cell = Grid->MouseCoord(p.x(), p.y());
        if (cell.X != 1 || cell.Y < 0 || !IsCheckBoxRow(cell.Y))
            continue;
        const QRect box = CheckBoxRect(Grid->CellRect(1, cell.Y)).adjusted(-4, -2, 4, 2);
        if (box.contains(p))
            Grid->viewport()->update(box);
    }
}

// Returns true when the key is used up and must not reach the grid.
bool TInspFrm::GridKeyDown(int key)
{
    const int row = Grid->Row();
    switch (key) {
    // The row takes back its value, yet the key is reported as unused, so that the grid can still
    // do its own part on Escape.
    case Qt::Key_Escape: FHost.InspectorRows().Cancelling(row); return false;
    case Qt::Key_Space:
        if (IsCheckBoxRow(row) && !Grid->Cells(1, row).isEmpty()) {
            ToggleYesNo(row);
            return true;
        }
        return false;
    case Qt::Key_F1: {
        const QString key = RowKey(row);
        if (!key.isEmpty() && OnHelp)
            OnHelp(key.section(QLatin1Char('|'), 0, 0).section(QLatin1Char('/'), 0, 0));
        return true;
    }
    default: return false;
    }
}

bool TInspFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The editor comes and goes: its key filter is set once it exists.
    if (Grid->GridEditor() && FFilteredEditor != Grid->GridEditor()) {
        // The grid may replace its editor, so the last one seen is remembered and the filter is
        // set again only when the editor differs.
        FFilteredEditor = Grid->GridEditor();
        FFilteredEditor->installEventFilter(this);
    }
    if (watched == FFilteredEditor && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // On a check-box row Space is swallowed even if nothing was toggled, so that no blank gets
        // into the yes or no text.
        if (key->key() == Qt::Key_Space && IsCheckBoxRow(Grid->Row())) {
            GridKeyDown(Qt::Key_Space);
            return true;
        }
        // The result is left aside on purpose of order: the row is restored or the help opened
        // first, and the key then goes on to the editor.
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_F1)
            GridKeyDown(key->key());
        const QString text = key->text();
        // Typed text is refused as a whole if one of its characters isn't permitted for the
        // property. Key presses with Ctrl are let through, so that shortcuts keep working.
        if (!text.isEmpty() && !(key->modifiers() & Qt::ControlModifier)
            && !std::all_of(text.begin(), text.end(), [&](QChar c) { return GridKeyPress(Grid->Row(), c); }))
            return true;
    }
    // The open editor covers the current value cell and its check box.
    if (watched == FFilteredEditor && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The boxes are computed in viewport coordinates, so the position inside the editor has to
        // be mapped there first.
        if (mouse->button() == Qt::LeftButton)
            GridMouseUp(FFilteredEditor->mapTo(Grid->viewport(), mouse->position().toPoint()));
    }
    // The viewport also changes its width when the scroll bar comes or goes while the window keeps
    // its size, which resizeEvent doesn't notice.
    if (watched == Grid->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        if (GridKeyDown(static_cast<QKeyEvent *>(event)->key()))
            return true;
    }
    if (watched == Grid->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                GridMouseUp(mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseMove) {
            GridMouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
        } else if (event->type() == QEvent::Leave) {
            // A point outside the cells replaces the last position, and the box that was lit there
            // is repainted in its plain state.
            GridMouseMove(QPoint(-1, -1));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TInspFrm::keyPressEvent(QKeyEvent *event)
{
    const auto run = [this](TCommandId id) { FHost.RunToolWindowCommand(id); };
    // The modifiers are compared for equality, so Ctrl+Shift+S is not taken for Ctrl+S. Keys
    // arrive here only if the focused control has left them unhandled.
    if (event->modifiers() == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_A: return run(TCommandId::NSelectAll);
        case Qt::Key_O: return run(TCommandId::NLoad1);
        case Qt::Key_P: return run(TCommandId::NPreview);
        case Qt::Key_S: return run(TCommandId::NSave1);
        default: break;
        }
    }
    if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier)
        return run(TCommandId::NProperties);
    QWidget::keyPressEvent(event);
}

// --- ellipsis editors --------------------------------------------------------

void TInspFrm::GridEllipsisClick()
{
    const int row = Grid->Row();
    switch (insp::infoOf(RowId(row)).Dialog) {
    case TPropertyDialog::Colour: EllipsisColor(row); break;
    case TPropertyDialog::Variables: EllipsisVariables(row); break;
    case TPropertyDialog::Text: EllipsisText(row); break;
    case TPropertyDialog::Expression: EllipsisExpression(row, false); break;
    case TPropertyDialog::PrintScript: EllipsisExpression(row, true); break;
    case TPropertyDialog::Picture: EllipsisPicture(row); break;
    case TPropertyDialog::Font: EllipsisFont(row); break;
    case TPropertyDialog::None: break;
    }
}

namespace insp {

// The expression builder through the prompt seam: a handler answering OK
// keeps the text as it came.
bool runExpressionBuilder(QString &text, TExpressionType type, const QString &caption, QWidget *owner,
                          TWZReport *report, bool trimLeft)
{
    QString result = text;
    bool confirmed = false;
    const int answer = ExecuteDialog(
        QStringLiteral("ExpressionBuilder"),
        [&] {
            // Without a report the builder gets no data set and the database type. Its text is
            // edited in a copy, so a cancelled dialog can't alter the caller's text.
            TwzReportDataOptions *data = report ? report->DataOptions() : nullptr;
            if (!ShowExpressionBuilder(result, type, caption, owner, false, data ? data->Dataset() : nullptr,
                                       data ? data->DataSourceType() : rdstDB, trimLeft, report))
                return int(IDCANCEL);
            confirmed = true;
            return int(IDOK);
        },
        text);
    // The text changes only if the builder itself ran and was confirmed. The return value can also
    // be true with the text unchanged, when the prompt was answered in its place.
    if (confirmed)
        text = result;
    return answer == IDOK;
}

} // namespace insp

void TInspFrm::EllipsisColor(int row)
{
    const QString value = Grid->Cells(1, row).trimmed();
    TWZReport *report = FHost.Surface().Report();
    // A value beginning with "=" is an expression that yields the colour, so it is edited in the
    // expression builder and not with the colour picker.
    if (value.startsWith(QLatin1Char('='))) {
        QString text = value;
        if (insp::runExpressionBuilder(text, etyReport, QString(), FWindow, report, false)) {
            Grid->SetCells(1, row, text);
            ApplyEdited(row, text);
        }
        return;
    }
    ValueRequest request;
    request.kind = ValueRequest::Color;
    request.title = Grid->Cells(0, row).trimmed();
    // Only a text of seven characters, the length of "#FF8000", is handed on as the present
    // colour. For anything else the picker starts at white.
    request.current = value.size() == 7 ? value : QString();
    std::optional<QString> answer = askValueRequest(request);
    // No answer at all means the request was not taken up and the real dialog is shown. An empty
    // answer stands for a cancelled choice and ends the edit below.
    if (!answer) {
        const QColor chosen = QColorDialog::getColor(request.current.isEmpty()
                                                         ? QColor(Qt::white)
                                                         : ColorToQColor(HtmlToColor(request.current)),
                                                     FWindow, request.title);
        answer = chosen.isValid() ? ColorToHtml(QColorToColor(chosen)) : QString();
    }
    if (answer->isEmpty())
        return;
    Grid->SetCells(1, row, *answer);
    ApplyEdited(row, *answer);
}

void TInspFrm::EllipsisFont(int row)
{
    auto *label = qobject_cast<TWZLabel *>(SelectedObject());
    // The cast gives null for another kind of object and for none or several selected, so the rest
    // can rely on having a single label.
    if (!label)
        return;
    const bool highlight = RowId(row) == TPropertyId::HighlightFont;
    QFont font(highlight ? label->HighlightFontName() : label->FontName());
    // Qt accepts only point sizes above zero, so a label whose size is 0 opens the dialog with 1.
    font.setPointSize(qMax(1, highlight ? label->HighlightFontSize() : label->FontSize()));
    font.setBold(highlight ? label->HighlightFontBold() : label->FontBold());
    font.setItalic(highlight ? label->HighlightFontItalic() : label->FontItalic());
    font.setUnderline(highlight ? label->HighlightFontUnderline() : label->FontUnderline());
    font.setStrikeOut(highlight ? label->HighlightFontStrikeOut() : label->FontStrikeOut());
    ValueRequest request;
    request.kind = ValueRequest::Font;
    request.title = Grid->Cells(0, row).trimmed();
    request.current = font.toString();
    std::optional<QString> answer = askValueRequest(request);
    if (!answer) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, FWindow, request.title);
        answer = ok ? chosen.toString() : QString();
    }
    // Reading the answer overwrites the font prepared above, and setFont takes its values from
    // there. An answer that isn't a valid font description leaves the label untouched.
    if (answer->isEmpty() || !font.fromString(*answer))
        return;
    // The dialog has no colour and no charset: those stay as they were.
    TWZReport *report = FHost.Surface().Report();
    const auto setFont = [&] {
        if (highlight) {
            label->SetHighlightFontName(font.family());
            label->SetHighlightFontSize(font.pointSize());
            // The highlight style is a sum of bits, 1 bold, 2 italic, 4 strike-out and 8
            // underline, so bold with underline is 9.
            label->SetHighlightFontStyle((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.strikeOut() ? 4 : 0)
                                         | (font.underline() ? 8 : 0));
        } else {
            label->SetFontName(font.family());
            label->SetFontSize(font.pointSize());
            label->SetFontBold(font.bold());
            label->SetFontItalic(font.italic());
            label->SetFontUnderline(font.underline());
            label->SetFontStrikeOut(font.strikeOut());
        }
    };
    // An auto-sized label takes the size of its text in the new font, in
    // the same step.
    const bool autoSize = !highlight && label->AutoSize();
    // The highlight font doesn't cause a refit, whatever the label's AutoSize says.
    designer::RunUndoStep(*report, setFont,
                          [&] { return autoSize ? TPropertyValues::FitAutoSizedTexts(*report, {label}) : 0; });
}

void TInspFrm::EllipsisExpression(int row, bool printScript)
{
    const TPropertyId id = RowId(row);
    TWZReport *report = FHost.Surface().Report();
    QString text = Grid->Cells(1, row);
    // A script is read from the object itself and not from the cell, and this needs exactly one
    // selected object.
    if (printScript) {
        TWZPrintable *object = SelectedObject();
        if (!object)
            return;
        text = object->OnPrint();
    }
    // Blanks at the start are trimmed only for the file name; in other expressions they are kept.
    if (!insp::runExpressionBuilder(text, printScript ? etyReportOnPrint : etyReport, Grid->Cells(0, row).trimmed(),
                                    FWindow, report, id == TPropertyId::FileName))
        return;
    Grid->SetCells(1, row, text);
    ApplyEdited(row, text);
}

void TInspFrm::EllipsisText(int row)
{
    QString text = Grid->Cells(1, row);
    QString title;
    // Two properties share this editor. Both read their text from its source, the label or the
    // report options, so the cell's text taken above is replaced in either case.
    if (RowId(row) == TPropertyId::Text) {
        auto *label = qobject_cast<TWZLabel *>(SelectedObject());
        if (!label)
            return;
        title = GetLngText(40301, QStringLiteral("Text"));
        text = label->Text();
    } else {
        title = GetLngText(40006, QStringLiteral("Report description"));
        text = FHost.Surface().Report()->ReportOptions()->Description();
    }
    if (!EditTextProperty(FWindow, title, text))
        return;
    Grid->SetCells(1, row, text);
    ApplyEdited(row, text);
}

void TInspFrm::EllipsisPicture(int row)
{
    auto *image = qobject_cast<TWZImage *>(SelectedObject());
    if (!image)
        return;
    // An image object without a bitmap starts the editor with an empty picture. The editor changes
    // this local copy, and the object itself is changed only by the command below.
    QImage picture = image->Bitmap() ? image->Bitmap()->Image() : QImage();
    if (!EditPictureProperty(FWindow, GetLngText(40425, QStringLiteral("Image")), picture))
        return;
    // The new picture is one undo step, which marks the report and which
    // the views follow.
    TWZReport *report = FHost.Surface().Report();
    designer::RunUndoStep(*report, [&] {
        report->UndoRedoManager()->AddCommand(std::make_shared<designer::TPictureCommand>(*report, *image, picture));
    });
    FHost.Surface().RedrawArea(darSelection);
    // The row is refreshed from the changed object first, so the text applied next is the current
    // one and not what stood there before the picture was chosen.
    FHost.InspectorRows().Cancelling(row);
    ApplyEdited(row, Grid->Cells(1, row));
}

void TInspFrm::EllipsisVariables(int row)
{
    TStringList list;
    list.FromStringList(FHost.Surface().Report()->ReportOptions()->Variables());
    // A docked inspector is part of the main window, which then owns the dialog; a floating one
    // owns it itself, so the dialog opens over the window it was called from.
    if (!ShowListDialog(Docked() ? FWindow : this, GetLngText(40642, QStringLiteral("Variables")),
                        GetLngText(40642, QStringLiteral("Variables")), true, list, true))
        return;
    // The cell holds the variables as one text with a line for each; GridDrawCell shows the breaks
    // as blanks.
    Grid->SetCells(1, row, list.ToStringList().join(QLatin1Char('\n')));
    ApplyEdited(row, Grid->Cells(1, row));
}

// --- drawing -----------------------------------------------------------------

int TInspFrm::ValueTextOffset(int row) const
{
    if (OffsetCheck->isChecked())
        return 44;
    // No picture is drawn for an empty value, so its text begins at the plain margin.
    if (Grid->Cells(1, row).isEmpty())
        return 2;
    // The offsets leave room for the pictures GridDrawCell paints. A swatch starts at 2 and is 17
    // wide, ending at 19, before 22; a line or brush sample is 37 wide and ends at 39, before 42.
    switch (insp::infoOf(RowId(row)).Picture) {
    case TPropertyPicture::CheckBox:
    case TPropertyPicture::Colour:
    case TPropertyPicture::Shape: return 22;
    case TPropertyPicture::PenStyle:
    case TPropertyPicture::BrushStyle: return 42;
    case TPropertyPicture::None: break;
    }
    return 2;
}

void TInspFrm::GridGetCellParams(int col, int row, TCellParams &params)
{
    if (col == 0) {
        params.BackColor = insp::infoOf(RowId(row)).IsChild() ? LightenColor(clBtnFace, 8) : clBtnFace;
        // This is the same distance as kCaptionIndent, at which GridDrawCell draws the caption.
        params.TextOffset = 21;
    } else {
        params.TextOffset = ValueTextOffset(row);
    }
}

namespace insp {

// A number outside 1 to 5 gives a solid line, so an unexpected style still draws something
// visible.
Qt::PenStyle penStyleOf(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// The callers treat style 1 on their own and paint a white box for it, so that a sample without a
// brush still looks like a box.
Qt::BrushStyle brushStyleOf(int style)
{
    switch (style) {
    case 1: return Qt::NoBrush;
    case 2: return Qt::BDiagPattern;
    case 3: return Qt::FDiagPattern;
    case 4: return Qt::CrossPattern;
    case 5: return Qt::DiagCrossPattern;
    case 6: return Qt::HorPattern;
    case 7: return Qt::VerPattern;
    default: return Qt::SolidPattern;
    }
}

void drawShape(QPainter &p, int shape, const QRect &box, const QColor &fill)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(fill);
    // An outline one pixel wide reaches one pixel past the width and height given to it, so the
    // rectangle is made smaller by one: a box of 17 pixels is filled exactly by one of 16 and its
    // outline.
    const QRect r = box.adjusted(0, 0, -1, -1);
    const int cx = r.center().x(), cy = r.center().y();
    switch (shape) {
    case 1: p.drawRoundedRect(r, r.height() / 4.0, r.height() / 4.0); break;
    case 2: p.drawEllipse(r); break;
    case 3: p.drawLine(r.left(), cy, r.right(), cy); break;
    case 4: p.drawLine(cx, r.top(), cx, r.bottom()); break;
    case 5: p.drawLine(r.bottomLeft(), r.topRight()); break;
    case 6: p.drawLine(r.topLeft(), r.bottomRight()); break;
    // Shapes 7 to 10 are triangles that point up, down, right and left, in this order.
    case 7: p.drawPolygon(QPolygon({QPoint(cx, r.top()), r.bottomRight(), r.bottomLeft()})); break;
    case 8: p.drawPolygon(QPolygon({r.topLeft(), r.topRight(), QPoint(cx, r.bottom())})); break;
    case 9: p.drawPolygon(QPolygon({r.topLeft(), QPoint(r.right(), cy), r.bottomLeft()})); break;
    case 10: p.drawPolygon(QPolygon({r.topRight(), r.bottomRight(), QPoint(r.left(), cy)})); break;
    default: p.drawRect(r); break;
    }
}

} // namespace insp

void TInspFrm::GridDrawCell(TCanvas &canvas, int col, int row, const QRect &rect)
{
    const TPropertyId id = RowId(row);
    if (id == TPropertyId::None)
        return;
    const TPropertyEntry &info = insp::infoOf(id);
    QPainter &p = canvas.painter();
    // The painter is shared with the rest of the grid's drawing, so each way out below this line
    // must restore it.
    p.save();
    QFont font = Grid->font();
    const QString text = Grid->Cells(col, row);
    if (col == 0) {
        font.setBold(info.Flags.testFlag(TPropertyFlag::MainRow));
        p.setFont(font);
        QColor color = ColorToQColor(clWindowText);
        // A band's row that its band has no use for is grey while current.
        TwzReportDesignerBox *box = &FHost.Surface();
        if (FHost.InspectorRows().ShowsObjects() && box->SelectType().Kind == TDesignKind::Band && row == Grid->Row()
            && !AppliesToBand(info, box->BandIndex()))
            color = ColorToQColor(clGrayText);
        p.setPen(color);
        p.drawText(QRect(rect.left() + insp::kCaptionIndent, rect.top(), rect.width() - insp::kCaptionIndent,
                         rect.height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text.trimmed().isEmpty() ? text : text);
        p.restore();
        return;
    }
    p.setFont(font);
    const int left = rect.left() + 2;
    if (!text.isEmpty()) {
        switch (info.Picture) {
        case TPropertyPicture::Colour: {
            const QRect swatch(left, rect.top() + 3, 17, rect.height() - 6);
            p.setPen(ColorToQColor(clWindowText));
            // Only a text with "#" can be turned into a colour. An expression or any other text
            // gets an empty frame.
            if (text.startsWith(QLatin1Char('#')))
                p.setBrush(ColorToQColor(HtmlToColor(text)));
            else
                p.setBrush(Qt::NoBrush);
            p.drawRect(swatch.adjusted(0, 0, -1, -1));
            break;
        }
        case TPropertyPicture::CheckBox: {
            const QRect box = CheckBoxRect(rect);
            const bool hot = box.contains(FMousePos) && Grid->viewport()->underMouse();
            const bool checked = YesNoTextToBool(text);
            p.drawImage(box.topLeft(), CheckBoxPicture(checked ? (hot ? 19 : 11) : (hot ? 20 : 14)));
            break;
        }
        case TPropertyPicture::PenStyle: {
            const QRect box(left, rect.top() + 3, 37, rect.height() - 6);
            p.setPen(ColorToQColor(clWindowText));
            p.setBrush(Qt::white);
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.setPen(QPen(Qt::black, 1, insp::penStyleOf(NameToPenStyle(text))));
            p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
            break;
        }
        case TPropertyPicture::BrushStyle: {
            const QRect box(left, rect.top() + 3, 37, rect.height() - 6);
            const int style = NameToBrushStyle(text);
            TWZPrintable *object = FHost.Surface().SelectedObject();
            QColor color = Qt::white;
            // The sample uses the selected object's own background colour, so the pattern looks as
            // it does in the report; without a plain colour, or for style 1, it stays white.
            if (object && style != 1 && object->BackgroundColor().startsWith(QLatin1Char('#')))
                color = ColorToQColor(HtmlToColor(object->BackgroundColor()));
            p.setPen(ColorToQColor(clWindowText));
            p.setBrush(QBrush(color, style == 1 ? Qt::SolidPattern : insp::brushStyleOf(style)));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            break;
        }
        case TPropertyPicture::Shape:
            insp::drawShape(p, NameToShapeType(text), QRect(left, rect.top() + (rect.height() - 17) / 2, 17, 17),
                            Qt::white);
            break;
        case TPropertyPicture::None: break;
        }
    }
    p.setPen(ColorToQColor(clWindowText));
    // The left edge used here is already 2 pixels inside the cell, so the plain offset of 2
    // becomes 0 and the margin isn't counted twice. With an offset of 22 the text starts 24 pixels
    // from the cell's edge.
    const int offset = OffsetCheck->isChecked() ? 44 : (ValueTextOffset(row) == 2 ? 0 : ValueTextOffset(row));
    QString line = text;
    // Values with several lines, such as variables, are shown in one line, so each break becomes a
    // blank and the words don't run together.
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    p.drawText(QRect(left + offset, rect.top(), rect.width() - offset - 2, rect.height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, line);
    p.restore();
}

void TInspFrm::GridDrawPickListItem(TCanvas &canvas, const QString &text, const QRect &rect, int row)
{
    const TPropertyEntry &info = insp::infoOf(RowId(row));
    QPainter &p = canvas.painter();
    p.save();
    QFont font = Grid->font();
    int textLeft = rect.left() + 2;
    TWZPrintable *object = FHost.Surface().SelectedObject();
    QColor fill = Qt::white;
    // Brush and shape samples in the list are filled with the selected object's background, so the
    // user sees each choice in the object's own colour; white is used if that isn't a plain
    // colour.
    if (object && object->BackgroundColor().startsWith(QLatin1Char('#')))
        fill = ColorToQColor(HtmlToColor(object->BackgroundColor()));
    if (info.Picture == TPropertyPicture::PenStyle) {
        const QRect box(rect.left() + 2, rect.top() + 2, 37, rect.height() - 4);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::black, 1, insp::penStyleOf(NameToPenStyle(text))));
        p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        // The right edge is the last pixel inside the box: with the row starting at 0 a sample
        // covers 2 to 38 and its text starts at 43. A shape covers 2 to 18, with the text at 23.
        textLeft = box.right() + 5;
    } else if (info.Picture == TPropertyPicture::BrushStyle) {
        const int style = NameToBrushStyle(text);
        const QRect box(rect.left() + 2, rect.top() + 2, 37, rect.height() - 4);
        p.setPen(Qt::black);
        p.setBrush(
            QBrush(style == 1 ? QColor(Qt::white) : fill, style == 1 ? Qt::SolidPattern : insp::brushStyleOf(style)));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        textLeft = box.right() + 5;
    } else if (info.Picture == TPropertyPicture::Shape) {
        const QRect box(rect.left() + 2, rect.top() + (rect.height() - 17) / 2, 17, 17);
        insp::drawShape(p, NameToShapeType(text), box, fill);
        textLeft = box.right() + 5;
    } else if (info.Flags.testFlag(TPropertyFlag::MaskList)) {
        // Masks are shown in a font of fixed width, so that their characters line up from row to
        // row.
        font = QFont(QStringLiteral("Courier New"), font.pointSize());
    }
    p.setFont(font);
    p.setPen(Grid->palette().color(QPalette::Text));
    p.drawText(QRect(textLeft, rect.top(), rect.right() - textLeft, rect.height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    p.restore();
}

void TInspFrm::ObjectComboDrawItem(QPainter &painter, const QRect &rect, int index, bool selected, bool inEdit)
{
    // The index is -1 while the combo has no current entry, and then there is nothing to draw.
    if (index < 0 || index >= ObjectCombo->count())
        return;
    const auto entry = TObjectListEntry(ObjectCombo->itemData(index, ObjectListEntryRole).toInt());
    const int position = ObjectCombo->itemData(index, ObjectListPositionRole).toInt();
    const QString name = ObjectCombo->itemText(index);
    TwzReportDesignerBox *box = &FHost.Surface();
    TWZReport *report = box->Report();
    QString prefix;
    // The position counts bands in the order the tree shows them, and DisplayOrder turns it into
    // the index of the band's name. The test for 0 to 12 keeps the lookup inside that table.
    if (entry == TObjectListEntry::BandObject && position >= 0 && position < 13)
        prefix = box->BandNames.value(TTreeFrm::DisplayOrder[position]);
    else if (entry == TObjectListEntry::PageObject)
        prefix = DesignKindCaption(TDesignKind::Page);
    const QString arrow = QStringLiteral("->");
    QFont font = ObjectCombo->font();
    painter.save();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int column = 0;
    // In the open list each row reserves the width of the widest prefix, so the names form a
    // straight column. The edit part shows one entry alone and takes only the width of its own
    // prefix.
    if (!inEdit) {
        QStringList texts = {GetLngText(40401, QStringLiteral("Report")), DesignKindCaption(TDesignKind::Page),
                             GetLngText(40403, QStringLiteral("Bands"))};
        texts += box->BandNames;
        for (const QString &t : texts)
            column = qMax(column, metrics.horizontalAdvance(t + arrow));
    } else if (!prefix.isEmpty()) {
        column = metrics.horizontalAdvance(prefix + arrow);
    }
    const QColor highlightText = ObjectCombo->palette().color(QPalette::HighlightedText);
    int x = rect.left() + 2;
    if (!prefix.isEmpty()) {
        painter.setPen(selected ? highlightText : QColor(Qt::gray));
        painter.drawText(QRect(x, rect.top(), column, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, prefix + arrow);
    }
    if (column > 0)
        x += column + 2;
    const bool fixedNode = entry == TObjectListEntry::FixedNode;
    const bool bandNode = entry == TObjectListEntry::Band;
    QFont nameFont = font;
    nameFont.setBold(fixedNode || bandNode);
    painter.setFont(nameFont);
    // Fixed nodes keep their dark red even when selected; the other names turn to the highlight
    // colour to stay readable.
    painter.setPen(fixedNode ? QColor(0x80, 0, 0) : selected ? highlightText : QColor(Qt::black));
    painter.drawText(QRect(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    // The name is measured in the font it was drawn with, as bold is wider and the kind would
    // otherwise overlap it.
    x += QFontMetrics(nameFont).horizontalAdvance(name) + 8;
    QString kind;
    // A band is captioned as such, while an object of a band is looked up by its name for its
    // type. If the report has no object of that name, no kind is drawn.
    if (bandNode)
        kind = DesignKindCaption(TDesignKind::Band);
    else if (entry == TObjectListEntry::BandObject)
        if (TWZPrintable *object = report ? report->FindComponentByName(name) : nullptr)
            kind = box->ObjectStrType(object);
    if (!kind.isEmpty()) {
        painter.setFont(font);
        painter.setPen(selected ? highlightText : QColor(Qt::gray));
        // A long name can push the start beyond the right edge; the width is then held at 0 and
        // not negative.
        painter.drawText(QRect(x, rect.top(), qMax(0, rect.right() - x), rect.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, kind);
    }
    painter.restore();
}

// --- window ------------------------------------------------------------------

int TInspFrm::DropSide(const QSize &client, QPoint pos)
{
    // The outer fifths of the area dock to its sides and the middle takes the client place. Left
    // and right are tested first and so own the corners: in an area of 300 by 200 the strips are
    // 60 and 40 wide, and the point (50, 10) docks left, not at the top.
    const int w5 = client.width() / 5, h5 = client.height() / 5;
    if (pos.x() < w5)
        return int(TDockSide::Left);
    if (pos.x() >= client.width() - w5)
        return int(TDockSide::Right);
    if (pos.y() < h5)
        return int(TDockSide::Top);
    if (pos.y() >= client.height() - h5)
        return int(TDockSide::Bottom);
    return int(TDockSide::Client);
}

void TInspFrm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitColumns();
}

// Measures the captions of the whole property table and not just those shown, so the column
// doesn't jump when another object is selected. Main rows are measured in bold, as GridDrawCell
// draws them.
int TInspFrm::CaptionColumnWidth() const
{
    QFont bold = Grid->font();
    bold.setBold(true);
    const QFontMetrics plain(Grid->font());
    const QFontMetrics main(bold);
    int widest = 0;
    for (const TPropertyEntry &entry : PropertyTable()) {
        const QFontMetrics &metrics = entry.Flags.testFlag(TPropertyFlag::MainRow) ? main : plain;
        widest = qMax(widest, metrics.horizontalAdvance(entry.CaptionText()));
    }
    return insp::kCaptionIndent + widest + insp::kCaptionMargin;
}

int TInspFrm::UsableValueWidth() const
{
    const QFontMetrics metrics(Grid->font());
    // With digits 7 pixels wide this gives 12 * 7 + 20 = 104.
    return metrics.horizontalAdvance(QString(insp::kUsableValueDigits, QLatin1Char('0'))) + insp::kEditButtonRoom;
}

int TInspFrm::OpeningWidth() const
{
    // The grid fills the window's width but for its frame and the
    // vertical scroll bar a long list of rows shows.
    const int scrollBar = Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
    // The single pixel is the line between the two columns, which FitColumns subtracts again.
    return CaptionColumnWidth() + 1 + UsableValueWidth() + 2 * Grid->frameWidth() + scrollBar;
}

void TInspFrm::FitColumns()
{
    // The captions take what they need while the values keep a usable
    // width, at worst half of a narrow grid; the values take the rest.
    const int client = Grid->viewport()->width();
    // Say the captions need 150 and the values 104. A grid of 300 has room for max(150, 195) =
    // 195, so the captions get their 150 and the values 149. In a grid of 180 the room is max(90,
    // 75) = 90, and the captions are cut to 90.
    const int room = qMax(client / 2, client - 1 - UsableValueWidth());
    const int captions = qMax(Grid->MinColWidth(), qMin(CaptionColumnWidth(), room));
    Grid->SetColWidths(0, captions);
    // Both columns and the line between them add up to the grid's width unless it is too narrow
    // for the minimum widths, which come first.
    Grid->SetColWidths(1, qMax(Grid->MinColWidth(), client - captions - 1));
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_Insp.cpp"
