// The code editors of the design tabs: the active editor and its tool bar,
// the change handling that carries edits into the report, the error line,
// the gutter bookmarks, the context menu, text files and the token hint.
#include "app/main/Unit1.h"

#include "app/main/editors/CompletionPopup.h"
#include "app/main/MainOptions.h"
#include "app/main/editors/ComponentTextLexer.h"
#include "app/services/myutils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTabBar>
#include <QToolTip>

namespace tabulix {

namespace {

// Markers 0 to 9 are the bookmarks; the error line has one of its own and
// an indicator that paints its text.
constexpr int kEditorsBookmarkCount = 10;
constexpr int kEditorsErrMarker = 20;
constexpr int kEditorsErrIndicator = 9;
constexpr int kEditorsGutterWidth = 20;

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
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return TEncoding::ANSI()->GetString(bytes);
}

} // namespace

void TForm1::BuildEditors()
{
    auto *lexer = new TComponentTextLexer(ReportMemo);
    lexer->setObjectName(QStringLiteral("SynDFM"));
    SynDFM = lexer;
    ReportMemo->setLexer(SynDFM);
    for (TwzSynEdit *memo : {static_cast<TwzSynEdit *>(DescrMemo), static_cast<TwzSynEdit *>(DSMemo), ReportMemo})
        SetupEditor(memo);
    // The SQL editor tells the table behind an alias when the mouse rests.
    DSMemo->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, 600);
    connect(DSMemo, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int position, int x, int y) {
        QString hint;
        Guarded([&] { hint = DSMemoTokenHint(DSMemo, position); });
        if (!hint.isEmpty())
            QToolTip::showText(DSMemo->viewport()->mapToGlobal(QPoint(x, y)), hint, DSMemo);
    });
    connect(DSMemo, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
    connect(CmbTableName, &QComboBox::editTextChanged, this, [this] {
        if (!m_editorsLoading && CmbTableName->isVisible())
            Guarded([this] {
                CmbTableName->SetModified(true);
                MemoChange(CmbTableName);
            });
    });

    // The shared context menu; the first five items carry command tags.
    m_memoPopup = new QMenu(this);
    m_memoPopup->setObjectName(QStringLiteral("MemoPopup"));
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
        connect(action, &QAction::triggered, this,
                [this, action] { Guarded([&] { NCancelClick(action->data().toInt()); }); });
        if (item.tag == 502)
            m_memoPopup->addSeparator();
    }
    m_memoPopup->addSeparator()->setObjectName(QStringLiteral("NSearchSeparator"));
    const struct {
        const char *name;
        const char *keys;
        std::function<void()> TForm1::*operation;
    } searches[] = {{"NFindInMemo", "Ctrl+F", &TForm1::FindInMemo},
                    {"NReplaceInMemo", "Ctrl+H", &TForm1::ReplaceInMemo},
                    {"NFindInMemoNext", "F3", &TForm1::FindInMemoNext}};
    for (const auto &search : searches) {
        QAction *action = m_memoPopup->addAction(QString());
        action->setObjectName(QString::fromLatin1(search.name));
        action->setShortcut(QKeySequence(QString::fromLatin1(search.keys)));
        action->setShortcutVisibleInContextMenu(true);
        const auto operation = search.operation;
        connect(action, &QAction::triggered, this, [this, operation] {
            Guarded([&] {
                if (this->*operation)
                    (this->*operation)();
            });
        });
    }
    m_memoPopup->addSeparator()->setObjectName(QStringLiteral("NOptionsSeparator"));
    QAction *options = m_memoPopup->addAction(QString());
    options->setObjectName(QStringLiteral("NEditorProp1"));
    connect(options, &QAction::triggered, this, [this] { Guarded([this] { m_options->ShowEditorOptions(); }); });
    QAction *hotKeys = m_memoPopup->addAction(QString());
    hotKeys->setObjectName(QStringLiteral("NHotKeys"));
    connect(hotKeys, &QAction::triggered, this, [] { ShowHelpCommand(QStringLiteral("shortcut-keystrokes")); });
    connect(m_memoPopup, &QMenu::aboutToShow, this, [this] { Guarded([this] { MemoPopupPopup(m_memoPopupTarget); }); });

    // The editor commands of the tool bar.
    const struct {
        TCommand command;
        void (TForm1::*handler)();
    } commands[] = {
        {TCommand::OpenTextBtn, &TForm1::OpenTextBtnClick}, {TCommand::SaveTextBtn, &TForm1::SaveTextBtnClick},
        {TCommand::CutBtn, &TForm1::CutBtnClick},           {TCommand::CopyBtn, &TForm1::CopyBtnClick},
        {TCommand::PasteBtn, &TForm1::PasteBtnClick},       {TCommand::UndoBtn, &TForm1::UndoBtnClick},
        {TCommand::RedoBtn, &TForm1::RedoBtnClick},         {TCommand::CommentBtn, &TForm1::CommentBtnClick}};
    for (const auto &c : commands) {
        const auto handler = c.handler;
        BindCommand(c.command, [this, handler] { (this->*handler)(); });
    }
    BindCommand(TCommand::SearchBtn, [this] {
        if (FindInMemo)
            FindInMemo();
    });
    BindCommand(TCommand::ReplaceBtn, [this] {
        if (ReplaceInMemo)
            ReplaceInMemo();
    });
    SynCompletionProposal = new TSQLCompletionProposal(this);
    SynCompletionProposal->OnExecute = [this](TSQLCompletionProposal *sender, const QString &input, bool &can) {
        Guarded([&] { SynCompletionProposalExecute(sender, input, can); });
    };
    SynCompletionProposal->OnCodeCompletion = [this](TSQLCompletionProposal *sender, QString &value, int index) {
        Guarded([&] { SynCompletionProposalCodeCompletion(sender, value, index); });
    };
    SynCompletionProposal->OnClose = [this](TSQLCompletionProposal *sender) {
        Guarded([&] { SynCompletionProposalClose(sender); });
    };
    SynCompletionProposal->SetEditor(DSMemo);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { CheckSelection(); });
    CheckMemoControlsStatus();
}

