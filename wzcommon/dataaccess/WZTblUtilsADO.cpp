/*
 * Opens an ADO connection for a set of connection attributes: a data source, a file, a folder of
 * tables or a ready-made connection string. OpenADOConnection builds one TOpener for the call, and
 * its Run method reads the description, looks for a registered entry, builds a string, tries it,
 * asks the caller's handlers when that fails, and finally writes the outcome to the attributes and
 * the list. The steps share their state through members, chiefly the string as built, the string
 * in force, the list index and the connection object. Their order matters: the origin is settled
 * before a string is tried, and the attributes are completed before they are copied into the list
 * entry. A connection created during the call is deleted again when the call fails, is cancelled
 * or raises.
 */
#include "wzcommon/dataaccess/WZTblUtilsADO.h"

#include "platform/data/AdoConnection.h"
#include "platform/data/AdoConnectionString.h"
#include "platform/data/AdoTranslator.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IgnoreErrors.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"

#include <QFileInfo>

namespace tabulix {

namespace {

// Shown when neither a file's extension nor the folder's format leads to a connection string, and
// when there is no handler to ask for a driver.
const QString kFormatNotFound = QStringLiteral("ConErr-00001: Format not found.");

// One ODBC desktop driver: its name goes between the braces of "Driver={...}", its id into
// "DriverID=", and its format is the extension that stands for it in this code. An empty id leaves
// the DriverID key out.
struct TDesktopDriver {
    const char *name;
    const char *id;
    const char *format;
};

// folderFormats picks rows 0, 2 and 3 by position, so a row added or moved here means changing the
// indexes there too.
const TDesktopDriver kDesktopDrivers[] = {
    {"Microsoft dBase Driver (*.dbf)", "277", ".dbf"},
    {"Microsoft Access dBASE Driver (*.dbf, *.ndx, *.mdx)", "277", ".dbf"},
    {"Microsoft Paradox Driver (*.db )", "26", ".db"},
    {"Microsoft Text Driver (*.txt; *.csv)", "", ".txt"},
    {"Microsoft Access Text Driver (*.txt, *.csv)", "", ".txt"},
};

// Compares exactly, letter case included, which is why file extensions are lower-cased before they
// are passed in.
bool oneOf(const QString &value, std::initializer_list<const char *> list)
{
    for (const char *item : list)
        if (value == QLatin1String(item))
            return true;
    return false;
}

// True when the folder can be read by a row of kDesktopDrivers. Either argument is enough: an
// empty format with ddPDOX qualifies, and so does ".db" with an unknown driver.
bool isStandardFolderFormat(const QString &format, TDBDrv drv)
{
    return oneOf(format, {".dbf", ".db", ".txt"}) || drv == ddDBASE || drv == ddPDOX || drv == ddASCII || drv == ddTXT
           || drv == ddCSV;
}

// ";PASSWORD=" and ";PWD=" exchanged, for providers that know only one.
bool hasPasswordKey(const QString &cs)
{
    // The key counts when a semicolon precedes it and something stands before that: "DSN=a;PWD=x"
    // matches, while a string that begins with "PWD=" does not.
    return cs.indexOf(QLatin1String(";PASSWORD="), 1, Qt::CaseInsensitive) > 0
           || cs.indexOf(QLatin1String(";PWD="), 1, Qt::CaseInsensitive) > 0;
}

// Turns "DSN=a;PWD=x" into "DSN=a;PASSWORD=x" and back on a second call. When both keys occur,
// PASSWORD is the one replaced. The key is found in either letter case and written in capitals.
QString swapPasswordKey(QString cs)
{
    if (cs.contains(QLatin1String(";PASSWORD="), Qt::CaseInsensitive))
        cs.replace(QLatin1String(";PASSWORD="), QLatin1String(";PWD="), Qt::CaseInsensitive);
    else
        cs.replace(QLatin1String(";PWD="), QLatin1String(";PASSWORD="), Qt::CaseInsensitive);
    return cs;
}

// The extension a data source's driver name announces: "(*.dbf)" gives
// ".dbf". Only the desktop formats are kept.
QString formatFromDriverName(const QString &driverName)
{
    // The marker is four characters long, so at + 4 is the first letter after the dot. "Microsoft
    // Paradox Driver (*.db )" yields ".db" because the blank ends the loop, and "(*.txt; *.csv)"
    // yields ".txt", the first extension listed.
    const qsizetype at = driverName.indexOf(QLatin1String(" (*."));
    if (at < 0)
        return {};
    QString ext = QStringLiteral(".");
    for (qsizetype i = at + 4; i < driverName.size() && driverName[i].isLetterOrNumber(); ++i)
        ext += driverName[i].toLower();
    // An extension outside these four is dropped, so a name with "(*.mdb)" gives an empty format.
    return oneOf(ext, {".txt", ".db", ".dbf", ".xls"}) ? ext : QString();
}

// "10.50.1600" gives 10. Text without a dot, with a leading dot or with something other than a
// number before the dot gives 0, the same value as an unknown version.
int majorVersion(const QString &version)
{
    const qsizetype dot = version.indexOf(u'.');
    if (dot < 1)
        return 0;
    bool ok = false;
    const int major = version.left(dot).toInt(&ok);
    return ok ? major : 0;
}

// Carries out a single opening. It holds references to the caller's variables, so user, password,
// index and connection object change for the caller while it runs, and it must not outlive the
// call that built it.
class TOpener {
public:
    // The origin and the use of a saved password are worked out here, from the attributes as the
    // caller gave them, because findSavedConnection may later overwrite those attributes with an
    // entry's.
    TOpener(QObject *obj, QObject *&dbObj, const TOnGetConnectionParamsEvent &onParams,
            const TOnGetADODriverEvent &onDriver, const TOnGetADOConnectionStringEvent &onConString, QObject *owner,
            TDBConnectionInfoList *list, TConnectionAttrs &attrs, bool moveToTop, bool needCreate, bool needRelog,
            QString &user, QString &password, int &index, QString &dbNameArg, QString &errorMsg,
            TConnectionOrigin origin)
        : Obj(obj), DBObj(dbObj), OnParams(onParams), OnDriver(onDriver), OnConString(onConString), Owner(owner),
          DBList(list), Attrs(attrs), MoveToTop(moveToTop), NeedCreate(needCreate), NeedRelog(needRelog), User(user),
          Password(password), Index(index), DBNameArg(dbNameArg), ErrorMsg(errorMsg),
          Origin(EffectiveOrigin(attrs, origin)), SavedPassword(SavedPasswordUse(attrs, list))
    {
    }

