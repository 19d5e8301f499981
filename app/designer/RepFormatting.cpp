// The designer window's formatting and arranging commands: the Format,
// Lines and Filling and Alignment toolbars, their popup panel of colour
// and line-style pickers, and the stacking commands.

#include "app/designer/Rep.h"
#include "app/designer/RepPopupPanel.h"
#include "app/designer/RepTree.h"
#include "app/designer/inspector/Insp.h"
#include "app/designer/wzDesignerTransaction.h"
#include "app/designer/wzReportDesignerBox.h"
#include "app/services/PropertyValueTexts.h"
#include "app/services/myutils.h"
#include "platform/graphics/Colors.h"
#include "platform/os/UserPrompt.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDock.h"
#include "wzcommon/controls/wzStringGridEx.h"
#include "wzcommon/foundation/wzGraphicUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzBand.h"
#include "wzreport/engine/wzEngineUtils.h"
#include "wzreport/engine/wzLabel.h"
#include "wzreport/engine/wzPrintable.h"
#include "wzreport/engine/wzPropertyCommands.h"
#include "wzreport/engine/wzReport.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzShape.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace tabulix {

namespace repFormatting {

constexpr const char *kTag = "wzTag";
constexpr const char *kKept = "wzKeptColor";
constexpr int PaletteSize = 24;
constexpr int GlyphSize = 18;

// Palette colour k of the pickers: the report model's legacy colour index.
QColor paletteColor(int k)
{
    return ColorToQColor(LegacyColorIndexToColor(k));
}

QString paletteText(int k)
{
    return ColorToHtml(LegacyColorIndexToColor(k));
}

Qt::PenStyle penStyleOfTag(int tag)
{
    switch (tag) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

bool isShape(TSelectionKind selection)
{
    return selection.Kind == TDesignKind::Shape;
}

// The pictures of the toolbar buttons, drawn in an 18 by 18 glyph.
QPixmap emptyGlyph()
{
    QPixmap pixmap(GlyphSize, GlyphSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap letterGlyph(const QString &letter, bool bold, bool italic, bool underline)
{
    QPixmap pixmap = emptyGlyph();
    QPainter painter(&pixmap);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, GlyphSize, GlyphSize), Qt::AlignCenter, letter);
    return pixmap;
}

// Lines of text aligned left (0), right (1) or centred (2).
QPixmap horzAlignGlyph(int tag)
{
    QPixmap pixmap = emptyGlyph();
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    const int widths[] = {14, 9, 12, 7};
    for (int i = 0; i < 4; ++i) {
        const int w = widths[i];
        const int x = tag == 0 ? 2 : tag == 1 ? 16 - w : 2 + (14 - w) / 2;
        painter.drawLine(x, 3 + 3 * i, x + w - 1, 3 + 3 * i);
    }
    return pixmap;
}

// A box with two lines of text at its top (0), bottom (1) or middle (2).
QPixmap vertAlignGlyph(int tag)
{
    QPixmap pixmap = emptyGlyph();
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(1, 1, 15, 15);
    painter.setPen(Qt::black);
    const int y = tag == 0 ? 4 : tag == 1 ? 11 : 7;
    painter.drawLine(4, y, 13, y);
    painter.drawLine(4, y + 3, 11, y + 3);
    return pixmap;
}

// A dotted cell with the frame lines of the mask drawn solid: 1 left,
// 2 right, 4 top, 8 bottom.
QPixmap frameGlyph(int mask)
{
    QPixmap pixmap = emptyGlyph();
    QPainter painter(&pixmap);
    QPen dotted(QColor(0x90, 0x90, 0x90));
    dotted.setStyle(Qt::DotLine);
    painter.setPen(dotted);
    painter.drawRect(2, 2, 13, 13);
    painter.drawLine(8, 3, 8, 14);
    painter.drawLine(3, 8, 14, 8);
    QPen solid(Qt::black);
    solid.setWidth(2);
    painter.setPen(solid);
    if (mask & 1)
        painter.drawLine(2, 2, 2, 15);
    if (mask & 2)
        painter.drawLine(15, 2, 15, 15);
    if (mask & 4)
        painter.drawLine(2, 2, 15, 2);
    if (mask & 8)
        painter.drawLine(2, 15, 15, 15);
    return pixmap;
}

// Two boxes and the edge or size they are aligned by: 0 tops, 1 bottoms,
// 2 lefts, 3 rights, 4 heights, 5 widths.
QPixmap alignGlyph(int code)
{
    struct Picture {
        QLine edge;
        QRect boxes[2];
    };
    static const Picture pictures[] = {
        {{0, 2, 17, 2}, {{2, 3, 5, 10}, {10, 3, 6, 6}}},  {{0, 15, 17, 15}, {{2, 5, 5, 10}, {10, 9, 6, 6}}},
        {{2, 0, 2, 17}, {{3, 2, 12, 5}, {3, 10, 7, 6}}},  {{15, 0, 15, 17}, {{3, 2, 12, 5}, {8, 10, 7, 6}}},
        {{9, 0, 9, 17}, {{2, 2, 6, 14}, {10, 2, 6, 14}}}, {{0, 9, 17, 9}, {{2, 2, 14, 6}, {2, 10, 14, 6}}},
    };
    const Picture &picture = pictures[qBound(0, code, 5)];
    QPixmap pixmap = emptyGlyph();
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    for (const QRect &box : picture.boxes) {
        painter.fillRect(box, QColor(0x60, 0x90, 0xD0));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
    painter.drawLine(picture.edge);
    return pixmap;
}

// Two overlapping boxes, the front one filled: 0 to the front, 1 to the back.
QPixmap stackGlyph(int code)
{
    QPixmap pixmap = emptyGlyph();
    QPainter painter(&pixmap);
    const QRect back(2, 2, 9, 9);
    const QRect front(7, 7, 9, 9);
    painter.setPen(Qt::black);
    const QRect lower = code == 0 ? back : front;
    const QRect upper = code == 0 ? front : back;
    painter.fillRect(lower, Qt::white);
    painter.drawRect(lower.adjusted(0, 0, -1, -1));
    painter.fillRect(upper, QColor(0x60, 0x90, 0xD0));
    painter.drawRect(upper.adjusted(0, 0, -1, -1));
    return pixmap;
}

} // namespace repFormatting

using namespace repFormatting;

int TRepFrm::ButtonTag(const QObject *button)
{
    return button ? button->property(kTag).toInt() : 0;
}

void TRepFrm::SetButtonTag(QObject *button, int tag)
{
    if (button)
        button->setProperty(kTag, tag);
}

QToolButton *TRepFrm::FormatButton(const QString &name) const
{
    for (const char *bar : {"Panel2", "Panel3", "AlignPanel"})
        if (TwzToolBar *toolbar = ToolBar(QString::fromLatin1(bar)))
            if (auto *button = toolbar->findChild<QToolButton *>(name + QStringLiteral("Button")))
                return button;
    return nullptr;
}

void TRepFrm::CreateFormatting()
{
    PopupPanel = new TPopupPanel(this);
    PopupPanel->OnClose = [this] { HidePopupPanel(); };
    PopupPanel->WatchPresses(ReportDesignerBox ? ReportDesignerBox->PaintBox() : nullptr);
    PopupPanel->WatchPresses(Dock);
    PopupPanel->WatchPresses(DockBottom);
    for (const char *bar : {"Panel1", "Panel2", "Panel3", "Panel4", "AlignPanel"})
        PopupPanel->WatchPresses(ToolBar(QString::fromLatin1(bar)));
    PopupTimer = new QTimer(this);
    PopupTimer->setObjectName(QStringLiteral("PopupTimer"));
    PopupTimer->setSingleShot(true);
    PopupTimer->setInterval(20);
    connect(PopupTimer, &QTimer::timeout, this, [this] { HidePopupPanel(); });
    if (auto *edit = findChild<QMenu *>(QStringLiteral("NEdit")))
        connect(edit, &QMenu::aboutToShow, this, [this] { HidePopupPanel(); });

    auto guarded = [](auto handler) { return [handler] { CallHandler(handler); }; };
    auto wire = [&](const char *name, const QPixmap &glyph, std::function<void()> handler, bool checkable = false) {
        QToolButton *button = FormatButton(QString::fromLatin1(name));
        if (!button)
            return;
        QAction *action = button->defaultAction();
        action->setIcon(QIcon(glyph));
        action->setCheckable(checkable);
        button->setIconSize(QSize(GlyphSize, GlyphSize));
        connect(action, &QAction::triggered, this, guarded(std::move(handler)));
    };

    const char *const styles[] = {"BoldBtn", "ItalicBtn", "UnderlineBtn"};
    for (int tag = 0; tag < 3; ++tag)
        wire(
            styles[tag],
            letterGlyph(QStringLiteral("B,I,U").section(QLatin1Char(','), tag, tag), tag == 0, tag == 1, tag == 2),
            [this, tag] { BoldBtnClick(tag); }, true);
    const char *const horz[] = {"LeftBtn", "RightBtn", "CenterBtn"};
    const char *const vert[] = {"TopBtn", "BottomBtn", "VCenterBtn"};
    for (int tag = 0; tag < 3; ++tag) {
        wire(
            horz[tag], horzAlignGlyph(tag), [this, tag] { LeftBtnClick(tag); }, true);
        wire(
            vert[tag], vertAlignGlyph(tag), [this, tag] { TopBtnClick(tag); }, true);
    }
    const char *const frames[] = {"LFrameBtn", "RFrameBtn", "TFrameBtn", "BFrameBtn", "FrameBtn", "NoFrameBtn"};
    const int masks[] = {1, 2, 4, 8, 15, 0};
    for (int tag = 0; tag < 6; ++tag)
        wire(
            frames[tag], frameGlyph(masks[tag]), [this, tag] { FrameBtnClick(tag); }, tag < 4);
    for (const char *name : {"FColorBtn", "LColorBtn", "ColorBtn", "LStyleBtn"}) {
        auto *button = qobject_cast<TSplitToolButton *>(FormatButton(QString::fromLatin1(name)));
        if (!button)
            continue;
        SetButtonTag(button, 0);
        button->setIconSize(QSize(GlyphSize, GlyphSize));
        connect(button->defaultAction(), &QAction::triggered, this, guarded([this, button] { ColorBtnClick(button); }));
        button->OnDropDown = [this, button] { CallHandler([this, button] { ColorBtnPopup(button); }); };
    }
    const char *const aligns[] = {"TBtn", "BBtn", "LBtn", "RBtn", "HBtn", "WBtn"};
    for (int code = 0; code < 6; ++code)
        wire(aligns[code], alignGlyph(code), [this, code] { NTopsClick(code); });
    wire("FrontBtn", stackGlyph(0), [this] { FrontBtnClick(0); });
    wire("BackBtn", stackGlyph(1), [this] { FrontBtnClick(1); });
    for (const char *name : {"TBtn", "BBtn", "LBtn", "RBtn", "HBtn", "WBtn", "FrontBtn", "BackBtn"})
        if (QToolButton *button = FormatButton(QString::fromLatin1(name)))
            button->defaultAction()->setEnabled(true);

    // The context menu's arranging commands, with the toolbar's codes.
    struct MenuCommand {
        const char *name;
        int captionId;
        const char *caption;
        int code;
        bool stacking;
    };
    const MenuCommand menuCommands[] = {
        {"NTops", 40527, "top", 0, false},
        {"NBottoms", 40528, "bottom", 1, false},
        {"NLefts", 40529, "left edge", 2, false},
        {"NRights", 40530, "right edge", 3, false},
        {"NHeights", 40531, "height", 4, false},
        {"NWidths", 40532, "width", 5, false},
        {"NMovetoTop", 40511, "Bring to Front", 0, true},
        {"NMoveToBottom", 40513, "Send to Back", 1, true},
    };
    for (const MenuCommand &entry : menuCommands) {
        if (Command(QString::fromLatin1(entry.name)))
            continue;
        QAction *action = AddCommand(entry.name, entry.captionId, entry.caption);
        const int code = entry.code;
        if (entry.stacking)
            connect(action, &QAction::triggered, this, guarded([this, code] { FrontBtnClick(code); }));
        else
            connect(action, &QAction::triggered, this, guarded([this, code] { NTopsClick(code); }));
    }

    // The font boxes: a name or size chosen from the list, or a size typed
    // and confirmed with Enter; a size takes digits only.
    TwzToolBar *format = ToolBar(QStringLiteral("Panel2"));
    if (auto *fontCombo = format->findChild<QFontComboBox *>(QStringLiteral("FontCombo")))
        connect(fontCombo, &QComboBox::activated, this, guarded([this] { FontComboChange(); }));
    if (auto *sizeCombo = format->findChild<QComboBox *>(QStringLiteral("FSizeCombo"))) {
        sizeCombo->setInsertPolicy(QComboBox::NoInsert);
        sizeCombo->lineEdit()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), sizeCombo));
        connect(sizeCombo, &QComboBox::activated, this, guarded([this] { FSizeComboClick(); }));
        // A size not in the list is not activated by Enter: apply it here.
        connect(sizeCombo->lineEdit(), &QLineEdit::returnPressed, this, guarded([this, sizeCombo] {
                    const QString text = sizeCombo->currentText();
                    if (!text.isEmpty() && sizeCombo->findText(text) < 0)
                        FSizeComboClick();
                }));
    }
    UpdateFormatControls();
}

