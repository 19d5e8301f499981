// The main window's texts: the language switch, every caption and hint it
// sets from the language module, the titles of the report list, the hint of
// a registered database and the count and connection texts of the status bar.
#include "app/main/MainBackForward.h"
#include "app/main/MainDataPanel.h"
#include "app/main/MainDataSheet.h"
#include "app/main/Unit1.h"

#include "app/services/AppStartup.h"
#include "app/services/myutils.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDBGridEx.h"
#include "wzcommon/controls/wzDBNavigator.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzHints.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/controls/wzSynEdit.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/foundation/wzHelpUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"
#include "wzreport/engine/wzReportRepository.h"

#include <QAction>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace tabulix {

namespace {

// The version of language modules this program was written for.
const QString kModuleVersion = QStringLiteral("6.6.1.1");

// One text to set: the object name it goes to, its id in the language module, and the English
// wording handed to GetLngText with it. The suffix stays outside the translation, so shortcuts and
// colons are the same in every language.
struct TextEntry {
    const char *name;
    int id;
    const char *english;
    const char *suffix; // appended to the translated text
};

// A name is looked up first as a command and then as a menu, so both kinds share this table. A
// name that matches neither is skipped without a message, so a renamed object silently keeps its
// old text.
const TextEntry menuTexts[] = {
    {"NFile", 301, "Report", ""},
    {"NNew", 302, "New...", ""},
    {"NNewGridwiseTool", 321, "Create New Report using Gridwise Pro...", ""},
    {"NEditGridwiseTool", 322, "Edit in Gridwise Pro...", ""},
    {"NSave", 304, "Save", ""},
    {"NSaveAs", 305, "Save As...", ""},
    {"NDelete", 306, "Delete", ""},
    {"NRename", 303, "Rename...", ""},
    {"NDuplicate", 345, "Duplicate...", ""},
    {"NEmail", 327, "Email", ""},
    {"NFindRep", 349, "Find in Repository...", ""},
    {"NFindRepNext", 731, "Search Again", ""},
    {"NExit", 313, "Exit", ""},
    {"NRepository", 348, "Repository", ""},
    {"NDir", 310, "Open / Register Report Repository...", ""},
    {"NBack", 307, "Back", ""},
    {"NForward", 308, "Forward", ""},
    {"NRefresh", 311, "Refresh", ""},
    {"NExplore", 312, "Explore Repository Folder", ""},
    {"NClearPsw", 323, "Clear Saved Database Passwords", ""},
    {"NRepositoryHistory", 344, "Registered Repositories...", ""},
    {"NDBHistory", 336, "Registered Databases...", ""},
    {"NView", 314, "View", ""},
    {"NShowExt", 315, "Show File Extensions", ""},
    {"NShowIcons", 343, "Show Icons", ""},
    {"NMultilineDescr", 350, "Multi-Line Descriptions", ""},
    {"NAutosize", 316, "Show Full Descriptions in Grid", ""},
    {"NInnerPreview", 324, "Integrated Preview", ""},
    {"NTools", 339, "Tools", ""},
    {"NPreview", 340, "Preview", ""},
    {"NService", 335, "Options", ""},
    {"NOptions", 331, "Environment Options...", ""},
    {"NEditorProp", 328, "Editor Options...", ""},
    {"NDisableEditing", 325, "Disable / Enable Report Editing", ""},
    {"NPrinter", 320, "&Printer Setup...", ""},
    {"NLanguage", 20320, "Language", ""},
    {"NEnglish", 20310, "English", ""},
    {"NGerman", 20311, "German", ""},
    {"NUkrainian", 20316, "Ukrainian", ""},
    {"NPolish", 20317, "Polish", ""},
    {"NFrench", 20315, "French", ""},
    {"NSpanish", 20313, "Spanish", ""},
    {"NHelp", 338, "Help", ""},
    {"NHelpContents", 317, "Help Contents", ""},
    {"NTasks", 329, "Typical Tasks' Solutions", ""},
    {"NFAQ", 330, "Frequently Asked Questions (online)", ""},
    {"NSoftwareUpdate", 346, "Software Update", ""},
    {"NUpdate", 326, "Check for Update...", ""},
    {"NAbout", 319, "About...", ""},
};

// Names here must belong to a label or a radio button. Two controls can share one id: Label1 and
// the hint of ParamEdit both use 40641, and only the label adds the colon.
const TextEntry captionTexts[] = {
    {"DatabaseLabel", 4001, "Database", ""},
    {"DatasetLabel", 543, "Dataset", ""},
    {"Label2", 143, "Database:", ""},
    {"Label1", 40641, "SQL parameters", ":"},
    {"Label4", 555, "Type:", ""},
    {"RBtnQuery", 556, "SQL Query", ""},
    {"RBtnTable", 557, "Table", ""},
    {"RBtnXml", 558, "XML Description", ""},
    {"Label3", 553, "To enable report editing, choose Options | Disable / Enable Report Editing", ""},
    {"Label14", 40079, "Report Properties", ":"},
    {"Label15", 40001, "Description", ":"},
    {"Label6", 40021, "Report version", ":"},
    {"Label17", 40010, "Author", ":"},
    {"Label19", 40015, "Changed by", ":"},
    {"Label21", 40003, "Engine version", ":"},
    {"Label23", 61, "Upgrade is recommended before opening this file.", ""},
    {"lblChooseExportFormat", 20713, "Choose export format and parameters:", ""},
};

// These go to widgets as hints. RefreshBtn, for instance, shows the translation of 311 followed by
// " (F5)", so a changed shortcut has to be changed in the suffix as well.
const TextEntry hintTexts[] = {
    {"DSCombo", 552, "Folder, connection string or alias", ""},
    {"DSComboBtn", 20010, "Select data source", ""},
    {"ParamEdit", 40641, "SQL parameters", ""},
    {"ParamEditBtn", 531, "Edit", ""},
    {"OpenDSBtn", 506, "Open / Close data source", ""},
    {"OpenDSGRWBtn", 507, "Open data source in Gridwise Pro", ""},
    {"FixBtn", 538, "Freeze or Unfreeze Column", ""},
    {"SingleRecViewBtn", 539, "Single Row View", ""},
    {"FindRepBtn", 537, "Find Report in Repository", ""},
    {"BackBtn", 307, "Back", ""},
    {"ForwardBtn", 308, "Forward", ""},
    {"DirBtn", 501, "Open / Register Report Repository", ""},
    {"RefreshBtn", 311, "Refresh", " (F5)"},
    {"AddBtn", 502, "Create Report Template", " (Ctrl+N)"},
    {"DelBtn", 503, "Delete Report Template", ""},
    {"SaveRepBtn", 40076, "Save Report Template", " (Ctrl+S)"},
    {"MoreBtn2", 521, "More buttons", ""},
    {"OpenTextBtn", 510, "Load Text", ""},
    {"SaveTextBtn", 511, "Save Text", ""},
    {"PrintBtn", 512, "Print", ""},
    {"CutBtn", 513, "Cut", ""},
    {"CopyBtn", 514, "Copy", ""},
    {"PasteBtn", 515, "Paste", ""},
    {"UndoBtn", 516, "Undo", ""},
    {"RedoBtn", 517, "Redo", ""},
    {"SearchBtn", 518, "Find", ""},
    {"ReplaceBtn", 519, "Replace", ""},
    {"CommentBtn", 520, "Comment / Uncomment Selection", "  (Ctrl+/)"},
};

// The result is the translated text with the suffix joined on, so a suffix brings its own leading
// space where one is wanted.
QString textOf(const TextEntry &entry)
{
    return GetLngText(entry.id, QString::fromUtf8(entry.english)) + QString::fromUtf8(entry.suffix);
}

// Language indexes of the language items.
const struct {
    // The index is what is stored as LanguageIndex and what selects the module file, so it must
    // stay with its language. The order of the rows does not matter: every use searches by index
    // or walks the whole table.
    TForm1::TCommand command;
    int index;
} languageItems[] = {{TForm1::TCommand::NEnglish, 0}, {TForm1::TCommand::NUkrainian, 1},
                     {TForm1::TCommand::NGerman, 2},  {TForm1::TCommand::NPolish, 3},
                     {TForm1::TCommand::NFrench, 4},  {TForm1::TCommand::NSpanish, 5}};

// The repository must not be null; callers test it first. The order of the names is kept, since it
// becomes the order of the key columns in the grid.
QStringList keyFieldNames(const TwzReportRepository *repository)
{
    TStringList names;
    repository->GetKeyFieldNamesList(names);
    QStringList list;
    for (int i = 0; i < names.Count(); ++i)
        list << names.Strings(i);
    return list;
}

} // namespace

