#include "app/designer/inspector/Insp.h"

#include "app/designer/Rep.h"
#include "app/designer/RepDockPanel.h"
#include "app/designer/RepTree.h"
#include "app/designer/editors/propedit.h"
#include "app/designer/expression/ExprFrm.h"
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
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tabulix {

namespace insp {

struct RowText {
    int id;
    int textId;
    const char *caption;
    const char *topic;
};

// Captions and help topics of every row; group children carry three blanks.
const RowText rowTexts[] = {
    {0, 40000, "Global variables", "property-global-variables"},
    {1, 40001, "Description", "property-report-description"},
    {2, 40002, "Grouping expression", "property-grouping-expression"},
    {3, 40003, "Engine version", "property-engine-version"},
    {4, 40004, "Printer", "property-printer"},
    {5, 40005, "Select printer", "property-select-printer"},
    {7, 40007, "Number of copies", "property-number-of-copies"},
    {8, 40008, "Filter", "property-filter"},
    {9, 40009, "Sort order", "property-sort-order"},
    {10, 40010, "Author", "property-report-author"},
    {11, 40011, "Format", "property-report-format"},
    {12, 40012, "Document title", "property-document-title"},
    {13, 40013, "Duplex mode", "property-duplex-mode"},
    {14, 40014, "Paper source", "property-paper-source"},
    {15, 40015, "Changed by", "property-report-changed-by"},
    {16, 40002, "Grouping expression", "property-grouping-expression"},
    {17, 40002, "Grouping expression", "property-grouping-expression"},
    {21, 40021, "Report version", "property-report-version"},
    {31, 40031, "Clear margins", "property-clear-margins"},
    {32, 40032, "Column count", "property-columns"},
    {33, 40033, "Column space in mm", "property-column-space"},
    {34, 40034, "Margins in mm", "property-margins"},
    {35, 40035, "   Bottom", "property-margins"},
    {36, 40036, "   Left", "property-margins"},
    {37, 40037, "   Right", "property-margins"},
    {38, 40038, "   Top", "property-margins"},
    {39, 40039, "Orientation", "property-orientation"},
    {40, 40040, "Records per page", "property-records-per-page"},
    {41, 40041, "Paper size", "property-paper-size"},
    {51, 40051, "Force new page", "property-force-new-page"},
    {52, 40052, "On first page", "property-on-first-page"},
    {53, 40053, "On last page", "property-on-last-page"},
    {54, 40054, "Stretch to align bottoms", "property-stretch-to-align-bottoms"},
    {101, 40101, "Background color", "property-background-color"},
    {102, 40102, "Name", "property-name"},
    {111, 40111, "Frame", "property-frame"},
    {112, 40112, "   Color", "property-frame"},
    {113, 40113, "   Draw bottom", "property-frame"},
    {114, 40114, "   Draw left", "property-frame"},
    {115, 40115, "   Draw right", "property-frame"},
    {116, 40116, "   Draw top", "property-frame"},
    {117, 40117, "   Style", "property-frame"},
    {118, 40118, "   Width", "property-frame"},
    {131, 40131, "Height in mm", "property-height"},
    {132, 40132, "Left in mm", "property-left"},
    {133, 40133, "Top in mm", "property-top"},
    {134, 40134, "Width in mm", "property-width"},
    {141, 40141, "Visible", "property-visible"},
    {142, 40142, "Hyperlink", "property-hyper-link"},
    {161, 40161, "On Print", "property-on-print"},
    {162, 40162, "Highlight condition", "property-highlight-condition"},
    {163, 40163, "Highlight background color", "property-highlight-background-color"},
    {171, 40171, "Auto stretching", "property-auto-stretching"},
    {172, 40172, "File name", "property-file-name"},
    {181, 40181, "Database field", "property-database-field"},
    {182, 40182, "Transparent", "property-transparent"},
    {183, 40183, "Checked", "property-checked"},
    {184, 40184, "Condition TRUE", "property-condition-true"},
    {185, 40185, "Condition FALSE", "property-condition-false"},
    {186, 40186, "Data type", "property-data-type"},
    {191, 40191, "Align horizontally", "property-align-horizontally"},
    {192, 40192, "Align vertically", "property-align-vertically"},
    {193, 40193, "Align to container", "property-align-to-container"},
    {194, 40194, "Auto sizing", "property-auto-sizing"},
    {195, 40195, "Hide zeros", "property-hide-zeros"},
    {196, 40196, "Word wrapping", "property-word-wrapping"},
    {197, 40197, "Display mask", "property-display-mask"},
    {201, 40201, "Center", "property-center"},
    {202, 40202, "Picture", "property-picture"},
    {203, 40203, "Stretch", "property-stretch"},
    {204, 40204, "Icon index", "property-icon-index"},
    {221, 40221, "Brush", "property-brush"},
    {222, 40222, "   Color", "property-brush"},
    {223, 40223, "   Style", "property-brush"},
    {224, 40224, "Pen", "property-pen"},
    {225, 40225, "   Color", "property-pen"},
    {226, 40226, "   Mode", "property-pen"},
    {227, 40227, "   Style", "property-pen"},
    {228, 40228, "   Width", "property-pen"},
    {229, 40229, "Shape", "property-shape"},
    {241, 40241, "Font", "property-font"},
    {242, 40242, "   Bold", "property-font"},
    {243, 40243, "   Charset", "property-font"},
    {244, 40244, "   Color", "property-font"},
    {245, 40245, "   Italic", "property-font"},
    {246, 40246, "   Name", "property-font"},
    {247, 40247, "   Size", "property-font"},
    {248, 40248, "   Strikeout", "property-font"},
    {249, 40249, "   Underline", "property-font"},
    {251, 40251, "Highlight font", "property-highlight-font"},
    {1242, 40242, "   Bold", "property-font"},
    {1244, 40244, "   Color", "property-font"},
    {1245, 40245, "   Italic", "property-font"},
    {1246, 40246, "   Name", "property-font"},
    {1247, 40247, "   Size", "property-font"},
    {1248, 40248, "   Strikeout", "property-font"},
    {1249, 40249, "   Underline", "property-font"},
    {261, 40261, "Text offset", "property-text-offset"},
    {262, 40262, "Text orientation angle", "property-text-orientation-angle"},
    {301, 40301, "Text", "property-text"},
    {311, 40311, "Aggregation range", "property-aggregation-range"},
    {312, 40312, "Expression", "property-expression"},
};

const RowText *rowText(int id)
{
    for (const RowText &r : rowTexts)
        if (r.id == id)
            return &r;
    return nullptr;
}

QString caption(int id)
{
    const RowText *r = rowText(id);
    if (!r)
        return {};
    QString text = GetLngText(r->textId, QString::fromLatin1(r->caption));
    // Children keep their indent also in a language module.
    if (QByteArray(r->caption).startsWith("   ") && !text.startsWith(QLatin1String("   ")))
        text = QStringLiteral("   ") + text.trimmed();
    if (id == 2)
        text += QStringLiteral(" 1");
    else if (id == 16)
        text += QStringLiteral(" 2");
    else if (id == 17)
        text += QStringLiteral(" 3");
    return text;
}

struct Group {
    int id;
    const char *topic;
    QList<int> children;
    bool TRepFrm::*flag;
};

const Group groups[] = {
    {34, "property-margins", {35, 36, 37, 38}, &TRepFrm::MarginsExpanded},
    {111, "property-frame", {112, 113, 114, 115, 116, 117, 118}, &TRepFrm::FrameExpanded},
    {241, "property-font", {242, 243, 244, 245, 246, 247, 248, 249}, &TRepFrm::FontExpanded},
    {251, "property-highlight-font", {1242, 1244, 1245, 1246, 1247, 1248, 1249}, &TRepFrm::HiFontExpanded},
    {221, "property-brush", {222, 223}, &TRepFrm::BrushExpanded},
    {224, "property-pen", {225, 226, 227, 228}, &TRepFrm::PenExpanded},
};

const Group *groupOf(int id)
{
    for (const Group &g : groups)
        if (g.id == id)
            return &g;
    return nullptr;
}

bool in(int id, std::initializer_list<int> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool isYesNo(int id)
{
    return in(id, {5,   31,  51,  52,  53,  54,  113, 114, 115, 116,  141,  171,  182, 193,
                   194, 195, 196, 201, 203, 242, 245, 248, 249, 1242, 1245, 1248, 1249});
}

bool isColor(int id)
{
    return in(id, {101, 112, 163, 222, 225, 244, 1244});
}

// The rows of each kind of selection in the order they are added.
QList<int> rowsOf(int code, bool one)
{
    QList<int> rows;
    auto add = [&](std::initializer_list<int> ids) { rows.append(QList<int>(ids)); };
    const int kind = code >= 100 && code < 300 ? code - 100 : code;
    switch (kind) {
    case 0: add({171, 101, 51, 111, 131, 163, 162, 52, 53, 54, 141}); break;
    case 1:
    case 2:
    case 16:
    case 17:
        if (one)
            add({102});
        add({101, 201});
        if (kind == 2)
            add({181, 186});
        else if (kind == 16)
            add({172, 186});
        else if (kind == 17)
            add({172, 204});
        else
            add({202});
        add({111, 131, 163, 162, 142, 132, 161, 203, 133});
        if (kind != 17)
            add({182});
        add({141, 134});
        break;
    case 3:
        if (one)
            add({102});
        add({221, 131, 142, 132, 161, 224, 229, 133, 141, 134});
        break;
    case 4:
    case 5:
    case 6:
    case 15:
        if (one)
            add({102});
        if (kind == 6)
            add({311});
        add({191, 193, 192, 194, 171, 101});
        if (kind == 5)
            add({181, 197});
        else if (kind == 6)
            add({197, 312});
        else if (kind == 15)
            add({172});
        add({241, 111, 131, 142, 195, 163, 162, 251, 132, 161});
        if (kind == 4)
            add({301});
        add({261, 262, 133, 141, 134, 196});
        break;
    case 7:
    case 8:
        if (one)
            add({102});
        if (kind == 7)
            add({183});
        add({101});
        if (kind == 8)
            add({184, 185, 181});
        add({111, 131, 163, 162, 142, 132, 161, 133, 182, 141, 134});
        break;
    case 300: add({1, 3, 10, 2, 16, 17, 4, 7, 5, 11, 12, 13, 14, 15, 21, 0}); break;
    case 301: add({8, 9}); break;
    case 302: add({31, 32, 33, 34, 39, 40, 41}); break;
    default:
        if (one)
            add({102});
        add({101, 111, 131, 132, 161, 133, 141, 134});
        break;
    }
    return rows;
}

int classCode(const QString &cls)
{
    static const std::pair<const char *, int> codes[] = {{"twzband", 0},       {"twzimage", 1},
                                                         {"twzdbimage", 2},    {"twzshape", 3},
                                                         {"twzlabel", 4},      {"twzdbtext", 5},
                                                         {"twzexpression", 6}, {"twzcheckbox", 7},
                                                         {"twzdbcheckbox", 8}, {"twzfiletext", 15},
                                                         {"twzfileimage", 16}, {"twzfileicon", 17}};
    for (const auto &[name, code] : codes)
        if (cls == QLatin1String(name))
            return code;
    return 11111;
}

// The check-box pictures, drawn by the program: a sunken white box with a
// tick, its frame blue under the pointer.
QImage drawCheckBox(bool checked, bool hot)
{
    QImage image(13, 13, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QColor frame = hot ? QColor(0x33, 0x66, 0xCC) : QColor(0x80, 0x80, 0x80);
    p.fillRect(QRect(0, 0, 13, 13), frame);
    p.fillRect(QRect(1, 1, 11, 11), hot ? QColor(0xE8, 0xF0, 0xFF) : Qt::white);
    if (checked) {
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
        const QPoint tick[] = {{3, 5}, {5, 7}, {9, 3}};
        for (int dy = 0; dy < 3; ++dy) {
            p.drawLine(tick[0] + QPoint(0, dy), tick[1] + QPoint(0, dy));
            p.drawLine(tick[1] + QPoint(0, dy), tick[2] + QPoint(0, dy));
        }
    }
    return image;
}

} // namespace insp

using namespace insp;

TInspFrm::TInspFrm(TRepFrm *owner) : TDesignerToolWindow(owner), FOwner(owner)
{
    setObjectName(QStringLiteral("InspFrm"));
    setWindowTitle(GetLngText(40441, QStringLiteral("Object Inspector")));
    setMinimumSize(136, 160);
    resize(240, 360);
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
    Grid->SetColWidths(0, 111);
    Grid->SetColWidths(1, 113);
    Grid->SetMinColWidth(48);
    // The captions keep their width while it leaves room for values; the
    // values take the rest (see resizeEvent).
    Grid->SetAutoFit(false);
    Grid->SetCellHints(true);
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
    connect(OffsetCheck, &QCheckBox::toggled, this, [this] { Grid->viewport()->update(); });
    HelpBtn = new TwzSoftButton(Panel1);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->SetCaption(QStringLiteral("?"));
    HelpBtn->setFixedSize(22, 22);
    HelpBtn->setToolTip(GetLngText(40741, QStringLiteral("Help")));
    HelpBtn->OnClick = [this](QObject *) {
        const QString key = RowKey(Grid->Row());
        if (!key.isEmpty() && OnHelp)
            OnHelp(key.section(QLatin1Char('|'), 0, 0).section(QLatin1Char('/'), 0, 0));
    };
    bottom->addWidget(HelpBtn);
    layout->addWidget(Panel1);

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
        if (col == 1 && !FBuilding)
            ApplyEdited(row, value);
    };
    Grid->OnEditButtonClick = [this](QObject *) { GridEllipsisClick(); };
    Grid->OnSelectCell = [this](QObject *, int col, int row, bool &canSelect) {
        if (col == 0) {
            canSelect = false;
            if (Grid->cursor().shape() == Qt::ArrowCursor && row != Grid->Row())
                QMetaObject::invokeMethod(
                    this, [this, row] { Grid->FocusCell(1, row, true); }, Qt::QueuedConnection);
        }
    };
    Grid->OnExpandRow = [this](QObject *, int row, int) { ExpandCollapse(row, true); };
    Grid->OnCollapseRow = [this](QObject *, int row, int) { ExpandCollapse(row, false); };
    Grid->viewport()->installEventFilter(this);
    Grid->viewport()->setMouseTracking(true);
    Grid->installEventFilter(this);
    connect(ObjectCombo, &QComboBox::activated, this, [this](int index) {
        if (QTreeWidgetItem *node = FOwner->TreeFrm->FindNodeByName(ObjectCombo->itemText(index))) {
            FOwner->TreeFrm->Tree()->setCurrentItem(node);
            Grid->setFocus();
        }
    });
    Grid->SetCol(1);
}

TInspFrm::~TInspFrm() = default;

QString TInspFrm::RowKey(int row) const
{
    if (row < 0 || row >= Grid->RowCount())
        return {};
    return Grid->Objects(0, row).toString();
}

int TInspFrm::RowId(int row) const
{
    const QString key = RowKey(row);
    const int slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return -1;
    bool ok = false;
    const int id = key.mid(slash + 1).toInt(&ok);
    return ok ? id : -1;
}

void TInspFrm::SetGridRows(int ComponentType)
{
    TwzReportDesignerBox *box = FOwner->ReportDesignerBox;
    const QList<TWZPrintable *> selected = box->SelectedObjects();
    int code = ComponentType;
    if (selected.size() > 1)
        code = InspSeveralObjects;
    const bool one = selected.size() == 1;

    const QSignalBlocker blocker(Grid);
    FBuilding = true;
    if (Grid->EditorMode())
        Grid->SetEditorMode(false);
    for (int r = 0; r < Grid->RowCount(); ++r)
        Grid->SetObjects(0, r, QVariant());
    Grid->ExpandableRows().Clear();

    QStringList classes;
    if (code == InspSeveralObjects) {
        FOwner->GetSelInfo(nullptr, &classes, nullptr);
        if (classes.size() == 1)
            code = classCode(classes.first());
    }
    FOwner->OnlyTextObjects = in(code, {4, 5, 6, 15, 104, 105, 106, 115});
    FOwner->OnlyBandObjects = code == 0;
    FOwner->OnlyShapeObjects = code == 3 || code == 103;

    QList<int> ids;
    if (code == InspSeveralObjects) {
        FOwner->OnlyBandObjects = false;
        FOwner->OnlyShapeObjects = false;
        auto all = [&](std::initializer_list<const char *> kinds) {
            return std::all_of(classes.begin(), classes.end(), [&](const QString &c) {
                return std::any_of(kinds.begin(), kinds.end(), [&](const char *k) {
                    return c.compare(QLatin1String(k), Qt::CaseInsensitive) == 0;
                });
            });
        };
        const bool text = all({"twzlabel", "twzdbtext", "twzfiletext", "twzexpression"});
        FOwner->OnlyTextObjects = text;
        const bool images = !text && all({"twzimage", "twzfileimage", "twzfileicon", "twzdbimage"});
        const bool imagesOrChecks = !text
                                    && all({"twzimage", "twzfileimage", "twzfileicon", "twzdbimage", "twzcheckbox",
                                            "twzdbcheckbox"});
        const bool shape = classes.contains(QStringLiteral("twzshape"));
        const bool band = classes.contains(QStringLiteral("twzband"));
        if (text)
            ids << 191 << 193 << 192 << 194 << 171;
        if (!shape) {
            ids << 101;
            if (images)
                ids << 201;
            if (text) {
                if (!classes.contains(QStringLiteral("twzlabel")))
                    ids << 197;
                ids << 241;
            }
            ids << 111;
        }
        ids << 131;
        if (text)
            ids << 195;
        if (!shape)
            ids << 163 << 162;
        if (text)
            ids << 251;
        if (!band) {
            ids << 132 << 161 << 142 << 134;
            if (text)
                ids << 261 << 262 << 196;
            if (images)
                ids << 203;
            ids << 133;
            if (imagesOrChecks && !classes.contains(QStringLiteral("twzfileicon")))
                ids << 182;
        }
        ids << 141;
    } else {
        ids = rowsOf(code, one);
    }

    // Sorted by the captions of the user's language.
    QList<std::pair<QString, int>> pairs;
    for (int id : ids)
        pairs.append({caption(id), id});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(pairs.begin(), pairs.end(),
                     [&](const auto &a, const auto &b) { return collator.compare(a.first, b.first) < 0; });

    QList<std::pair<QString, QString>> rows;
    for (const auto &[text, id] : pairs) {
        const RowText *r = rowText(id);
        const QString topic = QString::fromLatin1(r->topic);
        if (const Group *g = groupOf(id)) {
            const bool open = FOwner->*(g->flag);
            rows.append({text, topic + QLatin1Char('|') + QLatin1Char(open ? '-' : '+')
                                   + QString::number(g->children.size()) + QLatin1Char('/') + QString::number(id)});
            if (open)
                for (int child : g->children)
                    rows.append({caption(child), QString::fromLatin1(rowText(child)->topic) + QLatin1Char('/')
                                                     + QString::number(child)});
        } else {
            rows.append({text, topic + QLatin1Char('/') + QString::number(id)});
        }
    }
    Grid->SetRowCount(qMax(1, int(rows.size())));
    for (int r = 0; r < Grid->RowCount(); ++r) {
        Grid->SetCells(0, r, r < rows.size() ? rows[r].first : QString());
        Grid->SetObjects(0, r, r < rows.size() ? QVariant(rows[r].second) : QVariant());
        Grid->SetCells(1, r, QString());
    }
    FOwner->GetPropString(-1);
    for (int r = 0; r < rows.size(); ++r) {
        const Group *g = groupOf(RowId(r));
        if (g && RowKey(r).contains(QLatin1Char('|')))
            Grid->ExpandableRows().SetRowExpandable(r, int(g->children.size()), FOwner->*(g->flag));
    }
    if (Grid->Row() >= Grid->RowCount())
        Grid->SetRow(Grid->RowCount() - 1);
    Grid->SetCol(1);
    FBuilding = false;
    Grid->viewport()->update();

    // Several objects: their name and count instead of the list.
    const bool several = selected.size() > 1;
    ObjectCombo->setVisible(!several);
    SelectionLabel->setVisible(several);
    if (several)
        SelectionLabel->setText(GetLngText(40446, QStringLiteral("|Report objects")).section(QLatin1Char('|'), -1)
                                + QStringLiteral(" (") + QString::number(selected.size()) + QLatin1Char(')'));
}

void TInspFrm::Rebuild()
{
    if (FOwner->AbsIndex > 2)
        SetGridRows(FOwner->ReportDesignerBox->SelectType());
    else
        SetGridRows(InspReportNode + qMax(0, FOwner->AbsIndex));
}

void TInspFrm::ExpandCollapse(int row, bool expanded)
{
    if (const Group *g = groupOf(RowId(row)))
        FOwner->*(g->flag) = expanded;
    QMetaObject::invokeMethod(
        this, [this] { Rebuild(); }, Qt::QueuedConnection);
}

TWZPrintable *TInspFrm::SelectedObject() const
{
    const QList<TWZPrintable *> selected = FOwner->ReportDesignerBox->SelectedObjects();
    return selected.size() == 1 ? selected.first() : nullptr;
}

// --- editors ------------------------------------------------------------------

void TInspFrm::GridGetEditButtonStyle(int col, int row, int &style)
{
    style = ibNone;
    const int id = RowId(row);
    if (col != 1 || id < 0)
        return;
    const int type = FOwner->ReportDesignerBox->SelectType();
    const bool one = FOwner->ReportDesignerBox->SelectedObjects().size() == 1;
    const int band = FOwner->ReportDesignerBox->BandIndex();
    if (in(id, {0, 1, 2, 16, 17, 184, 185}) || isColor(id)) {
        style = ibEllipsis;
    } else if (one && in(id, {142, 161, 162, 172, 202, 241, 251, 301, 312})) {
        style = ibEllipsis;
    } else if (FOwner->AbsIndex > 2 && type == 0) {
        if (in(id, {51, 54, 113, 114, 115, 116, 117, 141}) || (id == 52 && in(band, {0, 2, 6, 8}))
            || (id == 53 && band == 8) || (id == 171 && band == 4))
            style = ibAuto;
    } else if (FOwner->AbsIndex == 0) {
        if (in(id, {4, 5, 11, 13}))
            style = ibAuto;
    } else if (FOwner->AbsIndex == 1) {
        TWZReport *report = FOwner->ReportDesignerBox->Report();
        if (id == 9 && report && report->DataOptions()->DataSourceType() == rdstFileSystem)
            style = ibAuto;
    } else if (FOwner->AbsIndex == 2) {
        if (in(id, {31, 39, 41}))
            style = ibAuto;
    } else if (in(type, {1, 2, 16, 101, 102, 116}) && in(id, {171, 201, 203})) {
        style = ibAuto;
    }
    if (style == ibNone && FOwner->AbsIndex > 2 && type > 0
        && in(id, {113, 114, 115, 116, 117, 141, 171, 181, 182, 183, 186, 191, 192,  193,  194,  195,
                   196, 197, 223, 226, 227, 229, 242, 243, 245, 248, 249, 311, 1242, 1245, 1248, 1249}))
        style = ibAuto;
}

void TInspFrm::GridGetPicklist(int row, QStringList &list)
{
    const int id = RowId(row);
    if (id < 0)
        return;
    TWZReport *report = FOwner->ReportDesignerBox->Report();
    TReportFieldSource fields;
    int dataSourceType = 0;
    if (report) {
        fields.DataOptions = report->DataOptions();
        dataSourceType = int(report->DataOptions()->DataSourceType());
        // Opening the data is the main window's, as its connection panel does.
        fields.OpenData = [this] {
            if (FOwner->ToggleDataSet)
                FOwner->ToggleDataSet();
            return FOwner->DataSetActive && FOwner->DataSetActive();
        };
    }
    FillPropertyValueList(id, list, FOwner->ReportDesignerBox->SelectType(), dataSourceType, fields);
}

bool TInspFrm::GridGetEditReadOnly(int row) const
{
    const int id = RowId(row);
    return isYesNo(id)
           || in(id, {0, 3, 4, 11, 13, 34, 111, 117, 186, 202, 221, 223, 224, 226, 227, 229, 241, 243, 251});
}

int TInspFrm::GridGetEditLimit(int row) const
{
    const int id = RowId(row);
    if (in(id, {5,   31,  32,  51,  52,  53,  54,  113, 114, 115, 116, 118, 141,  171,  193,  194,  195,
                196, 201, 203, 204, 228, 242, 245, 247, 248, 249, 261, 262, 1242, 1245, 1247, 1248, 1249}))
        return 4;
    if (in(id, {33, 35, 36, 37, 38, 131, 132, 133, 134}))
        return 6;
    return 0;
}

bool TInspFrm::GridKeyPress(int row, QChar ch) const
{
    if (ch.unicode() < 32)
        return true;
    const int id = RowId(row);
    const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    const QChar separator = FOwner->UserFormatSettings.DecimalSeparator;
    if (in(id, {32, 40, 118, 228, 247, 261, 262, 1247}))
        return digit;
    if (id == 204)
        return digit || ch == QLatin1Char('-');
    if (in(id, {33, 35, 36, 37, 38, 131, 134}))
        return digit || ch == separator;
    if (in(id, {132, 133}))
        return digit || ch == QLatin1Char('-') || ch == separator;
    return true;
}

void TInspFrm::ApplyEdited(int row, const QString &)
{
    // The designer reports a failure itself; the row shows the value again.
    try {
        FOwner->ApplyGridValues(row);
    } catch (const Exception &e) {
        FOwner->Cancelling(row);
        if (FOwner->ShowError)
            FOwner->ShowError(e.message());
    }
}

void TInspFrm::ToggleYesNo(int row)
{
    const int id = RowId(row);
    const QString value = Grid->Cells(1, row);
    if (!isYesNo(id) || value.isEmpty())
        return;
    Grid->SetCells(1, row, BoolToYesNoText(!YesNoTextToBool(value)));
    ApplyEdited(row, Grid->Cells(1, row));
}

QRect TInspFrm::CheckBoxRect(const QRect &cell)
{
    return QRect(cell.left() + 5, cell.top() + cell.height() / 2 - 6, 13, 13);
}

QImage TInspFrm::CheckBoxPicture(int index)
{
    return drawCheckBox(index == 11 || index == 19, index == 19 || index == 20);
}

void TInspFrm::GridMouseUp(QPoint pos)
{
    const TGridCoord cell = Grid->MouseCoord(pos.x(), pos.y());
    if (cell.X != 1 || cell.Y < 0 || !isYesNo(RowId(cell.Y)))
        return;
    if (CheckBoxRect(Grid->CellRect(1, cell.Y)).contains(pos))
        ToggleYesNo(cell.Y);
}

void TInspFrm::GridMouseMove(QPoint pos)
{
    const QPoint old = FMousePos;
    FMousePos = pos;
    for (const QPoint p : {old, pos}) {
        const TGridCoord cell = Grid->MouseCoord(p.x(), p.y());
        if (cell.X != 1 || cell.Y < 0 || !isYesNo(RowId(cell.Y)))
            continue;
        const QRect box = CheckBoxRect(Grid->CellRect(1, cell.Y)).adjusted(-4, -2, 4, 2);
        if (box.contains(p))
            Grid->viewport()->update(box);
    }
}

bool TInspFrm::GridKeyDown(int key)
{
    const int row = Grid->Row();
    switch (key) {
    case Qt::Key_Escape: FOwner->Cancelling(row); return false;
    case Qt::Key_Space:
        if (isYesNo(RowId(row)) && !Grid->Cells(1, row).isEmpty()) {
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
        FFilteredEditor = Grid->GridEditor();
        FFilteredEditor->installEventFilter(this);
    }
    if (watched == FFilteredEditor && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && isYesNo(RowId(Grid->Row()))) {
            GridKeyDown(Qt::Key_Space);
            return true;
        }
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_F1)
            GridKeyDown(key->key());
        const QString text = key->text();
        if (!text.isEmpty() && !(key->modifiers() & Qt::ControlModifier)
            && !std::all_of(text.begin(), text.end(), [&](QChar c) { return GridKeyPress(Grid->Row(), c); }))
            return true;
    }
    // The open editor covers the current value cell and its check box.
    if (watched == FFilteredEditor && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            GridMouseUp(FFilteredEditor->mapTo(Grid->viewport(), mouse->position().toPoint()));
    }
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
            GridMouseMove(QPoint(-1, -1));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TInspFrm::keyPressEvent(QKeyEvent *event)
{
    const auto run = [this](const char *name) {
        QAction *action = FOwner->Command(QString::fromLatin1(name));
        if (action && action->isEnabled())
            action->trigger();
    };
    if (event->modifiers() == Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_A: return run("NSelectAll");
        case Qt::Key_O: return CallHandler([this] { FOwner->LoadBtnClick(); });
        case Qt::Key_P: return run("NPreview");
        case Qt::Key_S: return run("NSave1");
        default: break;
        }
    }
    if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier)
        return run("NProperties");
    QWidget::keyPressEvent(event);
}

