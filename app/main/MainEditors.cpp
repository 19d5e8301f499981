// The code editors of the design tabs: the active editor and its tool bar,
// the error line, the gutter bookmarks, the context menu, text files, keys
// and drops, and the look the settings give them.
#include "app/main/MainEditors.h"

#include "app/main/MainCommands.h"
#include "app/main/MainFind.h"
#include "app/main/editors/ComponentTextLexer.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzControlKit.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzSynEdit.h"

#include <Qsci/qscilexersql.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QToolTip>

namespace tabulix {

namespace {

using C = MainCommands::TCommand;

// Markers 0 to 9 are the bookmarks; the error line has one of its own and
// an indicator that paints its text.
constexpr int kEditorsBookmarkCount = 10;
// The number lies above the ten bookmarks, so the gutter mask set in SetupEditor, which covers
// bits 0 to 9, leaves the error marker out, and it shows as a line background instead of a glyph.
constexpr int kEditorsErrMarker = 20;
constexpr int kEditorsErrIndicator = 9;
constexpr int kEditorsGutterWidth = 20;

// Paints one bookmark's picture in code. A rectangle drawn with a one-pixel pen covers one pixel
// more than its size, so 13 by 13 fills the 14 by 14 image exactly.
QImage editorsBookmarkGlyph(int number)
{
    QImage image(14, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(QColor(0x00, 0x80, 0x80));
    painter.drawRect(0, 0, 13, 13);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter, QString::number(number));
    return image;
}

// The text of a file: UTF-8 or UTF-16 by their marks, UTF-8 when the bytes
// are valid UTF-8, the ANSI page otherwise.
QString editorsReadTextFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // The byte order marks are tested before any guessing, since they settle the encoding. Each
    // mark is cut off before decoding, three bytes here and two for UTF-16, so that it does not
    // end up in the editor as a character.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    // The trial decoding serves as the test. Plain ASCII passes it; a byte such as E9 followed by
    // a space is not a valid UTF-8 sequence, so hasError reports it and the bytes are decoded
    // again with the ANSI page.
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return TEncoding::ANSI()->GetString(bytes);
}

// One kind of token of a highlighter: its styles and where its colours and
// style code are kept.
struct TokenAttribute {
    // Either style list may be empty, and the loop over it then does nothing. The pointers to
    // members below let one loop in ApplyEditorSettings read a different trio of settings for each
    // kind of token.
    QList<int> sqlStyles;
    QList<int> dfmStyles;
    int TCodeEditorSettings::*fg;
    int TCodeEditorSettings::*bg;
    int TCodeEditorSettings::*style;
};

} // namespace