void TForm1::SetupEditor(TwzSynEdit *Memo)
{
    Memo->setIndentationsUseTabs(false);
    Memo->setTabIndents(true);
    Memo->setAutoIndent(true);
    Memo->setBackspaceUnindents(true);
    Memo->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    Memo->setAcceptDrops(true);
    Memo->viewport()->setAcceptDrops(true);
    if (Memo != DescrMemo) {
        Memo->setCaretLineVisible(true);
        Memo->setCaretLineBackgroundColor(QToolTip::palette().color(QPalette::ToolTipBase));
    }
    // The gutter holds the bookmarks.
    Memo->setMarginType(0, QsciScintilla::SymbolMargin);
    Memo->setMarginWidth(0, kEditorsGutterWidth);
    Memo->setMarginMarkerMask(0, (1 << kEditorsBookmarkCount) - 1);
    Memo->setMarginWidth(1, 0);
    for (int i = 0; i < kEditorsBookmarkCount; ++i)
        Memo->markerDefine(editorsBookmarkGlyph(i), i);
    Memo->markerDefine(QsciScintilla::Background, kEditorsErrMarker);
    Memo->indicatorDefine(QsciScintilla::TextColorIndicator, kEditorsErrIndicator);
    Memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo, &QWidget::customContextMenuRequested, this, [this, Memo](const QPoint &pos) {
        m_memoPopupTarget = Memo;
        m_memoPopup->popup(Memo->mapToGlobal(pos));
    });
    connect(Memo, &QsciScintilla::textChanged, this, [this, Memo] {
        if (!m_editorsLoading)
            Guarded([this, Memo] { MemoChange(Memo); });
    });
    connect(Memo, &QsciScintilla::modificationChanged, this, [this, Memo] {
        if (!m_editorsLoading)
            Guarded([this, Memo] { MemoStatusChange(Memo, scModified); });
    });
    connect(Memo, &QsciScintilla::selectionChanged, this, [this] { CheckSelection(); });
    Memo->OnStatusChange = [this](QObject *sender, TSynStatusChanges changes) {
        if (!m_editorsLoading)
            MemoStatusChange(sender, changes);
    };
    Memo->installEventFilter(this);
    Memo->viewport()->installEventFilter(this);
}

