// What the open-data-source dialog makes instead of choosing: candidate
// connection strings, and blank database and data-link files.
#include "app/dialogs/EnterFrm.h"
#include "app/dialogs/LoginFrm.h"
#include "app/dialogs/OpenFrm.h"
#include "app/services/MainSettings.h"
#include "app/services/myutils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzComboBoxes.h"
#include "wzcommon/controls/wzDialogs.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzFDUtils.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>

namespace tabulix {

namespace openfrm_builders {

QString lng(int id, const char *english)
{
    return GetLngText(id, QString::fromUtf8(english));
}

// The pointers refer to string literals, so a BlankFileKind can be returned by value and owns
// nothing. The ddUnknown of the data-link kind is not passed to CreateBlankDatabase, because
// NAccessClick writes that file itself and returns first.
struct BlankFileKind {
    int filterId;
    const char *filter;
    const char *defaultExt;
    TDBDrv drv;
};

// The items of the blank-file menu by their tags; any other tag is Access.
BlankFileKind blankFileKind(int tag)
{
    switch (tag) {
    case 1: return {242, "Data link files (*.udl)|*.udl", "udl", ddUnknown};
    case 2: return {209, "Interbase databases (*.gdb, *.ib)|*.gdb;*.ib", "gdb", ddIB};
    case 3: return {255, "Firebird databases (*.fdb)|*.fdb", "fdb", ddFB};
    default: return {210, "Microsoft Access databases (*.mdb, *.accdb)|*.mdb;*.accdb", "mdb", ddACCESS};
    }
}

} // namespace openfrm_builders

// Collects candidates from whichever source button is checked, offers them in ConStringCombo with
// the first one selected, and moves the dialog to the connection-string source. An empty name, a
// missing file or a missing folder gives no candidates, yet the old list is still cleared and the
// switch still happens.
void TOpenFrm::AliasMakeConStrBtnClick(QObject *Sender)
{
    Q_UNUSED(Sender);
    ConStringCombo->clear();
    QStringList candidates;
    if (DSBtn->isChecked()) {
        // The + operators bind tighter than <<, so each << adds one finished string. The name
        // Sales gives four candidates: DSN=Sales; then Sales alone, then Extended
        // Properties="DSN=Sales;" and last Provider=MSDASQL.1;Data Source=Sales;.
        const QString name = PathEdit->currentText();
        if (!name.isEmpty())
            candidates << QStringLiteral("DSN=") + name + QLatin1Char(';') << name
                       << QStringLiteral("Extended Properties=\"DSN=") + name + QStringLiteral(";\"")
                       << QStringLiteral("Provider=MSDASQL.1;Data Source=") + name + QLatin1Char(';');
    } else if (FileBtn->isChecked()) {
        const QString file = FileCombo->currentText().trimmed();
        // An empty path, a folder and a file that does not exist all fail this test, so
        // GetConnectionStringForFile is asked only about a file that is there.
        if (QFileInfo(file).isFile()) {
            TStringList alternatives;
            QString driver, connectionString, password, user;
            // Only the alternatives and the single connection string are used here; the driver,
            // password and user outputs are dropped. The single string counts only when the list
            // of alternatives came back empty.
            GetConnectionStringForFile(file, &alternatives, driver, connectionString, password, user);
            candidates = alternatives.ToStringList();
            if (candidates.isEmpty() && !connectionString.isEmpty())
                candidates << connectionString;
        }
    } else if (FolderBtn->isChecked()) {
        const QString f = FolderCombo->currentText().trimmed();
        if (QFileInfo(f).isDir()) {
            // The cases follow the item order of DrvCombo, so reordering its items means
            // reordering these cases. Index 0, and -1 when nothing is selected, fall to the dBase
            // strings under default.
            switch (DrvCombo->currentIndex()) {
            case 1:
                candidates << QStringLiteral("Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir=") + f
                                  + QStringLiteral(";Extensions=asc,csv,tab,txt;")
                           << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + f
                                  + QStringLiteral(";Extended Properties=text;")
                           << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + f
                                  + QStringLiteral(";Extended Properties=\"text;HDR=Yes;FMT=Delimited\";");
                break;
            case 2:
                candidates << QStringLiteral("Driver={Microsoft Paradox Driver (*.db )};DriverID=26;DefaultDir=") + f
                                  + QLatin1Char(';')
                           << QStringLiteral("Driver={Microsoft Paradox Driver (*.db )};DriverID=538;FIL=Paradox "
                                             "5.x;DefaultDir=")
                                  + f + QStringLiteral(";Dbq=") + f + QLatin1Char(';')
                           << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + f
                                  + QStringLiteral(";Extended Properties=Paradox 5.x;");
                break;
            case 3:
                // The folder is part of the quoted Extended Properties value here, not a Data
                // Source, so the closing quote has to come after the folder.
                candidates << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"Lotus "
                                             "WJ2;DATABASE=")
                                  + f + QStringLiteral("\";");
                break;
            case 4:
                candidates << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"Lotus "
                                             "WK1;DATABASE=")
                                  + f + QStringLiteral("\";");
                break;
            default:
                candidates << QStringLiteral("Driver={Microsoft dBase Driver (*.dbf)};DriverID=277;DefaultDir=") + f
                                  + QLatin1Char(';')
                           << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + f
                                  + QStringLiteral(";Extended Properties=dBase IV;");
                // This string is offered only where VFPOLEDB is among the listed OLE DB providers;
                // the other dBase candidates are added without such a test.
                if (AdoProviderRegistry().OleDbProviders.contains(QStringLiteral("VFPOLEDB"), Qt::CaseInsensitive))
                    candidates << QStringLiteral("Provider=VFPOLEDB.1;Data Source=") + f + QLatin1Char(';');
                break;
            }
        }
    }
    if (!candidates.isEmpty()) {
        ConStringCombo->addItems(candidates);
        ConStringCombo->setCurrentIndex(0);
    }
    // In Qt setChecked emits no clicked signal, so the click handler is called by hand, with
    // ConStringBtn as the sender, to let the form follow the new source.
    ConStringBtn->setChecked(true);
    DSBtnClick(ConStringBtn);
}