// Sets up the three design editors, builds the context menu they share and binds the tool bar
// commands. SetupEditor runs before the menu exists; that works because its handlers read
// m_memoPopup only when a menu is asked for, not when they are connected.
MainEditors::MainEditors(TMainSettings &settings, MainCommands &commands, MainFind &find, IEditorsWindow &window,
                         THost host)
    : m_settings(settings), m_commands(commands), m_find(find), m_window(window), m_host(host)
{
    for (TwzSynEdit *memo : {m_host.DescrMemo, static_cast<TwzSynEdit *>(m_host.DSMemo), m_host.ReportMemo})
        SetupEditor(memo);
    // The SQL editor tells the table behind an alias when the mouse rests.
    ShowTokenHints(m_host.DSMemo);

    // The shared context menu; the first five items carry command tags.
    m_memoPopup = new QMenu(m_host.Window);
    m_memoPopup->setObjectName(QStringLiteral("MemoPopup"));
    // The tags are what NCancelClick switches on, and the names are what MemoPopupPopup looks the
    // items up by to set their captions and states. A change to either has to be made in both
    // places.
    const struct {
        const char *name;
        int tag;
        const char *keys;
    } items[] = {{"NCancel", 501, "Ctrl+Z"},
                 {"NCut", 502, "Ctrl+X"},
                 {"NCopy", 503, "Ctrl+C"},
                 {"NPaste", 504, "Ctrl+V"},
                 {"NSelectAll", -506, "Ctrl+A"}};
    for (const auto &item : items) {
        QAction *action = m_memoPopup->addAction(QString());
        action->setObjectName(QString::fromLatin1(item.name));
        action->setData(item.tag);
        action->setShortcut(QKeySequence(QString::fromLatin1(item.keys)));
        action->setShortcutVisibleInContextMenu(true);
        // The tag is read from the action when it is triggered, so one handler serves all five
        // items. The menu is the context object, which ends the connection when the menu is
        // destroyed.
        QObject::connect(action, &QAction::triggered, m_memoPopup,
                         [this, action] { CallHandler([&] { NCancelClick(action->data().toInt()); }); });
        if (item.tag == 502)
            m_memoPopup->addSeparator();
    }
    m_memoPopup->addSeparator()->setObjectName(QStringLiteral("NSearchSeparator"));
    const struct {
        const char *name;
        const char *keys;
        void (MainFind::*operation)();
    } searches[] = {{"NFindInMemo", "Ctrl+F", &MainFind::FindInMemo},
                    {"NReplaceInMemo", "Ctrl+H", &MainFind::ReplaceInMemo},
                    {"NFindInMemoNext", "F3", &MainFind::FindInMemoNext}};
    for (const auto &search : searches) {
        QAction *action = m_memoPopup->addAction(QString());
        action->setObjectName(QString::fromLatin1(search.name));
        action->setShortcut(QKeySequence(QString::fromLatin1(search.keys)));
        action->setShortcutVisibleInContextMenu(true);
        // The member pointer is copied out of the array because the lambda runs long after this
        // local array is gone; a reference to the loop element would dangle. The same holds for
        // the handlers of the tool bar commands below.
        const auto operation = search.operation;
        QObject::connect(action, &QAction::triggered, m_memoPopup,
                         [this, operation] { CallHandler([&] { (m_find.*operation)(); }); });
    }
    m_memoPopup->addSeparator()->setObjectName(QStringLiteral("NOptionsSeparator"));
    QAction *options = m_memoPopup->addAction(QString());
    options->setObjectName(QStringLiteral("NEditorProp1"));
    QObject::connect(options, &QAction::triggered, m_memoPopup,
                     [this] { CallHandler([this] { m_window.OpenEditorOptions(); }); });
    QAction *hotKeys = m_memoPopup->addAction(QString());
    hotKeys->setObjectName(QStringLiteral("NHotKeys"));
    QObject::connect(hotKeys, &QAction::triggered, m_memoPopup,
                     [] { ShowHelpCommand(QStringLiteral("shortcut-keystrokes")); });
    // The target is read at the moment the menu is about to show, so whoever calls popup has to
    // set m_memoPopupTarget first.
    QObject::connect(m_memoPopup, &QMenu::aboutToShow, m_memoPopup,
                     [this] { CallHandler([this] { MemoPopupPopup(m_memoPopupTarget); }); });

    // The editor commands of the tool bar.
    const struct {
        C command;
        void (MainEditors::*handler)();
    } commandList[] = {
        {C::OpenTextBtn, &MainEditors::OpenTextBtnClick}, {C::SaveTextBtn, &MainEditors::SaveTextBtnClick},
        {C::CutBtn, &MainEditors::CutBtnClick},           {C::CopyBtn, &MainEditors::CopyBtnClick},
        {C::PasteBtn, &MainEditors::PasteBtnClick},       {C::UndoBtn, &MainEditors::UndoBtnClick},
        {C::RedoBtn, &MainEditors::RedoBtnClick},         {C::CommentBtn, &MainEditors::CommentBtnClick}};
    for (const auto &c : commandList) {
        const auto handler = c.handler;
        m_commands.Bind(c.command, [this, handler] { (this->*handler)(); });
    }
    m_commands.Bind(C::SearchBtn, [this] { m_find.FindInMemo(); });
    m_commands.Bind(C::ReplaceBtn, [this] { m_find.ReplaceInMemo(); });
    // The clipboard can be filled by other programs as well, so the Paste command follows the
    // clipboard's own signal and not just the editors' copy and cut.
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, m_memoPopup, [this] { CheckSelection(); });
    CheckMemoControlsStatus();
}

void MainEditors::ShowTokenHints(TSQLEdit *Memo)
{
    // The mouse has to rest for 600 milliseconds before Scintilla sends the dwell signal; without
    // a dwell time set it sends none.
    Memo->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, 600);
    QObject::connect(Memo, &QsciScintillaBase::SCN_DWELLSTART, Memo, [this, Memo](int position, int x, int y) {
        QString hint;
        // The hint starts empty and is shown only if the window supplies text for this position.
        // The coordinates of the signal are relative to the viewport, hence the mapping to the
        // screen below.
        CallHandler([&] { hint = m_window.DSMemoTokenHint(Memo, position); });
        if (!hint.isEmpty())
            QToolTip::showText(Memo->viewport()->mapToGlobal(QPoint(x, y)), hint, Memo);
    });
    QObject::connect(Memo, &QsciScintillaBase::SCN_DWELLEND, Memo, [] { QToolTip::hideText(); });
}

// Gives an editor of the wizard the menu, hints and look of the SQL editor without passing it
// through SetupEditor, so it gets no bookmark gutter, drop handling or event filter from here.
// Font and paper are copied as they stand at the call: ApplyEditorSettings loops over the three
// design editors and does not reach this one. The lexer is not copied but shared with DSMemo.
void MainEditors::AttachWizardEditor(TSQLEdit *Memo)
{
    // The editors' shared context menu, aimed at the wizard's editor.
    Memo->setContextMenuPolicy(Qt::CustomContextMenu);
    // The target is stored before popup is called because aboutToShow fires inside that call and
    // hands the target on to MemoPopupPopup.
    QObject::connect(Memo, &QWidget::customContextMenuRequested, Memo, [this, Memo](const QPoint &pos) {
        m_memoPopupTarget = Memo;
        m_memoPopup->popup(Memo->mapToGlobal(pos));
    });
    Memo->setFont(m_host.DSMemo->font());
    Memo->setPaper(m_host.DSMemo->paper());
    Memo->setLexer(m_host.DSMemo->lexer());
    ShowTokenHints(Memo);
}