TwzSynEdit *TForm1::GetActiveMemo() const
{
    switch (DesignTab()) {
    case 0: return DescrMemo;
    case 1: return DSMemo;
    case 2: return ReportMemo;
    default: return nullptr;
    }
}

void TForm1::CheckMemoControlsStatus()
{
    TwzSynEdit *memo = GetActiveMemo();
    const bool hasText = memo && !memo->text().trimmed().isEmpty();
    Command(TCommand::OpenTextBtn)->setEnabled(true);
    for (TCommand command : {TCommand::SaveTextBtn, TCommand::PrintBtn, TCommand::SearchBtn, TCommand::ReplaceBtn})
        Command(command)->setEnabled(hasText);
    Command(TCommand::UndoBtn)->setEnabled(memo && memo->isUndoAvailable());
    Command(TCommand::RedoBtn)->setEnabled(memo && memo->isRedoAvailable());
    Command(TCommand::CommentBtn)->setEnabled(hasText && DesignTab() == 1);
    CheckSelection();
}

void TForm1::CheckSelection()
{
    TwzSynEdit *memo = GetActiveMemo();
    const bool selected = memo && memo->hasSelectedText();
    Command(TCommand::CutBtn)->setEnabled(selected);
    Command(TCommand::CopyBtn)->setEnabled(selected);
    Command(TCommand::PasteBtn)->setEnabled(!QApplication::clipboard()->text().isEmpty());
}

void TForm1::MemoChange(QObject *Sender)
{
    Q_UNUSED(Sender);
    CheckMemoControlsStatus();
    TWZReport *report = Report();
    TwzReportDescr *descr = const_cast<TwzReportDescr *>(RowDescr(SelectedRow()));
    if (report && descr && !descr->IsStatic) {
        switch (DesignTab()) {
        case 0: {
            const QString text = DescrMemo->text().trimmed();
            if (DescrMemo->isModified() && report->ReportOptions()->Description() != text) {
                report->ReportOptions()->SetDescription(text);
                report->SetModified(true);
                Command(TCommand::NSave)->setEnabled(true);
                descr->Description = text;
                RefreshGrid();
            }
            break;
        }
        case 1:
            if (DSMemoModified() || DSCombo->Modified() || CmbTableName->Modified())
                DSChanged();
            break;
        case 2:
            if (ReportMemo->isModified()) {
                report->SetModified(true);
                Command(TCommand::NSave)->setEnabled(true);
            }
            break;
        default: break;
        }
    }
    SetErrLine(0, DSMemo);
    SetErrLine(0, ReportMemo);
}

void TForm1::MemoStatusChange(QObject *Sender, TSynStatusChanges Changes)
{
    auto *memo = qobject_cast<TwzSynEdit *>(Sender);
    if (!memo)
        return;
    if (Changes & (scCaretX | scCaretY)) {
        if (memo == DSMemo || memo == ReportMemo)
            SetErrLine(0, memo);
        int line = 0;
        int index = 0;
        memo->getCursorPosition(&line, &index);
        StatusPanels[2]->setText(QString::asprintf("%4d:%4d", line + 1, index + 1));
    }
    if (Changes & scModified) {
        StatusPanels[3]->setText(memo->isModified() ? QStringLiteral("Modified") : QString());
        MemoChange(memo);
    }
}

QColor TForm1::ErrLineColor(bool Foreground) const
{
    const TCodeEditorSettings &e = Settings.CodeEditor;
    return Foreground ? EditorPaletteColor(e.ErrLineFGColor, DSMemo->color())
                      : EditorPaletteColor(e.ErrLineBGColor, DSMemo->paper());
}