// --- font and alignment -------------------------------------------------------

void TRepFrm::ApplyFontRow(TPropertyId ChildId, const QString &Value)
{
    const int child = Inspector->GetRow(ChildId);
    if (child >= 0)
        Inspector->ApplyRowValue(child, Value);
    else
        Inspector->ApplyHiddenRowValue(ChildId, Value);
    UpdateTextControls();
}

void TRepFrm::FontComboChange()
{
    auto *combo = ToolBar(QStringLiteral("Panel2"))->findChild<QFontComboBox *>(QStringLiteral("FontCombo"));
    if (combo && !combo->currentText().isEmpty())
        ApplyFontRow(TPropertyId::FontName, combo->currentText());
}

void TRepFrm::FSizeComboClick()
{
    auto *combo = ToolBar(QStringLiteral("Panel2"))->findChild<QComboBox *>(QStringLiteral("FSizeCombo"));
    if (combo && !combo->currentText().isEmpty())
        ApplyFontRow(TPropertyId::FontSize, combo->currentText());
}

void TRepFrm::BoldBtnClick(int Tag)
{
    const char *const names[] = {"BoldBtn", "ItalicBtn", "UnderlineBtn"};
    const TPropertyId ids[] = {TPropertyId::FontBold, TPropertyId::FontItalic, TPropertyId::FontUnderline};
    if (Tag < 0 || Tag > 2)
        return;
    QToolButton *button = FormatButton(QString::fromLatin1(names[Tag]));
    const bool down = button && button->defaultAction()->isChecked();
    ApplyFontRow(ids[Tag], BoolToYesNoText(down));
}

