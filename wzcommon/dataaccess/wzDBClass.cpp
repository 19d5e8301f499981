/*
 * Keeps a bounded list of database descriptions, newest last, and moves it to and from component
 * streams. New entries pass through fill, which sets the fields in a fixed order because the
 * setters affect one another: a connection string yields the user and password, and a new user
 * rewrites an ADO string. CalcDBDrv runs after them, since it reads the name, string, driver text,
 * name type and engine. Loading and saving wrap the list in a temporary TwzDBListWrapper, the
 * component the stream functions work on.
 */
#include "wzcommon/dataaccess/wzDBClass.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/ComponentStream.h"
#include "platform/classes/PropertyTable.h"
#include "platform/data/AdoConnection.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataaccess/WZTblUtilsSchema.h"
#include "wzcommon/dataaccess/wzADOUtils.h"
#include "wzcommon/dataaccess/wzBDEUtils.h"
#include "wzcommon/dataaccess/wzODBCUtils.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzMiscUtils.h"

#include <QFile>
#include <QFileInfo>

namespace tabulix {

namespace {

// The words DefineProperties ties to the DBDrv property; ddBdeStd, the default named there, has to
// stay among them.
QStringList dbDrvWords()
{
    return {QStringLiteral("ddBdeStd"),      QStringLiteral("ddUnknown"),     QStringLiteral("ddDBASE"),
            QStringLiteral("ddPDOX"),        QStringLiteral("ddASCII"),       QStringLiteral("ddTXT"),
            QStringLiteral("ddHTML"),        QStringLiteral("ddSQL"),         QStringLiteral("ddACCESS"),
            QStringLiteral("ddIB"),          QStringLiteral("ddFB"),          QStringLiteral("ddPGSQL"),
            QStringLiteral("ddRedshift"),    QStringLiteral("ddIngres"),      QStringLiteral("ddSQLBase"),
            QStringLiteral("ddPervasive"),   QStringLiteral("ddORA"),         QStringLiteral("ddMSSQL"),
            QStringLiteral("ddMSSQLCE"),     QStringLiteral("ddMYSQL"),       QStringLiteral("ddMariaDB"),
            QStringLiteral("ddSYBASE"),      QStringLiteral("ddINFORMIX"),    QStringLiteral("ddDB2"),
            QStringLiteral("ddSQLite"),      QStringLiteral("ddDBISAM"),      QStringLiteral("ddAbsDB"),
            QStringLiteral("ddTeradata"),    QStringLiteral("ddSQLAnywhere"), QStringLiteral("ddAdvantageDB"),
            QStringLiteral("ddLotus"),       QStringLiteral("ddExcelXlsx"),   QStringLiteral("ddExcelXML"),
            QStringLiteral("ddExcel"),       QStringLiteral("ddExcelOLE"),    QStringLiteral("ddSylk"),
            QStringLiteral("ddOds"),         QStringLiteral("ddWordOLE"),     QStringLiteral("ddXML"),
            QStringLiteral("ddCSV"),         QStringLiteral("ddDBASESimple"), QStringLiteral("ddFoxPro"),
            QStringLiteral("ddVFoxPro"),     QStringLiteral("ddRTF"),         QStringLiteral("ddPDF"),
            QStringLiteral("ddJSON"),        QStringLiteral("ddCustom")};
}

// The initialiser of a static local runs on the first call only, and C++ makes concurrent first
// callers wait for it. Both stream methods call this before they create a wrapper, so nothing
// depends on start-up order.
void registerLegacyClasses()
{
    static const bool done = [] {
        RegisterClass<TwzDBListWrapper>();
        return true;
    }();
    (void)done;
}

} // namespace

TwzSQLList::TwzSQLList(TPersistent *owner)
    : TSQLList(CollectionItemClass<TwzSQL>(), owner)
{
}

TwzSQLListWrapper::TwzSQLListWrapper(TCollection *collection)
    : TCollectionItem(collection)
    , m_list(new TwzSQLList(this))
{
    // The Qt parent deletes the list together with this wrapper, so no destructor is needed.
    m_list->setParent(this);
}

// Copies into the list this wrapper already owns instead of taking the source's pointer, so each
// wrapper keeps its own child. A source of another type is left to the base class.
void TwzSQLListWrapper::Assign(const TPersistent *source)
{
    if (const auto *s = qobject_cast<const TwzSQLListWrapper *>(source)) {
        m_list->Assign(s->m_list);
        // The list's own name travels in no stream; the wrapper's does.
        m_fileName = s->m_list->FileName().isEmpty() ? s->m_fileName : s->m_list->FileName();
        Tag = s->Tag;
        return;
    }
    TCollectionItem::Assign(source);
}

TwzSQLLists::TwzSQLLists(TPersistent *owner)
    : TCollection(CollectionItemClass<TwzSQLListWrapper>(), owner)
{
}

TwzSQLListWrapper *TwzSQLLists::AddItem(const TwzSQLListWrapper &wrapper)
{
    // The cast holds because the constructor names TwzSQLListWrapper as the collection's item
    // class.
    auto *w = static_cast<TwzSQLListWrapper *>(Add());
    w->SQLList()->Assign(wrapper.SQLList());
    w->SetFileName(wrapper.FileName());
    w->Tag = wrapper.Tag;
    return w;
}

// --- TwzDBInfo ------------------------------------------------------------------

TwzDBInfo::TwzDBInfo(TCollection *collection)
    : TCollectionItem(collection)
    , m_sqlLists(new TwzSQLLists(this))
{
    m_sqlLists->setParent(this);
    // SetToDefaults clears m_sqlLists, so that collection has to exist before this call.
    SetToDefaults();
}

void TwzDBInfo::DefineProperties(TPropertyTable &table) const
{
    TCollectionItem::DefineProperties(table);
    table.SetWords("DBDrv", dbDrvWords())
        .SetDefault("DBDrv", QStringLiteral("ddBdeStd"))
        .SetWords("NameType", {QStringLiteral("dntFile"), QStringLiteral("dntFolder"), QStringLiteral("dntAlias"),
                               QStringLiteral("dntConString"), QStringLiteral("dntUnknown")})
        .SetWords("BaseType", {QStringLiteral("grwADO"), QStringLiteral("grwFireDAC"), QStringLiteral("grwIB"),
                               QStringLiteral("grwBDE"), QStringLiteral("grwFileSystem"),
                               QStringLiteral("grwUnknown")});
}

// Writes the fields directly, since SetConString and SetUserID would derive values from one
// another on the way. Ref is only forgotten; the object it pointed at lives on.
void TwzDBInfo::SetToDefaults()
{
    m_sqlLists->Clear();
    m_alias.clear();
    m_name.clear();
    m_conString.clear();
    m_userID.clear();
    m_password.clear();
    TempPassword.clear();
    m_drv.clear();
    m_dbDrv = ddBdeStd;
    m_nameType = dntUnknown;
    m_baseType = grwUnknown;
    Ref = nullptr;
}

void TwzDBInfo::Assign(const TPersistent *source)
{
    if (const auto *s = qobject_cast<const TwzDBInfo *>(source)) {
        m_alias = s->m_alias;
        m_name = s->m_name;
        // The setter also derives a user and password from the string, so the source's own values
        // are written after it and win. The password is copied in its scrambled form.
        SetConString(s->m_conString);
        m_userID = s->m_userID;
        m_password = s->m_password;
        TempPassword = s->TempPassword;
        m_drv = s->m_drv;
        m_dbDrv = s->m_dbDrv;
        m_nameType = s->m_nameType;
        m_baseType = s->m_baseType;
        m_sqlLists->Assign(s->m_sqlLists);
        Ref = s->Ref;
        return;
    }
    TCollectionItem::Assign(source);
}

// Replaces the user and password with those found in the new string, so a caller with separate
// credentials sets them afterwards, as fill does. Setting the same string again changes nothing
// and keeps credentials that were set separately.
void TwzDBInfo::SetConString(const QString &value)
{
    if (value == m_conString)
        return;
    // Stored before SetUserID runs, because for an ADO item that setter rewrites m_conString; in
    // the other order the rewritten text would be lost.
    m_conString = value;
    SetUserID(UnquoteDouble(UnquoteSingle(GetConnectionStringUserId(value))));
    SetPassword(UnquoteDouble(UnquoteSingle(GetConnectionStringPassword(value))));
}

void TwzDBInfo::SetUserID(const QString &value)
{
    if (value == m_userID)
        return;
    // Keeps the user inside an ADO string in step with m_userID; other engines, or an empty
    // string, change only the field. The engine tested is the one set so far: while fill works on
    // a new item it is still grwUnknown, so the string stays as given.
    if (m_baseType == grwADO && !m_conString.isEmpty()) {
        QString rewritten;
        SetConnectionStringCredentials(m_conString, value, QString(), rewritten, false, true);
        m_conString = rewritten;
    }
    m_userID = value;
}

QString TwzDBInfo::Password() const
{
    // An empty stored form means no password and is not handed to the unscrambler.
    return m_password.isEmpty() ? QString() : UnscramblePassword(m_password);
}

void TwzDBInfo::SetPassword(const QString &value)
{
    // Compares clear texts, so setting the same password again leaves the stored form untouched.
    if (value == Password())
        return;
    m_password = value.isEmpty() ? QString() : ScramblePassword(value);
}

// Works out DBDrv from the other fields, so it has to run after they are set. ADO tries the data
// source or connection string first, then the driver text or the file. IB goes by the extension:
// sales.FDB gives ddFB, any other name ddIB. FireDAC, file-system and unknown engines keep the
// value they had, as does BDE below version 5.
void TwzDBInfo::CalcDBDrv()
{
    if (m_baseType == grwADO) {
        auto *connection = qobject_cast<TADOConnection *>(Ref.data());
        if (m_nameType == dntAlias) {
            QString dsn = m_name;
            // An alias may be a bare data source name or a whole string: "DSN=Sales;UID=x" is
            // reduced to Sales. Existence is checked first, so a data source whose own name
            // contains "DSN=" is still taken literally.
            if (!ODBCDataSourceExists(dsn) && dsn.contains(QLatin1String("DSN="), Qt::CaseInsensitive))
                dsn = GetConnectionStringValue(dsn, QStringLiteral("DSN="));
            m_dbDrv = GetDbDriverFromProvider(GetODBCDataSourceDriver(dsn));
        } else {
            m_dbDrv = GetDbDriverFromADOConnection(connection, m_conString);
        }
        if (m_dbDrv == ddBdeStd || m_dbDrv == ddUnknown) {
            // The file is consulted only when there is no driver text; a text that gives no answer
            // does not lead on to it.
            if (!m_drv.isEmpty()) {
                m_dbDrv = GetDbDriverFromADOConnection(connection, m_drv);
            } else if (m_nameType == dntFile) {
                QString driver, connectionString, password, userName;
                // Builds a connection string for the file solely to read the driver name from it;
                // the user name and password returned are dropped.
                GetConnectionStringForFile(m_name, nullptr, driver, connectionString, password, userName);
                m_dbDrv = GetDbDriverFromADOConnection(connection, GetConnectionDriverName(connectionString));
            }
        }
    } else if (m_baseType == grwIB)
        m_dbDrv = QFileInfo(m_name).suffix().compare(QLatin1String("fdb"), Qt::CaseInsensitive) == 0 ? ddFB : ddIB;
    else if (m_baseType == grwBDE && IsBdeVersionAtLeast(5))
        m_dbDrv = GetDbDriverFromBDEDriver(m_name);
}

// --- TwzDBInfoList --------------------------------------------------------------

TwzDBInfoList::TwzDBInfoList(TPersistent *owner)
    : TCollection(CollectionItemClass<TwzDBInfo>(), owner)
{
}

// The order matters: the string goes before the user and password, because it derives both and the
// arguments must win, and the engine goes after the user, so that SetUserID leaves the string
// alone. This relies on a new item, which both callers pass.
void TwzDBInfoList::fill(TwzDBInfo *info, const QString &name, const QString &conString, const QString &userID,
                         const QString &password, const QString &drv, TDbKind nameType, TDbEngine baseType)
{
    info->SetName(name);
    info->SetConString(conString);
    info->SetUserID(userID);
    info->SetPassword(password);
    info->TempPassword = password;
    info->SetDrv(drv);
    info->SetNameType(nameType);
    info->SetBaseType(baseType);
    info->CalcDBDrv();
}

// An equal entry is removed before the new one is appended, so using a database again moves it to
// the end instead of listing it twice. Name and driver text compare without letter case; string,
// user and password compare exactly.
TwzDBInfo *TwzDBInfoList::AddItem(const QString &AName, const QString &AConString, const QString &AUserID,
                                  const QString &APassword, const QString &ADrv, TDbKind ANameType,
                                  TDbEngine ABaseType)
{
    const QString name = AName.trimmed();
    const QString conString = AConString.trimmed();
    for (int i = 0; i < Count(); ++i) {
        const TwzDBInfo *e = GetItem(i);
        if (e->Name().compare(name, Qt::CaseInsensitive) == 0 && e->ConString() == conString
            && e->UserID() == AUserID && e->Password() == APassword
            && e->Drv().compare(ADrv, Qt::CaseInsensitive) == 0 && e->NameType() == ANameType
            && e->BaseType() == ABaseType) {
            // The loop has to end here: the deletion shifts the later indexes, and e must not be
            // used after it.
            Delete(i);
            break;
        }
    }
    auto *info = static_cast<TwzDBInfo *>(Add());
    if (KeepMaxCount) {
        // Drops the oldest entries from the front: at the default limit of 60, a 61st entry
        // removes index 0. The new item stands last and the limit is at least 4, so info survives.
        while (Count() > m_maxCount)
            Delete(0);
    }
    fill(info, name, conString, AUserID, APassword, ADrv, ANameType, ABaseType);
    return info;
}

// A negative index means the front. An index at or past the end goes to AddItem, with its
// duplicate removal and limit; an insertion before the end applies neither. In a list of 3, index
// 3 appends and index 2 goes before the last entry.
TwzDBInfo *TwzDBInfoList::InsertItem(int index, const QString &AName, const QString &AConString,
                                     const QString &AUserID, const QString &APassword, const QString &ADrv,
                                     TDbKind ANameType, TDbEngine ABaseType)
{
    index = std::max(index, -1);
    if (index >= Count())
        return AddItem(AName, AConString, AUserID, APassword, ADrv, ANameType, ABaseType);
    auto *info = static_cast<TwzDBInfo *>(Insert(std::max(index, 0)));
    fill(info, AName.trimmed(), AConString.trimmed(), AUserID, APassword, ADrv, ANameType, ABaseType);
    return info;
}

void TwzDBInfoList::SwapItems(int index1, int index2)
{
    SwapCollectionItems(*this, index1, index2);
}

void TwzDBInfoList::MoveItem(int index1, int index2)
{
    MoveCollectionItem(*this, index1, index2);
}

int TwzDBInfoList::IndexOf(const TwzDBInfo &info) const
{
    // Searches from the end, so of several equal entries the last is found. Unlike AddItem it
    // respects letter case and compares the stored password without unscrambling it; SQL lists and
    // Ref do not count.
    for (int i = Count() - 1; i >= 0; --i) {
        const TwzDBInfo *e = GetItem(i);
        if (e->Alias() == info.Alias() && e->Name() == info.Name() && e->ConString() == info.ConString()
            && e->UserID() == info.UserID() && e->StoredPassword() == info.StoredPassword()
            && e->TempPassword == info.TempPassword && e->Drv() == info.Drv() && e->DBDrv() == info.DBDrv()
            && e->NameType() == info.NameType() && e->BaseType() == info.BaseType())
            return i;
    }
    return -1;
}

void TwzDBInfoList::SetItemIndex(int value)
{
    // For an empty list both bounds are -1, so the result is -1.
    m_itemIndex = std::clamp(value, -1, Count() - 1);
}

void TwzDBInfoList::SetMaxCount(int value)
{
    // A request for 2 becomes 4, and one for 300 becomes 254.
    value = std::clamp(value, 4, 254);
    if (value == m_maxCount)
        return;
    m_maxCount = value;
    // A lower limit takes effect at once, whatever KeepMaxCount says.
    while (Count() > m_maxCount)
        Delete(0);
}

void TwzDBInfoList::LoadFromStream(QIODevice &stream)
{
    registerLegacyClasses();
    TwzDBListWrapper wrapper;
    // Reads into the wrapper's own list first: if reading raises, the Assign below is not reached
    // and this list keeps its entries.
    ReadComponent(stream, &wrapper);
    TCollection::Assign(wrapper.DBInfoList());
}

void TwzDBInfoList::LoadFromFile(const QString &fileName)
{
    ReadFromFile(fileName, [&](QIODevice &d) { LoadFromStream(d); });
}

void TwzDBInfoList::SaveToStream(QIODevice &stream)
{
    registerLegacyClasses();
    TwzDBListWrapper wrapper;
    // The wrapper only borrows this list: its pointer changes but the Qt parent does not, so
    // destroying the wrapper leaves the list alive.
    wrapper.SetDBInfoList(this);
    WriteComponent(stream, &wrapper);
}

void TwzDBInfoList::SaveToFile(const QString &fileName)
{
    writeFileAtomically(fileName, [&](QIODevice &d) { SaveToStream(d); });
}

TwzDBListWrapper::TwzDBListWrapper(TComponent *owner)
    : TComponent(owner)
    , m_list(new TwzDBInfoList(this))
{
    m_list->setParent(this);
}

} // namespace tabulix
