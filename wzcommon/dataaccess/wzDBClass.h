/*
 * Describes databases as a tree of collections: a TwzDBListWrapper component holds a TwzDBInfoList
 * of TwzDBInfo items, and each item holds TwzSQLLists, whose wrappers carry one SQL list and a
 * file name. Wrappers and items create their child list in the constructor and own it through the
 * Qt parent, so callers must not delete what the accessors return. The Q_PROPERTY declarations
 * give the streamed shape; Tag, TempPassword and Ref stand outside them and are copied explicitly.
 */
#pragma once

// The earlier model of the registered databases. It is only read, to import
// an older workspace into the saved-connection list (TDBConnectionInfoList
// assigns itself from a TwzDBInfoList).

#include "wzcommon/dataaccess/wzDBConnection.h"

#include <QPointer>

namespace tabulix {

// Adds no behaviour to TSQL; it gives TwzSQLList an item class of its own.
class TwzSQL : public TSQL {
    Q_OBJECT
public:
    using TSQL::TSQL;
};

// Same history behaviour as TSQLList; the tag lives in the owning wrapper.
class TwzSQLList : public TSQLList {
    Q_OBJECT
public:
    explicit TwzSQLList(TPersistent *owner = nullptr);
    void AddItem(const QString &text, int max) { TSQLList::Add(text, max); }
};

// Makes a SQL list an item of a collection, so that one database can hold several lists, each with
// its file name and tag.
class TwzSQLListWrapper : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(tabulix::TwzSQLList *SQLList READ SQLList)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
public:
    explicit TwzSQLListWrapper(TCollection *collection = nullptr);
    void Assign(const TPersistent *source) override;
    TwzSQLList *SQLList() const { return m_list; }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &value) { m_fileName = value; }
    // Has no property; Assign and TwzSQLLists::AddItem copy it.
    int Tag = 0;

private:
    TwzSQLList *m_list;
    QString m_fileName;
};

class TwzSQLLists : public TCollection {
    Q_OBJECT
public:
    explicit TwzSQLLists(TPersistent *owner = nullptr);
    // Appends a wrapper copying the list, file name and tag of `wrapper`.
    TwzSQLListWrapper *AddItem(const TwzSQLListWrapper &wrapper);
};

// Connection string, user and password depend on one another: SetConString overwrites the other
// two, and SetUserID may rewrite the string. Set the string first and the credentials after it.
// Setters other than SetDBDrv leave DBDrv as it is, so call CalcDBDrv once the fields are
// complete.
class TwzDBInfo : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Alias READ Alias WRITE SetAlias)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString ConString READ ConString WRITE SetConString)
    Q_PROPERTY(QString UserID READ UserID WRITE SetUserID)
    // Streams carry the scrambled form as it is kept.
    Q_PROPERTY(QString Password READ StoredPassword WRITE SetStoredPassword)
    Q_PROPERTY(QString Drv READ Drv WRITE SetDrv)
    Q_PROPERTY(tabulix::TDBDrv DBDrv READ DBDrv WRITE SetDBDrv)
    Q_PROPERTY(tabulix::TDbKind NameType READ NameType WRITE SetNameType)
    Q_PROPERTY(tabulix::TDbEngine BaseType READ BaseType WRITE SetBaseType)
    Q_PROPERTY(tabulix::TwzSQLLists *SQLLists READ SQLLists)