    bool Run();
    // After an exception: nothing created here outlives the call.
    void Abort() { freeCreated(); }

private:
    QObject *Obj;
    QObject *&DBObj;
    const TOnGetConnectionParamsEvent &OnParams;
    const TOnGetADODriverEvent &OnDriver;
    const TOnGetADOConnectionStringEvent &OnConString;
    QObject *Owner;
    TDBConnectionInfoList *DBList;
    TConnectionAttrs &Attrs;
    bool MoveToTop, NeedCreate, NeedRelog;
    QString &User;
    QString &Password;
    int &Index;
    QString &DBNameArg;
    QString &ErrorMsg;
    TConnectionOrigin Origin;
    // The origin connection strings are checked with (OriginAfterLookup).
    TConnectionOrigin CheckOrigin = coUserInput;
    // What the description's own saved password may do (SavedPasswordUse).
    const TSavedPasswordUse SavedPassword;
    // A saved password that may not go where the string points: no attempt
    // without it, the user is asked or the opening fails saying why.
    bool withheld = false;

    // The user name as it stood before the login question. registerConnection compares it with the
    // final one to see whether a repeated login was made as somebody else.
    QString rememberedUser;
    // The name a new entry is registered under when a document's description
    // borrows the name of a registered database that points elsewhere.
    QString registerName;
    // base is the string as built, before the login is merged in; inForce is the one to try next
    // or the one that connected. lastError keeps the message of the first attempts for the first
    // question to the user.
    QString connName, dbText, format, ext, driverName, base, inForce, lastError;
    TDBDrv drv = ddUnknown;
    TDbKind kind = dntUnknown;
    // Other ways to write the string for the same database, tried in order when the first one
    // fails.
    TStringList candidates;
    // May belong to the caller or to a list entry; createdHere tells whether this object has to
    // delete it on failure.
    TADOConnection *conn = nullptr;
    bool fromDataLink = false;
    // keep makes the string in force the stored one, in place of the string the connection
    // reports. passwordFromTemp marks a password that an entry held without saving it, so that it
    // is not saved by default.
    bool createdHere = false, xmlMode = false, keep = false, passwordFromTemp = false, saveDBPassword = false;
    // Position of the folder's format in the list of known formats, handed to the driver question;
    // -1 when there is none.
    int listIndex = -1;

    // Looked up afresh at each use because Index changes during the opening and comes from the
    // caller, so it may lie outside the list. An entry of another database interface gives null.
    TDBConnectionInfo *adoEntry() const
    {
        if (!DBList || Index < 0 || Index >= DBList->Count())
            return nullptr;
        TDBConnectionInfo *e = DBList->GetItem(Index);
        return e->DBInterface() == grwADO ? e : nullptr;
    }
    // The cast gives null both when the entry has no connection object and when it holds one of
    // another class.
    TADOConnection *liveConnection(TDBConnectionInfo *e) const
    {
        return e ? qobject_cast<TADOConnection *>(e->ConnectionObjects()->Connection()) : nullptr;
    }
    QString withCredentials(const QString &cs) const
    {
        QString out;
        SetConnectionStringCredentials(cs, User, Password, out, true, true);
        return out;
    }
    // Without a login the string is returned untouched rather than rewritten with empty
    // credentials.
    QString withCredentialsIfGiven(const QString &cs) const
    {
        return User.isEmpty() && Password.isEmpty() ? cs : withCredentials(cs);
    }
    QString nameToRegister() const { return registerName.isEmpty() ? connName : registerName; }
    // Assigns and connects; the message of a failure goes to `error`. A
    // string refused for its origin raises: the opening ends there.
    bool tryOpen(const QString &cs, QString &error)
    {
        conn->SetConnectionString(cs);
        // Stands outside the try block so that a refusal is not taken for an ordinary failure,
        // which callers answer with the next candidate.
        CheckAdoConnectionString(cs, CheckOrigin);
        // A document's text reaches the driver manager only as written anew.
        const bool outside = AdoStringIsOutsideInput(cs, CheckOrigin);
        // Both branches set the writer, because a connection object handed in or reused may still
        // carry one from an earlier opening.
        if (outside)
            conn->SetOdbcTextWriter(
                [](const QString &odbcText) { return DocumentOdbcConnectText(odbcText, SystemOdbcRegistry()); });
        else
            conn->SetOdbcTextWriter(nullptr);
        // Whoever gave it, a text that would load the SQLite ODBC driver opens
        // its file through the program's own driver; a document's read-only.
        conn->SetSQLiteRoute(
            [](const QString &odbcText) { return SQLiteFileOfOdbcText(odbcText, SystemOdbcRegistry()); });
        conn->SQLiteReadOnly = outside;
        try {
            conn->Open();
            return true;
        } catch (const EConnectionRefused &) {
            // No retry and no login question can change the refusal.
            throw;
        } catch (const Exception &e) {
            // Written on failure alone; after a success the text keeps its old value, so callers
            // have to test the result and not the message.
            error = e.message();
            return false;
        }
    }
    // The ODBC driver the string in force names when this machine lacks it
    // and the driver manager, not the driver, refused the attempt.
    QString missingDriver(const QString &error) const
    {
        // unixODBC puts this tag on messages of the manager itself. Without it the message is not
        // taken as a sign of a missing driver.
        if (!error.contains(QLatin1String("[Driver Manager]")))
            return {};
        try {
            const TAdoTarget target = TranslateAdoConnectionString(inForce);
            return target.Kind == atkOdbc ? MissingODBCDriver(target.OdbcString) : QString();
            // Ignored: a string the translator refuses names no driver to look for;
            // its own error is what the attempt reported.
        } catch (const Exception &) {
            return {};
        }
    }
    // Each candidate in turn until one connects; the string in force follows
    // a candidate that connects and stays otherwise.
    bool tryCandidates(bool credentials, QString *lastFailure)
    {
        QString error;
        for (qsizetype i = 0; i < candidates.Count(); ++i) {
            // The login is merged into a copy, so the candidate list stays as built and can be run
            // again with another user.
            const QString cs = credentials ? withCredentialsIfGiven(candidates[i]) : candidates[i];
            if (tryOpen(cs, error)) {
                inForce = cs;
                return true;
            }
        }
        // Receives the message of the last candidate tried, or an empty text if the list was
        // empty. Passing null lets the caller keep the message it already has.
        if (lastFailure)
            *lastFailure = error;
        // Otherwise the connection would be left with the last candidate that failed.
        conn->SetConnectionString(inForce);
        return false;
    }
    // Leaves a connection of the caller or of a list entry alone. DBObj is cleared too, so that
    // the caller is not left with a pointer to the deleted object, and a second call does nothing.
    void freeCreated()
    {
        if (createdHere) {
            delete conn;
            conn = nullptr;
            createdHere = false;
            DBObj = nullptr;
        }
    }
    // Returns false so that a step can end the whole opening with "return fail(...)".
    bool fail(const QString &message)
    {
        freeCreated();
        ErrorMsg = message;
        return false;
    }
    bool cancel()
    {
        if (conn)
            conn->Close();
        // The empty message is how a caller tells a cancelled opening from a failed one.
        return fail(QString());
    }
    // XML mode works without a connection object: the opening then succeeds with DBObj null, and
    // the list entry is registered without a connection.
    void startXmlMode()
    {
        freeCreated();
        // A connection that was handed in is let go here but not deleted; freeCreated has dealt
        // with one made during this call.
        conn = nullptr;
        DBObj = nullptr;
        xmlMode = true;
        drv = ddXML;
        driverName = QStringLiteral("XML");
        if (DBList) {
            for (int i = 0; i < DBList->Count(); ++i) {
                TDBConnectionInfo *e = DBList->GetItem(i);
                if (e->DBInterface() == grwADO && e->Name().compare(dbText, Qt::CaseInsensitive) == 0
                    && e->DBDriverString() == QLatin1String("XML") && e->DBDriver() == ddXML) {
                    // An entry already registered for this XML folder is used again, which keeps
                    // registerConnection from adding a second one.
                    Index = i;
                    break;
                }
            }
        }
    }