void TRepFrm::LeftBtnClick(int Tag)
{
    if (Inspector)
        Inspector->ApplyPropertyValue(TPropertyId::Align, HorzAlignmentToName(Tag));
    UpdateTextControls();
}

void TRepFrm::TopBtnClick(int Tag)
{
    if (Inspector)
        Inspector->ApplyPropertyValue(TPropertyId::VertAlign, VertAlignmentToName(Tag));
    UpdateTextControls();
}

// --- frame lines, colours and line style ----------------------------------------

void TRepFrm::RunStep(const std::function<void()> &Setters)
{
    if (!FReport)
        return;
    TUndoRedoManager &undo = *FReport->UndoRedoManager();
    int executed = 0;
    undo.BeginTransaction();
    try {
        Setters();
        executed = undo.ExecCommandGroup();
    } catch (...) {
        undo.EndTransaction();
        if (executed > 0 && FReport->OnChange)
            FReport->OnChange(FReport);
        throw;
    }
    undo.EndTransaction();
    if (executed > 0) {
        FReport->SetModified(true);
        if (FReport->OnChange)
            FReport->OnChange(FReport);
        ReportDesignerBox->RedrawArea(darAll);
    }
    UpdateReportState();
}

void TRepFrm::ReadRowBack(TPropertyId Id)
{
    if (Inspector)
        Inspector->ReadRowBack(Id);
}