// Works from the general to the particular: the editors' base look, then every style of both
// lexers, then the styles of single token kinds. The order matters, since the blanket step would
// overwrite the token colours if it came later. A font passed in replaces the whole font built
// from the settings, size included; null keeps the settings' font, where a size of zero or less
// becomes 10 points.
void MainEditors::ApplyEditorSettings(const QFont *Font)
{
    const TCodeEditorSettings &e = m_settings.CodeEditor;
    QFont font(e.FontName);
    font.setPointSize(e.FontSize > 0 ? e.FontSize : 10);
    if (Font)
        font = *Font;
    const QColor text = EditorPaletteColor(e.DefaultFGColor, m_host.Window->palette().color(QPalette::WindowText));
    const QColor paper = EditorPaletteColor(e.DefaultBGColor, m_host.Window->palette().color(QPalette::Base));
    for (TwzSynEdit *editor :
         {static_cast<TwzSynEdit *>(m_host.DescrMemo), static_cast<TwzSynEdit *>(m_host.DSMemo), m_host.ReportMemo}) {
        editor->setFont(font);
        // The call above goes to the editor's own setFont for its text; the qualified one sets the
        // font of the widget itself, which is what AttachWizardEditor later reads back through
        // font().
        editor->QWidget::setFont(font);
        editor->setColor(text);
        editor->setPaper(paper);
    }
    for (QsciLexer *lexer :
         {static_cast<QsciLexer *>(m_host.SqlLexer), static_cast<QsciLexer *>(m_host.TemplateLexer)}) {
        // The defaults are set as well as the styles. In the calls that take a style number, -1
        // stands for all styles of the lexer at once.
        lexer->setDefaultFont(font);
        lexer->setFont(font, -1);
        lexer->setDefaultColor(text);
        lexer->setColor(text, -1);
        lexer->setDefaultPaper(paper);
        lexer->setPaper(paper, -1);
    }
    using L = QsciLexerSQL;
    using P = TComponentTextLexer;
    // Each row pairs the style numbers of the two lexers with the settings that colour them.
    // Identifiers have no counterpart listed for the template lexer, so their settings affect the
    // SQL editor alone.
    const TokenAttribute attributes[] = {
        {{L::DoubleQuotedString, L::SingleQuotedString},
         {P::String},
         &TCodeEditorSettings::StrFGColor,
         &TCodeEditorSettings::StrBGColor,
         &TCodeEditorSettings::StrStyle},
        {{L::Comment, L::CommentLine, L::CommentDoc, L::CommentLineHash},
         {P::Comment},
         &TCodeEditorSettings::CommentFGColor,
         &TCodeEditorSettings::CommentBGColor,
         &TCodeEditorSettings::CommentStyle},
        {{L::Number},
         {P::Number},
         &TCodeEditorSettings::NumFGColor,
         &TCodeEditorSettings::NumBGColor,
         &TCodeEditorSettings::NumStyle},
        {{L::Identifier, L::QuotedIdentifier},
         {},
         &TCodeEditorSettings::IdentFGColor,
         &TCodeEditorSettings::IdentBGColor,
         &TCodeEditorSettings::IdentStyle},
        {{L::Keyword},
         {P::Keyword},
         &TCodeEditorSettings::KeyFGColor,
         &TCodeEditorSettings::KeyBGColor,
         &TCodeEditorSettings::KeyStyle},
    };
    // For example, the first row gives double-quoted and single-quoted SQL strings, and the
    // template's strings, the same foreground, background and font. The general text and paper
    // colours are handed to EditorPaletteColor along with each setting.
    for (const TokenAttribute &a : attributes) {
        const QColor fg = EditorPaletteColor(e.*a.fg, text);
        const QColor bg = EditorPaletteColor(e.*a.bg, paper);
        const QFont styled = StyledFont(font, e.*a.style);
        for (int style : a.sqlStyles) {
            m_host.SqlLexer->setColor(fg, style);
            m_host.SqlLexer->setPaper(bg, style);
            m_host.SqlLexer->setFont(styled, style);
        }
        // The template editor takes the same look for its strings, comments,
        // numbers and keywords; its property names keep their own colour.
        for (int style : a.dfmStyles) {
            m_host.TemplateLexer->setColor(fg, style);
            m_host.TemplateLexer->setPaper(bg, style);
            m_host.TemplateLexer->setFont(styled, style);
        }
    }
    // The blanket colouring with -1 also painted the property names in the general text colour, so
    // the lexer's own default is put back here, after it.
    m_host.TemplateLexer->setColor(m_host.TemplateLexer->defaultColor(TComponentTextLexer::PropertyName),
                                   TComponentTextLexer::PropertyName);
    // Lexers apply their styles when they are set again.
    m_host.DSMemo->setLexer(m_host.SqlLexer);
    m_host.ReportMemo->setLexer(m_host.TemplateLexer);
}