    void readDescription();
    void findSavedConnection();
    void takeOverEntry();
    void takeOverSavedPassword();
    bool buildConnectionString(bool &folder);
    bool folderFormats();
    void firstAttempt();
    bool interactiveLoop();
    void complete();
    void registerConnection();
};

void TOpener::readDescription()
{
    connName = Attrs.Name();
    dbText = Attrs.DBName();
    drv = Attrs.DBDriver();
    kind = Attrs.DBKind();
    format = Attrs.GetParamValue(cprSpecificFormat);
    // A user name or password passed by the caller outranks the one in the description.
    if (User.isEmpty())
        User = Attrs.User_Name();
    if (Password.isEmpty())
        Password = Attrs.Password();
    // These extensions share the text driver, so they are folded into the one spelling the later
    // comparisons use.
    if (oneOf(format.toLower(), {".csv", ".tab", ".asc"}))
        format = QStringLiteral(".txt");

    ExtractDbKindPrefix(dbText, kind);
    // buildConnectionString looks at DBNameArg first, so a ready-made string placed here is taken
    // as it is.
    if (kind == dntConString && !dbText.isEmpty())
        DBNameArg = dbText;
    const QFileInfo info(dbText);
    // Taken from the last dot and lower-cased: "Sales.DBF" gives ".dbf", and a name without a
    // suffix gives an empty text.
    ext = info.suffix().isEmpty() ? QString() : u'.' + info.suffix().toLower();
    // What a data-link file says is outside input, whoever named the file.
    fromDataLink = IsDataLinkReference(DBNameArg.trimmed()) || IsDataLinkReference(dbText.trimmed())
                   || ext == QLatin1String(".udl");
    // Has to be set before findSavedConnection runs, since that decides by the origin what a
    // registered entry may give.
    if (fromDataLink)
        Origin = coDocument;
    // A directory described as a file is treated as a folder; a file that merely lacks an
    // extension keeps its kind.
    if (kind == dntFile && ext.isEmpty() && !info.isFile() && info.isDir())
        kind = dntFolder;

    if (kind == dntUnknown || (kind == dntFile && info.isFile())) {
        // For these formats the folder is the database and the files are its tables.
        // "/data/sales.dbf" becomes the folder "/data" with ddDBASE, while ext goes on holding
        // ".dbf".
        if (oneOf(ext, {".txt", ".csv", ".asc", ".tab", ".wj2", ".wk1", ".dbf", ".db"})) {
            dbText = info.path();
            kind = dntFolder;
            drv = ext == QLatin1String(".dbf") ? ddDBASE : ext == QLatin1String(".db") ? ddPDOX : ddTXT;
        } else if (drv == ddBdeStd || drv == ddUnknown) {
            TDBDrv byExt = ddUnknown;
            if (oneOf(ext, {".htm", ".html"}))
                byExt = ddHTML;
            else if (oneOf(ext, {".mdb", ".accdb"}))
                byExt = ddACCESS;
            else if (oneOf(ext, {".ib", ".gdb"}))
                byExt = ddIB;
            else if (oneOf(ext, {".xls", ".xlsx", ".xlsm", ".xlsb"}))
                byExt = ddExcel;
            else if (ext == QLatin1String(".dbc"))
                byExt = ddVFoxPro;
            else if (ext == QLatin1String(".fdb"))
                byExt = ddFB;
            else if (ext == QLatin1String(".sdf"))
                byExt = ddMSSQLCE;
            if (byExt != ddUnknown) {
                drv = byExt;
                if (!info.exists())
                    dbText = info.absoluteFilePath();
            }
        }
    }
}

// Looks for a registered entry by the caller's index, then by name, then by comparing attributes.
// Afterwards Index is that entry or -1, DBObj may hold its live connection, and Attrs may have
// been replaced by the entry's attributes.
void TOpener::findSavedConnection()
{
    if (!DBList || DBList->Count() == 0)
        return;
    if (Index < 0 && !connName.isEmpty())
        Index = DBList->IndexOfName(connName);
    if (Index >= 0 && Index < DBList->Count()
        && !MayUseSavedConnection(*DBList->GetItem(Index)->ConnectionAttrs(), Attrs, Origin)) {
        // A document's description that borrows a registered name but points
        // elsewhere gets nothing of that entry and does not replace it.
        Index = -1;
        if (!connName.isEmpty() && DBList->IndexOfName(connName) >= 0)
            registerName = DBList->GetUniqueDescr(ddUnknown, connName);
    }
    if (Index < 0) {
        // A description that was changed is not matched by its attributes; it can still be found
        // by index or name.
        if (!Attrs.Modified()) {
            TDBConnectionInfo *found = nullptr;
            QObject *live = nullptr;
            int foundIndex = -1;
            // A document's name decides nothing: only the place it points at.
            TConnectionAttrs nameless;
            if (Origin == coDocument) {
                nameless.Assign(&Attrs);
                nameless.DeleteParam(cprName);
            }
            DBList->FindByAttrs(Origin == coDocument ? nameless : Attrs, false, false, found, foundIndex, live);
            if (found && !MayUseSavedConnection(*found->ConnectionAttrs(), Attrs, Origin))
                found = nullptr;
            if (found) {
                Index = foundIndex;
                // With a live object here, Run uses that connection and creates no new one.
                if (live)
                    DBObj = live;
                // Removed before the merge below, so that this parameter is not carried into the
                // registered entry.
                Attrs.DeleteParam(cprTemporary);
                if (Origin == coDocument) {
                    // Matched by the place alone: the document keeps its
                    // own name and adds nothing to the entry.
                    const TConnectionAttr *name = Attrs.AttrByParam(cprName);
                    const QString own = name ? name->Value() : QString();
                    Attrs.Assign(found->ConnectionAttrs());
                    if (name)
                        Attrs.SetParamValue(cprName, own);
                    else
                        Attrs.DeleteParam(cprName);
                } else {
                    // The entry first takes what the description adds, then the description
                    // becomes a copy of the result. The other way round, the additions would be
                    // lost.
                    found->ConnectionAttrs()->MergeFrom(Attrs);
                    Attrs.Assign(found->ConnectionAttrs());
                }
                auto *ado = qobject_cast<TADOConnection *>(live);
                // An open connection is used as it is, so the format and login reported to the
                // caller have to be the ones it was opened with.
                if (ado && ado->Connected()) {
                    format = GetConnectionStringDriverName(found->ConnectionString());
                    User = found->User_Name();
                    Password = found->Password();
                }
            }
        }
        if (connName.isEmpty() && Index < 0) {
            // A document without a name keeps none; only its entry gets one.
            if (Origin == coDocument)
                registerName = DBList->GetUniqueDescr(ddUnknown, QString());
            else
                Attrs.SetParamValue(cprName, DBList->GetUniqueDescr(ddUnknown, QString()));
        }
        // What follows is for an entry reached by index or name; one matched by its attributes has
        // been handled above.
        return;
    }
    TDBConnectionInfo *entry = DBList->GetItem(Index);
    TADOConnection *live = entry->DBInterface() == grwADO ? liveConnection(entry) : nullptr;
    if (live) {
        // The top of the list is its last position: in a list of four, index 1 moves to index 3.
        // Index follows the move so that later steps reach the same entry.
        if (MoveToTop && Index < DBList->Count() - 1) {
            DBList->MoveItem(Index, DBList->Count() - 1);
            Index = DBList->Count() - 1;
            entry = DBList->GetItem(Index);
            entry->ConnectionObjects()->SetConnection(live);
        }
        DBObj = live;
        if (live->Connected())
            format = GetConnectionStringDriverName(entry->ConnectionString());
    }
    // A document adds nothing to a registered entry.
    if (Origin != coDocument)
        entry->ConnectionAttrs()->MergeFrom(Attrs);
    // The values readDescription copied out earlier, such as dbText and drv, are not reread here;
    // takeOverEntry adopts the entry's kind and driver separately.
    Attrs.Assign(entry->ConnectionAttrs());
}

// Lets a new opening start from what the entry already knows: its string, kind, driver and login.
// An Excel entry is passed over, so its string is built anew from the file.
void TOpener::takeOverEntry()
{
    TDBConnectionInfo *entry = adoEntry();
    if (!entry || entry->DBDriverString().toLower().contains(QLatin1String("excel")))
        return;
    const QString entryCs = entry->ConnectionString();
    const bool isDsn = ODBCDataSourceExists(dbText);
    const bool htmlElsewhere = drv == ddHTML && !entryCs.toLower().contains(dbText.toLower());
    // The stored string is skipped when the name is an ODBC data source, which gets its string
    // built from the name, and when an HTML entry's string does not mention the requested file.
    if (!isDsn && !htmlElsewhere) {
        base = entryCs;
        // An XML entry without a string was registered in XML mode, so it is opened the same way
        // again.
        if (base.isEmpty() && entry->DBDriver() == ddXML)
            xmlMode = true;
        const QString lotusType = QStringLiteral("Jet OLEDB:Engine Type=66;");
        if (base.toLower().contains(QLatin1String("lotus"))) {
            const qsizetype at = base.indexOf(lotusType);
            if (at >= 0)
                base.remove(at, lotusType.size());
        }
    }
    kind = entry->DBKind();
    drv = entry->DBDriver();
    if (User.isEmpty())
        User = entry->User_Name();
    // The entry's password goes only with its own user: a document that
    // names another user on the same server does not get it.
    if (Password.isEmpty() && (Origin != coDocument || User == entry->User_Name())) {
        Password = entry->Password();
        if (Password.isEmpty()) {
            // A password the user chose not to save still serves later openings through the entry.
            // The flag keeps it from being saved merely because it worked.
            Password = entry->TempPassword;
            passwordFromTemp = !Password.isEmpty();
        }
    }
}

// Runs after takeOverEntry, so a password from the caller or the entry goes first. When the saved
// one is withheld, the reason becomes lastError and is what the login question shows.
void TOpener::takeOverSavedPassword()
{
    if (!Password.isEmpty())
        return;
    Password = SavedPassword.Password;
    withheld = Password.isEmpty() && !SavedPassword.Withheld.isEmpty();
    if (withheld)
        lastError = SavedPassword.Withheld;
}

// False when the call ends here (ErrorMsg set).
bool TOpener::buildConnectionString(bool &folder)
{
    folder = false;
    // A string passed in outranks the one taken from a registered entry.
    if (!DBNameArg.isEmpty() || kind == dntConString) {
        // A data-link file that cannot be read ends the opening with the
        // reader's message: no login can mend it.
        const QString given = DBNameArg.isEmpty() ? dbText : DBNameArg;
        if (IsDataLinkReference(given.trimmed())) {
            try {
                base = ReadDataLinkInitString(DataLinkPath(given.trimmed()));
            } catch (const Exception &e) {
                return fail(e.message());
            }
        } else {
            base = given;
        }
        driverName = GetConnectionStringDriverName(base);
        // The string's own login fills the gaps; values already known are kept and merged into the
        // string later.
        if (User.isEmpty())
            User = GetConnectionStringUserId(base);
        if (Password.isEmpty())
            Password = GetConnectionStringPassword(base);
        if (kind == dntUnknown && base.toUpper().contains(QLatin1String("DSN=")))
            kind = dntAlias;
        return true;
    }
    if (base.isEmpty() && !xmlMode) {
        const QFileInfo info(dbText);
        // With an unknown kind the data source is tested before folder and file, so a name that
        // fits both is opened as a data source.
        if (kind == dntAlias || (kind == dntUnknown && ODBCDataSourceExists(dbText))) {
            kind = dntAlias;
            const QString dsn = QStringLiteral("DSN=") + OdbcValue(dbText) + u';';
            // A bare name reads as a data source only while nothing in it
            // reads as a key or a separator.
            base = OdbcValue(dbText) == dbText ? dbText : dsn;
            // Three ways to name the same data source, in the order they are tried: plain, wrapped
            // in Extended Properties, and through the MSDASQL provider.
            candidates.Add(dsn);
            // Quoted twice: the name by ODBC rules inside the DSN text, then that whole text by
            // OLE DB rules as one value.
            candidates.Add(QStringLiteral("Extended Properties=") + QuoteOleDbValue(dsn));
            candidates.Add(QStringLiteral("Provider=MSDASQL.1;Data Source=") + OleDbValue(dbText) + u';');
        } else if (kind == dntFolder || (kind == dntUnknown && info.isDir())) {
            kind = dntFolder;
            listIndex = -1;
            // The string is left to folderFormats, since a folder does not tell its format and the
            // user may have to be asked.
            folder = true;
        } else if (kind == dntFile || (kind == dntUnknown && info.isFile())) {
            kind = dntFile;
            if (oneOf(ext, {".mdb", ".xls"})) {
                // An ISAM string is asked for first; if none comes back, the name is cleared and
                // the file is looked up without a preferred driver.
                driverName = QStringLiteral("ISAM");
                GetConnectionStringForFile(dbText, &candidates, driverName, base, Password, User);
                if (base.isEmpty()) {
                    driverName.clear();
                    GetConnectionStringForFile(dbText, &candidates, driverName, base, Password, User);
                }
            } else if (oneOf(ext, {".xlsx", ".xlsb", ".xlsm", ".accdb", ".udl", ".dbc", ".sdf", ".gdb", ".ib", ".fdb",
                                   ".htm", ".html"})) {
                GetConnectionStringForFile(dbText, &candidates, driverName, base, Password, User);
            } else {
                return fail(kFormatNotFound);
            }
        } else {
            // "Driver=X;Database=Y" has a key before its first "=" and a semicolon, so it is read
            // as a connection string; a bare "Sales" is tried as a data source.
            kind = dbText.indexOf(u'=') >= 1 && dbText.contains(u';') ? dntConString : dntAlias;
            base = dbText;
        }
        return true;
    }
    // Reached when the string came from a registered entry or in XML mode, so just the driver name
    // is still to be found.
    driverName = xmlMode && drv == ddXML ? QStringLiteral("XML") : GetConnectionStringDriverName(base);
    return true;
}

// Builds the string for a folder from the format, or from the driver when no format is given, and
// asks OnDriver when neither settles it. False means the opening ended, by failure or
// cancellation.
bool TOpener::folderFormats()
{
    const QString folder = dbText;
    if (!format.isEmpty() && !isStandardFolderFormat(format, drv)) {
        // ".wk1" becomes "Lotus wk1": the dot is cut off before the name is looked up among the
        // ISAM formats.
        if (oneOf(format.toLower(), {".wk1", ".wk3", ".wk4", ".wj2", ".wj3"}))
            format = QStringLiteral("Lotus ") + format.mid(1);
        const QString isam = GetISAMFormatName(false, format);
        if (!isam.isEmpty()) {
            driverName = format = isam;
            base = QStringLiteral("Provider=Microsoft.Jet.OLEDB.") + GetJetVersion() + u';' + format
                   + QStringLiteral(";DATABASE=") + OleDbValue(folder) + u';';
        } else if (format.toLower() == QLatin1String(".xml")) {
            // An installed ODBC driver for XML is preferred; without one the folder is opened in
            // XML mode, with no connection.
            const QString xmlDriver = FindODBCDriver({QStringLiteral("XML")});
            if (!xmlDriver.isEmpty()) {
                driverName = format = xmlDriver;
                base = QStringLiteral("Driver={") + xmlDriver + QStringLiteral("};DefaultDir=") + OdbcValue(folder)
                       + u';';
            } else {
                startXmlMode();
                return true;
            }
        }
        // No string has come out so far. A format given by name, such as "dBASE IV", is turned
        // into its extension here and picked up by the desktop drivers below.
        if (base.isEmpty() && !(drv == ddXML && !conn)) {
            const QString lower = format.toLower();
            if (lower == QLatin1String("text"))
                format = QStringLiteral(".txt");
            else if (lower.startsWith(QLatin1String("dbase")))
                format = QStringLiteral(".dbf");
            else if (lower.startsWith(QLatin1String("paradox")))
                format = QStringLiteral(".db");
            else {
                TStringList known;
                for (int i : {0, 2, 3})
                    known.Add(QLatin1String(kDesktopDrivers[i].name));
                GetISAMFormatList(false, false, known);
                GetISAMFormatList(false, true, known);
                listIndex = -1;
                // The position found is passed to OnDriver, so the order in which this list is
                // filled is part of what the handler relies on.
                for (qsizetype i = 0; i < known.Count(); ++i)
                    if (known[i].compare(format, Qt::CaseInsensitive) == 0) {
                        listIndex = int(i);
                        break;
                    }
                if (listIndex == -1)
                    return fail(kFormatNotFound);
            }
        }
    }
    if (isStandardFolderFormat(format, drv)) {
        // The format decides first, and the driver type steps in when it is empty. ".db" selects
        // row 2 and gives "Driver={Microsoft Paradox Driver (*.db )};DriverID=26;" followed by the
        // folder; whatever matches neither dBase nor Paradox gets the text driver.
        const TDesktopDriver &d = format == QLatin1String(".dbf") || (format.isEmpty() && drv == ddDBASE)
                                      ? kDesktopDrivers[0]
                                  : format == QLatin1String(".db") || (format.isEmpty() && drv == ddPDOX)
                                      ? kDesktopDrivers[2]
                                      : kDesktopDrivers[3];
        driverName = QLatin1String(d.name);
        if (format.isEmpty() || !oneOf(format, {".dbf", ".db", ".txt"}))
            format = QLatin1String(d.format);
        base = QStringLiteral("Driver={") + driverName + QStringLiteral("};");
        if (*d.id)
            base += QStringLiteral("DriverID=") + QLatin1String(d.id) + u';';
        base += QStringLiteral("DefaultDir=") + OdbcValue(folder) + u';';
        if (format == QLatin1String(".txt"))
            base += QStringLiteral("Extensions=asc,csv,tab,txt;");
        return true;
    }
    if (!format.isEmpty() && listIndex == -1)
        return true; // the string built above
    // Left over are folders without a known format and formats known just by their list position;
    // both need the user's choice of a driver.
    if (!OnDriver)
        return fail(kFormatNotFound);
    QString selected;
    bool isJet = false, cancelled = false;
    OnDriver(Obj, listIndex, selected, isJet, cancelled);
    if (cancelled)
        return cancel();
    QString id;
    if (selected.contains(QLatin1String("ODBC:"))) {
        // The driver name starts at position 7 of the handler's answer, here and in the other
        // branch.
        const QString name = selected.mid(7);
        bool desktop = false;
        for (const TDesktopDriver &d : kDesktopDrivers)
            if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) == 0) {
                // The table's spelling replaces the handler's, and the matching id and extension
                // come with it.
                driverName = QLatin1String(d.name);
                id = QLatin1String(d.id);
                format = QLatin1String(d.format);
                desktop = true;
            }
        if (!desktop) {
            driverName = format = name;
            base = QStringLiteral("Driver={") + name + QStringLiteral("};DefaultDir=") + OdbcValue(folder) + u';';
        }
    } else {
        driverName = format = selected.mid(7);
    }
    if (oneOf(format, {".dbf", ".db", ".txt"})) {
        base = QStringLiteral("Driver={") + driverName + QStringLiteral("};");
        if (!id.isEmpty())
            base += QStringLiteral("DriverID=") + id + u';';
        base += QStringLiteral("DefaultDir=") + OdbcValue(folder) + u';';
    } else if (isJet) {
        base = QStringLiteral("Provider=Microsoft.Jet.OLEDB.") + GetJetVersion() + u';' + format
               + QStringLiteral(";DATABASE=") + OleDbValue(folder) + u';';
    }
    if (DBList) {
        // The driver is known only now, so the list is searched again for an entry of the same
        // folder and driver. Its connection, if it has one, takes the place of the new one.
        Index = -1;
        for (int i = 0; i < DBList->Count(); ++i) {
            TDBConnectionInfo *e = DBList->GetItem(i);
            if (e->DBInterface() == grwADO && e->Name().compare(folder, Qt::CaseInsensitive) == 0
                && e->DBDriverString() == driverName) {
                Index = i;
                if (TADOConnection *live = liveConnection(e)) {
                    // conn is overwritten next, so an object created during this call has to be
                    // deleted first or nothing would point to it.
                    if (createdHere)
                        freeCreated();
                    conn = live;
                    DBObj = live;
                    if (live->Connected())
                        format = GetConnectionStringDriverName(e->ConnectionString());
                }
                break;
            }
        }
    }
    return true;
}