// Call this once per window: each call adds another connection, and a second one would make a
// single click switch the language twice.
void TForm1::BindLanguageItems()
{
    for (const auto &item : languageItems) {
        QAction *action = Command(item.command);
        // NEnglishClick serves all the items and learns the chosen language from this data, not
        // from the name of the action.
        action->setData(item.index);
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, action] { Guarded([this, action] { NEnglishClick(action); }); });
    }
}

namespace {

// The index of the language whose texts are shown: that of the loaded
// module, English without one.
int languageInForce()
{
    // Only the file names are compared, without regard to case, so the folder the module was
    // loaded from does not matter. With no module loaded, or one that fits no item, the result is
    // 0, English.
    const QString module = QFileInfo(LoadedLanguageModule()).fileName();
    for (const auto &item : languageItems)
        if (!module.isEmpty() && LanguageModuleFileName(item.index).compare(module, Qt::CaseInsensitive) == 0)
            return item.index;
    return 0;
}

} // namespace

void TForm1::CheckLanguageItem(int index)
{
    // Every item is set, so the old tick goes as the new one comes. Setting a tick from code does
    // not emit triggered, so this does not lead back into NEnglishClick.
    for (const auto &item : languageItems)
        Command(item.command)->setChecked(item.index == index);
}

// Sender is the clicked language item, or null when the program itself asks for the texts. In the
// null case the stored language is loaded only if no module is in force yet; otherwise the texts
// are just applied again.
void TForm1::NEnglishClick(QAction *Sender)
{
    TAppEnvironment &env = AppEnvironment();
    int index = Sender ? Sender->data().toInt() : env.LanguageIndex;
    if (Sender || LoadedLanguageModule().isEmpty()) {
        // A module that fails to read leaves the texts shown as they were.
        if (!LoadLanguageModule(Sender == nullptr, index)) {
            // The click may already have moved the tick to the chosen item, so it is put back on
            // the language still shown.
            CheckLanguageItem(env.LanguageIndex);
            return;
        }
        // A module that is not there leaves English in force whatever was
        // chosen: the tick and the stored choice follow what the user reads.
        env.LanguageIndex = languageInForce();
    }
    // This must follow the update of LanguageIndex above. If French is chosen but its module is
    // absent, languageInForce gives 0 and the tick lands on English.
    CheckLanguageItem(env.LanguageIndex);

    // From here on the new language is in force, so each text built from the module is built
    // again. SetGridTitles also makes sure the grid has its title row before UpdateCountText
    // counts the rows.
    UpdateCaption();
    SetGridTitles(nullptr);
    ApplyInterfaceTexts();
    UpdateCountText();
    UpdateConnectionText();

    // The version is checked after an explicit choice of language, or on a start without
    // arguments, so a start from a command line is not held up by a message box.
    if (!StartedWithArguments() || Sender) {
        const QString module = LoadedLanguageModule();
        // Without a module the built-in English texts count as current: the version compares equal
        // to itself and no message appears. A module that has no version text gives an empty
        // string and is reported as obsolete below.
        const QString version = module.isEmpty() ? kModuleVersion : LanguageModuleText(LngVersionTextId);
        if (version.isEmpty())
            PromptMessage(QStringLiteral("Language pack is obsolete.\r\nPlease download its newer version from ") +
                              ProductName() + QStringLiteral(" web page."),
                          QString(), MB_OK, MB_ICONEXCLAMATION);
        else if (CompareVersions(kModuleVersion, version) > 0)
            PromptMessage(GetLngText(50001, QStringLiteral("Language pack %s is obsolete."))
                                  .replace(QLatin1String("%s"), QFileInfo(module).fileName()) +
                              u'\n' + GetLngText(50002, QStringLiteral("You might need to reinstall the app.")),
                          QString(), MB_OK, MB_ICONEXCLAMATION);
    }
    update();
    // The help topics are the same for every language.
    SetApplicationHelpFile(programFolder() + QStringLiteral("/help"));
}