bool TForm1::MemoKeyDown(QObject *Sender, QKeyEvent *Key)
{
    Q_UNUSED(Sender);
    const Qt::KeyboardModifiers mods = Key->modifiers() & ~Qt::KeypadModifier;
    const auto run = [](const std::function<void()> &operation) {
        if (operation)
            operation();
    };
    if (Key->key() == Qt::Key_F && mods == Qt::ControlModifier) {
        run(FindInMemo);
        return true;
    }
    if (Key->key() == Qt::Key_R && mods == Qt::ControlModifier) {
        run(ReplaceInMemo);
        return true;
    }
    if (Key->key() == Qt::Key_Slash && mods == Qt::ControlModifier) {
        if (Command(TCommand::CommentBtn)->isEnabled())
            CommentBtnClick();
        return true;
    }
    if (Key->key() == Qt::Key_F3) {
        run(FindInMemoNext);
        return true;
    }
    CheckSelection();
    return false;
}

void TForm1::CutBtnClick()
{
    if (TwzSynEdit *memo = GetActiveMemo())
        memo->cut();
    CheckSelection();
}

void TForm1::CopyBtnClick()
{
    TwzSynEdit *memo = GetActiveMemo();
    if (!memo)
        return;
    if (!memo->hasSelectedText())
        memo->selectAll();
    memo->copy();
    CheckSelection();
}

void TForm1::PasteBtnClick()
{
    if (TwzSynEdit *memo = GetActiveMemo())
        memo->paste();
}

void TForm1::UndoBtnClick()
{
    TwzSynEdit *memo = GetActiveMemo();
    if (!memo)
        return;
    memo->undo();
    MemoChange(memo);
}

void TForm1::RedoBtnClick()
{
    TwzSynEdit *memo = GetActiveMemo();
    if (!memo)
        return;
    memo->redo();
    MemoChange(memo);
}

void TForm1::CommentBtnClick()
{
    if (GetActiveMemo() == DSMemo)
        DSMemo->CommentOrUncommentSelection();
}

int TForm1::BookmarkLine(const TwzSynEdit *Memo, int Bookmark)
{
    return Memo->markerFindNext(0, 1u << Bookmark);
}

void TForm1::MemoGutterClick(TwzSynEdit *Sender, Qt::MouseButton Button, int X, int Line)
{
    if (Button != Qt::LeftButton || X >= 10 || Line < 0 || Line >= Sender->lines())
        return;
    const unsigned marks = Sender->markersAtLine(Line) & ((1u << kEditorsBookmarkCount) - 1);
    if (marks) {
        for (int i = 0; i < kEditorsBookmarkCount; ++i)
            if (marks & (1u << i))
                Sender->markerDelete(Line, i);
        return;
    }
    int free = 0;
    while (free < kEditorsBookmarkCount && BookmarkLine(Sender, free) >= 0)
        ++free;
    if (free == kEditorsBookmarkCount) {
        free = 0;
        Sender->markerDeleteAll(0);
    }
    Sender->markerAdd(Line, free);
}

TwzSynEdit *TForm1::MemoPopupTarget() const
{
    if (TSQLEdit *wizard = WizardMemo(); wizard && WizardShowing())
        return wizard;
    if (auto *memo = qobject_cast<TwzSynEdit *>(m_memoPopupTarget.data()))
        return memo;
    return qobject_cast<TwzSynEdit *>(QApplication::focusWidget());
}

void TForm1::MemoPopupPopup(QWidget *Opener)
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
    const bool wizard = target && target == WizardMemo() && WizardShowing();
    for (const char *name : {"NFindInMemo", "NReplaceInMemo", "NFindInMemoNext", "NOptionsSeparator"})
        actions.value(QString::fromLatin1(name))->setVisible(!wizard);
    const bool searchable = Command(TCommand::SearchBtn)->isEnabled();
    actions.value(QStringLiteral("NFindInMemo"))->setEnabled(searchable);
    actions.value(QStringLiteral("NReplaceInMemo"))->setEnabled(Command(TCommand::ReplaceBtn)->isEnabled());
    actions.value(QStringLiteral("NFindInMemoNext"))->setEnabled(searchable);
}

