// The main window's side of the code editors of the design tabs
// (MainEditors.h): an edit carried into the report, the caret and modified
// state in the status bar, the token hint of the SQL editor, and completion
// (MainCompletion.h).
#include "app/main/MainDataPanel.h"
#include "app/main/Unit1.h"

#include "app/main/MainCompletion.h"
#include "app/main/MainEditors.h"
#include "app/main/MainOptions.h"
#include "app/main/MainWizard.h"
#include "app/main/editors/CompletionPopup.h"
#include "app/main/editors/ComponentTextLexer.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzreport/engine/wzReportOptions.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QLabel>

namespace tabulix {

// Creates the editor and completion helpers and ties the table-name combo to them. Settings,
// commands, search, the data panel and the database list must exist before this runs, since they
// are used or dereferenced here. The component lexer comes first because MainEditors receives it
// through THost.
void TForm1::BuildEditors()
{
    auto *lexer = new TComponentTextLexer(ReportMemo);
    lexer->setObjectName(QStringLiteral("SynDFM"));
    SynDFM = lexer;
    ReportMemo->setLexer(SynDFM);
    m_editors = std::make_unique<MainEditors>(Settings, *m_commands, *m_find, static_cast<IEditorsWindow &>(*this),
                                              MainEditors::THost{this, DescrMemo, DSMemo, ReportMemo, SynSQL, SynDFM,
                                                                 OpenDlg, SaveDlg});
    TWZCombobox *tableName = m_dataPanel->Controls().CmbTableName;
    connect(tableName, &QComboBox::editTextChanged, this, [this, tableName] {
        // Text put in while editors are loading, or while the combo is hidden, is not an edit by
        // the user and must not mark the report as changed.
        if (!m_editorsLoading && tableName->isVisible())
            Guarded([this, tableName] {
                // Set before MemoChange, whose data-source branch acts when the panel reports
                // itself modified.
                tableName->SetModified(true);
                MemoChange(tableName);
            });
    });
    m_completion = std::make_unique<MainCompletion>(*m_databases, static_cast<ICompletionWindow &>(*this),
                                                    MainCompletion::THost{this, DSMemo,
                                                                          m_dataPanel->Controls().DSCombo});
}

// Gives null while the wizard is not showing, so callers must test the result before using it.
TSQLEdit *TForm1::ShownWizardMemo() const
{
    return WizardShowing() ? WizardMemo() : nullptr;
}

TWZCombobox *TForm1::WizardDSCombo() const
{
    return m_wizard->DSCombo();
}

bool TForm1::EditorsLoading() const
{
    return m_editorsLoading > 0;
}

void TForm1::OpenEditorOptions()
{
    m_options->ShowEditorOptions();
}

// Carries an edit into the report according to the open design tab, not the sender. Without a
// report or a selected row, or on a static row, nothing is written, but the error lines are still
// reset.
void TForm1::MemoChange(QObject *Sender)
{
    Q_UNUSED(Sender);
    m_editors->CheckMemoControlsStatus();
    TWZReport *report = Report();
    // The constness is cast away because the description branch also updates the row's own text.
    TwzReportDescr *descr = const_cast<TwzReportDescr *>(RowDescr(SelectedRow()));
    if (report && descr && !descr->IsStatic) {
        switch (DesignTab()) {
        case TDesignTab::Description: {
            const QString text = DescrMemo->text().trimmed();
            // The trimmed text is compared, so typing a blank after "Sales" does not mark the
            // report as modified.
            if (DescrMemo->isModified() && report->ReportOptions()->Description() != text) {
                report->ReportOptions()->SetDescription(text);
                report->SetModified(true);
                Command(TCommand::NSave)->setEnabled(true);
                // The row keeps its own copy of the description, which has to be updated before
                // the grid is redrawn.
                descr->Description = text;
                RefreshGrid();
            }
            break;
        }
        case TDesignTab::DataSource:
            if (m_dataPanel->Modified())
                m_dataPanel->DSChanged();
            break;
        case TDesignTab::EditAsText:
            // The text itself is not carried into the report here; the edit just marks the report
            // modified and enables saving.
            if (ReportMemo->isModified()) {
                report->SetModified(true);
                Command(TCommand::NSave)->setEnabled(true);
            }
            break;
        case TDesignTab::ReportBuilder: break;
        }
    }
    m_editors->SetErrLine(0, DSMemo);
    m_editors->SetErrLine(0, ReportMemo);
}

void TForm1::MemoStatusChange(QObject *Sender, TSynStatusChanges Changes)
{
    auto *memo = qobject_cast<TwzSynEdit *>(Sender);
    if (!memo)
        return;
    // Changes is a set of bits, so one call can report a caret move and a modified change, and
    // both blocks then run.
    if (Changes & (scCaretX | scCaretY)) {
        if (memo == DSMemo || memo == ReportMemo)
            m_editors->SetErrLine(0, memo);
        int line = 0;
        int index = 0;
        memo->getCursorPosition(&line, &index);
        // The editor counts lines and columns from 0 and the status bar from 1, so the start of
        // the text shows as 1:1.
        StatusPanels[2]->setText(QString::asprintf("%4d:%4d", line + 1, index + 1));
    }
    if (Changes & scModified) {
        // Runs when the flag is set and also when it is cleared, which empties the panel again.
        // MemoChange checks the modified state itself before it writes.
        StatusPanels[3]->setText(memo->isModified() ? QStringLiteral("Modified") : QString());
        MemoChange(memo);
    }
}

// Finds the table behind the word or alias at a position in the SQL text. An empty string means
// there is no hint, which is the answer for a hidden editor, a position outside the text, a
// comment, a string or an unreadable statement.
QString TForm1::DSMemoTokenHint(TSQLEdit *Sender, long Position)
{
    const bool wizard = Sender == WizardMemo() && WizardShowing();
    if (!wizard && !(Sender == DSMemo && DesignTab() == TDesignTab::DataSource))
        return QString();
    if (Position < 0 || Position >= Sender->length())
        return QString();
    // With true, Scintilla extends over word characters alone, so on a blank both ends meet and
    // there is no token.
    const long start = Sender->SendScintilla(QsciScintillaBase::SCI_WORDSTARTPOSITION, Position, true);
    const long end = Sender->SendScintilla(QsciScintillaBase::SCI_WORDENDPOSITION, Position, true);
    if (end <= start)
        return QString();
    // Words of comments and strings have no table behind them.
    const QString attribute = EditorTokenAttribute(Sender, Position);
    if (attribute == QLatin1String("Comment") || attribute == QLatin1String("String"))
        return QString();
    // The extra byte holds the terminating zero that Scintilla writes: a token from 3 to 8 has 5
    // bytes and needs 6.
    QByteArray bytes(int(end - start) + 1, '\0');
    Sender->SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, start, end, bytes.data());
    const QString token = QString::fromUtf8(bytes.constData());
    if (token.trimmed().isEmpty() || token.startsWith(QLatin1String("/*")) || token.startsWith(QLatin1Char('\'')))
        return QString();
    TDBDrv drv = ddUnknown;
    // Without a chosen database the statement is still parsed, with ddUnknown as its dialect.
    const int index = m_dataPanel->DatabaseIndex();
    if (index >= 0)
        drv = m_databases->GetItem(index)->ConnectionAttrs()->DBDriver();
    const QString text = Sender->text();
    // The character position of the token in the whole text.
    QByteArray before(int(start) + 1, '\0');
    // Scintilla counts UTF-8 bytes, while the parser works on a QString, so the text before the
    // token is decoded and measured. In "é x" the x starts at byte 3 but at character 2, and the
    // parser is given 3 because one is added for counting from 1.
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

} // namespace tabulix