void TForm1::ApplyInterfaceTexts()
{
    // Run again at every language switch, so it must only set texts and never add objects or
    // connections.
    for (const TextEntry &entry : menuTexts) {
        const QString name = QString::fromLatin1(entry.name);
        if (QAction *action = Command(name))
            action->setText(textOf(entry));
        else if (auto *menu = findChild<QMenu *>(name))
            menu->setTitle(textOf(entry));
    }
    // Both searches are reached by their shortcuts wherever the focus is.
    Command(TCommand::NFindRep)->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    Command(TCommand::NFindRepNext)->setShortcut(QKeySequence(QStringLiteral("Ctrl+F3")));

    // The ids and the English texts are parallel arrays in the order of the tabs. A page that is
    // added or moved needs both arrays changed, and the loop bound if the number changes.
    const int pageIds[] = {701, 702, 705};
    const char *pageTexts[] = {"Edit", "Preview or Print", "Export"};
    for (int i = 0; i < 3; ++i)
        Pages->setTabText(i, GetLngText(pageIds[i], QString::fromLatin1(pageTexts[i])));
    // The same pairing for the design tabs: position i in both arrays names tab i, so tab 2 takes
    // id 704 and "Edit as Text".
    const int tabIds[] = {40001, 703, 704, 40451};
    const char *tabTexts[] = {"Description", "Data Source", "Edit as Text", "Report Builder"};
    for (int i = 0; i < 4; ++i)
        DesignPages->setTabText(i, GetLngText(tabIds[i], QString::fromLatin1(tabTexts[i])));
    TabText->setWindowTitle(GetLngText(706, QStringLiteral("Text")));

    // Label3 gets its wording for templates here; UpdateReportData chooses between that and the
    // one for static reports whenever a row is shown.
    for (const TextEntry &entry : captionTexts) {
        const QString name = QString::fromLatin1(entry.name);
        if (auto *label = findChild<QLabel *>(name))
            label->setText(textOf(entry));
        else if (auto *radio = findChild<QRadioButton *>(name))
            radio->setText(textOf(entry));
    }
    DirDlg->Title = GetLngText(20074, QStringLiteral("Select folder"));

    // The buttons' commands carry the same names; the hints go to the controls.
    for (const TextEntry &entry : hintTexts)
        if (QWidget *control = findChild<QWidget *>(QString::fromLatin1(entry.name)))
            SetHint(control, textOf(entry));
    const QString dropHint = QStringLiteral("|") + GetLngText(159, QStringLiteral("You can drag files here"));
    SetHint(DescrMemo, dropHint);
    SetHint(ReportMemo, dropHint);

    // The data sheet sets its own texts, and it is asked here so that they change together with
    // the rest of the window.
    m_dataSheet->ApplyInterfaceTexts();
    // The way back and forward names its repositories in the new language.
    m_backForward->UpdateStatus();
}

