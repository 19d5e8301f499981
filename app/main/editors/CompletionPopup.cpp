/*
 * Shows completion items for a SQL editor in a window that never takes the focus, so the keys are
 * caught by an event filter on the editor. Ctrl+Space or the trigger timer leads to Execute, which
 * lets OnExecute fill the lists, filters them by the typed word and places the window at the start
 * of that word. Caret moves filter again while it is open. Accept replaces the text from m_start
 * to the caret, and closing goes through DoClose, which tells OnClose. ItemList and InsertList run
 * in parallel: one index names the same entry in both.
 */
#include "app/main/editors/CompletionPopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace tabulix {

namespace {

const QString kPopupBoldOn = QStringLiteral("\\style{+B}");
const QString kPopupBoldOff = QStringLiteral("\\style{-B}");
const QString kPopupColumn = QStringLiteral("\\column{}");

bool popupWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

} // namespace

// The lexer's style decides comments and strings, and only when the lexer is the SQL one.
// Everything else is judged by the single byte at Pos.
QString EditorTokenAttribute(QsciScintilla *Editor, long Pos)
{
    const int style = int(Editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, Pos));
    if (qobject_cast<QsciLexerSQL *>(Editor->lexer())) {
        switch (style) {
        case QsciLexerSQL::Comment:
        case QsciLexerSQL::CommentLine:
        case QsciLexerSQL::CommentDoc:
        case QsciLexerSQL::CommentLineHash:
        case QsciLexerSQL::CommentDocKeyword:
        case QsciLexerSQL::CommentDocKeywordError: return QStringLiteral("Comment");
        case QsciLexerSQL::SingleQuotedString:
        case QsciLexerSQL::DoubleQuotedString: return QStringLiteral("String");
        default: break;
        }
    }
    // The mask keeps a byte above 0x7F from arriving as a negative number.
    const QChar c = QChar(int(Editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, Pos)) & 0xFF);
    if (c.isSpace())
        return QStringLiteral("Space");
    if (c.unicode() >= 0x80 || popupWordChar(c))
        return QStringLiteral("Identifier");
    return QStringLiteral("Symbol");
}

QString TSQLCompletionProposal::DefaultEndOfTokenChr()
{
    return QStringLiteral(")[]. :,=-/\\<>~'`\"|%*&^$#@!");
}

TSQLCompletionProposal::TSQLCompletionProposal(QWidget *owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("SynCompletionProposal"));
    // Together with the no-focus policy this leaves the caret and the keyboard in the editor while
    // the list is open.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    ItemFont = QFont(QStringLiteral("Tahoma"), 8);
    TitleFont = ItemFont;
    TitleFont.setBold(true);
    m_timer->setSingleShot(true);
    m_timer->setInterval(TriggerInterval);
    connect(m_timer, &QTimer::timeout, this, [this] { Execute(); });
    // Stays disabled until Execute first has items to show. Until then Cancel only stops the timer
    // and does not call OnClose.
    setEnabled(false);
}

// Detaching an editor cancels the popup, which can call OnClose from here, so whatever that
// handler uses must still be alive.
TSQLCompletionProposal::~TSQLCompletionProposal()
{
    SetEditor(nullptr);
}

void TSQLCompletionProposal::SetEditor(TSQLEdit *Editor)
{
    if (m_editor == Editor)
        return;
    if (m_editor) {
        m_editor->removeEventFilter(this);
        disconnect(m_editor, nullptr, this, nullptr);
    }
    // Runs before m_editor changes, so an OnClose handler still sees the old editor through
    // Editor().
    Cancel();
    m_editor = Editor;
    if (m_editor) {
        m_editor->installEventFilter(this);
        // Typing and deleting move the caret, so this one signal keeps the list in step with the
        // word; the event filter need not do it.
        connect(m_editor, &QsciScintilla::cursorPositionChanged, this, [this] {
            if (isVisible())
                Filter();
        });
    }
}

QString TSQLCompletionProposal::CurrentInput() const
{
    if (!m_editor)
        return QString();
    int line = 0;
    int index = 0;
    m_editor->getCursorPosition(&line, &index);
    const QString before = QString::fromUtf8(m_editor->text(line).toUtf8().left(index));
    qsizetype i = before.size();
    // Walks back to the first character that cannot be in a name: "select cus" gives "cus", and a
    // caret right after a space or dot gives an empty input, which matches every item.
    while (i > 0 && popupWordChar(before.at(i - 1)))
        --i;
    return before.mid(i);
}

