/*
 * Keeps the item height, the chosen colour and the chosen font face of three owner-drawn combo
 * boxes. Items carry their colour or font type as item data, which selecting and drawing read back
 * by index. The choice is also held in fields beside the list's own index, and the setters keep
 * the two in step. Selection changes made by code run with signals blocked; where a change is
 * notified, the new value is stored before the base Change is called.
 */
#include "wzcommon/controls/wzComboBoxes.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontDatabase>
#include <QLineEdit>

#include <algorithm>

namespace tabulix {

// --- TWZCombo ------------------------------------------------------------------

TWZCombo::TWZCombo(QWidget *parent)
    : TwzOwnerDrawCombo(parent)
{
    SetStyle(csDropDownList);
    setMaxVisibleItems(8);
    // CalcItemHeight is virtual, but a derived override is not active during this constructor; it
    // takes effect from the next font change on.
    ApplyItemHeight();
}

int TWZCombo::CalcItemHeight() const
{
    // A font height of 16 gives 17; a height of 7 gives 8, which is raised to 9.
    return std::max(9, QFontMetrics(font()).height() + 1);
}

void TWZCombo::ApplyItemHeight()
{
    m_itemHeight = CalcItemHeight();
    view()->doItemsLayout();
    updateGeometry();
}

void TWZCombo::changeEvent(QEvent *event)
{
    TwzOwnerDrawCombo::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        ApplyItemHeight();
}

// --- TWZColorCombo -------------------------------------------------------------

TWZColorCombo::TWZColorCombo(QWidget *parent)
    : TWZCombo(parent)
{
    RebuildList();
}

// The Default entry must stay item 0, since SetHasDefault and SetDefaultColor address it by that
// index. addItem stores the colour under Qt::UserRole, which is kComboColorRole.
void TWZColorCombo::RebuildList()
{
    {
        const QSignalBlocker blocker(this);
        clear();
        if (m_hasDefault)
            addItem(QStringLiteral("Default"), QVariant(int(m_defaultColor)));
        for (int i = 0; i < FixedColorCount; ++i)
            addItem(FixedColorName(i), QVariant(int(FixedColor(i))));
    }
    SetColorValue(m_hasDefault ? m_defaultColor : m_colorValue);
}

void TWZColorCombo::SetHasDefault(bool on)
{
    if (on == m_hasDefault)
        return;
    m_hasDefault = on;
    // RebuildList ends by choosing the default colour, so switching the entry on replaces a
    // different stored colour and notifies the change.
    if (on) {
        RebuildList();
        return;
    }
    const QSignalBlocker blocker(this);
    const bool wasSelected = currentIndex() == 0;
    removeItem(0);
    // The list forgets a selection whose item goes, rather than moving it on.
    if (wasSelected)
        setCurrentIndex(-1);
    update();
}

void TWZColorCombo::SetDefaultColor(TColor color)
{
    m_defaultColor = color;
    if (m_hasDefault && count() > 0) {
        setItemData(0, QVariant(int(color)), kComboColorRole);
        if (currentIndex() == 0)
            m_colorValue = color;
    }
    update();
}

void TWZColorCombo::SetDisplayNames(bool on)
{
    m_displayNames = on;
    update();
}

// Without a selected item, an editable box's text is tried as an item name in any case, then as a
// number: "$FF" and "255" both give 255. Other text yields the stored colour.
TColor TWZColorCombo::ColorValue() const
{
    if (IsListStyle() || currentIndex() >= 0)
        return m_colorValue;
    const QString text = currentText().trimmed();
    const int index = findText(text, Qt::MatchFixedString);
    if (index >= 0)
        return ItemColorData(index);
    bool ok = false;
    const int number = text.startsWith(QLatin1Char('$')) ? text.mid(1).toInt(&ok, 16) : text.toInt(&ok, 10);
    return ok ? TColor(number) : m_colorValue;
}

// The first item with the colour wins, so a default equal to a fixed colour shows as Default. An
// equal value returns early only while an item is selected; otherwise its item must still be
// found.
void TWZColorCombo::SetColorValue(TColor value)
{
    if (currentIndex() >= 0 && value == m_colorValue)
        return;
    m_colorValue = value;
    int found = -1;
    for (int i = 0; i < count(); ++i) {
        if (ItemColorData(i) == value) {
            found = i;
            break;
        }
    }
    {
        const QSignalBlocker blocker(this);
        if (found >= 0) {
            if (currentIndex() != found)
                setCurrentIndex(found);
        } else {
            setCurrentIndex(-1);
            if (!IsListStyle()) {
                QString name = ColorToString(value);
                if (name.startsWith(QLatin1String("cl")))
                    name = name.mid(2);
                setEditText(name);
            }
        }
    }
    update();
    // The base version is called directly, because the override would find the colour already
    // stored and return without notifying.
    TwzOwnerDrawCombo::Change();
}

// For a list-style box ColorValue() is the stored colour itself, so this returns early there;
// Click takes over the picked colour instead.
void TWZColorCombo::Change()
{
    const TColor value = ColorValue();
    if (value == m_colorValue)
        return;
    m_colorValue = value;
    TwzOwnerDrawCombo::Change();
}

void TWZColorCombo::Click()
{
    if (currentIndex() >= 0)
        SetColorValue(ItemColorData(currentIndex()));
    TwzOwnerDrawCombo::Click();
}

void TWZColorCombo::DrawItem(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState)
{
    canvas.FillRect(rect);
    // EdgeRect excludes its right and bottom edges, whereas QRect::right() is the last column
    // inside. In a 100 by 17 item at (0, 0) with names, the swatch covers x 2 to 23 and y 2 to 14.
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    const QRect swatch = m_displayNames ? EdgeRect(rect.left() + 2, rect.top() + 2, rect.left() + 24, bottom - 2)
                                        : EdgeRect(rect.left() + 2, rect.top() + 2, right - 3, bottom - 2);
    DrawSwatch(canvas, swatch, ItemColorData(index));
    if (m_displayNames) {
        QRect textRect = EdgeRect(rect.left() + 28, rect.top(), right, bottom);
        canvas.SetBkMode(TRANSPARENT);
        canvas.DrawText(itemText(index), textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}

// --- TWZFontCombo --------------------------------------------------------------

TWZFontCombo::TWZFontCombo(QWidget *parent)
    : TWZCombo(parent)
{
    const QSignalBlocker blocker(this);
    for (const auto &[name, type] : ScreenFaces())
        addItem(name, QVariant(type));
    setCurrentIndex(-1);
}

QList<QPair<QString, int>> TWZFontCombo::ScreenFaces()
{
    QStringList names;
    for (QFontDatabase::WritingSystem system : {QFontDatabase::Latin, QFontDatabase::Symbol}) {
        for (QString family : QFontDatabase::families(system)) {
            // A face that several foundries make is listed once, by its name.
            if (const qsizetype foundry = family.indexOf(QLatin1String(" [")); foundry > 0)
                family.truncate(foundry);
            names << family;
        }
    }
    // The case-sensitive second comparison puts identical names side by side, as std::unique
    // needs. Without it "Arial", "arial", "Arial" could keep that order and the repeat would stay.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    QList<QPair<QString, int>> faces;
    faces.reserve(names.size());
    for (const QString &name : names) {
        // Smoothly scalable faces stand where the outline fonts stood.
        const int type = QFontDatabase::isSmoothlyScalable(name) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        faces.append({name, type});
    }
    return faces;
}

// The search ignores case and the list's spelling is stored. Giving the stored name again still
// searches when nothing is selected, which brings back a selection that an absent name cleared.
// The base Change is not called.
void TWZFontCombo::SetFontName(const QString &name)
{
    if (name == m_fontName && !(currentIndex() < 0 && !name.isEmpty()))
        return;
    const int index = findText(name, Qt::MatchFixedString);
    {
        const QSignalBlocker blocker(this);
        setCurrentIndex(index);
    }
    if (index >= 0) {
        m_fontName = itemText(index);
        m_fontType = itemData(index, kComboColorRole).toInt();
    }
    update();
}

void TWZFontCombo::Change()
{
    const int index = currentIndex();
    if (index < 0)
        return;
    const QString name = itemText(index);
    const int type = itemData(index, kComboColorRole).toInt();
    if (name == m_fontName && type == m_fontType)
        return;
    m_fontName = name;
    m_fontType = type;
    TwzOwnerDrawCombo::Change();
}

void TWZFontCombo::DrawItem(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState)
{
    canvas.FillRect(rect);
    if (itemData(index, kComboColorRole).toInt() & TRUETYPE_FONTTYPE) {
        static const QImage mark = LoadResourceBitmap(QStringLiteral("TT"));
        canvas.Draw(rect.left() + 3, rect.top() + 2, mark);
    }
    canvas.SetBkMode(TRANSPARENT);
    canvas.TextOut(rect.left() + 20, rect.top() + 1, itemText(index));
}

} // namespace tabulix