// Tries what can be tried without asking: the string with the login, then the login merged in
// anew, the alias candidates or the other password key. It may end unconnected, with the reason in
// lastError.
void TOpener::firstAttempt()
{
    keep = drv == ddHTML || oneOf(ext, {".htm", ".html"});
    const QString lowerBase = base.toLower();
    // Looks for "=" followed by the value: with user "sa" and a string that contains "User ID=sa"
    // nothing is added. The user name is compared without regard to letter case, the password
    // exactly.
    const bool needCredentials = (!User.isEmpty() && !lowerBase.contains(u'=' + User.toLower()))
                                 || (!Password.isEmpty() && !base.contains(u'=' + Password));
    inForce = needCredentials ? withCredentials(base) : base;
    conn->SetConnectionString(inForce);
    // Questions about the login go through the caller's OnParams handler, not through the
    // connection's own prompt.
    conn->LoginPrompt = false;
    if (withheld)
        return;
    // When a new login is wanted, no attempt is made with the known one, so the connection stays
    // closed and the user is asked.
    if (!NeedRelog && !tryOpen(inForce, lastError)) {
        QString alternative = !User.isEmpty() || !Password.isEmpty() ? withCredentials(base) : inForce;
        // Equal strings mean the login was merged in already or there is none, so repeating the
        // same text would gain nothing and another form is looked for.
        if (alternative == inForce) {
            if (kind == dntAlias && candidates.Count() > 0) {
                const bool credentials = !User.isEmpty() || !Password.isEmpty();
                tryCandidates(credentials, nullptr);
            } else if (hasPasswordKey(alternative)) {
                alternative = swapPasswordKey(alternative);
            }
        }
        // Merging credentials may do no more than end the string with a semicolon. "DSN=a" and
        // "DSN=a;" mean the same, so that is not worth a second attempt.
        const bool onlyTrailingSemicolon = alternative.size() == inForce.size() + 1 && alternative.endsWith(u';')
                                           && !inForce.endsWith(u';');
        // Checked again because one of the alias candidates may have connected above.
        if (!conn->Connected() && alternative != inForce && !onlyTrailingSemicolon) {
            if (tryOpen(alternative, lastError)) {
                inForce = alternative;
            } else if (hasPasswordKey(alternative)) {
                const QString swapped = swapPasswordKey(alternative);
                if (tryOpen(swapped, lastError))
                    inForce = swapped;
            }
        }
        if (!conn->Connected())
            conn->SetConnectionString(inForce);
    }
    // The proposed answer to whether the password is saved: yes after a connection made with a
    // password that was not merely a temporary one. The login question can change it.
    saveDBPassword = conn->Connected() && !Password.isEmpty() && !passwordFromTemp;
}

