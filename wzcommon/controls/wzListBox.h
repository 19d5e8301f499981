#pragma once

// An owner-drawn list box with a search editor that opens over its top rows
// when the user types and completes the text from the items, a hover item
// that follows the mouse and Alt+arrows, a wildcard filter, item parameters
// set by the host, tooltips for items wider than the list, copying of the
// selected items and dropped files. Its items may carry database-object
// attribute records; the routines below free and copy such lists.

#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzMenus.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QLineEdit>
#include <QListWidget>

#include <memory>

namespace tabulix {

class TwzHint;
class TWZListBox;

// Every object of such a list is a TDBObjectAttrs or none.
// Frees the attribute objects of the list and clears their references,
// unless the list owns its objects.
void FreeDBObjectAttrs(TStrings &list);
// Target becomes the lines of Source, each with a copy of its attribute
// object; Target's own attribute objects are freed first.
void CopyDBObjectAttrsList(const TStrings &source, TStrings &target);
// The font's text height on the screen.
int FontTextHeight(const QFont &font);

using TDropFilesEvent = std::function<void(QObject *sender, int x, int y, const QStringList &files)>;
using TGetItemParamsEvent =
    std::function<void(QObject *sender, int index, TOwnerDrawState state, TFont &font, QImage &bmp, int &offset,
                       QString &text, TColor &bkColor)>;

// The small editor the list searches with.
class TSearchEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSearchEdit(TWZListBox *list);

    // Hides the editor, gives the focus back to the list and has the list
    // release it once this call has returned.
    void Hide();
    // Caret to the end, nothing selected.
    void Deselect();
    int PrevLength() const { return m_prevLength; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void Change();
    void Enter();

    TWZListBox *m_list;
    int m_prevLength = 0;
    bool m_completing = false;
    bool m_hiding = false;
};

class TWZListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TWZListBox(QWidget *parent = nullptr);
    ~TWZListBox() override;

    // The items and their attribute objects as a string list.
    TStrings &Items();
    const TStrings &Items() const;

    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int value);
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height);
    bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    void SetMultiSelect(bool on);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TColor FontColor() const { return m_fontColor; }
    void SetFontColor(TColor color);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool on) { m_showHint = on; }
    // The first visible item.
    int TopIndex() const;
    void SetTopIndex(int index);

    bool DirectSearch() const { return m_directSearch; }
    void SetDirectSearch(bool on) { m_directSearch = on; }
    bool ShowAlterItem() const { return m_showAlterItem; }
    void SetShowAlterItem(bool on);
    int AlterIndex() const { return m_alterIndex; }
    void SetAlterIndex(int value);
    QString Filter() const { return m_filter; }
    void SetFilter(const QString &filter);
    bool EditorVisible() const { return m_editorVisible; }
    void SetEditorVisible(bool on);
    TSearchEdit *Editor() const { return m_editor; }
    TwzHint *HintWindow() const { return m_hintWindow; }

    // Lets the list take files dropped from a file manager (OnDropFiles).
    void DragAcceptFiles(bool on);

    void ApplyFilter();
    void Clear();
    void ClearSelection();
    void CopySelectedItems();
    void ScrollToView();
    // Keys before the list's own handling; true when consumed.
    bool HandleKey(QKeyEvent *event);
    // The item's look: its text, colours, indent and picture.
    void DrawItem(TCanvas &canvas, int index, const QRect &rect, TOwnerDrawState state);

    TNotifyEvent OnChange;
    TNotifyEvent OnClick;
    TDrawItemEvent OnDrawItem;
    TDropFilesEvent OnDropFiles;
    TGetItemParamsEvent OnGetItemParams;

protected:
    virtual void DoChange();
    // The selected index changed since it was last reported.
    void CheckChange();

    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class TSearchEdit;
    class ItemStrings;

    void UpdateItem(int index);
    bool ShowItemHint(QPoint pos);
    void ResetItemHeight();

    std::unique_ptr<ItemStrings> m_items;
    TSearchEdit *m_editor = nullptr;
    int m_oldItemIndex = -1;
    bool m_editorVisible = false;
    bool m_directSearch = false;
    bool m_showAlterItem = false;
    int m_alterIndex = -1;
    QString m_filter;
    TStringList m_allItems;
    int m_itemHeight = 13;
    TColor m_color = clWindow;
    TColor m_fontColor = clWindowText;
    bool m_showHint = true;
    TwzHint *m_hintWindow = nullptr;
};

} // namespace tabulix