// --- ellipsis editors --------------------------------------------------------

void TInspFrm::GridEllipsisClick()
{
    const int row = Grid->Row();
    const int id = RowId(row);
    if (id < 0)
        return;
    // Modal editors: the tool windows stop standing over them meanwhile.
    if (isColor(id))
        EllipsisColor(row);
    else if (id == 0)
        EllipsisVariables(row);
    else if (id == 1 || id == 301)
        EllipsisText(row);
    else if (in(id, {2, 16, 17, 142, 162, 172, 184, 185, 312}))
        EllipsisExpression(row, false);
    else if (id == 161)
        EllipsisExpression(row, true);
    else if (id == 202)
        EllipsisPicture(row);
    else if (id == 241 || id == 251)
        EllipsisFont(row);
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
            TwzReportDataOptions *data = report ? report->DataOptions() : nullptr;
            if (!ShowExpressionBuilder(result, type, caption, owner, false, data ? data->Dataset() : nullptr,
                                       data ? data->DataSourceType() : rdstDB, trimLeft, report))
                return int(IDCANCEL);
            confirmed = true;
            return int(IDOK);
        },
        text);
    if (confirmed)
        text = result;
    return answer == IDOK;
}

} // namespace insp

void TInspFrm::EllipsisColor(int row)
{
    const QString value = Grid->Cells(1, row).trimmed();
    TWZReport *report = FOwner->ReportDesignerBox->Report();
    if (value.startsWith(QLatin1Char('='))) {
        QString text = value;
        if (runExpressionBuilder(text, etyReport, QString(), FOwner, report, false)) {
            Grid->SetCells(1, row, text);
            ApplyEdited(row, text);
        }
        return;
    }
    ValueRequest request;
    request.kind = ValueRequest::Color;
    request.title = Grid->Cells(0, row).trimmed();
    request.current = value.size() == 7 ? value : QString();
    std::optional<QString> answer = askValueRequest(request);
    if (!answer) {
        const QColor chosen = QColorDialog::getColor(request.current.isEmpty()
                                                         ? QColor(Qt::white)
                                                         : ColorToQColor(HtmlToColor(request.current)),
                                                     FOwner, request.title);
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
    if (!label)
        return;
    const bool highlight = RowId(row) == 251;
    QFont font(highlight ? label->HighlightFontName() : label->FontName());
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
        const QFont chosen = QFontDialog::getFont(&ok, font, FOwner, request.title);
        answer = ok ? chosen.toString() : QString();
    }
    if (answer->isEmpty() || !font.fromString(*answer))
        return;
    // The dialog has no colour and no charset: those stay as they were.
    TWZReport *report = FOwner->ReportDesignerBox->Report();
    const auto setFont = [&] {
        if (highlight) {
            label->SetHighlightFontName(font.family());
            label->SetHighlightFontSize(font.pointSize());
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
    // An auto-sized label takes the size of its text in the new font: it is
    // measured with the font stored for a moment outside the undo list, so
    // that the font and the size are one step.
    const bool autoSize = !highlight && label->AutoSize();
    QRect bounds;
    if (autoSize) {
        TReportUpdateLock lock(report);
        const QString name = label->FontName();
        const int size = label->FontSize();
        const int style = label->FontStyle();
        setFont();
        QImage scratch(1, 1, QImage::Format_ARGB32);
        TCanvas canvas(&scratch);
        bounds = label->AdjustBounds(canvas, label->Text(), false);
        label->SetFontName(name);
        label->SetFontSize(size);
        label->SetFontStyle(style);
    }
    TUndoRedoManager &undo = *report->UndoRedoManager();
    undo.BeginTransaction();
    try {
        setFont();
        if (autoSize) {
            label->SetLeftPix(bounds.left());
            label->SetWidthPix(bounds.width());
            label->SetHeightPix(bounds.height());
        }
        if (undo.ExecCommandGroup() > 0 && report->OnChange)
            report->OnChange(label);
    } catch (...) {
        undo.EndTransaction();
        throw;
    }
    undo.EndTransaction();
    if (autoSize)
        FOwner->ReportDesignerBox->UpdateSelectRect();
    report->SetModified(true);
    FOwner->ReportDesignerBox->RedrawArea(darAll);
    for (int r = row + 1; r < Grid->RowCount() && Grid->Cells(0, r).startsWith(QLatin1String("  ")); ++r)
        FOwner->Cancelling(r);
    FOwner->UpdateReportState();
}

void TInspFrm::EllipsisExpression(int row, bool printScript)
{
    const int id = RowId(row);
    TWZReport *report = FOwner->ReportDesignerBox->Report();
    QString text = Grid->Cells(1, row);
    if (printScript) {
        TWZPrintable *object = SelectedObject();
        if (!object)
            return;
        text = object->OnPrint();
    }
    if (!runExpressionBuilder(text, printScript ? etyReportOnPrint : etyReport, Grid->Cells(0, row).trimmed(), FOwner,
                              report, id == 172))
        return;
    Grid->SetCells(1, row, text);
    ApplyEdited(row, text);
}

void TInspFrm::EllipsisText(int row)
{
    const int id = RowId(row);
    QString text = Grid->Cells(1, row);
    QString title;
    if (id == 301) {
        auto *label = qobject_cast<TWZLabel *>(SelectedObject());
        if (!label)
            return;
        title = GetLngText(40301, QStringLiteral("Text"));
        text = label->Text();
    } else {
        title = GetLngText(40006, QStringLiteral("Report description"));
        text = FOwner->ReportDesignerBox->Report()->ReportOptions()->Description();
    }
    if (!EditTextProperty(FOwner, title, text))
        return;
    Grid->SetCells(1, row, text);
    ApplyEdited(row, text);
}

void TInspFrm::EllipsisPicture(int row)
{
    auto *image = qobject_cast<TWZImage *>(SelectedObject());
    if (!image)
        return;
    QImage picture = image->Bitmap() ? image->Bitmap()->Image() : QImage();
    if (!EditPictureProperty(FOwner, GetLngText(40425, QStringLiteral("Image")), picture))
        return;
    image->AssignPicture(&picture);
    FOwner->ReportDesignerBox->Report()->SetModified(true);
    FOwner->ReportDesignerBox->RedrawArea(darSelection);
    FOwner->Cancelling(row);
    ApplyEdited(row, Grid->Cells(1, row));
}

void TInspFrm::EllipsisVariables(int row)
{
    TStringList list;
    list.FromStringList(FOwner->ReportDesignerBox->Report()->ReportOptions()->Variables());
    if (!ShowListDialog(Docked() ? static_cast<QWidget *>(FOwner) : this,
                        GetLngText(40642, QStringLiteral("Variables")), GetLngText(40642, QStringLiteral("Variables")),
                        true, list))
        return;
    Grid->SetCells(1, row, list.ToStringList().join(QLatin1Char('\n')));
    ApplyEdited(row, Grid->Cells(1, row));
}

// --- drawing -----------------------------------------------------------------

int TInspFrm::ValueTextOffset(int row) const
{
    if (OffsetCheck->isChecked())
        return 44;
    const int id = RowId(row);
    if (Grid->Cells(1, row).isEmpty())
        return 2;
    if (isYesNo(id) || isColor(id) || id == 229)
        return 22;
    if (in(id, {117, 227, 223}))
        return 42;
    return 2;
}

void TInspFrm::GridGetCellParams(int col, int row, TCellParams &params)
{
    if (col == 0) {
        params.BackColor = Grid->Cells(0, row).startsWith(QLatin1String("  ")) ? LightenColor(clBtnFace, 8) : clBtnFace;
        params.TextOffset = 21;
    } else {
        params.TextOffset = ValueTextOffset(row);
    }
}

namespace insp {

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
    const QRect r = box.adjusted(0, 0, -1, -1);
    const int cx = r.center().x(), cy = r.center().y();
    switch (shape) {
    case 1: p.drawRoundedRect(r, r.height() / 4.0, r.height() / 4.0); break;
    case 2: p.drawEllipse(r); break;
    case 3: p.drawLine(r.left(), cy, r.right(), cy); break;
    case 4: p.drawLine(cx, r.top(), cx, r.bottom()); break;
    case 5: p.drawLine(r.bottomLeft(), r.topRight()); break;
    case 6: p.drawLine(r.topLeft(), r.bottomRight()); break;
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
    const int id = RowId(row);
    if (id < 0)
        return;
    QPainter &p = canvas.painter();
    p.save();
    QFont font = Grid->font();
    const QString text = Grid->Cells(col, row);
    if (col == 0) {
        const bool main = in(id, {172, 181, 183, 202, 229, 301, 312})
                          || (groupOf(id) && !text.startsWith(QLatin1Char(' ')));
        font.setBold(in(id, {172, 181, 183, 202, 229, 301, 312}) && main);
        p.setFont(font);
        QColor color = ColorToQColor(clWindowText);
        const int band = FOwner->ReportDesignerBox->BandIndex();
        if (FOwner->AbsIndex > 2 && FOwner->ReportDesignerBox->SelectType() == 0 && row == Grid->Row()
            && ((id == 52 && !in(band, {0, 2, 6, 8})) || (id == 53 && band != 8) || (id == 171 && band != 4)))
            color = ColorToQColor(clGrayText);
        p.setPen(color);
        p.drawText(QRect(rect.left() + 21, rect.top(), rect.width() - 21, rect.height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text.trimmed().isEmpty() ? text : text);
        p.restore();
        return;
    }
    p.setFont(font);
    const int left = rect.left() + 2;
    if (!text.isEmpty()) {
        if (isColor(id)) {
            const QRect swatch(left, rect.top() + 3, 17, rect.height() - 6);
            p.setPen(ColorToQColor(clWindowText));
            if (text.startsWith(QLatin1Char('#')))
                p.setBrush(ColorToQColor(HtmlToColor(text)));
            else
                p.setBrush(Qt::NoBrush);
            p.drawRect(swatch.adjusted(0, 0, -1, -1));
        } else if (isYesNo(id)) {
            const QRect box = CheckBoxRect(rect);
            const bool hot = box.contains(FMousePos) && Grid->viewport()->underMouse();
            const bool checked = YesNoTextToBool(text);
            p.drawImage(box.topLeft(), CheckBoxPicture(checked ? (hot ? 19 : 11) : (hot ? 20 : 14)));
        } else if (id == 117 || id == 227) {
            const QRect box(left, rect.top() + 3, 37, rect.height() - 6);
            p.setPen(ColorToQColor(clWindowText));
            p.setBrush(Qt::white);
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.setPen(QPen(Qt::black, 1, penStyleOf(NameToPenStyle(text))));
            p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        } else if (id == 223) {
            const QRect box(left, rect.top() + 3, 37, rect.height() - 6);
            const int style = NameToBrushStyle(text);
            TWZPrintable *object = FOwner->ReportDesignerBox->SelectedObject();
            QColor color = Qt::white;
            if (object && style != 1 && object->BackgroundColor().startsWith(QLatin1Char('#')))
                color = ColorToQColor(HtmlToColor(object->BackgroundColor()));
            p.setPen(ColorToQColor(clWindowText));
            p.setBrush(QBrush(color, style == 1 ? Qt::SolidPattern : brushStyleOf(style)));
            p.drawRect(box.adjusted(0, 0, -1, -1));
        } else if (id == 229) {
            drawShape(p, NameToShapeType(text), QRect(left, rect.top() + (rect.height() - 17) / 2, 17, 17), Qt::white);
        }
    }
    p.setPen(ColorToQColor(clWindowText));
    const int offset = OffsetCheck->isChecked() ? 44 : (ValueTextOffset(row) == 2 ? 0 : ValueTextOffset(row));
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    p.drawText(QRect(left + offset, rect.top(), rect.width() - offset - 2, rect.height()),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, line);
    p.restore();
}

void TInspFrm::GridDrawPickListItem(TCanvas &canvas, const QString &text, const QRect &rect, int row)
{
    const int id = RowId(row);
    QPainter &p = canvas.painter();
    p.save();
    QFont font = Grid->font();
    int textLeft = rect.left() + 2;
    TWZPrintable *object = FOwner->ReportDesignerBox->SelectedObject();
    QColor fill = Qt::white;
    if (object && object->BackgroundColor().startsWith(QLatin1Char('#')))
        fill = ColorToQColor(HtmlToColor(object->BackgroundColor()));
    if (id == 117 || id == 227) {
        const QRect box(rect.left() + 2, rect.top() + 2, 37, rect.height() - 4);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.setPen(QPen(Qt::black, 1, penStyleOf(NameToPenStyle(text))));
        p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        textLeft = box.right() + 5;
    } else if (id == 223) {
        const int style = NameToBrushStyle(text);
        const QRect box(rect.left() + 2, rect.top() + 2, 37, rect.height() - 4);
        p.setPen(Qt::black);
        p.setBrush(QBrush(style == 1 ? QColor(Qt::white) : fill, style == 1 ? Qt::SolidPattern : brushStyleOf(style)));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        textLeft = box.right() + 5;
    } else if (id == 229) {
        const QRect box(rect.left() + 2, rect.top() + (rect.height() - 17) / 2, 17, 17);
        drawShape(p, NameToShapeType(text), box, fill);
        textLeft = box.right() + 5;
    } else if (id == 197) {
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
    if (index < 0 || index >= ObjectCombo->count())
        return;
    const int code = ObjectCombo->itemData(index).toInt();
    const QString name = ObjectCombo->itemText(index);
    TwzReportDesignerBox *box = FOwner->ReportDesignerBox;
    TWZReport *report = box->Report();
    QString prefix;
    if (code >= 1000 && code < 1013)
        prefix = box->BandNames.value(TTreeFrm::DisplayOrder[code - 1000]);
    else if (code == 11)
        prefix = FOwner->sPage;
    const QString arrow = QStringLiteral("->");
    QFont font = ObjectCombo->font();
    painter.save();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int column = 0;
    if (!inEdit) {
        QStringList texts = {GetLngText(40401, QStringLiteral("Report")), FOwner->sPage,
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
    const bool fixedNode = code >= 0 && code <= 2;
    const bool bandNode = code >= 100 && code < 113;
    QFont nameFont = font;
    nameFont.setBold(fixedNode || bandNode);
    painter.setFont(nameFont);
    painter.setPen(fixedNode ? QColor(0x80, 0, 0) : selected ? highlightText : QColor(Qt::black));
    painter.drawText(QRect(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
    x += QFontMetrics(nameFont).horizontalAdvance(name) + 8;
    QString kind;
    if (bandNode)
        kind = FOwner->sBand;
    else if (code >= 1000)
        if (TWZPrintable *object = report ? report->FindComponentByName(name) : nullptr)
            kind = box->ObjectStrType(object);
    if (!kind.isEmpty()) {
        painter.setFont(font);
        painter.setPen(selected ? highlightText : QColor(Qt::gray));
        painter.drawText(QRect(x, rect.top(), qMax(0, rect.right() - x), rect.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, kind);
    }
    painter.restore();
}

// --- window ------------------------------------------------------------------

int TInspFrm::DropSide(const QSize &client, QPoint pos)
{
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

void TInspFrm::FitColumns()
{
    // The value column takes what the captions leave.
    const int client = Grid->viewport()->width();
    const int captions = qMax(Grid->MinColWidth(), qMin(111, client / 2));
    Grid->SetColWidths(0, captions);
    Grid->SetColWidths(1, qMax(Grid->MinColWidth(), client - captions - 1));
}

} // namespace tabulix

// The meta-object code of this file's classes, compiled with it.
#include "moc_Insp.cpp"
