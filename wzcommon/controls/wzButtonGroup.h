#pragma once

// A group box with one soft button per item that behaves like a radio group:
// the button at ItemIndex is down, clicking another selects it, the arrow keys
// move the selection. The buttons stand in columns or as one row or column of
// fixed-size buttons at one of ten places, rounded on the outside.

#include "wzcommon/controls/wzSoftButtons.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>

namespace tabulix {

enum TwzButtonGroupLayout {
    bglLeft,
    bglRight,
    bglTop,
    bglBottom,
    bglCenterHorz,
    bglCenterTopHorz,
    bglCenterBottomHorz,
    bglCenterVert,
    bglCenterLeftVert,
    bglCenterRightVert
};

class TwzCustomButtonGroup;

// A button of a button group, made and freed by its group only.
class TwzGroupButton : public TwzSoftButton {
    Q_OBJECT
public:
    explicit TwzGroupButton(TwzCustomButtonGroup *group);
    ~TwzGroupButton() override;

private:
    TwzCustomButtonGroup *m_group;
};

class TwzCustomButtonGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TwzCustomButtonGroup(QWidget *parent = nullptr);
    ~TwzCustomButtonGroup() override;

    const QStringList &Items() const { return m_items; }
    void SetItems(const QStringList &items);
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);
    bool Flat() const { return m_flat; }
    void SetFlat(bool on);
    bool UseColumns() const { return m_useColumns; }
    void SetUseColumns(bool on);
    bool SelectedIsBold() const { return m_selectedIsBold; }
    void SetSelectedIsBold(bool on);
    int ButtonHeight() const { return m_buttonHeight; }
    void SetButtonHeight(int height);
    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int width);
    TwzButtonGroupLayout Layout() const { return m_layout; }
    void SetLayout(TwzButtonGroupLayout layout);
    bool ButtonAutoSize() const { return m_buttonAutoSize; }
    void SetButtonAutoSize(bool on);
    TwzControlEdgeType ButtonEdgeType() const { return m_buttonEdgeType; }
    void SetButtonEdgeType(TwzControlEdgeType edge);
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool on) { setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus); }

    int ButtonCount() const { return int(m_buttons.size()); }
    TwzSoftButton *Buttons(int index) const { return m_buttons.value(index); }

    // Whether the keyboard may change the selection.
    virtual bool CanModify() { return true; }

    TNotifyEvent OnClick;

Q_SIGNALS:
    // The selection was changed by a click or a key.
    void Changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class TwzGroupButton;

    void ItemsChanged();
    void UpdateButtons();
    void ApplyEdgeTypes();
    // Places the buttons; returns the position after the last one.
    QPoint ArrangeButtons();
    void ButtonClick(QObject *sender);
    void ForgetButton(TwzGroupButton *button) { m_buttons.removeOne(button); }
    bool IsRowLayout() const;
    bool IsCentredRowLayout() const;
    bool IsCentredColumnLayout() const;
    int CaptionLetterHeight() const;

    QList<TwzGroupButton *> m_buttons;
    QStringList m_items;
    int m_itemIndex = -1;
    int m_columns = 1;
    bool m_updating = false;
    bool m_flat = false;
    bool m_useColumns = true;
    bool m_selectedIsBold = false;
    int m_buttonHeight = 20;
    int m_buttonWidth = 20;
    TwzButtonGroupLayout m_layout = bglLeft;
    bool m_buttonAutoSize = false;
    TwzControlEdgeType m_buttonEdgeType = efRoundRect;
};

class TwzButtonGroup : public TwzCustomButtonGroup {
    Q_OBJECT
public:
    using TwzCustomButtonGroup::TwzCustomButtonGroup;
};

} // namespace tabulix