void TRepFrm::FrameBtnClick(int Tag)
{
    if (ReportDesignerBox->SelectedObjects().isEmpty())
        return;
    auto applyChild = [this](TPropertyId childId, bool value) {
        const QString text = BoolToYesNoText(value);
        if (Inspector->GetRow(childId) >= 0)
            Inspector->ApplyPropertyValue(childId, text);
        else
            Inspector->ApplyHiddenRowValue(childId, text);
    };
    const TPropertyId lines[] = {TPropertyId::LeftLine, TPropertyId::RightLine, TPropertyId::TopLine,
                                 TPropertyId::BottomLine};
    if (Tag >= 0 && Tag <= 3) {
        const char *const names[] = {"LFrameBtn", "RFrameBtn", "TFrameBtn", "BFrameBtn"};
        QToolButton *button = FormatButton(QString::fromLatin1(names[Tag]));
        applyChild(lines[Tag], button && button->defaultAction()->isChecked());
    } else if (Tag == 4 || Tag == 5) {
        // The four lines are one step: each object's own lines come back
        // together on undo.
        RunStep([&] {
            for (TPropertyId id : lines)
                applyChild(id, Tag == 4);
        });
        for (TPropertyId id : lines)
            ReadRowBack(id);
    }
    UpdateLayout();
}

void TRepFrm::ColorBtnClick(QToolButton *Sender)
{
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    if (selected.isEmpty() || !Sender)
        return;
    UnselectBtnClick();
    QToolButton *fill = FormatButton(QStringLiteral("ColorBtn"));
    QToolButton *line = FormatButton(QStringLiteral("LColorBtn"));
    QToolButton *text = FormatButton(QStringLiteral("FColorBtn"));
    QToolButton *style = FormatButton(QStringLiteral("LStyleBtn"));
    const int tag = ButtonTag(Sender);

    // "More..." asks the colour dialog; a cancelled dialog changes nothing
    // and the button keeps its choice.
    QColor dialogColor;
    const bool fromDialog = tag == 200 || tag == 201 || tag == 202;
    QToolButton *target = Sender;
    if (fromDialog) {
        HidePopupPanel();
        target = tag == 201 ? fill : tag == 202 ? line : text;
        ValueRequest request;
        request.kind = ValueRequest::Color;
        request.title = target ? target->defaultAction()->text() : QString();
        std::optional<QString> answer = askValueRequest(request);
        if (!answer) {
            const QColor chosen = QColorDialog::getColor(Qt::white, this, request.title);
            answer = chosen.isValid() ? ColorToHtml(QColorToColor(chosen)) : QString();
        }
        if (answer->isEmpty())
            return;
        dialogColor = ColorToQColor(HtmlToColor(*answer));
        if (!dialogColor.isValid())
            return;
        SetButtonTag(target, -1);
        target->setProperty(kKept, dialogColor);
    }

    const bool shapesOnly = std::all_of(selected.begin(), selected.end(),
                                        [](TWZPrintable *o) { return qobject_cast<TWZShape *>(o) != nullptr; });
    auto keptText = [](const QToolButton *button) {
        return ColorToHtml(QColorToColor(button->property(kKept).value<QColor>()));
    };
    // The colour text or pen style the button's choice stands for, the
    // setter that takes it and the inspector row that shows it.
    auto colourOf = [&](const QToolButton *button, int paletteOffset) {
        const int t = ButtonTag(button);
        if (t == -1)
            return keptText(button);
        if (paletteOffset == 1 && t <= 0)
            return QString();
        return paletteText(qMax(0, t - paletteOffset));
    };
    std::function<void(TWZPrintable *)> setter;
    TPropertyId rowId = TPropertyId::None;
    if (target == fill) {
        const QString value = colourOf(fill, 1);
        setter = [value](TWZPrintable *object) { object->SetBackgroundColor(value); };
        rowId = shapesOnly ? TPropertyId::BrushColor : TPropertyId::BackgroundColor;
    } else if (target == line) {
        const QString value = colourOf(line, 0);
        setter = [value](TWZPrintable *object) { object->SetLineColor(value); };
        rowId = shapesOnly ? TPropertyId::PenColor : TPropertyId::FrameColor;
    } else if (target == text) {
        const QString value = colourOf(text, 0);
        setter = [value](TWZPrintable *object) {
            if (auto *label = qobject_cast<TWZLabel *>(object))
                label->SetForegroundColor(value);
        };
        rowId = TPropertyId::FontColor;
    } else if (target == style) {
        const int penStyle = qBound(0, ButtonTag(style), 4);
        setter = [penStyle](TWZPrintable *object) { object->SetPenStyle(penStyle); };
        rowId = shapesOnly ? TPropertyId::PenStyle : TPropertyId::FrameStyle;
    }
    if (setter)
        RunStep([&] {
            for (TWZPrintable *object : selected)
                setter(object);
        });
    if (rowId != TPropertyId::None)
        ReadRowBack(rowId);
    UpdateFormatControls();
}

TRepFrm::TPicker TRepFrm::PickerOf(const QToolButton *Button)
{
    const QString name = Button ? Button->defaultAction()->objectName() : QString();
    if (name == QLatin1String("ColorBtn"))
        return TPicker::Fill;
    if (name == QLatin1String("LColorBtn"))
        return TPicker::LineColour;
    if (name == QLatin1String("LStyleBtn"))
        return TPicker::LineStyle;
    return TPicker::TextColour;
}

void TRepFrm::ColorBtnPopup(QToolButton *Sender)
{
    UnselectBtnClick();
    if (PopupPanel->isVisible()) {
        const TPicker shown = FPicker;
        HidePopupPanel();
        if (shown == PickerOf(Sender))
            return;
    }
    ShowPopupPanel(Sender);
}