// Lets the user edit the current connection string in a plain input dialog. The drop-down
// candidates are discarded first, and they stay discarded even when the dialog is cancelled; only
// the text itself is kept.
void TOpenFrm::ConStringComboBtnClick()
{
    // No data-link editor exists here: the text is edited as it stands.
    ConStringCombo->setFocus();
    // Taken before clear(), which empties the edit line of an editable combo box along with its
    // items.
    QString text = ConStringCombo->currentText();
    ConStringCombo->clear();
    ConStringCombo->setEditText(text);
    // The dialog edits the local copy. On cancel the combo already shows the former text again, so
    // there is nothing to undo.
    if (!ShowEnterValueDialog(openfrm_builders::lng(20014, "Connection string builder"),
                              openfrm_builders::lng(20008, "Connection string:"), text, this))
        return;
    ConStringCombo->setEditText(text);
    ConStringCombo->lineEdit()->selectAll();
    PathEditChange(ConStringCombo);
}

// Picks the SQLite library for a new database without asking: first the VendorLib value of the
// grid, then the value in the current grid row, then the system default. An empty result means
// none was acceptable, and CreateDbBtnClick then asks the user.
QString TOpenFrm::SQLiteVendorLib()
{
    // The user's own choice in the grid; what a registered connection
    // brought in is not the user's.
    const auto own = [this](const QString &path) {
        // Two conditions must hold: IsDefaultVendorLib accepts the path for SQLite, and the path
        // differs from m_foreignVendorLib. An empty m_foreignVendorLib excludes nothing. The
        // comparison is an exact string match.
        return IsDefaultVendorLib(ddSQLite, path) && (m_foreignVendorLib.isEmpty() || path != m_foreignVendorLib);
    };
    const QString named = GridValue(QStringLiteral("VendorLib"));
    if (own(named))
        return named;
    // The current row may hold any parameter, so its value passes the same test before it is taken
    // as a library. The bounds check covers an empty grid and a grid without a current row.
    const int row = grdConParams->Row();
    if (row >= 0 && row < grdConParams->RowCount()) {
        const QString current = grdConParams->Cells(1, row).trimmed();
        if (own(current))
            return current;
    }
    // The registered connections come from a workspace file, which may be
    // someone else's: their libraries are not taken. The system's own
    // library is, where it has one.
    const QString system = GetDefaultVendorLibPath(ddSQLite);
    return IsDefaultVendorLib(ddSQLite, system) ? system : QString();
}