QString TSQLCompletionProposal::PreviousToken() const
{
    if (!m_editor)
        return QString();
    int line = 0;
    int index = 0;
    m_editor->getCursorPosition(&line, &index);
    QString before = QString::fromUtf8(m_editor->text(line).toUtf8().left(index));
    // The word being typed is the input, not the previous token.
    while (!before.isEmpty() && popupWordChar(before.back()))
        before.chop(1);
    // Exactly one separator is dropped. "ord.cu" loses "cu", then the dot, and gives "ord"; "a, b"
    // loses "b" and the space, then stops at the comma and gives an empty text.
    if (!before.isEmpty())
        before.chop(1);
    qsizetype i = before.size();
    while (i > 0 && popupWordChar(before.at(i - 1)))
        --i;
    return before.mid(i);
}

void TSQLCompletionProposal::Execute()
{
    // Ctrl+Space may come while a trigger is still waiting; without the stop the popup would be
    // prepared a second time.
    m_timer->stop();
    if (!m_editor)
        return;
    // Starts as false, so the popup opens only when a handler agrees.
    bool canExecute = false;
    const QString input = CurrentInput();
    if (OnExecute)
        OnExecute(this, input, canExecute);
    if (!canExecute || ItemList.isEmpty()) {
        if (isVisible())
            DoClose();
        return;
    }
    int line = 0;
    int index = 0;
    m_editor->getCursorPosition(&line, &index);
    // Byte position of the typed word: with the caret at 20 and "cus" typed it is 17. Place
    // anchors the window there and Accept replaces from there.
    m_start = m_editor->positionFromLineIndex(line, index) - long(input.toUtf8().size());
    setEnabled(true);
    // Must come before Place, which takes the number of rows from m_shown.
    Filter();
    if (m_shown.isEmpty()) {
        DoClose();
        return;
    }
    Place();
    show();
}

// Matches the typed word against the start of the inserted texts, ignoring case, and keeps indexes
// rather than texts. With Name, City and Native in InsertList, "na" gives m_shown 0 and 2. The
// selection and scroll position go back to the top each time.
void TSQLCompletionProposal::Filter()
{
    const QString input = CurrentInput();
    m_shown.clear();
    for (int i = 0; i < InsertList.size(); ++i)
        if (InsertList.at(i).startsWith(input, Qt::CaseInsensitive))
            m_shown << i;
    m_current = m_shown.isEmpty() ? -1 : 0;
    m_top = 0;
    if (isVisible()) {
        if (m_shown.isEmpty())
            DoClose();
        else
            update();
    }
}

// Place, paintEvent and mousePressEvent all rely on this height; a different value in one would
// put rows and clicks out of step.
int TSQLCompletionProposal::RowHeight() const
{
    return QFontMetrics(TitleFont).height() + 2;
}

void TSQLCompletionProposal::Place()
{
    const long pos = m_start;
    const int x = int(m_editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos));
    const int y = int(m_editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos));
    const int lineHeight = int(m_editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
    const int rows = int(qMin<qsizetype>(VisibleLines, m_shown.size()));
    // The 4 pixels are a margin of 2 above and 2 below the rows. With 30 matches and 12 visible
    // lines the window is 12 rows high. Filter does not resize it later.
    resize(PopupWidth, rows * RowHeight() + 4);
    move(m_editor->viewport()->mapToGlobal(QPoint(x, y + lineHeight)));
}

// Clamps Row to the list, so callers may pass positions beyond either end: page up from row 3 asks
// for -9 and lands on 0. The view then scrolls just far enough; with 12 visible lines and m_top 0,
// row 12 makes m_top 1.
void TSQLCompletionProposal::SetCurrent(int Row)
{
    if (m_shown.isEmpty())
        return;
    m_current = qBound(0, Row, int(m_shown.size()) - 1);
    if (m_current < m_top)
        m_top = m_current;
    if (m_current >= m_top + VisibleLines)
        m_top = m_current - VisibleLines + 1;
    update();
}

bool TSQLCompletionProposal::Accept()
{
    if (!m_editor || m_current < 0 || m_current >= m_shown.size())
        return false;
    const int index = m_shown.at(m_current);
    QString value = InsertList.value(index);
    // The handler gets the index into InsertList and ItemList, not the row in the filtered list.
    if (OnCodeCompletion)
        OnCodeCompletion(this, value, index);
    int line = 0;
    int col = 0;
    m_editor->getCursorPosition(&line, &col);
    // The caret is read again because typing since the popup opened has moved it; the whole word
    // typed so far is replaced.
    const long caret = m_editor->positionFromLineIndex(line, col);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, m_start, caret);
    m_editor->replaceSelectedText(value);
    DoClose();
    return true;
}

void TSQLCompletionProposal::Cancel()
{
    m_timer->stop();
    if (isVisible() || isEnabled())
        DoClose();
}

// OnClose is called while m_shown and m_current still hold their values, so the handler can read
// what was selected. ItemList and InsertList are left as they are.
void TSQLCompletionProposal::DoClose()
{
    hide();
    if (OnClose)
        OnClose(this);
    m_shown.clear();
    m_current = -1;
}