void TRepFrm::ShowPopupPanel(QToolButton *Button)
{
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    const TSelectionKind type = ReportDesignerBox->SelectType();
    if (!Button || selected.isEmpty() || type.Kind == TDesignKind::None)
        return;
    HidePopupPanel();
    const TPicker kind = PickerOf(Button);
    ReportDesignerBox->SetAdding(false);
    FPicker = kind;
    const bool shapesOnly = std::all_of(selected.begin(), selected.end(),
                                        [](TWZPrintable *o) { return qobject_cast<TWZShape *>(o) != nullptr; });

    const QColor face = palette().color(QPalette::Button);
    QToolButton *current = nullptr;
    auto picker = [&](int tag, QRect bounds, bool flat) {
        auto *button = new QToolButton(PopupPanel);
        button->setObjectName(QStringLiteral("Picker%1").arg(tag));
        button->setGeometry(bounds);
        button->setAutoRaise(flat);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        SetButtonTag(button, tag);
        connect(button, &QToolButton::clicked, this,
                [this, button] { CallHandler([this, button] { PopupBtnClick(button); }); });
        button->show();
        return button;
    };
    auto swatch = [&](QToolButton *button, int colorIndex) {
        QPixmap glyph(16, 16);
        glyph.fill(Qt::transparent);
        QPainter painter(&glyph);
        // Palette colour 15 first takes the button face, which is also
        // the glyph's transparent colour.
        if (colorIndex == 15)
            painter.fillRect(glyph.rect(), face);
        painter.setPen(Qt::black);
        painter.setBrush(paletteColor(colorIndex));
        painter.drawRect(1, 1, 13, 13);
        button->setIcon(QIcon(glyph));
        button->setIconSize(QSize(16, 16));
    };
    const TPropertyValues values = Values();
    auto common = [&](TPropertyId shapeId, TPropertyId otherId) {
        return values.GetSelectionPropText(&selected, shapesOnly ? shapeId : otherId);
    };
    const QString more = GetLngText(342, QStringLiteral("More..."));

    if (kind == TPicker::Fill) {
        const QString fillText = common(TPropertyId::BrushColor, TPropertyId::BackgroundColor);
        const TColor fillColor = ColorTextToColor(fillText);
        if (!isShape(type)) {
            QToolButton *transparent = picker(0, QRect(5, 5, 80, 20), false);
            transparent->setToolButtonStyle(Qt::ToolButtonTextOnly);
            transparent->setText(GetLngText(40071, QStringLiteral("Transparent")));
            if (fillText.isEmpty())
                current = transparent;
        }
        QToolButton *moreButton = picker(201, QRect(5, 155, 80, 20), false);
        moreButton->setCheckable(false);
        moreButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        moreButton->setText(more);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c) {
                const int tag = 4 * r + c + 1;
                QToolButton *button = picker(tag, QRect(5 + 20 * c, (r < 4 ? 28 : 31) + 20 * r, 20, 20), true);
                swatch(button, tag - 1);
                if (!fillText.isEmpty() && fillColor != clNone && LegacyColorIndexToColor(tag - 1) == fillColor
                    && !current)
                    current = button;
            }
        PopupPanel->resize(89, 180);
    } else if (kind == TPicker::LineStyle) {
        const QString styleText = common(TPropertyId::PenStyle, TPropertyId::FrameStyle);
        const int currentStyle = styleText.isEmpty() ? -1 : NameToPenStyle(styleText);
        for (int i = 0; i < 5; ++i) {
            QToolButton *button = picker(i, QRect(4, 4 + 18 * i, 88, 18), true);
            QPixmap glyph(80, 4);
            glyph.fill(Qt::white);
            QPainter painter(&glyph);
            QPen pen(Qt::black);
            pen.setStyle(penStyleOfTag(i));
            painter.setPen(pen);
            painter.drawLine(1, 2, 78, 2);
            painter.drawLine(1, 3, 78, 3);
            painter.end();
            button->setIcon(QIcon(glyph));
            button->setIconSize(QSize(80, 4));
            if (i == currentStyle)
                current = button;
        }
        PopupPanel->resize(96, 98);
    } else {
        const QString colorText = kind == TPicker::TextColour
                                      ? values.GetSelectionPropText(&selected, TPropertyId::FontColor)
                                      : common(TPropertyId::PenColor, TPropertyId::FrameColor);
        const TColor color = ColorTextToColor(colorText);
        QToolButton *moreButton = picker(kind == TPicker::TextColour ? 200 : 202, QRect(5, 130, 80, 20), false);
        moreButton->setCheckable(false);
        moreButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        moreButton->setText(more);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c) {
                const int tag = 4 * r + c;
                QToolButton *button = picker(tag, QRect(5 + 20 * c, 5 + 20 * r + (r >= 4 ? 3 : 0), 20, 20), true);
                swatch(button, tag);
                if (!colorText.isEmpty() && color != clNone && LegacyColorIndexToColor(tag) == color && !current)
                    current = button;
            }
        PopupPanel->resize(89, 156);
    }
    if (current)
        current->setChecked(true);

    // Below the button, or above it where the panel would leave the
    // monitor; kept inside the window's client width.
    const QPoint below = Button->mapToGlobal(QPoint(0, Button->height()));
    QScreen *screen = Button->screen() ? Button->screen() : QGuiApplication::primaryScreen();
    const int screenBottom = screen ? screen->geometry().bottom() + 1 : INT_MAX;
    QPoint globalTopLeft = below;
    if (below.y() + PopupPanel->height() > screenBottom)
        globalTopLeft = Button->mapToGlobal(QPoint(0, 0)) - QPoint(0, PopupPanel->height());
    QPoint topLeft = mapFromGlobal(globalTopLeft);
    if (topLeft.x() + PopupPanel->width() > width() - 2)
        topLeft.setX(width() - 2 - PopupPanel->width());
    if (topLeft.y() < 0) {
        topLeft.setY(0);
        topLeft.setX(mapFromGlobal(Button->mapToGlobal(QPoint(0, 0))).x() - PopupPanel->width());
    }
    PopupPanel->move(topLeft);
    PopupPanel->raise();
    PopupPanel->show();
    PopupPanel->setFocus();
}