void TForm1::NCancelClick(int Tag)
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

QString TForm1::DSMemoTokenHint(TSQLEdit *Sender, long Position)
{
    const bool wizard = Sender == WizardMemo() && WizardShowing();
    if (!wizard && !(Sender == DSMemo && DesignTab() == 1))
        return QString();
    if (Position < 0 || Position >= Sender->length())
        return QString();
    const long start = Sender->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, Position, true);
    const long end = Sender->SendScintilla(QsciScintillaBase::SCI_WORDENDPOSITION, Position, true);
    if (end <= start)
        return QString();
    // Words of comments and strings have no table behind them.
    const QString attribute = EditorTokenAttribute(Sender, Position);
    if (attribute == QLatin1String("Comment") || attribute == QLatin1String("String"))
        return QString();
    QByteArray bytes(int(end - start) + 1, '\0');
    Sender->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, end, bytes.data());
    const QString token = QString::fromUtf8(bytes.constData());
    if (token.trimmed().isEmpty() || token.startsWith(QLatin1String("/*")) || token.startsWith(QLatin1Char('\'')))
        return QString();
    TDBDrv drv = ddUnknown;
    const int index = m_databases->IndexOfName(DSCombo->Text().trimmed());
    if (index >= 0)
        drv = m_databases->GetItem(index)->ConnectionAttrs()->DBDriver();
    const QString text = Sender->text();
    // The character position of the token in the whole text.
    QByteArray before(int(start) + 1, '\0');
    Sender->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, 0, start, before.data());
    const qsizetype charPos = QString::fromUtf8(before.constData()).size();
    QString tableName;
    QString sqlTableName;
    qint32 tablePos = 0;
    try {
        FindAliasTable(text, QStringLiteral(";"), drv, tableName, sqlTableName, tablePos, qint32(charPos + 1), token);
    } catch (const std::exception &) {
        return QString(); // a statement the parser cannot read has no hint
    }
    // The name as the statement writes it.
    return sqlTableName.isEmpty() ? tableName : sqlTableName;
}

void TForm1::LoadMemoText(TwzSynEdit *AcceptMemo, const QString &FileName, const QString &DSText)
{
    const QString text = FileName.isEmpty() ? DSText : editorsReadTextFile(FileName);
    AcceptMemo->setText(text);
    for (int i = 0; i < kEditorsBookmarkCount; ++i)
        AcceptMemo->markerDeleteAll(i);
    AcceptMemo->setModified(true);
    MemoChange(AcceptMemo);
    update();
    if (!QApplication::activeWindow())
        activateWindow();
    AcceptMemo->setFocus();
}

void TForm1::MemoDropFiles(TwzSynEdit *Sender, const QStringList &Files)
{
    const int tab = DesignTab();
    if (Files.isEmpty() || (tab != 0 && tab != 1) || Sender == ReportMemo)
        return;
    LoadMemoText(Sender, Files.first(), QString());
}

QString TForm1::OpenTextFile(bool IsSQL)
{
    const QString sql = GetLngText(203, QStringLiteral("SQL files (*.sql)|*.sql"));
    const QString txt = GetLngText(207, QStringLiteral("Text files (*.txt)|*.txt"));
    const QString all = GetLngText(204, QStringLiteral("All files (*.*)|*.*"));
    OpenDlg->Title = GetLngText(213, QStringLiteral("Load Text"));
    OpenDlg->Filter = IsSQL ? QString(sql + QLatin1Char('|') + txt + QLatin1Char('|') + all)
                            : QString(txt + QLatin1Char('|') + sql + QLatin1Char('|') + all);
    OpenDlg->DefaultExt = IsSQL ? QStringLiteral("sql") : QStringLiteral("txt");
    OpenDlg->FilterIndex = 1;
    OpenDlg->FileName.clear();
    OpenDlg->Options = ofHideReadOnly | ofEnableSizing | ofFileMustExist;
    return OpenDlg->Execute() ? OpenDlg->FileName : QString();
}