// Creates a blank database for the driver now set in the form: it asks for the file name, finds a
// client library if the driver is SQLite, and leaves the creation and the filling of the form to
// CreateBlankDatabase.
void TOpenFrm::CreateDbBtnClick()
{
    // Has to run before the driver is read, since DBDriver() is taken from the attributes it
    // builds.
    BuildConnectionAttrs();
    const TDBDrv drv = aConnectionAttrs->DBDriver();
    TWZSaveDialog *dialog = SaveDialog();
    dialog->Title.clear();
    switch (drv) {
    case ddACCESS:
        dialog->Filter = openfrm_builders::lng(210, "Microsoft Access databases (*.mdb, *.accdb)|*.mdb;*.accdb");
        dialog->DefaultExt = QStringLiteral("mdb");
        break;
    case ddIB:
        dialog->Filter = openfrm_builders::lng(209, "Interbase databases (*.gdb, *.ib)|*.gdb;*.ib");
        dialog->DefaultExt = QStringLiteral("gdb");
        break;
    case ddFB:
        dialog->Filter = openfrm_builders::lng(255, "Firebird databases (*.fdb)|*.fdb");
        dialog->DefaultExt = QStringLiteral("fdb");
        break;
    // SQLite lands here with the remaining drivers: the filter shows all files and no default
    // extension is set.
    default:
        dialog->Filter = openfrm_builders::lng(204, "All files (*.*)|*.*");
        dialog->DefaultExt.clear();
        break;
    }
    dialog->FilterIndex = 1;
    dialog->FileName.clear();
    if (!dialog->Execute())
        return;
    const QString file = dialog->FileName;
    NoteChosenFile(file);
    QString library;
    if (drv == ddSQLite) {
        // Only SQLite needs a library path here; for the other drivers it stays empty. If the user
        // gives none when asked, the method ends before anything is created.
        library = SQLiteVendorLib();
        if (library.isEmpty()) {
            library = ChooseVendorLibrary(QStringLiteral("SQLite"));
            if (library.isEmpty())
                return;
            // The answer is stored in the settings only when the user had to be asked, not when
            // SQLiteVendorLib found a library.
            MainSettings().VendorPathSQLite = library;
        }
    }
    CreateBlankDatabase(file, drv, library);
}

// Handles the blank-file menu, where the tag decides the file type. A data link needs its
// connection string before the file name is asked for, so giving up at either question leaves no
// file behind.
void TOpenFrm::NAccessClick(int Tag)
{
    FileCombo->setFocus();
    const openfrm_builders::BlankFileKind kind = openfrm_builders::blankFileKind(Tag);
    QString connectionString;
    if (Tag == 1) {
        bool answered = false;
        // A handler supplied through the context takes precedence; the plain input dialog is used
        // only when there is none.
        if (m_context.GetUserADOConnectionString)
            answered = m_context.GetUserADOConnectionString(connectionString);
        else
            answered = ShowEnterValueDialog(openfrm_builders::lng(20014, "Connection string builder"),
                                            openfrm_builders::lng(20008, "Connection string:"), connectionString, this);
        if (!answered)
            return;
    }
    TWZSaveDialog *dialog = SaveDialog();
    dialog->Title.clear();
    dialog->Filter = openfrm_builders::lng(kind.filterId, kind.filter);
    dialog->DefaultExt = QString::fromLatin1(kind.defaultExt);
    dialog->FilterIndex = 1;
    dialog->FileName.clear();
    if (!dialog->Execute())
        return;
    QString file = dialog->FileName;
    // Adds the extension only when the name has none: with tag 3, sales becomes sales.fdb while
    // sales.old stays as typed. This comes before NoteChosenFile so that the noted name is the one
    // created.
    if (QFileInfo(file).suffix().isEmpty())
        file += QLatin1Char('.') + dialog->DefaultExt;
    NoteChosenFile(file);
    if (Tag == 1) {
        try {
            WriteUdlFile(file, connectionString);
        } catch (const Exception &) {
            ShowErrorMessage(
                openfrm_builders::lng(176, "Unable to create file '%s'.").replace(QLatin1String("%s"), file));
        }
        return;
    }
    CreateBlankDatabase(file, kind.drv, QString());
}