// False when the call ends here.
bool TOpener::interactiveLoop()
{
    rememberedUser = User;
    bool cancelled = false;
    QString shown;
    // For these file types the other strings are tried silently before the user is troubled with a
    // question.
    if ((drv == ddExcel || oneOf(ext, {".xls", ".xlsx", ".xlsb", ".xlsm", ".mdb", ".accdb"}))
        && candidates.Count() >= 2) {
        if (tryCandidates(false, nullptr))
            driverName = oneOf(ext, {".mdb", ".accdb"}) ? QStringLiteral("Microsoft Access") : QStringLiteral("Excel");
    }
    // Goes round until a connection stands, the user cancels, or a branch returns because there is
    // nothing left to ask.
    while (!conn->Connected() && !cancelled) {
        const TDBDrv fromDriver = GetDbDriverFromProvider(driverName);
        const bool fileLike = drv == ddDBASE || drv == ddPDOX || drv == ddASCII || drv == ddTXT || drv == ddHTML
                              || drv == ddLotus || drv == ddExcel || drv == ddCSV || drv == ddVFoxPro
                              || oneOf(ext, {".xls", ".xlsx", ".xlsb", ".xlsm", ".htm", ".html", ".dbc"})
                              || oneOf(format, {".dbf", ".db", ".txt", ".wk1", ".wk3", ".wk4", ".wj2", ".wj3"})
                              || fromDriver == ddDBASE || fromDriver == ddPDOX || fromDriver == ddTXT
                              || fromDriver == ddLotus || fromDriver == ddExcel;
        // For file formats the user is shown the connection string to correct, not a login. A
        // corrected string that fails is dropped, and the next round starts from the string in
        // force again.
        if (fileLike) {
            // The first question shows why the silent attempts failed; later rounds show the
            // message of the latest failure.
            if (shown.isEmpty())
                shown = lastError;
            if (!OnConString)
                return fail(shown);
            QString cs = inForce;
            OnConString(Obj, shown, cs, cancelled);
            if (cancelled)
                return cancel();
            if (tryOpen(cs, shown))
                inForce = cs;
            continue;
        }
        if (kind == dntFolder && drv == ddXML) {
            startXmlMode();
            inForce.clear();
            return true;
        }
        // These tests rely on the order of the TDBDrv values: a value added inside one of the
        // ranges is treated as a type without a login question.
        const bool databaseType = !(drv >= ddDBASE && drv <= ddHTML) && !(drv >= ddLotus && drv <= ddSylk)
                                  && !(drv >= ddWordOLE && drv <= ddFoxPro);
        if (OnParams && databaseType) {
            if (shown.isEmpty())
                shown = lastError;
            // No user name or password brings a missing driver in; the
            // login question would only come back after every answer.
            if (const QString missing = missingDriver(shown); !missing.isEmpty())
                return fail(QStringLiteral("The ODBC driver \"%1\" is not installed on this computer.").arg(missing)
                            + (shown.isEmpty() ? QString() : QStringLiteral("\r\n") + shown));
            OnParams(Obj, conn, connName, grwADO, drv, kind, QString(), dbText, shown, NeedRelog, DBList != nullptr,
                     User, Password, saveDBPassword, cancelled);
            if (cancelled)
                break;
            // Starts from base and not from the last string, so nothing of an earlier answer
            // lingers in it.
            inForce = withCredentialsIfGiven(base);
            QString message;
            // The loop condition sees the open connection and ends the loop.
            if (tryOpen(inForce, message))
                continue;
            // A message about the user name or password means the data source was reached, so
            // other ways of naming it are not tried.
            if (kind == dntAlias && shown.isEmpty() && candidates.Count() > 0
                && !message.contains(QLatin1String("user name")) && !message.contains(QLatin1String("password"))) {
                tryCandidates(true, &shown);
            } else if (hasPasswordKey(inForce)) {
                const QString swapped = swapPasswordKey(inForce);
                if (tryOpen(swapped, shown))
                    inForce = swapped;
                else
                    conn->SetConnectionString(inForce);
            } else {
                shown = message;
            }
            continue;
        }
        return fail(shown.isEmpty() ? lastError : shown);
    }
    if (cancelled)
        return cancel();
    return true;
}

