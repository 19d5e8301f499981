#pragma once

// The completion popup of the SQL editors: a frameless list below the caret
// whose items may carry bold runs ("\style{+B}" ... "\style{-B}") and a
// second column ("\column{}"), with a separate list of the texts inserted.
// It opens on Ctrl+Space or a while after a trigger character, when the
// handler of its Execute event allows it.

#include "wzcommon/controls/wzSynEdit.h"

#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QTimer;

namespace tabulix {

// The attribute of the highlighter's token at a byte position of the
// editor: "Comment", "String", "Space", "Identifier" or "Symbol".
QString EditorTokenAttribute(QsciScintilla *Editor, long Pos);

class TSQLCompletionProposal : public QWidget {
    Q_OBJECT
public:
    explicit TSQLCompletionProposal(QWidget *owner = nullptr);
    ~TSQLCompletionProposal() override;

    // The 26 characters that end a name and accept the chosen item.
    static QString DefaultEndOfTokenChr();
    static constexpr int DefaultWidth = 260;
    static constexpr int TriggerInterval = 800;

    // Attaches the popup to an editor (null detaches it).
    void SetEditor(TSQLEdit *Editor);
    TSQLEdit *Editor() const { return m_editor; }

    QStringList ItemList;
    QStringList InsertList;
    // Widths and boldness of the columns added while preparing.
    struct TColumn {
        int Width = 0;
        bool Bold = false;
    };
    QList<TColumn> Columns;
    int Tag = 0;
    int VisibleLines = 12;
    int PopupWidth = DefaultWidth;
    QString EndOfTokenChr = DefaultEndOfTokenChr();
    QString TriggerChars = QStringLiteral(".: ");
    QFont ItemFont;
    QFont TitleFont;
    // The word typed before the caret that limits the list.
    QString CurrentInput() const;
    // The word before the one being typed at the caret, the one separator
    // between them skipped.
    QString PreviousToken() const;

    // Fills the popup and says whether it opens.
    std::function<void(TSQLCompletionProposal *Sender, const QString &CurrentInput, bool &CanExecute)> OnExecute;
    // The accepted value may be replaced before it is inserted.
    std::function<void(TSQLCompletionProposal *Sender, QString &Value, int Index)> OnCodeCompletion;
    std::function<void(TSQLCompletionProposal *Sender)> OnClose;

    // The trigger timer; tests fire it at once.
    QTimer *Timer() const { return m_timer; }
    // Prepares the popup and opens it when the handler allows it.
    void Execute();
    bool IsOpen() const { return isVisible(); }
    // The items shown, limited to the typed word; their indexes in ItemList.
    QList<int> Shown() const { return m_shown; }
    int Current() const { return m_current; }
    void SetCurrent(int Row);
    // Accepts the current item; false when none is shown.
    bool Accept();
    // Closes without inserting.
    void Cancel();
    // An item's text without formatting codes, column by column.
    static QStringList PlainColumns(const QString &Item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void Filter();
    void Place();
    void DoClose();
    int RowHeight() const;
    // Draws one column's text with its bold runs.
    void DrawFormatted(QPainter &painter, const QRect &rect, const QString &text, bool boldStart) const;

    QPointer<TSQLEdit> m_editor;
    QTimer *m_timer;
    QList<int> m_shown;
    int m_current = -1;
    int m_top = 0;
    // Where the typed word starts (byte position).
    long m_start = 0;
};

} // namespace tabulix