// Creates the file through the routine for the driver, then puts its path into the form: into
// FileCombo when the radio panel is shown, otherwise into the parameter grid. It returns true once
// the database exists, even if the grid had no row to fill. A failure is reported here, so callers
// need not show a message.
bool TOpenFrm::CreateBlankDatabase(const QString &FileName, TDBDrv Driver, const QString &VendorLib)
{
    QString userName, password;
    bool savePassword = false;
    bool cancelled = false;
    // The login question; a cancelled one creates nothing and says nothing.
    const TOnGetConnectionParamsEvent login =
        [this, &cancelled](QObject *Sender, QObject *DBObj, const QString &DBDescr, TDbEngine DBE, TDBDrv Drv,
                           TDbKind Dnt, const QString &DBServer, const QString &DBName, const QString &LastError,
                           bool NeedRelog, bool AllowSave, QString &UserName, QString &Password, bool &Save,
                           bool &Cancelled) {
            if (m_context.GetConnectionParams) {
                m_context.GetConnectionParams(Sender, DBObj, DBDescr, DBE, Drv, Dnt, DBServer, DBName, LastError,
                                              NeedRelog, AllowSave, UserName, Password, Save, Cancelled);
            } else {
                TLoginValues values;
                values.Database = DBDescr.isEmpty() ? DBName : DBDescr;
                values.LastError = LastError;
                values.UserName = UserName;
                values.SavePassword = Save;
                Cancelled = !ShowLoginDialog(values, this);
                if (!Cancelled) {
                    UserName = values.UserName;
                    Password = values.Password;
                    Save = values.SavePassword;
                }
            }
            // Copies the answer out to the method, which is how a cancelled login is later told
            // apart from a real failure.
            cancelled = Cancelled;
        };
    bool created = false;
    try {
        switch (Driver) {
        case ddACCESS: {
            QString file = FileName;
            created = CreateAccessDatabase(file, QString(), false, false);
            break;
        }
        case ddIB: created = CreateInterBaseDatabase(FileName, userName, password, savePassword, login); break;
        case ddFB: created = CreateFirebirdDatabase(FileName, userName, password, savePassword, login); break;
        case ddSQLite: created = CreateSQLiteDatabase(FileName, VendorLib); break;
        // A driver without a creation routine leaves created false and so ends in the error
        // message below.
        default: break;
        }
    } catch (const Exception &) {
        // The reason is the driver's; the user is told the file was not made.
        created = false;
    }
    if (!created) {
        if (!cancelled)
            ShowErrorMessage(
                openfrm_builders::lng(176, "Unable to create file '%s'.").replace(QLatin1String("%s"), FileName));
        return false;
    }
    if (RadioPanelShown()) {
        FileCombo->setEditText(FileName);
        PathEditChange(FileCombo);
        return true;
    }
    if (grdConParams->RowCount() == 0)
        return true;
    bool written = false;
    // Writes a value only if the grid has a row for that key, and records that something changed.
    // Missing rows are skipped, not added.
    const auto write = [&](const char *key, const QString &value) {
        const int row = GridRowOf(QLatin1String(key));
        if (row >= 0) {
            grdConParams->SetCells(1, row, value);
            written = true;
        }
    };
    // The open cell editor is closed first, so that it is not left showing an old value over a
    // cell written below.
    grdConParams->HideEditor();
    write("Database", FileName);
    if (!userName.isEmpty())
        write("User_Name", userName);
    // The password reaches the grid only when the user also chose to save it; the user name needs
    // no such consent.
    if (!password.isEmpty() && savePassword)
        write("Password", password);
    if (!VendorLib.isEmpty())
        write("VendorLib", VendorLib);
    // Called once after all the cells are written, so the form reacts to the complete set of
    // values and not to a half-filled grid.
    if (written)
        GridEdited();
    return true;
}

} // namespace tabulix