// Settles what is stored about the opened database: driver name, format, kind, final string and
// engine. It must run before registerConnection, which copies these attributes into the entry.
void TOpener::complete()
{
    if (driverName.isEmpty()) {
        driverName = conn ? GetConnectionStringDriverName(conn->ConnectionString()) : QString();
        if (driverName.isEmpty()) {
            driverName = GetConnectionStringDriverName(inForce);
            keep = keep || !driverName.isEmpty();
        }
        if (base.toUpper().contains(QLatin1String("DSN=")))
            kind = dntAlias;
    }
    // A data source is stored by its own string, not by the one the connection reports after
    // opening.
    if (kind == dntAlias)
        keep = true;
    if (kind == dntAlias && format.isEmpty()) {
        QString name = conn ? GetConnectionDriverName(conn->ConnectionString()) : QString();
        if (name.isEmpty()) {
            name = GetConnectionDriverName(inForce);
            keep = true;
        }
        format = formatFromDriverName(name);
    }
    // The connection's own string is taken over when it is at least as long as the one used,
    // unless it carries an empty "Data Source=" value.
    if (!xmlMode && conn && !keep && conn->ConnectionString().size() >= inForce.size() && drv != ddLotus
        && !driverName.toLower().contains(QLatin1String("lotus"))) {
        const QString own = conn->ConnectionString();
        if (!own.contains(QLatin1String("Data Source"), Qt::CaseInsensitive)
            || !GetConnectionStringValue(own, QStringLiteral("Data Source=")).isEmpty())
            inForce = own;
    }
    const QString stored = RemoveConnectionStringPasswords(inForce);
    if (kind == dntConString) {
        const QString named = GetConnectionStringUserId(dbText);
        // The string names another user than the one who logged in, so it is rewritten with the
        // actual user and an empty password. It is copied first because dbText is also the output.
        if (!named.isEmpty() && !User.isEmpty() && named.compare(User, Qt::CaseInsensitive) != 0)
            SetConnectionStringCredentials(QString(dbText), User, QString(), dbText, true, true);
    }
    // Relies on the order of the TDBDrv values: those below ddDBASE are treated as not yet telling
    // the engine.
    if (drv < ddDBASE) {
        if (kind == dntAlias) {
            QString source = dbText;
            // The name may not be a data source itself, for example when it is a whole string;
            // then the name after "DSN=" is looked up.
            if (!ODBCDataSourceExists(dbText) && stored.toUpper().contains(QLatin1String("DSN=")))
                source = GetConnectionStringValue(stored, QStringLiteral("DSN="));
            drv = GetDbDriverFromProvider(GetODBCDataSourceDriver(source));
        } else {
            drv = GetDbDriverFromADOConnection(nullptr, stored);
        }
    }
    if (drv < ddDBASE) {
        if (!driverName.isEmpty()) {
            drv = GetDbDriverFromADOConnection(nullptr, driverName);
        } else if (kind == dntFile) {
            // Throwaway variables take the results, so this lookup does not disturb the login or
            // the string in use.
            QString d, cs, p, u;
            GetConnectionStringForFile(dbText, nullptr, d, cs, p, u);
            drv = GetDbDriverFromADOConnection(nullptr, GetConnectionDriverName(cs));
        }
    }
    Attrs.SetParamValue(cprDatabase, dbText);
    Attrs.SetParamValue(cprDbType, DBDrvToCode(drv));
    Attrs.SetParamValue(cprDbKind, DbKindToName(kind));
    Attrs.SetParamValue(cprConnectionString, stored);
    // An empty user leaves a name already in the attributes as it is.
    if (!User.isEmpty())
        Attrs.SetParamValue(cprUserName, User);
}