// Error lines count from 1, and 0 means that none is marked. Only the template and SQL editors
// have a stored line; for any other editor the answer is 0.
int MainEditors::ErrLineOf(const TwzSynEdit *Memo) const
{
    return Memo == m_host.ReportMemo ? FReportMemoErrLine : Memo == m_host.DSMemo ? FDSMemoErrLine : 0;
}

void MainEditors::SetErrLine(int ALine, TwzSynEdit *Memo)
{
    // The reference picks the stored line of the editor concerned, so the comparison, the removal
    // of the old mark and the assignment below all work on the same field.
    int &stored = Memo == m_host.ReportMemo ? FReportMemoErrLine : FDSMemoErrLine;
    if (stored == ALine)
        return;
    // The error line is painted in the settings' error colours: a marker
    // gives its background, an indicator over its text the foreground.
    constexpr int errMarker = 20;
    // These two numbers have to equal the marker and indicator that SetupEditor defines for each
    // editor; with others, the colours and marks would be applied to something that has no such
    // look.
    constexpr int errIndicator = 9;
    Memo->setMarkerBackgroundColor(ErrLineColor(false), errMarker);
    Memo->setIndicatorForegroundColor(ErrLineColor(true), errIndicator);
    if (stored > 0) {
        Memo->markerDelete(stored - 1, errMarker);
        // The indicator is cleared over the whole document and not just on the stored line,
        // because the painted text moves when lines are inserted or removed above it.
        Memo->clearIndicatorRange(0, 0, Memo->lines(), 0, errIndicator);
    }
    stored = ALine;
    if (stored > 0) {
        Memo->markerAdd(stored - 1, errMarker);
        Memo->fillIndicatorRange(stored - 1, 0, stored, 0, errIndicator);
    }
}

// Prepares one design editor: typing rules, gutter, markers, menu and signals. It is meant to run
// once per editor, as the constructor does; a second run would connect the signals again, and each
// change would be reported twice.
void MainEditors::SetupEditor(TwzSynEdit *Memo)
{
    Memo->setIndentationsUseTabs(false);
    Memo->setTabIndents(true);
    Memo->setAutoIndent(true);
    Memo->setBackspaceUnindents(true);
    // With tracking on, the horizontal scroll range grows with the widest line displayed, starting
    // from a width of 1, instead of keeping Scintilla's fixed default width.
    Memo->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    Memo->setAcceptDrops(true);
    Memo->viewport()->setAcceptDrops(true);
    if (Memo != m_host.DescrMemo) {
        Memo->setCaretLineVisible(true);
        Memo->setCaretLineBackgroundColor(QToolTip::palette().color(QPalette::ToolTipBase));
    }
    // The gutter holds the bookmarks.
    Memo->setMarginType(0, QsciScintilla::SymbolMargin);
    Memo->setMarginWidth(0, kEditorsGutterWidth);
    // The mask has one bit per marker number the margin may show: (1 << 10) - 1 is 1023, bits 0 to
    // 9, which are exactly the bookmarks.
    Memo->setMarginMarkerMask(0, (1 << kEditorsBookmarkCount) - 1);
    Memo->setMarginWidth(1, 0);
    for (int i = 0; i < kEditorsBookmarkCount; ++i)
        Memo->markerDefine(editorsBookmarkGlyph(i), i);
    Memo->markerDefine(QsciScintilla::Background, kEditorsErrMarker);
    Memo->indicatorDefine(QsciScintilla::TextColorIndicator, kEditorsErrIndicator);
    Memo->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(Memo, &QWidget::customContextMenuRequested, m_host.Window, [this, Memo](const QPoint &pos) {
        m_memoPopupTarget = Memo;
        m_memoPopup->popup(Memo->mapToGlobal(pos));
    });
    // Text set by the program while the window is loading also raises this signal. The
    // EditorsLoading test keeps such changes from being reported as the user's; the two status
    // handlers below follow the same rule.
    QObject::connect(Memo, &QsciScintilla::textChanged, m_host.Window, [this, Memo] {
        if (!m_window.EditorsLoading())
            CallHandler([this, Memo] { m_window.MemoChange(Memo); });
    });
    QObject::connect(Memo, &QsciScintilla::modificationChanged, m_host.Window, [this, Memo] {
        if (!m_window.EditorsLoading())
            CallHandler([this, Memo] { m_window.MemoStatusChange(Memo, scModified); });
    });
    QObject::connect(Memo, &QsciScintilla::selectionChanged, m_host.Window, [this] { CheckSelection(); });
    Memo->OnStatusChange = [this](QObject *sender, TSynStatusChanges changes) {
        if (!m_window.EditorsLoading())
            m_window.MemoStatusChange(sender, changes);
    };
    // Keys and focus changes arrive at the editor itself, mouse and drop events at its viewport,
    // so the filter has to sit on both. EditorEventFilter tells the two apart.
    Memo->installEventFilter(m_host.Window);
    Memo->viewport()->installEventFilter(m_host.Window);
}