void TRepFrm::PopupBtnClick(QToolButton *Picker)
{
    if (!Picker)
        return;
    disconnect(Picker, &QToolButton::clicked, this, nullptr);
    const TPicker kind = FPicker;
    const char *name = kind == TPicker::Fill         ? "ColorBtn"
                       : kind == TPicker::LineColour ? "LColorBtn"
                       : kind == TPicker::LineStyle  ? "LStyleBtn"
                                                     : "FColorBtn";
    QToolButton *button = FormatButton(QString::fromLatin1(name));
    if (!button)
        return;
    const int previous = ButtonTag(button);
    const int tag = ButtonTag(Picker);
    const bool fromDialog = tag >= 200 && tag <= 202;
    if (!fromDialog)
        SetButtonTag(button, tag);
    PopupTimer->start();
    if (fromDialog) {
        // The dialog's colour is kept by ColorBtnClick; a cancelled dialog
        // leaves the button's choice.
        auto *more = Picker;
        SetButtonTag(button, previous);
        ColorBtnClick(more);
        return;
    }
    ColorBtnClick(button);
}

void TRepFrm::HidePopupPanel()
{
    if (!PopupPanel || !PopupPanel->isVisible())
        return;
    PopupPanel->hide();
    // The pickers live only while the panel is open.
    // A picker may be the sender of the running click: it leaves the panel
    // at once and is freed once its event is done.
    for (QToolButton *button : PopupPanel->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        button->hide();
        button->setParent(nullptr);
        button->deleteLater();
    }
}

// --- refreshing the toolbars ------------------------------------------------------

QPixmap TRepFrm::SplitGlyph(const QToolButton *button) const
{
    QPixmap pixmap = emptyGlyph();
    QPainter painter(&pixmap);
    const QString name = button->defaultAction()->objectName();
    const int tag = ButtonTag(button);
    const QColor kept = button->property(kKept).value<QColor>();
    const TSelectionKind type = ReportDesignerBox ? ReportDesignerBox->SelectType() : TSelectionKind();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (name == QLatin1String("ColorBtn")) {
        // A paint bucket over the fill bar.
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawPolygon(QPolygon({QPoint(3, 6), QPoint(8, 1), QPoint(13, 6), QPoint(8, 11)}));
        painter.drawLine(14, 7, 14, 10);
        if (tag != 0 || isShape(type)) {
            const QColor colour = tag == -1 ? kept : paletteColor(tag - 1);
            painter.fillRect(QRect(QPoint(1, 13), QPoint(17, 17)), colour);
        } else {
            // An empty box: no fill.
            painter.fillRect(QRect(QPoint(2, 14), QPoint(16, 16)), Qt::white);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(
                QPolygon({QPoint(1, 13), QPoint(16, 13), QPoint(16, 16), QPoint(1, 16), QPoint(1, 13)}));
        }
    } else if (name == QLatin1String("LColorBtn")) {
        // A pencil over the line colour bar.
        painter.setPen(Qt::black);
        painter.drawLine(3, 10, 11, 2);
        painter.drawLine(5, 11, 13, 3);
        painter.drawLine(11, 2, 13, 3);
        painter.drawLine(3, 10, 5, 11);
        const QColor colour = tag == -1 ? kept : paletteColor(tag);
        painter.fillRect(QRect(QPoint(1, 13), QPoint(17, 17)), colour);
    } else if (name == QLatin1String("FColorBtn")) {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, GlyphSize, 13), Qt::AlignCenter, QStringLiteral("A"));
        const QColor colour = tag == -1 ? kept : paletteColor(tag);
        painter.setPen(colour);
        for (int y = 13; y <= 16; ++y)
            painter.drawLine(1, y, 17, y);
    } else {
        // Three sample strokes, the chosen style across the middle.
        painter.setPen(Qt::black);
        painter.drawLine(1, 3, 16, 3);
        QPen dashed(Qt::black);
        dashed.setStyle(penStyleOfTag(tag));
        painter.setPen(dashed);
        painter.drawLine(1, 8, 16, 8);
        painter.drawLine(1, 9, 16, 9);
        QPen dotted(QColor(0x80, 0x80, 0x80));
        dotted.setStyle(Qt::DotLine);
        painter.setPen(dotted);
        painter.drawLine(1, 14, 16, 14);
    }
    return pixmap;
}

void TRepFrm::UpdateLayout()
{
    for (const char *name : {"ColorBtn", "LColorBtn", "LStyleBtn", "FColorBtn"})
        if (QToolButton *button = FormatButton(QString::fromLatin1(name)))
            button->defaultAction()->setIcon(QIcon(SplitGlyph(button)));
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    if (selected.isEmpty())
        return;
    const char *const frames[] = {"LFrameBtn", "RFrameBtn", "TFrameBtn", "BFrameBtn"};
    const TPropertyId ids[] = {TPropertyId::LeftLine, TPropertyId::RightLine, TPropertyId::TopLine,
                               TPropertyId::BottomLine};
    const TPropertyValues values = Values();
    for (int i = 0; i < 4; ++i)
        if (QToolButton *button = FormatButton(QString::fromLatin1(frames[i])))
            button->defaultAction()->setChecked(YesNoTextToBool(values.GetSelectionPropText(&selected, ids[i])));
}