// Brings the list in line with the opening: finds, adds or moves the entry, then gives it the
// attributes, the connection and the login. Without a list there is nothing to do.
void TOpener::registerConnection()
{
    if (!DBList)
        return;
    const QString stored = RemoveConnectionStringPasswords(inForce);
    TDBConnectionInfo *entry = adoEntry();
    if (MoveToTop) {
        if (entry) {
            // A repeated login as a different user gets an entry of its own, and the earlier
            // user's entry stays. Letter case makes no difference between users here.
            if (NeedRelog && User.compare(rememberedUser, Qt::CaseInsensitive) != 0) {
                DBList->Add(nameToRegister(), User, saveDBPassword ? Password : QString(), stored, drv, kind, grwADO);
            } else if (Index < DBList->Count() - 1) {
                DBList->MoveItem(Index, DBList->Count() - 1);
            }
        } else {
            DBList->Add(nameToRegister(), QString(), QString(), stored, drv, kind, grwADO);
        }
        // Whether the entry was added, moved or already last, it now stands at the end.
        Index = DBList->Count() - 1;
    } else if (!entry) {
        // Without MoveToTop a new entry goes to the front, the end farthest from the top, and the
        // others move up by one index.
        DBList->Insert(0, nameToRegister(), QString(), QString(), stored, drv, kind, grwADO);
        Index = 0;
    }
    entry = DBList->GetItem(Index);
    // A registered entry keeps its name whatever description it was
    // reached by.
    TConnectionAttrs named;
    named.Assign(&Attrs);
    named.SetParamValue(cprName, entry->Name().isEmpty() ? nameToRegister() : entry->Name());
    entry->SetConnectionAttrs(named);
    // Recorded on the entry's new attributes, because Run hands them to OriginAfterLookup when a
    // later opening finds this entry.
    entry->ConnectionAttrs()->SetOrigin(CheckOrigin);
    entry->ConnectionObjects()->SetConnection(conn);
    int serverVersion = 0;
    // In XML mode there is no connection to ask, and the version stays 0.
    if (conn) {
        ignoreErrors("a server that does not tell its version is taken as version 0",
                     [&] { serverVersion = majorVersion(conn->Properties(QStringLiteral("DBMS Version"))); });
    }
    entry->ConnectionObjects()->DBServerVersion = serverVersion;
    // The temporary password is kept in either case so that takeOverEntry can use it later. The
    // saved one is cleared when saving is not wanted.
    entry->TempPassword = Password;
    entry->SetPassword(saveDBPassword ? Password : QString());
}