// Gives the editor of the design tab in front, or null on the report builder tab, which has none
// here. Callers have to test for null before using the result.
TwzSynEdit *MainEditors::GetActiveMemo() const
{
    switch (m_window.DesignTab()) {
    case TDesignTab::Description: return m_host.DescrMemo;
    case TDesignTab::DataSource: return m_host.DSMemo;
    case TDesignTab::EditAsText: return m_host.ReportMemo;
    case TDesignTab::ReportBuilder: break;
    }
    return nullptr;
}

void MainEditors::CheckMemoControlsStatus()
{
    TwzSynEdit *memo = GetActiveMemo();
    // Text made only of blanks and line breaks counts as empty. With no active editor hasText is
    // false too, which switches off the commands that depend on it.
    const bool hasText = memo && !memo->text().trimmed().isEmpty();
    m_commands.Command(C::OpenTextBtn)->setEnabled(true);
    for (C command : {C::SaveTextBtn, C::PrintBtn, C::SearchBtn, C::ReplaceBtn})
        m_commands.Command(command)->setEnabled(hasText);
    m_commands.Command(C::UndoBtn)->setEnabled(memo && memo->isUndoAvailable());
    m_commands.Command(C::RedoBtn)->setEnabled(memo && memo->isRedoAvailable());
    m_commands.Command(C::CommentBtn)->setEnabled(hasText && m_window.DesignTab() == TDesignTab::DataSource);
    CheckSelection();
}

// Refreshes just the three clipboard commands, so it can run on every selection change without
// reading the editor's text. Paste depends on the clipboard alone: it is enabled when that holds
// text, and a copied picture leaves it off.
void MainEditors::CheckSelection()
{
    TwzSynEdit *memo = GetActiveMemo();
    const bool selected = memo && memo->hasSelectedText();
    m_commands.Command(C::CutBtn)->setEnabled(selected);
    m_commands.Command(C::CopyBtn)->setEnabled(selected);
    m_commands.Command(C::PasteBtn)->setEnabled(!QApplication::clipboard()->text().isEmpty());
}

QColor MainEditors::ErrLineColor(bool Foreground) const
{
    // The SQL editor's colours accompany the settings here whichever editor holds the error, so
    // both editors mark their error lines alike.
    const TCodeEditorSettings &e = m_settings.CodeEditor;
    return Foreground ? EditorPaletteColor(e.ErrLineFGColor, m_host.DSMemo->color())
                      : EditorPaletteColor(e.ErrLineBGColor, m_host.DSMemo->paper());
}

// Returns true when the key was used, and EditorEventFilter then keeps it from the editor.
bool MainEditors::MemoKeyDown(QObject *Sender, QKeyEvent *Key)
{
    Q_UNUSED(Sender);
    // Keys of the numeric pad carry an extra modifier. Ctrl with the pad's slash would otherwise
    // not compare equal to Ctrl alone, and the shortcut would work only from the main keyboard.
    const Qt::KeyboardModifiers mods = Key->modifiers() & ~Qt::KeypadModifier;
    if (Key->key() == Qt::Key_F && mods == Qt::ControlModifier) {
        m_find.FindInMemo();
        return true;
    }
    if ((Key->key() == Qt::Key_R || Key->key() == Qt::Key_H) && mods == Qt::ControlModifier) {
        m_find.ReplaceInMemo();
        return true;
    }
    if (Key->key() == Qt::Key_Slash && mods == Qt::ControlModifier) {
        if (m_commands.Command(C::CommentBtn)->isEnabled())
            CommentBtnClick();
        // The key counts as used even when the command is disabled, so that Scintilla does not
        // apply a binding of its own to it.
        return true;
    }
    if (Key->key() == Qt::Key_F3) {
        m_find.FindInMemoNext();
        return true;
    }
    CheckSelection();
    return false;
}

void MainEditors::CutBtnClick()
{
    if (TwzSynEdit *memo = GetActiveMemo())
        memo->cut();
    CheckSelection();
}

void MainEditors::CopyBtnClick()
{
    TwzSynEdit *memo = GetActiveMemo();
    if (!memo)
        return;
    // With nothing selected the whole text is selected first and then copied; the selection stays
    // afterwards.
    if (!memo->hasSelectedText())
        memo->selectAll();
    memo->copy();
    CheckSelection();
}

void MainEditors::PasteBtnClick()
{
    if (TwzSynEdit *memo = GetActiveMemo())
        memo->paste();
}

void MainEditors::UndoBtnClick()
{
    TwzSynEdit *memo = GetActiveMemo();
    if (!memo)
        return;
    memo->undo();
    m_window.MemoChange(memo);
}