// The count must agree with the columns SetGridTitles fills. A folder has type, file and
// description, hence 3. A database repository has one column for each key field between type and
// description, so two key fields give 4.
int TForm1::GetGridColCount(const TwzReportRepository *Repository) const
{
    if (!Repository || Repository->IsFolder())
        return 3;
    return int(keyFieldNames(Repository).size()) + 2;
}

// A null repository gets the same titles as a folder. With two key fields, the type stands in
// column 0, the keys in 1 and 2, and the description in 3, the last of the 4 columns.
void TForm1::SetGridTitles(const TwzReportRepository *Repository)
{
    const int count = GetGridColCount(Repository);
    if (Grid->ColCount() != count)
        Grid->SetColCount(count);
    // Row 0 holds the titles, so it has to exist before any cell is set.
    if (Grid->RowCount() < 1)
        Grid->SetRowCount(1);
    Grid->SetCells(0, 0, GetLngText(540, QStringLiteral("Type")));
    int col = 1;
    if (Repository && !Repository->IsFolder()) {
        // col moves on with each title, so after either branch it stands on the column of the
        // description.
        for (const QString &field : keyFieldNames(Repository))
            Grid->SetCells(col++, 0, field);
    } else {
        Grid->SetCells(col++, 0, GetLngText(541, QStringLiteral("File")));
    }
    Grid->SetCells(col, 0, GetLngText(542, QStringLiteral("Report description")));
}

// A negative time means that none was measured, and the part in brackets is left out. Zero is a
// valid time and is shown.
void TForm1::UpdateCountText(qint64 Milliseconds)
{
    int rows = std::max(0, Grid->RowCount() - Grid->FixedRows());
    // A single row with nothing in its type column is a blank placeholder, not a report. With 2
    // rows, 1 of them fixed, and that cell empty, the count shown is 0 instead of 1.
    if (rows == 1 && Grid->Cells(0, Grid->FixedRows()).isEmpty())
        rows = 0;
    QString text = GetLngText(40759, QStringLiteral("Count")) + QStringLiteral(": ") + QString::number(rows);
    if (Milliseconds >= 0)
        text += QStringLiteral(" (") + MillisecondsToText(quint32(Milliseconds)) + u')';
    SetStatusPanelText(0, text);
}