// True means the database is open or was registered in XML mode, where DBObj is null. False comes
// with an empty message when the user cancelled or when no connection was to be created.
bool TOpener::Run()
{
    readDescription();
    TConnectionAttrs asGiven;
    // Copied before findSavedConnection, which may replace Attrs; OriginAfterLookup needs the
    // description as the caller wrote it.
    asGiven.Assign(&Attrs);
    findSavedConnection();
    CheckOrigin = Origin;
    // A string read from a data-link file keeps the document origin, whatever entry was found.
    if (TDBConnectionInfo *entry = adoEntry(); entry && !fromDataLink)
        CheckOrigin = OriginAfterLookup(*entry->ConnectionAttrs(), asGiven, Origin);
    auto *given = qobject_cast<TADOConnection *>(DBObj);
    if (DBObj && !given)
        return fail(QStringLiteral("The connection object is not an ADO connection."));
    bool result = false;
    // An open connection is handed back as it is, even when a new login was asked for. Without
    // NeedCreate a closed one is not opened either, and the result is false.
    if ((given && given->Connected()) || !NeedCreate) {
        result = given && given->Connected();
        conn = given;
    } else {
        takeOverEntry();
        takeOverSavedPassword();
        // The missing password could come just from the login question, so without a handler the
        // opening ends with the reason it was withheld.
        if (withheld && !OnParams)
            return fail(lastError);
        conn = given;
        TDBConnectionInfo *entry = adoEntry();
        // An XML entry without a string is opened in XML mode, so no connection object is made for
        // it.
        if (!conn && !(drv == ddXML && entry && entry->ConnectionString().isEmpty())) {
            conn = new TADOConnection(Owner);
            createdHere = true;
        }
        bool folder = false;
        if (!buildConnectionString(folder))
            return false;
        // Comes after buildConnectionString, which sets the flag, and before the first attempt,
        // which needs the finished string.
        if (folder && !folderFormats())
            return false;
        if (!xmlMode && !conn)
            xmlMode = drv == ddXML;
        if (!xmlMode) {
            firstAttempt();
            if (!conn->Connected() || NeedRelog) {
                if (!interactiveLoop())
                    return false;
            }
        }
        complete();
        registerConnection();
        result = true;
        DBObj = conn;
    }
    if (result) {
        if (DBList && Index >= 0 && Index < DBList->Count()) {
            TDBConnectionInfo *entry = DBList->GetItem(Index);
            // Zero stands for an entry not stamped yet; the creation time is set once, the access
            // time at every successful opening.
            if (entry->Created() == 0)
                entry->SetCreated(Now());
            entry->SetLastAccessed(Now());
        }
        // The caller gets back a string without passwords: the one used for data sources and HTML,
        // otherwise the one the connection reports.
        if (keep)
            DBNameArg = RemoveConnectionStringPasswords(inForce);
        else if (conn)
            DBNameArg = RemoveConnectionStringPasswords(conn->ConnectionString());
    }
    return result;
}

} // namespace

// Turns an exception raised anywhere in the opening into a false result with its message. The
// opener is declared outside the try block so that the handler can still make it delete what it
// created.
bool OpenADOConnection(QObject *Obj, QObject *&DBObj, const TOnGetConnectionParamsEvent &OnGetConnectionParamsEvent,
                       const TOnGetADODriverEvent &OnGetADODriverEvent,
                       const TOnGetADOConnectionStringEvent &OnGetADOConnectionStringEvent, QObject *Owner,
                       TDBConnectionInfoList *DBList, TConnectionAttrs &ConnectionAttrs, bool MoveDBToTopInList,
                       bool NeedCreate, bool NeedRelog, QString &DBUserName, QString &DBPassword, int &DBInfoListIndex,
                       QString &DBName, QString &ErrorMsg, TConnectionOrigin Origin)
{
    ErrorMsg.clear();
    TOpener opener(Obj, DBObj, OnGetConnectionParamsEvent, OnGetADODriverEvent, OnGetADOConnectionStringEvent, Owner,
                   DBList, ConnectionAttrs, MoveDBToTopInList, NeedCreate, NeedRelog, DBUserName, DBPassword,
                   DBInfoListIndex, DBName, ErrorMsg, Origin);
    try {
        return opener.Run();
    } catch (const Exception &e) {
        opener.Abort();
        ErrorMsg = e.message();
        return false;
    }
}

} // namespace tabulix
