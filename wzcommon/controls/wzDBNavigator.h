#pragma once

// The row of record buttons over a data grid: first, prior, next, last,
// insert, delete, edit, post, cancel and refresh act on the dataset of a data
// source and enable themselves as its position and state change. Prior and
// next repeat while held.

#include "platform/data/DataSet.h"
#include "wzcommon/controls/wzSoftButtons.h"

#include <QStringList>
#include <QWidget>

#include <array>

class QTimer;

namespace tabulix {

class TwzDBNavigator;

enum TwzNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using TwzButtonSet = unsigned; // bit n: button n
inline constexpr TwzButtonSet navButton(TwzNavigateBtn b) { return 1u << unsigned(b); }
inline constexpr TwzButtonSet allNavButtons = 0x3FFu;

enum TwzNavButtonStyleFlag : unsigned { nsAllowTimer = 1u << 0, nsFocusRect = 1u << 1 };
using TwzNavButtonStyle = unsigned;

using EwzNavClick = std::function<void(QObject *sender, TwzNavigateBtn button)>;

// The short part of a hint "short|long", and the long part (the whole hint
// without a bar).
QString GetShortHint(const QString &hint);
QString GetLongHint(const QString &hint);

class TwzNavButton : public TwzSoftButton {
    Q_OBJECT
public:
    explicit TwzNavButton(TwzDBNavigator *navigator);

    TwzNavigateBtn Index() const { return m_index; }
    void SetIndex(TwzNavigateBtn index) { m_index = index; }
    TwzNavButtonStyle NavStyle() const { return m_navStyle; }
    void SetNavStyle(TwzNavButtonStyle style) { m_navStyle = style; }
    // The repeat timer; none before the first press that repeats.
    QTimer *RepeatTimer() const { return m_repeatTimer; }
    // One tick of the repeat timer.
    void TimerExpired();
    // Told by the navigator when a click of this button failed.
    void NoteClickFailed() { m_clickFailed = true; }

protected:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos, QPoint globalPos) override;
    void paintEvent(QPaintEvent *event) override;

private:
    TwzDBNavigator *m_navigator;
    TwzNavigateBtn m_index = nbFirst;
    TwzNavButtonStyle m_navStyle = 0;
    QTimer *m_repeatTimer = nullptr;
    bool m_clickFailed = false;
};

class TwzNavDataLink : public TDataLink {
public:
    explicit TwzNavDataLink(TwzDBNavigator *navigator) : m_navigator(navigator) {}
    ~TwzNavDataLink() override;

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;

private:
    TwzDBNavigator *m_navigator;
};

class TwzDBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TwzDBNavigator(QWidget *parent = nullptr);
    ~TwzDBNavigator() override;

    TDataSource *DataSource() const { return m_dataLink.DataSource(); }
    void SetDataSource(TDataSource *source);
    TwzButtonSet VisibleButtons() const { return m_visibleButtons; }
    void SetVisibleButtons(TwzButtonSet buttons);
    bool Flat() const { return m_flat; }
    void SetFlat(bool value);
    bool Shadowed() const { return m_shadowed; }
    void SetShadowed(bool value);
    TwzControlEdgeType EdgeType() const { return m_edgeType; }
    void SetEdgeType(TwzControlEdgeType value);
    TwzButtonHilightMode HilightMode() const { return m_hilightMode; }
    void SetHilightMode(TwzButtonHilightMode value);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);
    // The user's hints, one line per button; empty means the defaults.
    QStringList Hints() const;
    void SetHints(const QStringList &hints);
    QStringList DefaultHints() const;
    bool ConfirmDelete() const { return m_confirmDelete; }
    void SetConfirmDelete(bool value) { m_confirmDelete = value; }

    int ButtonWidth() const { return m_buttonWidth; }
    TwzNavButton *Buttons(TwzNavigateBtn index) const { return m_buttons[size_t(index)]; }
    TwzNavigateBtn FocusedButton() const { return m_focusedButton; }

    // Performs a button's action on the dataset, then raises OnClick.
    virtual void BtnClick(TwzNavigateBtn index);

    EwzNavClick BeforeAction;
    EwzNavClick OnClick;

    // Brings the buttons' enabled states to the dataset's.
    void DataChanged();
    void EditingChanged();
    void ActiveChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class TwzNavButton;
    void CreateButtons();
    void ApplyHints();
    QSize MinSize(QSize size) const;
    void LayoutButtons();
    void ButtonClicked(TwzNavButton *button);
    void ButtonMouseDown(TwzNavButton *button);
    int VisibleCount() const;
    bool Aligned() const;

    TwzNavDataLink m_dataLink;
    TwzButtonSet m_visibleButtons = allNavButtons;
    QStringList m_hints;
    int m_buttonWidth = 0;
    QSize m_minBtnSize{20, 18};
    TwzNavigateBtn m_focusedButton = nbFirst;
    bool m_confirmDelete = true;
    bool m_flat = false;
    TwzControlEdgeType m_edgeType = efRoundRect;
    bool m_shadowed = true;
    TwzButtonHilightMode m_hilightMode = bhmNormal;
    bool m_transparent = false;
    std::array<TwzNavButton *, 10> m_buttons{};
    bool m_layingOut = false;
};

} // namespace tabulix