void TForm1::OpenTextBtnClick()
{
    TwzSynEdit *memo = GetActiveMemo();
    if (!memo)
        return;
    const QString fileName = OpenTextFile(DesignTab() == 1);
    if (!fileName.isEmpty())
        LoadMemoText(memo, fileName, QString());
}

QString TForm1::SaveTextFile(TwzSynEdit *Memo, bool IsSQL)
{
    if (!Memo || Memo->text().trimmed().isEmpty())
        return QString();
    const QString sql = GetLngText(203, QStringLiteral("SQL files (*.sql)|*.sql"));
    const QString txt = GetLngText(207, QStringLiteral("Text files (*.txt)|*.txt"));
    const QString all = GetLngText(204, QStringLiteral("All files (*.*)|*.*"));
    SaveDlg->Title = IsSQL ? GetLngText(201, QStringLiteral("Save SQL text"))
                           : GetLngText(212, QStringLiteral("Save Text"));
    SaveDlg->Filter = IsSQL ? QString(sql + QLatin1Char('|') + txt + QLatin1Char('|') + all)
                            : QString(txt + QLatin1Char('|') + all);
    SaveDlg->DefaultExt = IsSQL ? QStringLiteral("sql") : QStringLiteral("txt");
    SaveDlg->FilterIndex = 1;
    SaveDlg->FileName.clear();
    SaveDlg->Options = ofHideReadOnly | ofEnableSizing | ofOverwritePrompt;
    if (!SaveDlg->Execute())
        return QString();
    const QString fileName = SaveDlg->FileName;
    // Lines are written as UTF-8 when they hold characters outside ASCII, so
    // that nothing typed is lost; the file replaces the old one whole.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    file.write(Memo->text().toUtf8());
    if (!file.commit())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
    return fileName;
}

void TForm1::SaveTextBtnClick()
{
    SaveTextFile(GetActiveMemo(), DesignTab() == 1);
}

} // namespace tabulix

namespace tabulix {

bool TForm1::EditorEventFilter(QObject *watched, QEvent *event)
{
    TwzSynEdit *memo = nullptr;
    bool viewport = false;
    for (TwzSynEdit *m : {static_cast<TwzSynEdit *>(DescrMemo), static_cast<TwzSynEdit *>(DSMemo), ReportMemo}) {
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
            Guarded([&] { used = MemoKeyDown(memo, static_cast<QKeyEvent *>(event)); });
        break;
    case QEvent::ShortcutOverride: {
        // The editor keys win over the window's menu shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (!viewport
            && ((mods == Qt::ControlModifier
                 && (key->key() == Qt::Key_F || key->key() == Qt::Key_R || key->key() == Qt::Key_Slash))
                || key->key() == Qt::Key_F3)) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (!viewport)
            FSearchInGrid = false;
        break;
    case QEvent::MouseButtonPress:
        if (viewport) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const int gutter = memo->marginWidth(0);
            const QPoint pos = mouse->position().toPoint();
            if (pos.x() < gutter) {
                const long position = memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT,
                                                          static_cast<unsigned long>(gutter),
                                                          static_cast<long>(pos.y()));
                const int line = int(memo->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
                Guarded([&] { MemoGutterClick(memo, mouse->button(), pos.x(), line); });
                used = true;
            }
        }
        break;
    case QEvent::MouseButtonRelease: CheckSelection(); break;
    case QEvent::DragEnter:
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
            for (const QUrl &url : drop->mimeData()->urls())
                if (url.isLocalFile())
                    files << url.toLocalFile();
            Guarded([&] { MemoDropFiles(memo, files); });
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