void TRepFrm::UpdateTextControls()
{
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    const TPropertyValues values = Values();
    const bool allText = std::all_of(selected.begin(), selected.end(),
                                     [](TWZPrintable *o) { return qobject_cast<TWZLabel *>(o) != nullptr; });
    if (selected.size() >= 2 && !allText)
        return;
    TwzToolBar *format = ToolBar(QStringLiteral("Panel2"));
    auto *fontCombo = format->findChild<QFontComboBox *>(QStringLiteral("FontCombo"));
    auto *sizeCombo = format->findChild<QComboBox *>(QStringLiteral("FSizeCombo"));
    const char *const buttons[] = {"FColorBtn", "BoldBtn",  "ItalicBtn", "UnderlineBtn", "LeftBtn",
                                   "CenterBtn", "RightBtn", "TopBtn",    "VCenterBtn",   "BottomBtn"};
    fontCombo->setEnabled(true);
    sizeCombo->setEnabled(true);
    for (const char *name : buttons)
        if (QToolButton *button = FormatButton(QString::fromLatin1(name)))
            button->defaultAction()->setEnabled(true);

    {
        const QSignalBlocker fontBlocker(fontCombo);
        const QSignalBlocker sizeBlocker(sizeCombo);
        const QString fontName = values.GetSelectionPropText(&selected, TPropertyId::FontName);
        if (fontName.isEmpty()) {
            fontCombo->setCurrentIndex(-1);
        } else {
            const int index = fontCombo->findText(fontName, Qt::MatchFixedString);
            fontCombo->setCurrentIndex(index);
            if (index < 0)
                fontCombo->setEditText(fontName);
        }
        const QString size = values.GetSelectionPropText(&selected, TPropertyId::FontSize);
        const int sizeIndex = size.isEmpty() ? -1 : sizeCombo->findText(size);
        sizeCombo->setCurrentIndex(sizeIndex);
        sizeCombo->setEditText(size);
    }
    const char *const styles[] = {"BoldBtn", "ItalicBtn", "UnderlineBtn"};
    const TPropertyId styleIds[] = {TPropertyId::FontBold, TPropertyId::FontItalic, TPropertyId::FontUnderline};
    for (int i = 0; i < 3; ++i)
        if (QToolButton *button = FormatButton(QString::fromLatin1(styles[i])))
            button->defaultAction()->setChecked(YesNoTextToBool(values.GetSelectionPropText(&selected, styleIds[i])));
    if (QToolButton *button = FormatButton(QStringLiteral("FColorBtn")))
        button->defaultAction()->setIcon(QIcon(SplitGlyph(button)));

    // The alignment buttons from the shown text of the alignment rows.
    auto setGroup = [this](const QString &text, bool vertical) {
        const char *const names[] = {vertical ? "TopBtn" : "LeftBtn", vertical ? "BottomBtn" : "RightBtn",
                                     vertical ? "VCenterBtn" : "CenterBtn"};
        const int value = text.isEmpty() ? -1 : vertical ? NameToVertAlignment(text) : NameToHorzAlignment(text);
        const int down = value < 0 ? -1 : value == 1 ? 1 : value == 2 ? 2 : 0;
        for (int i = 0; i < 3; ++i)
            if (QToolButton *button = FormatButton(QString::fromLatin1(names[i])))
                button->defaultAction()->setChecked(i == down);
    };
    setGroup(values.GetSelectionPropText(&selected, TPropertyId::Align), false);
    setGroup(values.GetSelectionPropText(&selected, TPropertyId::VertAlign), true);
}

void TRepFrm::UpdateFormatControls()
{
    if (!ReportDesignerBox || !ToolBar(QStringLiteral("Panel2")))
        return;
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    const bool objects = AbsIndex > 2 && !selected.isEmpty();
    const bool shape = isShape(ReportDesignerBox->SelectType());
    for (const char *name : {"ColorBtn", "LStyleBtn", "LColorBtn"})
        if (QToolButton *button = FormatButton(QString::fromLatin1(name)))
            button->defaultAction()->setEnabled(objects);
    for (const char *name : {"LFrameBtn", "RFrameBtn", "TFrameBtn", "BFrameBtn", "FrameBtn", "NoFrameBtn"})
        if (QToolButton *button = FormatButton(QString::fromLatin1(name)))
            button->defaultAction()->setEnabled(objects && !shape);
    UpdateLayout();
    const bool allText = objects && std::all_of(selected.begin(), selected.end(), [](TWZPrintable *o) {
                             return qobject_cast<TWZLabel *>(o) != nullptr;
                         });
    if (allText) {
        UpdateTextControls();
        return;
    }
    TwzToolBar *format = ToolBar(QStringLiteral("Panel2"));
    for (QComboBox *combo : {static_cast<QComboBox *>(format->findChild<QFontComboBox *>(QStringLiteral("FontCombo"))),
                             format->findChild<QComboBox *>(QStringLiteral("FSizeCombo"))}) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
        combo->setEnabled(false);
    }
    for (const char *name : {"FColorBtn", "BoldBtn", "ItalicBtn", "UnderlineBtn", "LeftBtn", "CenterBtn", "RightBtn",
                             "TopBtn", "VCenterBtn", "BottomBtn"})
        if (QToolButton *button = FormatButton(QString::fromLatin1(name))) {
            button->defaultAction()->setChecked(false);
            button->defaultAction()->setEnabled(false);
        }
}

// --- align, size and stacking ----------------------------------------------------

