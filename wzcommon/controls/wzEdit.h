#pragma once

// A single-line edit with an edit (ellipsis) button and an auto (drop-down)
// button inside its right edge; the auto button opens a list of the edit's
// items below it, typing opens the list at the first item that begins with
// the text, and a drop-down-list mode makes the edit a read-only choice.

#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzMenus.h"

#include <QKeyCombination>
#include <QLineEdit>
#include <QListWidget>

namespace tabulix {

enum TButtonKind { bkNone, bkAuto, bkCustom, bkBoth };
enum TGlyphKind { gkCustom, gkDefault, gkAuto, gkEllipsis };
enum TPopupAlign { epaRight, epaLeft };

using TDrawPopuplistItemEvent = std::function<void(QObject *sender, TCanvas &canvas, int index, const QRect &rect,
                                                   TOwnerDrawState state)>;

class TCustomWZEdit;

// The edit's list: a top-level list that never takes the focus and selects
// the first item beginning with the edit's text.
class TAutoList : public QListWidget {
    Q_OBJECT
public:
    explicit TAutoList(TCustomWZEdit *edit);

    virtual int CalcItemHeight() const;
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height);
    // Selects the first item beginning with the text, or none.
    void Search(const QString &text);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TCustomWZEdit *m_edit;
    int m_itemHeight = 9;
};

class TCustomWZEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCustomWZEdit(QWidget *parent = nullptr);
    ~TCustomWZEdit() override;

    QStringList Items() const { return m_items; }
    void SetItems(const QStringList &items);
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    TButtonKind ButtonKind() const { return m_buttonKind; }
    void SetButtonKind(TButtonKind kind);
    int EditButtonWidth() const { return m_editButtonWidth; }
    void SetEditButtonWidth(int width);
    int AutoButtonWidth() const { return m_autoButtonWidth; }
    QString EditButtonHint() const { return m_editButtonHint; }
    void SetEditButtonHint(const QString &hint) { m_editButtonHint = hint; }
    QString AutoButtonHint() const { return m_autoButtonHint; }
    void SetAutoButtonHint(const QString &hint) { m_autoButtonHint = hint; }
    bool DropDownList() const { return m_dropDownList; }
    void SetDropDownList(bool on);
    int DropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(int count) { m_dropDownCount = count; }
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height) { m_itemHeight = height; }
    bool IntegralWidth() const { return m_integralWidth; }
    void SetIntegralWidth(bool on) { m_integralWidth = on; }
    QKeyCombination EditClickKey() const { return m_editClickKey; }
    void SetEditClickKey(QKeyCombination key) { m_editClickKey = key; }
    QKeyCombination AutoClickKey() const { return m_autoClickKey; }
    void SetAutoClickKey(QKeyCombination key) { m_autoClickKey = key; }
    TGlyphKind GlyphKind() const { return m_glyphKind; }
    void SetGlyphKind(TGlyphKind kind);
    QImage Glyph() const { return m_glyph; }
    void SetGlyph(const QImage &glyph);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count) { m_numGlyphs = std::clamp(count, 1, 5); }
    bool Flat() const { return m_flat; }
    void SetFlat(bool on);
    bool DroppedDown() const { return m_pickList && m_pickList->isVisible(); }
    TAutoList *PickList() const { return m_pickList; }

    // The rectangles of the two buttons; empty without the button.
    QRect EditButtonRect() const;
    QRect AutoButtonRect() const;
    bool EditButtonDown() const { return m_editButtonDown; }
    bool AutoButtonDown() const { return m_autoButtonDown; }
    // The hint for a point of the edit.
    QString HintAt(QPoint pos) const;

    virtual void DropDown();
    void CloseUp(bool takeValue);
    // The list's release: the left button takes the value inside the list.
    void ListMouseUp(Qt::MouseButton button, QPoint pos);
    void Clear();

    TNotifyEvent OnEditButtonClick;
    TNotifyEvent OnChange;
    TDrawPopuplistItemEvent OnDrawPopupListItem;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void UpdateTextArea();
    void StopTracking();
    void DoChange();
    void PaintDropDownListText(TCanvas &canvas);

    QStringList m_items;
    TAutoList *m_pickList = nullptr;
    QKeyCombination m_editClickKey{Qt::ControlModifier, Qt::Key_Down};
    QKeyCombination m_autoClickKey{Qt::AltModifier, Qt::Key_Down};
    bool m_flat = false;
    bool m_dropDownList = false;
    bool m_integralWidth = false;
    int m_itemHeight = 9;
    int m_dropDownCount = 8;
    int m_itemIndex = -1;
    bool m_autoTracking = false;
    bool m_editTracking = false;
    TButtonKind m_buttonKind = bkBoth;
    bool m_editButtonDown = false;
    int m_editButtonWidth = 0;
    QString m_editButtonHint;
    bool m_autoButtonDown = false;
    int m_autoButtonWidth = 0;
    QString m_autoButtonHint;
    QImage m_glyph;
    int m_numGlyphs = 1;
    TGlyphKind m_glyphKind = gkCustom;
    bool m_readOnlyByList = false;
};

class TWZEdit : public TCustomWZEdit {
    Q_OBJECT
public:
    explicit TWZEdit(QWidget *parent = nullptr)
        : TCustomWZEdit(parent)
    {
    }
};

} // namespace tabulix
