#pragma once

// Column definitions independent of any data-access interface, and the
// small helpers for field data types that go with them.

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/data/Field.h"
#include "platform/data/FieldType.h"
#include "wzcommon/foundation/wzTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace tabulix {

class TwzColDef : public TCollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(tabulix::TFieldType DataType READ DataType WRITE SetDataType)
    Q_PROPERTY(QString SQLType READ SQLType WRITE SetSQLType)
    Q_PROPERTY(QString SQLTypeFull READ SQLTypeFull WRITE SetSQLTypeFull)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(int Scale READ Scale WRITE SetScale)
    Q_PROPERTY(bool Required READ Required WRITE SetRequired)
    Q_PROPERTY(QString DefaultValue READ DefaultValue WRITE SetDefaultValue)
    Q_PROPERTY(QString Computed READ Computed WRITE SetComputed)
    Q_PROPERTY(bool ComputedStored READ ComputedStored WRITE SetComputedStored)
    Q_PROPERTY(bool PrimaryFlag READ PrimaryFlag WRITE SetPrimaryFlag)
    Q_PROPERTY(QString Comment READ Comment WRITE SetComment)
    Q_PROPERTY(QString Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(QString Collation READ Collation WRITE SetCollation)
    Q_PROPERTY(QString IdentityType READ IdentityType WRITE SetIdentityType)
    Q_PROPERTY(QString IdentityParams READ IdentityParams WRITE SetIdentityParams)
public:
    using TCollectionItem::TCollectionItem;

    QString Name() const { return m_name; }
    void SetName(const QString &v) { m_name = v; }
    TFieldType DataType() const { return m_dataType; }
    void SetDataType(TFieldType v) { m_dataType = v; }
    QString SQLType() const { return m_sqlType; }
    void SetSQLType(const QString &v) { m_sqlType = v; }
    QString SQLTypeFull() const { return m_sqlTypeFull; }
    void SetSQLTypeFull(const QString &v) { m_sqlTypeFull = v; }
    int Size() const { return m_size; }
    void SetSize(int v) { m_size = v; }
    int Scale() const { return m_scale; }
    void SetScale(int v) { m_scale = v; }
    bool Required() const { return m_required; }
    void SetRequired(bool v) { m_required = v; }
    QString DefaultValue() const { return m_defaultValue; }
    void SetDefaultValue(const QString &v) { m_defaultValue = v; }
    QString Computed() const { return m_computed; }
    void SetComputed(const QString &v) { m_computed = v; }
    bool ComputedStored() const { return m_computedStored; }
    void SetComputedStored(bool v) { m_computedStored = v; }
    bool PrimaryFlag() const { return m_primaryFlag; }
    void SetPrimaryFlag(bool v) { m_primaryFlag = v; }
    QString Comment() const { return m_comment; }
    void SetComment(const QString &v) { m_comment = v; }
    QString Charset() const { return m_charset; }
    void SetCharset(const QString &v) { m_charset = v; }
    QString Collation() const { return m_collation; }
    void SetCollation(const QString &v) { m_collation = v; }
    QString IdentityType() const { return m_identityType; }
    void SetIdentityType(const QString &v) { m_identityType = v; }
    QString IdentityParams() const { return m_identityParams; }
    void SetIdentityParams(const QString &v) { m_identityParams = v; }

    // From another column definition: every property, inside an update
    // bracket of the owning collection.
    void Assign(const TPersistent *source) override;
    // From a field definition of the dataset model: name, type, size and the
    // required flag; scale 0, no strings, not computed, not in the key.
    void Assign(const TFieldDef &source);
    void DefineProperties(TPropertyTable &table) const override;

private:
    QString m_name;
    TFieldType m_dataType = ftUnknown;
    QString m_sqlType;
    QString m_sqlTypeFull;
    int m_size = 0;
    int m_scale = 0;
    bool m_required = false;
    QString m_defaultValue;
    QString m_computed;
    bool m_computedStored = false;
    bool m_primaryFlag = false;
    QString m_comment;
    QString m_charset;
    QString m_collation;
    QString m_identityType;
    QString m_identityParams;
};

class TwzColDefs : public TCollection {
    Q_OBJECT
public:
    explicit TwzColDefs(TCollectionItemClass itemClass = CollectionItemClass<TwzColDef>(),
                        TPersistent *owner = nullptr);

    // The dialect the names and types of the items are written in; never
    // copied by Assign or loading.
    TDBDrv DBDrv() const { return m_dbDrv; }
    void SetDBDrv(TDBDrv v) { m_dbDrv = v; }

    TwzColDef *Items(int index) const { return static_cast<TwzColDef *>(TCollection::Items(index)); }

    TwzColDef *AddItem(const QString &AName, TFieldType ADataType, bool ARequired, int ASize, int AScale,
                       const QString &ASQLType, const QString &ADefaultValue, const QString &AComputed,
                       const QString &ACharset, const QString &ACollation, const QString &AIdentityType,
                       const QString &AIdentityParams, bool APrimaryFlag, bool AComputedStored,
                       const QString &ASqlTypeFull, const QString &AComment);

    bool NeedIdentityInsert() const;
    bool HasComputed() const;
    // The names, each through QuoteName, joined by ", "; computed columns
    // only with IncludeComputed. With LineSize above 0 a line that has
    // reached LineSize characters ends after its ", " with CR LF. The data
    // access layer's GetCommaSeparated passes the quoting that DBDrv needs.
    QString GetCommaSeparated(bool IncludeComputed, int LineSize,
                              const std::function<QString(const QString &)> &QuoteName) const;
    // The first item whose name equals `FieldName` ignoring letter case.
    TwzColDef *ColDefByName(const QString &FieldName) const;

    // The binary component stream of a TwzColDefsWrapper holding this
    // collection.
    void SaveToStream(QIODevice &stream) const;
    void SaveToFile(const QString &fileName) const;
    // Replaces the items with those of the stream; DBDrv stays.
    void LoadFromStream(QIODevice &stream);
    void LoadFromFile(const QString &fileName);

private:
    TDBDrv m_dbDrv = ddUnknown;
};

// Carries a column-definition collection through component streaming.
class TwzColDefsWrapper : public TComponent {
    Q_OBJECT
    Q_PROPERTY(tabulix::TwzColDefs *ColDefs READ ColDefs WRITE SetColDefs)
public:
    // With its own, empty collection.
    explicit TwzColDefsWrapper(TComponent *owner = nullptr);
    // Streaming `colDefs` itself, which stays its caller's.
    explicit TwzColDefsWrapper(TwzColDefs *colDefs);

    TwzColDefs *ColDefs() const { return m_colDefs; }
    void SetColDefs(TwzColDefs *value) { m_colDefs->Assign(value); }

private:
    TwzColDefs *m_colDefs;
};

// Stored words of the field data types ("ftUnknown" ... "ftSingle"), by ordinal.
const QStringList &FieldTypeWords();

QString FieldTypeToName(TFieldType fieldType);
TFieldType FieldTypeFromSQLType(const QString &sqlType, TDBDrv dbDrv);
bool IsBlobFieldType(TFieldType fieldType);
bool IsBinaryBlobFieldType(TFieldType fieldType);
bool IsCharFieldDataType(TFieldType fieldType);
bool IsNumericFieldType(TFieldType fieldType);
bool FieldTypeHasSize(TFieldType fieldType);

} // namespace tabulix