void TRepFrm::NTopsClick(int Code)
{
    const QList<TWZPrintable *> selected = ReportDesignerBox->SelectedObjects();
    if (selected.size() < 2) {
        PromptMessage(GetLngText(113, QStringLiteral("Please select two or more objects first.")), QString(), MB_OK,
                      MB_ICONEXCLAMATION);
        return;
    }
    UnselectBtnClick();
    const TPropertyId rowId = Code == 2 || Code == 3 ? TPropertyId::Left
                              : Code == 4            ? TPropertyId::Height
                              : Code == 5            ? TPropertyId::Width
                                                     : TPropertyId::Top;
    QList<TWZPrintable *> taking;
    for (TWZPrintable *object : selected)
        if (Code == 4 || !qobject_cast<TWZBand *>(object))
            taking << object;
    if (taking.isEmpty())
        return;
    const int pageWidth = FReport->PageOptions()->WidthPix;
    const int pageHeight = FReport->PageOptions()->HeightPix;
    auto valueOf = [Code](const TWZPrintable *o) {
        switch (Code) {
        case 0: return o->TopPix();
        case 1: return o->TopPix() + o->HeightPix();
        case 2: return o->LeftPix();
        case 3: return o->LeftPix() + o->WidthPix();
        case 4: return o->HeightPix();
        default: return o->WidthPix();
        }
    };
    const TWZPrintable *first = taking.first();
    int reference = 0;
    switch (Code) {
    case 0: reference = qMax(first->TopPix(), 0); break;
    case 1: reference = qMin(pageHeight, first->TopPix() + first->HeightPix()); break;
    case 2: reference = qMax(first->LeftPix(), 0); break;
    case 3: reference = qMin(pageWidth, first->LeftPix() + first->WidthPix()); break;
    case 4: reference = qMin(pageHeight, first->HeightPix()); break;
    default: reference = qMin(pageWidth, first->WidthPix()); break;
    }
    for (const TWZPrintable *object : taking) {
        const int b = valueOf(object);
        if (Code == 0 || Code == 2) {
            if (b > 0 && b < reference)
                reference = b;
        } else if (Code == 1 || Code == 4) {
            if (b > reference && b < pageHeight)
                reference = b;
        } else if (b > reference && b < pageWidth) {
            reference = b;
        }
    }
    RunStep([&] {
        for (TWZPrintable *object : taking) {
            switch (Code) {
            case 0: object->SetTopPix(reference); break;
            case 1: object->SetTopPix(reference - object->HeightPix()); break;
            case 2: object->SetLeftPix(reference); break;
            case 3: object->SetLeftPix(reference - object->WidthPix()); break;
            case 4: object->SetHeightPix(reference); break;
            default: object->SetWidthPix(reference); break;
            }
        }
    });
    ReportDesignerBox->UpdateSelectRect();
    if (Inspector->GetRow(rowId) < 0)
        ReportDesignerBox->RedrawArea(darAll);
    else
        ReadRowBack(rowId);
    UpdateStatusPosition();
    UpdateLayout();
}

void TRepFrm::FrontBtnClick(int Code)
{
    HidePopupPanel();
    UnselectBtnClick();
    if (!FReport)
        return;
    const TWZPrintable *nodeObject = GetObjectFromNode(TreeFrm->Tree()->currentItem());
    const QString remembered = nodeObject ? nodeObject->Name() : QString();
    const QList<TWZPrintable *> listed = ReportDesignerBox->SelectedObjects();
    ReportDesignerBox->DeSelectAll();

    // The new order of each owner whose objects move: the listed objects in
    // selection order go to the front (last) or the back (first).
    QList<TComponent *> owners;
    QHash<TComponent *, QList<TComponent *>> orders;
    for (TWZPrintable *object : listed) {
        TComponent *owner = object->Owner();
        if (!owner || qobject_cast<TWZBand *>(object))
            continue;
        if (!orders.contains(owner)) {
            owners << owner;
            QList<TComponent *> order;
            for (int i = 0; i < owner->ComponentCount(); ++i)
                order << owner->Components(i);
            orders.insert(owner, order);
        }
        QList<TComponent *> &order = orders[owner];
        order.removeOne(object);
        if (Code == 1)
            order.prepend(object);
        else
            order.append(object);
    }
    // Each owner's objects are made again in the new order, all of them in
    // one undo step, so that undo restores the old order.
    RunStep([&] {
        TUndoRedoManager &undo = *FReport->UndoRedoManager();
        for (TComponent *owner : std::as_const(owners)) {
            const QList<TComponent *> &order = orders[owner];
            bool same = true;
            for (int i = 0; i < order.size(); ++i)
                same = same && owner->Components(i) == order[i];
            if (same)
                continue;
            if (!FReport->UseUndoRedo()) {
                for (TComponent *c : order)
                    owner->RemoveComponent(c);
                for (TComponent *c : order)
                    owner->InsertComponent(c);
                FReport->SetModified(true);
                continue;
            }
            struct Kept {
                QString Text, ComponentName, ClassName;
            };
            QList<Kept> texts;
            for (TComponent *c : order)
                texts.append({ComponentToText(c), c->Name(), c->ClassName()});
            for (int i = owner->ComponentCount() - 1; i >= 0; --i)
                undo.AddCommand(std::make_shared<TCreateDeleteObjectCommand>(FReport, owner->Components(i), QString(),
                                                                             owner, false, false, false));
            for (const Kept &entry : texts)
                undo.AddCommand(std::make_shared<TCreateDeleteObjectCommand>(FReport, nullptr, entry.Text, owner, false,
                                                                             false, false, entry.ComponentName,
                                                                             entry.ClassName));
        }
    });

    UpdateTree();
    if (!remembered.isEmpty())
        if (TWZPrintable *object = FReport->FindReportObject(remembered)
                                       ? qobject_cast<TWZPrintable *>(FReport->FindReportObject(remembered))
                                       : nullptr)
            ReportDesignerBox->SelectReportObject(object, !ReportDesignerBox->SelectedObjects().isEmpty());
}

} // namespace tabulix