public:
    explicit TwzDBInfo(TCollection *collection = nullptr);
    void Assign(const TPersistent *source) override;
    void DefineProperties(TPropertyTable &table) const override;
    void SetToDefaults();
    void CalcDBDrv();

    QString Alias() const { return m_alias; }
    void SetAlias(const QString &v) { m_alias = v; }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { m_name = v; }
    QString ConString() const { return m_conString; }
    void SetConString(const QString &value);
    QString UserID() const { return m_userID; }
    void SetUserID(const QString &value);
    // The clear password; kept scrambled.
    QString Password() const;
    void SetPassword(const QString &value);
    QString StoredPassword() const { return m_password; }
    // Takes text that is already scrambled and stores it unchanged; clear text belongs in
    // SetPassword, since Password() unscrambles whatever is kept here.
    void SetStoredPassword(const QString &v) { m_password = v; }
    QString Drv() const { return m_drv; }
    void SetDrv(const QString &v) { m_drv = v; }
    TDBDrv DBDrv() const { return m_dbDrv; }
    void SetDBDrv(TDBDrv v) { m_dbDrv = v; }
    TDbKind NameType() const { return m_nameType; }
    void SetNameType(TDbKind v) { m_nameType = v; }
    TDbEngine BaseType() const { return m_baseType; }
    void SetBaseType(TDbEngine v) { m_baseType = v; }
    TwzSQLLists *SQLLists() const { return m_sqlLists; }
    // The password as fill received it, in clear text. IndexOf compares it along with the stored
    // form.
    QString TempPassword;
    // Not owned. The pointer turns null by itself when the object is destroyed, so CalcDBDrv
    // cannot reach a deleted connection through it.
    QPointer<QObject> Ref;

private:
    QString m_alias;
    QString m_name;
    QString m_conString;
    QString m_userID;
    QString m_password;
    QString m_drv;
    TDBDrv m_dbDrv = ddBdeStd;
    TDbKind m_nameType = dntUnknown;
    TDbEngine m_baseType = grwUnknown;
    TwzSQLLists *m_sqlLists;
};

class TwzDBInfoList : public TCollection {
    Q_OBJECT
public:
    explicit TwzDBInfoList(TPersistent *owner = nullptr);

    // The cast relies on the constructor, which names TwzDBInfo as the item class.
    TwzDBInfo *GetItem(int index) const { return static_cast<TwzDBInfo *>(Items(index)); }
    TwzDBInfo *AddItem(const QString &AName, const QString &AConString, const QString &AUserID,
                       const QString &APassword, const QString &ADrv, TDbKind ANameType, TDbEngine ABaseType);
    TwzDBInfo *InsertItem(int index, const QString &AName, const QString &AConString, const QString &AUserID,
                          const QString &APassword, const QString &ADrv, TDbKind ANameType, TDbEngine ABaseType);
    void SwapItems(int index1, int index2);
    void MoveItem(int index1, int index2);
    int IndexOf(const TwzDBInfo &info) const;

    void LoadFromStream(QIODevice &stream);
    void LoadFromFile(const QString &fileName);
    void SaveToStream(QIODevice &stream);
    void SaveToFile(const QString &fileName);

    // When false, AddItem lets the list grow past MaxCount; SetMaxCount still trims it when the
    // limit changes.
    bool KeepMaxCount = true;
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int value);
    int MaxCount() const { return m_maxCount; }
    void SetMaxCount(int value);

private:
    void fill(TwzDBInfo *info, const QString &name, const QString &conString, const QString &userID,
              const QString &password, const QString &drv, TDbKind nameType, TDbEngine baseType);
    // -1 stands for no current item; SetItemIndex keeps the value between that and the last index.
    int m_itemIndex = -1;
    // The starting limit, inside the range of 4 to 254 that SetMaxCount enforces.
    int m_maxCount = 60;
};

class TwzDBListWrapper : public TComponent {
    Q_OBJECT
    Q_PROPERTY(tabulix::TwzDBInfoList *DBInfoList READ DBInfoList)
public:
    explicit TwzDBListWrapper(TComponent *owner = nullptr);
    TwzDBInfoList *DBInfoList() const { return m_list; }
    // Takes the pointer without taking ownership, so the list must outlive the wrapper's use of
    // it. The list made by the constructor stays a child of the wrapper and is deleted with it.
    void SetDBInfoList(TwzDBInfoList *list) { m_list = list; }

private:
    TwzDBInfoList *m_list;
};

} // namespace tabulix