void MainEditors::RedoBtnClick()
{
    TwzSynEdit *memo = GetActiveMemo();
    if (!memo)
        return;
    memo->redo();
    m_window.MemoChange(memo);
}

void MainEditors::CommentBtnClick()
{
    // Commenting is defined for the SQL editor only, so the call does nothing while another tab is
    // in front.
    if (GetActiveMemo() == m_host.DSMemo)
        m_host.DSMemo->CommentOrUncommentSelection();
}

int MainEditors::BookmarkLine(const TwzSynEdit *Memo, int Bookmark)
{
    // The search takes a bit mask, not a marker number: bookmark 3 is looked for with 1 << 3,
    // which is 8. The result is the first line that carries it, or -1 when it is not set.
    return Memo->markerFindNext(0, 1u << Bookmark);
}

// Toggles a bookmark on the clicked line. Only a left click within the first 10 pixels counts,
// which is the left half of the 20-pixel gutter, and the line has to exist in the text.
void MainEditors::MemoGutterClick(TwzSynEdit *Sender, Qt::MouseButton Button, int X, int Line)
{
    if (Button != Qt::LeftButton || X >= 10 || Line < 0 || Line >= Sender->lines())
        return;
    // The mask drops markers that are not bookmarks. Without it an error marker on the line would
    // be taken for a bookmark, and the click would set nothing.
    const unsigned marks = Sender->markersAtLine(Line) & ((1u << kEditorsBookmarkCount) - 1);
    if (marks) {
        for (int i = 0; i < kEditorsBookmarkCount; ++i)
            if (marks & (1u << i))
                Sender->markerDelete(Line, i);
        return;
    }
    // Takes the lowest number not in use: with bookmarks 0, 1 and 3 set, the next one is 2.
    int free = 0;
    while (free < kEditorsBookmarkCount && BookmarkLine(Sender, free) >= 0)
        ++free;
    // All ten numbers are taken, so bookmark 0 is removed from its old line and moves to the
    // clicked one. Each number thus stays on one line at most.
    if (free == kEditorsBookmarkCount) {
        free = 0;
        Sender->markerDeleteAll(0);
    }
    Sender->markerAdd(Line, free);
}

// Finds the editor the menu acts on. An editor of the wizard that is on show comes first, then the
// one the menu was last opened for, then the widget with the focus. The result is null when none
// of these is an editor, and both callers allow for that.
TwzSynEdit *MainEditors::MemoPopupTarget() const
{
    if (TSQLEdit *wizard = m_window.ShownWizardMemo())
        return wizard;
    if (auto *memo = qobject_cast<TwzSynEdit *>(m_memoPopupTarget.data()))
        return memo;
    return qobject_cast<TwzSynEdit *>(QApplication::focusWidget());
}

// Runs each time the menu is about to show, so captions follow the current language and the
// enabled states follow the target editor. A null Opener keeps the target stored before.
void MainEditors::MemoPopupPopup(QWidget *Opener)
{
    if (Opener)
        m_memoPopupTarget = Opener;
    const struct {
        const char *name;
        int caption;
        const char *text;
        int hint;
        const char *hintText;
    } texts[] = {{"NCancel", 718, "&Undo", 719, "Cancel last text changes"},
                 {"NCut", 720, "Cu&t", 721, "Cut selected text to clipboard"},
                 {"NCopy", 722, "&Copy", 723, "Copy selected text to clipboard"},
                 {"NPaste", 724, "&Paste", 725, "Paste from clipboard"},
                 {"NSelectAll", 726, "Select &All", 727, "Select all text"},
                 {"NFindInMemo", 729, "Find...", 0, nullptr},
                 {"NReplaceInMemo", 730, "Replace...", 0, nullptr},
                 {"NFindInMemoNext", 731, "Search Again", 0, nullptr},
                 {"NEditorProp1", 328, "Editor Options...", 0, nullptr},
                 {"NHotKeys", 728, "Shortcut Keystrokes...", 0, nullptr}};
    QHash<QString, QAction *> actions;
    // Items are looked up by object name. Every name used below has to be one the constructor
    // gave, since a missing one yields a null action that is then called without a test.
    for (QAction *action : m_memoPopup->actions())
        actions.insert(action->objectName(), action);
    for (const auto &t : texts) {
        QAction *action = actions.value(QString::fromLatin1(t.name));
        action->setText(GetLngText(t.caption, QString::fromLatin1(t.text)));
        if (t.hintText)
            action->setStatusTip(GetLngText(t.hint, QString::fromLatin1(t.hintText)));
    }
    TwzSynEdit *target = MemoPopupTarget();
    if (target)
        target->setFocus();
    actions.value(QStringLiteral("NCancel"))->setEnabled(target && target->isUndoAvailable());
    const bool selected = target && target->hasSelectedText();
    actions.value(QStringLiteral("NCut"))->setEnabled(selected);
    actions.value(QStringLiteral("NCopy"))->setEnabled(selected);
    actions.value(QStringLiteral("NPaste"))->setEnabled(target && !QApplication::clipboard()->text().isEmpty());
    actions.value(QStringLiteral("NSelectAll"))->setEnabled(target && target->lines() > 0);
    // The wizard's editor gets only the editing items; the search items and the separator after
    // them are hidden, and shown again when the menu opens for a design editor.
    const bool wizard = target && target == m_window.ShownWizardMemo();
    for (const char *name : {"NFindInMemo", "NReplaceInMemo", "NFindInMemoNext", "NOptionsSeparator"})
        actions.value(QString::fromLatin1(name))->setVisible(!wizard);
    // The search items copy the state of the tool bar commands, which CheckMemoControlsStatus sets
    // by whether the active design editor has text.
    const bool searchable = m_commands.Command(C::SearchBtn)->isEnabled();
    actions.value(QStringLiteral("NFindInMemo"))->setEnabled(searchable);
    actions.value(QStringLiteral("NReplaceInMemo"))->setEnabled(m_commands.Command(C::ReplaceBtn)->isEnabled());
    actions.value(QStringLiteral("NFindInMemoNext"))->setEnabled(searchable);
}

