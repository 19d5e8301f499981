// The connection-parameter grids of the data-source dialogs: how each row of
// a connection's attributes looks, which editor it gets and what it offers.
#include "app/services/myutils.h"

#include "platform/rtl/StringList.h"
#include "wzcommon/controls/wzStringGrid.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsDatabaseList.h"
#include "wzcommon/dataaccess/wzDBConnection.h"
#include "wzcommon/dataaccess/wzTnsNamesParser.h"
#include "wzcommon/foundation/wzDialectCaps.h"

#include <QDir>
#include <QLabel>
#include <QFile>

namespace tabulix {

namespace {

// Key names as column 0 of the grid holds them. Translation changes just the drawn text, so
// comparing with these works in any interface language.
const QString kDatabaseType = QStringLiteral("DatabaseType");
const QString kDatabase = QStringLiteral("Database");

// Finds the attribute by the key name in column 0, not by the row's position, so grid rows need
// not follow the order of the attributes. Gives null for a missing grid, a row out of range or a
// key without an attribute; callers have to test for it.
TConnectionAttr *rowAttr(const TwzStringGrid *grid, int row, const TConnectionAttrs &attrs)
{
    if (!grid || row < 0 || row >= grid->RowCount())
        return nullptr;
    const int index = attrs.IndexOfParameterName(grid->Cells(0, row));
    return index >= 0 ? attrs.GetItem(index) : nullptr;
}

TDBDrv driverOf(const TConnectionAttrs &attrs)
{
    return DBDrvFromCode(attrs.GetParamValue(cprDbType));
}

TDbEngine engineOf(const TConnectionAttrs &attrs)
{
    return DbEngineFromName(attrs.GetParamValue(cprDbEngine));
}

// Database products whose files the user picks, and servers that list
// their databases; MariaDB goes with MySQL and Redshift with PostgreSQL.
bool isFileDatabase(TDBDrv drv)
{
    return drv == ddACCESS || drv == ddIB || drv == ddFB || drv == ddSQLite;
}

bool isServerWithDatabaseList(TDBDrv drv)
{
    return drv == ddPGSQL || drv == ddRedshift || drv == ddMSSQL || drv == ddMYSQL || drv == ddMariaDB;
}

// Entries already in the list stay in place and count as duplicates. Blank entries are dropped;
// the comparison is case-sensitive, so "Sales" and "sales" both remain.
void appendDistinct(QStringList &list, const TStrings &strings)
{
    for (int i = 0; i < strings.Count(); ++i)
        if (!strings.Strings(i).isEmpty() && !list.contains(strings.Strings(i)))
            list << strings.Strings(i);
}

} // namespace

// Works in layers, from the raw key name: bold for the driver row, red for a missing local path,
// the translated name, then the result of the attribute check. The last layer is skipped for a key
// without an attribute, while the earlier ones still apply.
void ConParamsGridGetCellParams(TwzStringGrid *Grid, int Col, int Row, const TConnectionAttrs &Attrs,
                                TCellParams &Params)
{
    if (!Grid || Row < 0 || Row >= Grid->RowCount())
        return;
    const QString keyName = Grid->Cells(0, Row);
    // Clears bold as well as setting it, so the other rows do not inherit it from the Params
    // passed in.
    Params.Font.Style.set(fsBold, keyName == kDatabaseType);

    if (Col == 1 && keyName == kDatabase) {
        const QString value = Grid->Cells(1, Row);
        // A path can be looked up on this machine only, so the existence tests are left out once
        // another server is named. An empty server counts as local.
        const QString server = Attrs.GetParamValue(cprServer).toLower();
        if (!value.isEmpty() &&
            (server.isEmpty() || server == QLatin1String("localhost") || server == QLatin1String("127.0.0.1"))) {
            // A file-system source is always a folder, found or not.
            const TDbKind kind = engineOf(Attrs) == grwFileSystem ? dntFolder : Attrs.DBKind();
            // SQLite's ":memory:" is a database without a file, so its absence on disk is no
            // error.
            if (kind == dntFile && !QFile::exists(value) &&
                !(driverOf(Attrs) == ddSQLite && value == QLatin1String(":memory:")))
                Params.Font.Color = clRed;
            else if (kind == dntFolder && !QDir(value).exists())
                Params.Font.Color = clRed;
        }
    }

    const TConnectionParameter parameter = ConnectionParameterFromName(keyName);
    if (Col == 0) {
        // Replaces what is drawn, not the cell, whose key name the lookups depend on. Without a
        // translation the key name itself shows.
        const QString translated = TranslateConnectionAttrName(parameter);
        if (!translated.isEmpty())
            Params.Text = translated;
    }

    const int index = Attrs.IndexOfParameterName(keyName);
    const TConnectionAttrsCheckResultInd check = Attrs.Check();
    // The check names one attribute, so one row at a time turns red for this reason, in both
    // columns. Returning here keeps the maroon of a required attribute from replacing the red.
    if (index >= 0 && check.Result == chrInvalidValue && check.AttrIndex == index) {
        Params.Font.Color = clRed;
        return;
    }
    if (index < 0)
        return;
    const TConnectionAttr *attr = Attrs.GetItem(index);
    if (Col == 1 && attr->Parameter() == cprVendorLib && Grid->Cells(1, Row).isEmpty() &&
        !attr->ValueTemplate().isEmpty()) {
        // A grey pattern in place of an empty library name; the cell itself stays empty.
        Params.Text = QStringLiteral("<folder>/") + attr->ValueTemplate();
        Params.Font.Color = clGray;
    } else if (Col == 0 && attr->Required()) {
        Params.Font.Color = clMaroon;
    }
}

// Style keeps the caller's value wherever no rule below matches, as for a read-only grid or a
// plain text attribute.
void ConParamsGridGetEditButtonStyle(TwzStringGrid *Grid, int Row, const TConnectionAttrs &Attrs,
                                     TInplaceButtonStyle &Style)
{
    if (!Grid || Grid->ReadOnly())
        return;
    const TConnectionAttr *attr = rowAttr(Grid, Row, Attrs);
    if (!attr)
        return;
    const TConnectionParameter parameter = attr->Parameter();
    // Server and name get the list button even without possible values, because
    // ConParamsGridGetPicklist fills theirs from other sources. cprVendorHomePath is held back so
    // that it reaches the ellipsis rule below.
    if (parameter == cprServer || parameter == cprName ||
        (!attr->PossibleValues().isEmpty() && parameter != cprVendorHomePath)) {
        Style = ibAuto;
        return;
    }
    if (parameter == cprVendorLib || parameter == cprVendorHomePath) {
        Style = ibAutoEllipsis;
        return;
    }
    if (parameter != cprDatabase)
        return;
    const TDBDrv drv = driverOf(Attrs);
    // The interface is tested before the driver, so a file-system source gets the ellipsis
    // whatever its driver. Oracle gets a list just with a vendor home path, since its names come
    // from the file found through that path.
    if (engineOf(Attrs) == grwFileSystem || IsFileFormatDrv(drv) || isFileDatabase(drv))
        Style = ibAutoEllipsis;
    else if (isServerWithDatabaseList(drv) || (drv == ddORA && !Attrs.GetParamValue(cprVendorHomePath).isEmpty()))
        Style = ibAuto;
}

void ConParamsGridGetEditLimit(TwzStringGrid *Grid, int &MaxLength, const TConnectionAttrs &Attrs)
{
    if (!Grid || Grid->RowCount() == 0)
        return;
    // No row is passed in, so the limit goes by the grid's current row. Rows other than the name
    // leave MaxLength untouched.
    const TConnectionAttr *attr = rowAttr(Grid, Grid->Row(), Attrs);
    if (attr && attr->Parameter() == cprName)
        MaxLength = 128;
}

void ConParamsGridGetEditReadOnly(TwzStringGrid *Grid, int Row, const TConnectionAttrs &Attrs, bool &ReadOnly)
{
    if (!Grid || Grid->RowCount() == 0)
        return;
    const TConnectionAttr *attr = rowAttr(Grid, Row, Attrs);
    // Raises the flag and does not lower it, so a true value on entry stays. An attribute with a
    // set of possible values cannot be typed freely.
    if (attr && (attr->ReadOnly() || !attr->PossibleValues().isEmpty()))
        ReadOnly = true;
}

void ConParamsGridGetEditProtected(TwzStringGrid *Grid, int Col, int Row, const TConnectionAttrs &Attrs,
                                   bool &Masked)
{
    // Masks the value column alone; the password row's name stays legible.
    if (Col != 1)
        return;
    const TConnectionAttr *attr = rowAttr(Grid, Row, Attrs);
    if (attr && attr->Parameter() == cprPassword)
        Masked = true;
}

// Most cases collect into strings, which the last line merges into PickList; the Oracle and server
// cases also write to PickList directly. Databases may be null: lists built from saved connections
// are then empty, while server databases, Oracle names, the local servers and possible values are
// still offered.
void ConParamsGridGetPicklist(TwzStringGrid *Grid, int Row, TConnectionAttrs &Attrs, QStringList &PickList,
                              const TDBConnectionInfoList *Databases)
{
    PickList.clear();
    if (!Grid || Grid->RowCount() == 0)
        return;
    const TConnectionAttr *attr = rowAttr(Grid, Row, Attrs);
    if (!attr)
        return;
    const TDBConnectionInfoList *saved = Databases;
    const TDBDrv drv = driverOf(Attrs);
    TStringList strings;
    switch (attr->Parameter()) {
    case cprDatabase:
        if (engineOf(Attrs) == grwFileSystem) {
            if (saved)
                saved->GetFolderList(strings);
        } else if (isFileDatabase(drv)) {
            if (saved)
                saved->GetFileList(drv, strings);
        } else if (isServerWithDatabaseList(drv)) {
            GetDatabaseList(strings, drv, nullptr, {}, Attrs);
        } else if (drv == ddORA) {
            const QString home = Attrs.GetParamValue(cprVendorHomePath);
            if (!home.isEmpty()) {
                const QString file = GetTnsNamesFileName(home);
                // Without the file the list stays empty and nothing is reported.
                if (QFile::exists(file)) {
                    TTnsNames names;
                    GetTnsNames(file, names);
                    for (const TTnsName &name : names)
                        if (!PickList.contains(name.Name))
                            PickList << name.Name;
                }
            }
        }
        break;
    case cprServer:
        if (saved)
            saved->GetParamList(cprServer, strings);
        appendDistinct(PickList, strings);
        strings.Clear();
        for (const QString &local : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")})
            if (!PickList.contains(local))
                PickList << local;
        break;
    case cprVendorLib:
        if (saved)
            saved->GetParamList(drv, cprVendorLib, strings);
        break;
    case cprName:
        if (saved)
            saved->GetAliasList(strings, true);
        break;
    default:
        attr->GetPossibleValues(strings);
        break;
    }
    appendDistinct(PickList, strings);
}

QString TranslateConnectionAttrName(TConnectionParameter Param)
{
    // Pairs a parameter with its text id and English fallback: cprPort looks up text 4010 and
    // falls back to "Port". A parameter without an entry gives an empty text, and the grid then
    // shows its key name, so a new parameter needs a line here to be translated.
    static const struct {
        TConnectionParameter param;
        int id;
        const char *english;
    } names[] = {
        {cprDatabase, 4001, "Database"},
        {cprServer, 4009, "Server"},
        {cprPort, 4010, "Port"},
        {cprApplication, 4022, "Application name"},
        {cprCharSet, 4011, "Charset"},
        {cprUserName, 4002, "User name"},
        {cprPassword, 4008, "Password"},
        {cprOSAuthent, 4017, "OS authentication"},
        {cprCompress, 4012, "Compress"},
        {cprVendorLib, 4018, "Vendor library"},
        {cprVendorHomePath, 4019, "Vendor homepath"},
        {cprProtocol, 4016, "Protocol"},
        {cprAuthMode, 4015, "Authentication mode"},
        {cprSystemDB, 4013, "System database"},
        {cprOpenMode, 4021, "Open mode"},
        {cprStringFormat, 4014, "String format"},
        {cprSharedCache, 4030, "Shared cache"},
        {cprLockingMode, 4031, "Locking mode"},
        {cprSynchronous, 4032, "Synchronization mode"},
        {cprForeignKeys, 4033, "Foreign keys"},
        {cprGUIDFormat, 4034, "GUID format"},
        {cprDateTimeFormat, 4035, "Date and time format"},
        {cprExtensions, 4036, "Extensions"},
        {cprSQLiteAdvanced, 4037, "SQLite advanced"},
        {cprMetaDefCatalog, 4038, "Default database name"},
        {cprBusyTimeout, 4039, "Busy timeout"},
        {cprEncrypt, 4040, "Encryption"},
        {cprName, 4003, "Database alias"},
        {cprDbType, 4004, "Driver"},
        {cprDbEngine, 4005, "Interface"},
        {cprDbKind, 4006, "Data source kind"},
        {cprConnectionString, 4007, "Connection string"},
        {cprTableNames, 4024, "Table names"},
        {cprSchemaFiles, 4025, "Schema files"},
        {cprSQLFiles, 4026, "SQL files"},
        {cprReportFiles, 4027, "Report files"},
        {cprSpecificFormat, 4023, "Specific format"},
        {cprUnknownFormat, 4028, "Unknown field types"},
        {cprDataSource, 4029, "Data source"},
    };
    for (const auto &n : names)
        if (n.param == Param)
            return GetLngText(n.id, QString::fromLatin1(n.english));
    return QString();
}

// The three labels must exist, as they are used without a test. The interface is put in brackets
// even when its name is empty, while an empty driver or user clears the label.
void UpdateDbInfoLabels(const TConnectionAttrs &ConnectionAttrs, QLabel *LabelInterface, QLabel *LabelDriver,
                        QLabel *LabelUserName)
{
    const QString engine = DbEngineToName(ConnectionAttrs.DBInterface());
    LabelInterface->setText(u'[' + engine + u']');
    SetHint(LabelInterface, GetLngText(20009, QStringLiteral("Interface:")) + u' ' + engine);
    // An unknown driver is treated like an empty one, which leaves the hint with its heading
    // alone.
    const QString driver = ConnectionAttrs.DBDriver() == ddUnknown ? QString() : ConnectionAttrs.DBDriverString();
    LabelDriver->setText(driver.isEmpty() ? QString() : u'[' + driver + u']');
    SetHint(LabelDriver, GetLngText(523, QStringLiteral("Driver")) + QStringLiteral(": ") + driver);
    const QString user = ConnectionAttrs.User_Name();
    LabelUserName->setText(user.isEmpty() ? QString() : u'[' + user + u']');
    SetHint(LabelUserName, GetLngText(146, QStringLiteral("User:")) + u' ' + user);
}

} // namespace tabulix