void TForm1::SetStatusPanelText(int Index, const QString &Text)
{
    // An index without a panel gives null, and the call then does nothing.
    QLabel *panel = StatusPanels.value(Index);
    if (!panel)
        return;
    const QFontMetrics metrics = panel->fontMetrics();
    // A framed label indents its text by half an "x" (QLabel's default).
    const int indent = panel->indent() >= 0 ? panel->indent() : metrics.horizontalAdvance(QLatin1Char('x')) / 2;
    // The width the label needs besides its text: frame and margin on both sides, the indent once,
    // and 2 pixels to spare. With a frame of 1, no margin and an indent of 3 this is 7, so a text
    // 50 pixels wide needs 57.
    const int chrome = 2 * panel->frameWidth() + 2 * panel->margin() + indent + 2;
    const int needed = metrics.horizontalAdvance(Text) + chrome;
    if (Index != 1) {
        // These panels only grow. A shorter text later leaves the width as it is, so the
        // neighbouring panels do not move back and forth.
        if (needed > panel->width())
            panel->setFixedWidth(needed);
        panel->setText(Text);
        return;
    }
    // Panel 1 keeps its width and shortens the text instead. At 100 pixels with 7 taken by the
    // frame and spacing, the text is cut to 93. The lower bound of 0 covers a panel narrower than
    // its own frame and spacing.
    const bool cut = needed > panel->width();
    panel->setText(cut ? metrics.elidedText(Text, Qt::ElideRight, std::max(0, panel->width() - chrome)) : Text);
    // The full text is offered as a tooltip only when it was cut; otherwise the tooltip is
    // emptied, so that none is left over from an earlier, longer text.
    panel->setToolTip(cut ? Text : QString());
}

void TForm1::UpdateConnectionText()
{
    // The state is read from the open button, so this has to be called after the button was
    // pressed or released, not before.
    StatusPanels[4]->setText(m_dataPanel->Controls().OpenDSBtn->Down()
                                 ? GetLngText(165, QStringLiteral("Connected"))
                                 : GetLngText(166, QStringLiteral("Disconnected")));
}

// The result tells whether a hint was shown. An empty name, or one that is not among the
// registered databases, gives false and leaves a hint already on screen as it is.
bool TForm1::ShowDatabaseHint(const QString &name, const QPoint &GlobalPos)
{
    const int index = name.isEmpty() ? -1 : m_databases->IndexOfName(name);
    if (index < 0)
        return false;
    const TConnectionAttrs *attrs = m_databases->GetItem(index)->ConnectionAttrs();
    // The password never shows, whatever the attributes hold.
    const QString text = attrs->GetAsList(QStringLiteral(": "), aloIncludeReadOnly).trimmed();
    // The separator named here must be the one given to GetAsList above, since that is what stands
    // between name and value in each line of the text.
    const QString data = QStringLiteral("<ListItemSeparator>: </ListItemSeparator>");
    // The hint window and its timer are made at first use and then kept, both owned by this
    // window. The connection is made in the same branch, so it exists only once however often
    // hints are shown.
    if (!m_databaseHint) {
        m_databaseHint = new TwzHintPropertyList(this);
        m_databaseHint->setObjectName(QStringLiteral("DatabaseHint"));
        m_databaseHintTimer = new QTimer(this);
        m_databaseHintTimer->setObjectName(QStringLiteral("DatabaseHintTimer"));
        m_databaseHintTimer->setSingleShot(true);
        connect(m_databaseHintTimer, &QTimer::timeout, m_databaseHint, &QWidget::hide);
    }
    QRect rect = m_databaseHint->CalcHintRect(480, text, data);
    // The hint starts 20 pixels below the given point, so that it does not cover the place being
    // pointed at.
    rect.moveTopLeft(GlobalPos + QPoint(0, 20));
    m_databaseHint->ActivateHint(rect, text);
    // Starting a timer that is already running begins its time anew, so a hint that replaces
    // another stays for the full pause.
    m_databaseHintTimer->start(DatabaseHintPause);
    return true;
}

} // namespace tabulix