bool TSQLCompletionProposal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor)
        return false;
    if (event->type() == QEvent::FocusOut) {
        // Another control or window took the focus: the list goes.
        if (isVisible() && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason
            && QApplication::activeWindow() != this)
            Cancel();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::ControlModifier) {
        Execute();
        // Consumed, so the editor does not get the space as well.
        return true;
    }
    if (isVisible()) {
        switch (key->key()) {
        case Qt::Key_Up: SetCurrent(m_current - 1); return true;
        case Qt::Key_Down: SetCurrent(m_current + 1); return true;
        case Qt::Key_PageUp: SetCurrent(m_current - VisibleLines); return true;
        case Qt::Key_PageDown: SetCurrent(m_current + VisibleLines); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab: Accept(); return true;
        case Qt::Key_Escape: Cancel(); return true;
        default: break;
        }
        const QString text = key->text();
        if (text.size() == 1 && EndOfTokenChr.contains(text.at(0))) {
            // The name is completed and the character typed after it.
            Accept();
            return false;
        }
        return false;
    }
    const QString text = key->text();
    // Each trigger character restarts the wait, and any other key that yields text ends it: a dot
    // followed by a letter within 800 ms opens nothing. Keys without text, such as the arrows,
    // leave the timer running.
    if (text.size() == 1 && TriggerChars.contains(text.at(0)) && m_editor->SQLCompletion())
        m_timer->start();
    else if (!text.isEmpty())
        m_timer->stop();
    return false;
}

// For example "\style{+B}ID\style{-B}\column{}integer" gives "ID" and "integer".
QStringList TSQLCompletionProposal::PlainColumns(const QString &Item)
{
    QStringList columns = Item.split(kPopupColumn);
    for (QString &c : columns)
        c = c.remove(kPopupBoldOn).remove(kPopupBoldOff).trimmed();
    return columns;
}

void TSQLCompletionProposal::DrawFormatted(QPainter &painter, const QRect &rect, const QString &text,
                                           bool boldStart) const
{
    int x = rect.left();
    bool bold = boldStart;
    qsizetype i = 0;
    while (i < text.size()) {
        // A run ends at the nearer of the two codes, or at the end of the text. In "a\style{+B}b"
        // the run "a" is drawn first, next is 1, and i moves past the 10 characters of the code to
        // 11, where "b" is drawn bold.
        qsizetype next = text.size();
        const qsizetype on = text.indexOf(kPopupBoldOn, i);
        const qsizetype off = text.indexOf(kPopupBoldOff, i);
        if (on >= 0)
            next = on;
        if (off >= 0 && off < next)
            next = off;
        const QString run = text.mid(i, next - i);
        QFont font = ItemFont;
        font.setBold(bold);
        painter.setFont(font);
        painter.drawText(QRect(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, run);
        x += QFontMetrics(font).horizontalAdvance(run);
        if (next >= text.size())
            break;
        bold = next == on;
        i = next + (bold ? kPopupBoldOn.size() : kPopupBoldOff.size());
    }
}

void TSQLCompletionProposal::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Base));
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const int h = RowHeight();
    const int rows = int(qMin<qsizetype>(VisibleLines, m_shown.size() - m_top));
    for (int r = 0; r < rows; ++r) {
        const int row = m_top + r;
        const QRect line(2, 2 + r * h, width() - 4, h);
        const bool current = row == m_current;
        if (current)
            painter.fillRect(line, pal.color(QPalette::Highlight));
        painter.setPen(pal.color(current ? QPalette::HighlightedText : QPalette::Text));
        const QStringList parts = ItemList.value(m_shown.at(row)).split(kPopupColumn);
        int x = line.left() + 2;
        for (int c = 0; c < parts.size(); ++c) {
            // A part without an entry in Columns takes what is left of the line.
            const int w = c < Columns.size() ? Columns.at(c).Width : line.right() - x;
            const bool boldStart = c < Columns.size() && Columns.at(c).Bold;
            // The rectangle reaches at least to the end of the line, so a text wider than its
            // column runs on instead of being cut there; the next column still starts at x + w.
            DrawFormatted(painter, QRect(x, line.top(), qMax(w, line.right() - x), h), parts.at(c), boldStart);
            x += w;
        }
    }
}

void TSQLCompletionProposal::mousePressEvent(QMouseEvent *event)
{
    // Reverses the row layout of paintEvent: with a row height of 15, m_top 3 and y 40, (40 - 2) /
    // 15 is 2 and the row is 5. A click below the last row is clamped by SetCurrent.
    const int row = m_top + (int(event->position().y()) - 2) / RowHeight();
    SetCurrent(row);
}

void TSQLCompletionProposal::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
    Accept();
}

} // namespace tabulix