// Carries out the editing item whose tag is passed, on the same target the menu was prepared for;
// an unknown tag changes nothing in the text.
void MainEditors::NCancelClick(int Tag)
{
    TwzSynEdit *target = MemoPopupTarget();
    if (!target)
        return;
    switch (Tag) {
    case 501:
        if (target->isUndoAvailable())
            target->undo();
        break;
    case 502: target->cut(); break;
    case 503: target->copy(); break;
    case 504: target->paste(); break;
    case -506: target->selectAll(); break;
    default: break;
    }
    CheckSelection();
}

void MainEditors::LoadMemoText(TwzSynEdit *AcceptMemo, const QString &FileName, const QString &DSText)
{
    // An empty file name means that DSText is the text to load. The file is read before the editor
    // is touched, so a file that cannot be opened raises its exception with the old text still in
    // place.
    const QString text = FileName.isEmpty() ? DSText : editorsReadTextFile(FileName);
    AcceptMemo->setText(text);
    // Bookmarks belong to the old text, and their lines would mean nothing in the new one.
    for (int i = 0; i < kEditorsBookmarkCount; ++i)
        AcceptMemo->markerDeleteAll(i);
    AcceptMemo->setModified(true);
    m_window.MemoChange(AcceptMemo);
    m_host.Window->update();
    // After a drop from another program none of this application's windows may be active; the
    // window is then brought forward so that the editor can take the keyboard focus.
    if (!QApplication::activeWindow())
        m_host.Window->activateWindow();
    AcceptMemo->setFocus();
}

void MainEditors::MemoDropFiles(TwzSynEdit *Sender, const QStringList &Files)
{
    // A drop is taken only on the description and SQL tabs and never by the template editor. Of
    // several files, only the first is loaded.
    const TDesignTab tab = m_window.DesignTab();
    if (Files.isEmpty() || (tab != TDesignTab::Description && tab != TDesignTab::DataSource)
        || Sender == m_host.ReportMemo)
        return;
    LoadMemoText(Sender, Files.first(), QString());
}

// Asks for a file and returns its path, or an empty string when cancelled. The dialog object
// belongs to the host and is used again, so each field is set anew before it is shown.
QString MainEditors::OpenTextFile(bool IsSQL)
{
    const QString sql = GetLngText(203, QStringLiteral("SQL files (*.sql)|*.sql"));
    const QString txt = GetLngText(207, QStringLiteral("Text files (*.txt)|*.txt"));
    const QString all = GetLngText(204, QStringLiteral("All files (*.*)|*.*"));
    m_host.OpenDlg->Title = GetLngText(213, QStringLiteral("Load Text"));
    // The filter index counts from 1 and is set to 1 below, so the kind listed first is the one
    // preselected: SQL files for the SQL editor, text files otherwise.
    m_host.OpenDlg->Filter = IsSQL ? QString(sql + QLatin1Char('|') + txt + QLatin1Char('|') + all)
                                   : QString(txt + QLatin1Char('|') + sql + QLatin1Char('|') + all);
    m_host.OpenDlg->DefaultExt = IsSQL ? QStringLiteral("sql") : QStringLiteral("txt");
    m_host.OpenDlg->FilterIndex = 1;
    m_host.OpenDlg->FileName.clear();
    m_host.OpenDlg->Options = ofHideReadOnly | ofEnableSizing | ofFileMustExist;
    return m_host.OpenDlg->Execute() ? m_host.OpenDlg->FileName : QString();
}

void MainEditors::OpenTextBtnClick()
{
    TwzSynEdit *memo = GetActiveMemo();
    if (!memo)
        return;
    const QString fileName = OpenTextFile(m_window.DesignTab() == TDesignTab::DataSource);
    if (!fileName.isEmpty())
        LoadMemoText(memo, fileName, QString());
}

