// The open-data-source dialog's attributes: built from the controls,
// checked, and confirmed or tested.
#include "app/dialogs/OpenFrm.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzButton.h"
#include "wzcommon/controls/wzButtonGroup.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzListBox.h"
#include "wzcommon/controls/wzSoftButtons.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/WZTblUtilsOpen.h"
#include "wzcommon/dataaccess/wzADOUtils.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>

#include <algorithm>

namespace tabulix {

namespace openfrm_attrs {

QString lng(int id, const char *english)
{
    return GetLngText(id, QString::fromUtf8(english));
}

// Each "%s" in the text gets the same value, and inserted text is not scanned again, so a file
// name that itself holds "%s" stays intact. Without a "%s" the value is dropped.
QString withArg(QString text, const QString &value)
{
    return text.replace(QLatin1String("%s"), value);
}

// Files opened as a folder of tables, the file being the table.
bool isTableFile(const QString &ext)
{
    static const QStringList exts = {QStringLiteral(".txt"), QStringLiteral(".csv"), QStringLiteral(".asc"),
                                     QStringLiteral(".tab"), QStringLiteral(".dbf"), QStringLiteral(".db"),
                                     QStringLiteral(".wj2"), QStringLiteral(".wk1"), QStringLiteral(".xml")};
    // The comparison is exact: the caller must pass the extension in lower case with its dot, as
    // BuildConnectionAttrs does. An empty extension matches nothing.
    return exts.contains(ext);
}

// Formats the alias table cannot read; they go through ADO only.
bool adoOnlyFormat(const QString &format)
{
    // ".txt", ".dbf" and ".db" are missing here on purpose of the check: CheckConnectionAttrs lets
    // them through for grwBDE, while a ".csv" or ".xml" is refused.
    static const QStringList formats = {QStringLiteral(".htm"),  QStringLiteral(".html"), QStringLiteral(".dbc"),
                                        QStringLiteral(".xls"),  QStringLiteral(".xlsx"), QStringLiteral(".xlsb"),
                                        QStringLiteral(".xlsm"), QStringLiteral(".mdb"),  QStringLiteral(".accdb"),
                                        QStringLiteral(".sdf"),  QStringLiteral(".xml"),  QStringLiteral(".csv"),
                                        QStringLiteral(".tab"),  QStringLiteral(".asc"),  QStringLiteral(".udl"),
                                        QStringLiteral(".wk1"),  QStringLiteral(".wk3"),  QStringLiteral(".wk4"),
                                        QStringLiteral(".wj2"),  QStringLiteral(".wj3")};
    return formats.contains(format.toLower());
}

// The driver and the format of a folder by the driver box's position.
void folderDriver(int position, TDBDrv &drv, QString &format, QString &mask)
{
    // The cases must follow the order of the entries in DrvCombo. Positions 3 and 4 share ddLotus
    // and differ only in format and mask. Position 0 and also -1, the index of a box with nothing
    // selected, end in the dBASE default, so the three outputs are set on every path.
    switch (position) {
    case 1:
        drv = ddTXT;
        format = QStringLiteral(".txt");
        mask = QStringLiteral("*.txt;*.csv");
        break;
    case 2:
        drv = ddPDOX;
        format = QStringLiteral(".db");
        mask = QStringLiteral("*.db");
        break;
    case 3:
        drv = ddLotus;
        format = QStringLiteral(".wj2");
        mask = QStringLiteral("*.wj2");
        break;
    case 4:
        drv = ddLotus;
        format = QStringLiteral(".wk1");
        mask = QStringLiteral("*.wk1");
        break;
    default:
        drv = ddDBASE;
        format = QStringLiteral(".dbf");
        mask = QStringLiteral("*.dbf");
        break;
    }
}

// A database text that names a file on a server: "server:C:\path" (two
// colons) or "server:/path" (the way servers are addressed here). A local
// path beginning with "/" names no server, whatever colons it holds.
bool namesServerPath(const QString &database)
{
    if (database.startsWith(QLatin1Char('/')))
        return false;
    const qsizetype colon = database.indexOf(QLatin1Char(':'));
    // No colon (-1) or a colon in first place (0) leaves no server name in front of it.
    if (colon < 1)
        return false;
    // "srv:C:\data\a.fdb" has two colons and "srv:/data/a.fdb" one colon followed by a slash, so
    // both name a server. "C:\data\a.fdb" has one colon followed by a backslash and does not.
    const qsizetype colons = database.count(QLatin1Char(':'));
    return colons == 2 || (colons == 1 && database.mid(colon + 1).startsWith(QLatin1Char('/')));
}

// Whether a connection of the driver can use the character set: the
// servers reached through the program's own clients take the name of any
// set, checked by the server when connecting (the texts themselves travel in
// UTF-8); the set of other drivers is left to them.
bool characterSetSpoken(TDBDrv drv, const QString &characterSet)
{
    const QString set = characterSet.trimmed();
    // A blank set means that none was asked for, which passes for every driver.
    if (set.isEmpty())
        return true;
    switch (drv) {
    case ddPGSQL:
    case ddRedshift:
    case ddIB:
    case ddFB:
    case ddMYSQL:
    case ddMariaDB: return IsCharacterSetName(set);
    default: return true;
    }
}

} // namespace openfrm_attrs

TDBDrv TOpenFrm::ConParamsDriver() const
{
    // Only grwFireDAC has a choice of driver, taken from the text of the current row in the type
    // list. The file system interface falls to ddUnknown, as does an empty selection, and
    // BuildConnectionAttrs starts from that value.
    switch (SelectedDbEngine()) {
    case grwFireDAC: {
        const QListWidgetItem *item = LstDBType->currentItem();
        return item && LstDBType->currentRow() >= 0 ? DBDrvFromCode(item->text()) : ddUnknown;
    }
    case grwIB: return ddIB;
    default: return ddUnknown;
    }
}

// Rewrites aConnectionAttrs from the controls. The grid interfaces take their values from the
// parameter rows, the others from the checked radio and its box; both ways meet at the end, where
// name, type, kind, database, format and tables are written. CheckConnectionAttrs looks only at
// the result, so this has to run before it whenever a control may have changed.
void TOpenFrm::BuildConnectionAttrs()
{
    const TDbEngine engine = SelectedDbEngine();
    TConnectionAttrs &attrs = *aConnectionAttrs;
    QString database, format, tables;
    TDBDrv drv = ddUnknown;
    TDbKind kind = dntUnknown;
    if (engine == grwFireDAC || engine == grwIB || engine == grwFileSystem) {
        drv = ConParamsDriver();
        // The attributes are set up for the interface and driver first, and the grid's values are
        // put on top of that.
        attrs.Initialize(engine, drv, dntUnknown);
        // A row counts as soon as its key or its value is filled. With nothing in the grid the
        // kind stays dntUnknown and the database empty.
        bool anyValue = false;
        for (int r = 0; r < grdConParams->RowCount() && !anyValue; ++r)
            anyValue = !grdConParams->Cells(0, r).trimmed().isEmpty() || !grdConParams->Cells(1, r).trimmed().isEmpty();
        if (anyValue) {
            for (int r = 0; r < grdConParams->RowCount(); ++r) {
                const TConnectionParameter parameter = ConnectionParameterFromName(grdConParams->Cells(0, r));
                // Rows whose key is not a known parameter name are passed over without a message.
                if (parameter != cprUnknown)
                    attrs.SetParamValue(parameter, grdConParams->Cells(1, r).trimmed());
            }
            database = attrs.DBName();
            // The file extension decides between the two servers: "emp.FDB" gives Firebird,
            // "emp.gdb" or an empty database gives Interbase. This must precede the reading of
            // DBDriver below, because that driver is what gets written back as the type at the
            // end.
            if (engine == grwIB)
                attrs.SetParamValue(cprDbType, database.endsWith(QLatin1String(".fdb"), Qt::CaseInsensitive)
                                                   ? QStringLiteral("Firebird")
                                                   : QStringLiteral("Interbase"));
            drv = attrs.DBDriver();
            // These drivers keep a database in a file, so the kind is dntFile whether or not the
            // file exists; CheckConnectionAttrs tests that later. For the other drivers a
            // directory on disk makes it a folder, and anything else is treated as an alias.
            if (drv == ddACCESS || drv == ddIB || drv == ddFB || drv == ddSQLite)
                kind = dntFile;
            else if (!database.isEmpty() && QFileInfo(database).isDir())
                kind = dntFolder;
            else
                kind = dntAlias;
        }
    } else {
        kind = CheckedKind();
        switch (kind) {
        case dntFile: {
            database = FileCombo->currentText().trimmed();
            const QFileInfo info(database);
            // The part after the last dot, in lower case and with the dot: "Sales.2020.CSV" gives
            // ".csv". A name without a suffix gives an empty format.
            format = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix().toLower();
            // With ADO, "D:\data\orders.dbf" becomes database "D:\data", table "orders", format
            // ".dbf", driver ddDBASE and kind dntFolder. "D:\data\orders.csv" keeps its full name
            // as the table and gets ddTXT.
            if (openfrm_attrs::isTableFile(format)) {
                // A table file is opened as its folder with one table.
                tables = info.fileName();
                // The path is made absolute, so a relative file name no longer depends on the
                // current directory. The file details were taken from the text before database is
                // overwritten here.
                database = QDir::toNativeSeparators(info.absolutePath());
                kind = dntFolder;
                // The alias table reads all table files through its one standard driver, and the
                // table keeps its extension.
                if (engine == grwBDE) {
                    drv = ddBdeStd;
                } else {
                    if (format == QLatin1String(".xml"))
                        drv = ddXML;
                    else if (format == QLatin1String(".dbf"))
                        drv = ddDBASE;
                    else if (format == QLatin1String(".db"))
                        drv = ddPDOX;
                    else if (format == QLatin1String(".wj2") || format == QLatin1String(".wk1"))
                        drv = ddLotus;
                    else
                        drv = ddTXT;
                    // Only these two formats name the table without its extension.
                    // completeBaseName cuts just the last suffix, so "a.b.dbf" gives "a.b".
                    if (format == QLatin1String(".dbf") || format == QLatin1String(".db"))
                        tables = info.completeBaseName();
                }
            } else if (format == QLatin1String(".udl")) {
                // A ".udl" file only holds a connection string, so the driver has to be found in
                // that string. If the file does not exist, the driver stays ddUnknown; the
                // database remains the path of the ".udl" file in either case.
                if (info.isFile()) {
                    QString driver, connectionString, password, user;
                    GetConnectionStringForFile(database, nullptr, driver, connectionString, password, user);
                    drv = GetDbDriverFromADOConnection(nullptr, connectionString);
                    // The alias table's standard driver is not accepted as the answer for an ADO
                    // connection string and counts as unknown.
                    if (drv == ddBdeStd)
                        drv = ddUnknown;
                }
            } else {
                drv = DBDrvFromFileExt(format);
            }
            break;
        }
        case dntFolder:
            database = FolderCombo->currentText().trimmed();
            // For the alias table the format is left empty: the driver box is not consulted, and
            // no specific format is written below.
            if (engine == grwBDE) {
                drv = ddBdeStd;
            } else {
                QString mask;
                // The mask is needed only by OKBtnClick, when it looks for files in the folder.
                openfrm_attrs::folderDriver(DrvCombo->currentIndex(), drv, format, mask);
            }
            break;
        default:
            // This branch serves both the alias and the connection string; each has its own box
            // but they share DrvCombo, whose item data carries the driver's number. With no entry
            // selected the driver stays ddUnknown.
            database = (kind == dntAlias ? PathEdit->currentText() : ConStringCombo->currentText()).trimmed();
            if (DrvCombo->currentIndex() >= 0 && DrvCombo->currentData().isValid())
                drv = TDBDrv(DrvCombo->currentData().toInt());
            break;
        }
        // Here the driver is known only after the choice was read, so the set-up comes later than
        // in the grid branch, but still before any value is written.
        attrs.Initialize(engine, drv, dntUnknown);
    }
    // Written even when empty, so that clearing the alias box also clears the name.
    attrs.SetParamValue(cprName, CmbAlias->currentText().trimmed());
    // An empty type code is written only over a type the attributes already hold: an old value is
    // replaced, but no empty entry is added. The kind below follows the same rule.
    if (attrs.AttrByParam(cprDbType) || !DBDrvToCode(drv).isEmpty())
        attrs.SetParamValue(cprDbType, DBDrvToCode(drv));
    if (attrs.AttrByParam(cprDbKind) || kind != dntUnknown)
        attrs.SetParamValue(cprDbKind, DbKindToName(kind));
    // Empty texts are not written, which leaves the attributes as the set-up or the grid made
    // them.
    if (!database.isEmpty())
        attrs.SetParamValue(cprDatabase, database);
    if (!format.isEmpty())
        attrs.SetParamValue(cprSpecificFormat, format);
    if (!tables.isEmpty())
        attrs.SetParamValue(cprTableNames, tables);
}

// Tests aConnectionAttrs as BuildConnectionAttrs left it and stops at the first problem. On
// success Message is empty and FocusControl null; on failure FocusControl can still be null, so
// callers must test it before use.
bool TOpenFrm::CheckConnectionAttrs(bool AllowEmptyName, QString &Message, QWidget *&FocusControl)
{
    TConnectionAttrs &attrs = *aConnectionAttrs;
    Message.clear();
    FocusControl = nullptr;
    const bool stand = AllowEmptyName && attrs.Name().isEmpty();
    if (stand)
        attrs.SetParamValue(cprName, QStringLiteral("_"));
    const TConnectionAttrsCheckResultInd check = attrs.Check();
    if (stand)
        attrs.SetParamValue(cprName, QString());

    const TDbEngine engine = SelectedDbEngine();
    const bool gridShown = engine == grwFireDAC || engine == grwIB || engine == grwFileSystem;
    // Returns false so that each test can fail in one statement. The first control wins when it is
    // given, otherwise the second is used.
    const auto fail = [&](const QString &message, QWidget *gridOr, QWidget *box) {
        Message = message;
        FocusControl = gridOr ? gridOr : box;
        return false;
    };
    // An empty connection string is named as such, not as a missing
    // database value.
    if (!gridShown && attrs.DBKind() == dntConString && attrs.DBName().trimmed().isEmpty())
        return fail(openfrm_attrs::lng(41, "Please enter connection string."), nullptr, ConStringCombo);
    // The parameter name goes on a second line of the message; ShowCheckResult turns the line
    // break into a blank for the status bar.
    if (check.Result != chrOk) {
        const QString text = check.Result == chrMissingValue ? openfrm_attrs::lng(42, "Parameter is missing.")
                                                             : openfrm_attrs::lng(98, "Invalid parameter.");
        return fail(text + QLatin1Char('\n') + check.AttrName, gridShown ? grdConParams : nullptr, nullptr);
    }
    // The program's own clients talk to these servers in UTF-8 whatever
    // character set is named: another one is refused here instead of being
    // ignored when the connection opens.
    if (gridShown && !openfrm_attrs::characterSetSpoken(attrs.DBDriver(), attrs.GetParamValue(cprCharSet)))
        return fail(openfrm_attrs::lng(98, "Invalid parameter.") + QLatin1Char('\n')
                        + ConnectionParameterToName(cprCharSet),
                    grdConParams, nullptr);
    // One trailing colon is dropped, so that "localhost:" compares equal to "localhost" in the
    // file test below.
    QString server = attrs.GetParamValue(cprServer);
    if (server.endsWith(QLatin1Char(':')))
        server.chop(1);
    const QString database = attrs.DBName();
    switch (attrs.DBKind()) {
    case dntFolder:
        if (!QFileInfo(database).isDir())
            return fail(openfrm_attrs::withArg(openfrm_attrs::lng(106, "Folder %s does not exist."), database),
                        gridShown ? grdConParams : nullptr, FolderCombo);
        break;
    case dntAlias:
        // grwFireDAC may go on without a database; the other interfaces need a text here.
        if (engine != grwFireDAC && database.isEmpty())
            return fail(openfrm_attrs::lng(42, "Parameter is missing."),
                        engine == grwFireDAC || engine == grwIB ? grdConParams : nullptr, PathEdit);
        break;
    case dntConString:
        if (database.isEmpty())
            return fail(openfrm_attrs::lng(41, "Please enter connection string."), nullptr, ConStringCombo);
        break;
    case dntFile: {
        const TDBDrv drv = attrs.DBDriver();
        // The file must exist on this machine unless one of the two exceptions below applies.
        bool passes = QFileInfo(database).isFile();
        if (drv == ddSQLite && database == QLatin1String(":memory:"))
            passes = true;
        // A file on another server cannot be looked up from here. Server "db1" with "D:\db\a.fdb"
        // passes unseen; server "LOCALHOST" or none with the same path requires the file to exist
        // locally.
        if ((drv == ddIB || drv == ddFB)
            && ((!server.isEmpty() && server.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
                || openfrm_attrs::namesServerPath(database)))
            passes = true;
        if (!passes)
            return fail(openfrm_attrs::withArg(openfrm_attrs::lng(93, "File %s does not exist."), database),
                        gridShown ? grdConParams : nullptr, FileCombo);
        break;
    }
    default: break;
    }
    // BuildConnectionAttrs accepts "orders.csv" for the alias table as a folder with one table,
    // and it is turned down only here by its format; "orders.txt" passes.
    if (engine == grwBDE && openfrm_attrs::adoOnlyFormat(attrs.GetParamValue(cprSpecificFormat)))
        return fail(openfrm_attrs::withArg(openfrm_attrs::lng(44, "You can open such database types only via %s."),
                                           QStringLiteral("ADO")),
                    nullptr, FileCombo);
    return true;
}

// Connection strings can be made for ADO only, and only from the choice that is checked. File and
// folder must exist on disk; an alias has no path to test, so any text that is not blank will do.
void TOpenFrm::UpdateConStrButtons()
{
    const bool ado = SelectedDbEngine() == grwADO;
    FileMakeConStrBtn->setEnabled(ado && FileBtn->isChecked()
                                  && QFileInfo(FileCombo->currentText().trimmed()).isFile());
    FolderMakeConStrBtn->setEnabled(ado && FolderBtn->isChecked()
                                    && QFileInfo(FolderCombo->currentText().trimmed()).isDir());
    AliasMakeConStrBtn->setEnabled(ado && DSBtn->isChecked() && !PathEdit->currentText().trimmed().isEmpty());
}

void TOpenFrm::UpdateButtons()
{
    // The attributes are rebuilt first because both the check and ShowCheckResult read them.
    BuildConnectionAttrs();
    // The tab is known by its data, not by its position; 0 stands for the database tab.
    const bool databaseTab = Pages->tabData(Pages->currentIndex()).toInt() == 0;
    // isHidden tells whether the panel itself was hidden, so the test also works before the dialog
    // is on screen. A missing driver disables both buttons but shows no error, only the
    // description of the interface.
    const bool driverMissing = RadioPanelShown() && !PnlDbParams->isHidden() && DrvCombo->isEnabled()
                               && DrvCombo->currentIndex() < 0 && !FileBtn->isChecked() && !FileCombo->hasFocus();
    if (driverMissing && databaseTab) {
        ShowCheckResult(QString());
        OKBtn->setEnabled(false);
        CheckConnectBtn->setEnabled(false);
        return;
    }
    QString message;
    QWidget *focus = nullptr;
    // An empty alias does not disable the buttons; OKBtnClick applies the stricter check when the
    // user confirms.
    const bool usable = CheckConnectionAttrs(true, message, focus);
    ShowCheckResult(databaseTab && !usable ? message : QString());
    CheckConnectBtn->setEnabled(databaseTab && usable);
    if (databaseTab)
        OKBtn->setEnabled(usable);
    else
        OKBtn->setEnabled(!FileCombo->currentText().trimmed().isEmpty() || usable);
}

QString TOpenFrm::AttrsSnapshot() const
{
    // One text of all exported lines, so that two states of the attributes can be compared as
    // strings.
    TStringList lines;
    aConnectionAttrs->ExportToList(lines, false);
    return lines.ToStringList().join(QLatin1Char('\n'));
}

void TOpenFrm::ShowCheckResult(const QString &Problem)
{
    // Why Open and Test are disabled, once the user changed the data source
    // the dialog opened on (what it came with is no error of the user's);
    // the interface's description otherwise.
    if (!Problem.isEmpty() && !aConnectionAttrs->DBName().trimmed().isEmpty()
        && (m_userActed || AttrsSnapshot() != m_openedOn)) {
        StatusBar1->showMessage(QString(Problem).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return;
    }
    // With no interface pressed the status bar keeps what it showed before.
    if (TwzSoftButton *pressed = GrpInterface->Buttons(GrpInterface->ItemIndex()))
        StatusBar1->showMessage(pressed->toolTip().replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

bool TOpenFrm::AskConnectionDifferences(const QString &alias, const TConnectionAttrDiffs &diffs)
{
    if (m_context.ShowConnectionDifferences)
        return m_context.ShowConnectionDifferences(alias, diffs);
    // The differences as a question: each parameter with the new and the
    // registered value.
    QStringList lines;
    for (const TConnectionAttrDiff &diff : diffs)
        lines << QStringLiteral("%1: %2 (%3)").arg(ConnectionParameterToName(diff.Parameter), diff.Value1, diff.Value2);
    const QString question =
        openfrm_attrs::withArg(
            openfrm_attrs::lng(71,
                               "The database alias '%s' already exists and its connection parameters differ from those "
                               "you have just specified (see below)."),
            alias)
        + QLatin1Char('\n')
        + openfrm_attrs::lng(72, "Do you wish to use the existing database instead of registering a new one?")
        + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
    // Only Yes lets OKBtnClick go on; with any other answer it returns to the alias box.
    return PromptMessage(question, QString(), MB_YESNO, MB_ICONQUESTION) == IDYES;
}

bool TOpenFrm::RunCheckConnect(TConnectionAttrs &attrs)
{
    // The window that opens the dialog tests connections; without one there
    // is no Test button.
    return m_context.CheckConnect && m_context.CheckConnect(attrs);
}

// Serves both Open and Test. Each step that fails or is declined returns with the dialog still
// open, so mrOk is reached only after all questions are settled.
void TOpenFrm::OKBtnClick(QObject *Sender)
{
    const bool test = Sender == CheckConnectBtn;
    // The file tabs need nothing but an existing file; they close without building or checking
    // connection attributes.
    if (Pages->tabData(Pages->currentIndex()).toInt() != 0) {
        const QString file = FileCombo->currentText().trimmed();
        if (!QFileInfo(file).isFile()) {
            PromptMessage(openfrm_attrs::withArg(openfrm_attrs::lng(93, "File %s does not exist."), file), QString(),
                          MB_OK, MB_ICONSTOP);
            FileCombo->setFocus();
            return;
        }
        done(mrOk);
        return;
    }
    BuildConnectionAttrs();
    QString message;
    QWidget *focus = nullptr;
    // A test can do without an alias name, opening cannot be excused from it.
    if (!CheckConnectionAttrs(test, message, focus)) {
        PromptMessage(message, QString(), MB_OK, MB_ICONSTOP);
        // The control may be null, or lie on a part of the dialog that is not shown.
        if (focus && focus->isVisible() && focus->isEnabled())
            focus->setFocus();
        return;
    }
    const TDbEngine engine = SelectedDbEngine();
    // The folder radio counts only for the interfaces that read the radios in
    // BuildConnectionAttrs.
    if ((engine == grwADO || engine == grwBDE) && FolderBtn->isChecked()) {
        // The alias table accepts a folder with any of these files; for ADO the mask of the chosen
        // driver replaces it.
        QString mask = QStringLiteral("*.dbf;*.db;*.txt;*.csv");
        if (engine == grwADO) {
            TDBDrv drv;
            QString format;
            openfrm_attrs::folderDriver(DrvCombo->currentIndex(), drv, format, mask);
            // An empty selection (-1) is stored as 0, which folderDriver treats the same way. It
            // is remembered for a test too, and even if the question below is declined.
            MainSettings().LastADOFolderDriver = std::max(0, DrvCombo->currentIndex());
        }
        const QDir folder(FolderCombo->currentText().trimmed());
        const QStringList files = folder.entryList(mask.split(QLatin1Char(';')), QDir::Files);
        // An empty folder matters only when the data source is to be opened afterwards, and even
        // then the user may go on.
        if (files.isEmpty() && NeedOpenDS) {
            QString shown = mask;
            // "*.txt;*.csv" is shown as ".txt, .csv".
            shown.remove(QLatin1Char('*'));
            shown.replace(QLatin1Char(';'), QStringLiteral(", "));
            const QString question = openfrm_attrs::withArg(openfrm_attrs::lng(62,
                                                                               "There are no %s files in this folder."),
                                                            shown)
                                     + QLatin1Char('\n') + openfrm_attrs::lng(46, "Do you wish to continue?");
            if (PromptMessage(question, QString(), MB_YESNO, MB_ICONEXCLAMATION) != IDYES) {
                FolderCombo->setFocus();
                return;
            }
        }
    }
    if (!GrpDbAlias->isHidden() && m_context.Databases) {
        const QString alias = aConnectionAttrs->Name();
        const int index = alias.isEmpty() ? -1 : m_context.Databases->IndexOfName(alias);
        // An alias that is empty or not registered yet has nothing to be compared with.
        if (index >= 0) {
            TConnectionAttrDiffs diffs;
            aConnectionAttrs->GetDifferences(*m_context.Databases->GetItem(index)->ConnectionAttrs(), false, false,
                                             false, false, false, diffs);
            if (!diffs.isEmpty() && !AskConnectionDifferences(alias, diffs)) {
                CmbAlias->setFocus();
                return;
            }
        }
    }
    if (test) {
        // The test works on its own attributes, so a login entered there does not end up in the
        // ones the dialog returns.
        TConnectionAttrs attrs;
        attrs.Assign(aConnectionAttrs.get());
        if (RunCheckConnect(attrs))
            PromptMessage(openfrm_attrs::lng(140, "Success!"), QString(), MB_OK, MB_ICONINFORMATION);
        // After a test the dialog stays open, whatever the outcome.
        return;
    }
    done(mrOk);
}

} // namespace tabulix