// Returns the path written. An empty string means that nothing was saved, because there was no
// editor, the text was blank or the dialog was cancelled; a failure to write is raised as an
// exception instead.
QString MainEditors::SaveTextFile(TwzSynEdit *Memo, bool IsSQL)
{
    if (!Memo || Memo->text().trimmed().isEmpty())
        return QString();
    const QString sql = GetLngText(203, QStringLiteral("SQL files (*.sql)|*.sql"));
    const QString txt = GetLngText(207, QStringLiteral("Text files (*.txt)|*.txt"));
    const QString all = GetLngText(204, QStringLiteral("All files (*.*)|*.*"));
    m_host.SaveDlg->Title = IsSQL ? GetLngText(201, QStringLiteral("Save SQL text"))
                                  : GetLngText(212, QStringLiteral("Save Text"));
    m_host.SaveDlg->Filter = IsSQL ? QString(sql + QLatin1Char('|') + txt + QLatin1Char('|') + all)
                                   : QString(txt + QLatin1Char('|') + all);
    m_host.SaveDlg->DefaultExt = IsSQL ? QStringLiteral("sql") : QStringLiteral("txt");
    m_host.SaveDlg->FilterIndex = 1;
    m_host.SaveDlg->FileName.clear();
    m_host.SaveDlg->Options = ofHideReadOnly | ofEnableSizing | ofOverwritePrompt;
    if (!m_host.SaveDlg->Execute())
        return QString();
    const QString fileName = m_host.SaveDlg->FileName;
    // Lines are written as UTF-8 when they hold characters outside ASCII, so
    // that nothing typed is lost; the file replaces the old one whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    // The result of the write is not looked at here because commit fails if an earlier write did.
    // Until commit succeeds, the data sits in a temporary file and the old file remains unchanged.
    file.write(Memo->text().toUtf8());
    if (!file.commit())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
    return fileName;
}

void MainEditors::SaveTextBtnClick()
{
    SaveTextFile(GetActiveMemo(), m_window.DesignTab() == TDesignTab::DataSource);
}

// Handles the events of the three design editors and of their viewports; anything else gets false
// at once. True stops the event, false lets the editor go on to process it.
bool MainEditors::EditorEventFilter(QObject *watched, QEvent *event)
{
    TwzSynEdit *memo = nullptr;
    bool viewport = false;
    for (TwzSynEdit *m :
         {static_cast<TwzSynEdit *>(m_host.DescrMemo), static_cast<TwzSynEdit *>(m_host.DSMemo), m_host.ReportMemo}) {
        if (watched == m)
            memo = m;
        else if (watched == m->viewport()) {
            memo = m;
            viewport = true;
        }
    }
    if (!memo)
        return false;
    bool used = false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!viewport)
            CallHandler([&] { used = MemoKeyDown(memo, static_cast<QKeyEvent *>(event)); });
        break;
    // Accepting this event makes Qt deliver the key as an ordinary press instead of firing a
    // shortcut, and the press then reaches MemoKeyDown. The keys listed here have to match those
    // handled there, or the window's shortcut would win.
    case QEvent::ShortcutOverride: {
        // The editor keys win over the window's menu shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (!viewport
            && ((mods == Qt::ControlModifier
                 && (key->key() == Qt::Key_F || key->key() == Qt::Key_R || key->key() == Qt::Key_H
                     || key->key() == Qt::Key_Slash))
                || key->key() == Qt::Key_F3)) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (!viewport)
            m_find.LeaveList();
        break;
    case QEvent::MouseButtonPress:
        if (viewport) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const int gutter = memo->marginWidth(0);
            const QPoint pos = mouse->position().toPoint();
            if (pos.x() < gutter) {
                // The line is found by asking for the text position at the right edge of the
                // gutter, at the height of the click. This takes scrolling into account, which a
                // division by the line height would not.
                const long position = memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT,
                                                          static_cast<unsigned long>(gutter),
                                                          static_cast<long>(pos.y()));
                const int line = int(memo->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
                CallHandler([&] { MemoGutterClick(memo, mouse->button(), pos.x(), line); });
                // Every press in the gutter is used up, including those MemoGutterClick ignores,
                // so the editor does not start a line selection from it.
                used = true;
            }
        }
        break;
    case QEvent::MouseButtonRelease: CheckSelection(); break;
    case QEvent::DragEnter:
    // Qt delivers a drop only where the drag was accepted before. Both drag events derive from
    // QDropEvent, so one cast serves them. Drags without URLs, such as moved text, are left to the
    // editor.
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        if (drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            used = true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->mimeData()->hasUrls()) {
            QStringList files;
            // Only files on local paths are passed on. A dropped web link gives an empty list,
            // which MemoDropFiles ignores, yet the event is still used up, so its address is not
            // inserted as text.
            for (const QUrl &url : drop->mimeData()->urls())
                if (url.isLocalFile())
                    files << url.toLocalFile();
            CallHandler([&] { MemoDropFiles(memo, files); });
            drop->acceptProposedAction();
            used = true;
        }
        break;
    }
    default: break;
    }
    return used;
}

} // namespace tabulix
