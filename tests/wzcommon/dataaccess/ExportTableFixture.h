#pragma once

// The mappings of an export into a new table of another database, as a user
// leaves them after editing the targets: every family of column, an
// expression, a two-column key, an identity column starting at 100, a
// column text that takes the source comment, descriptions with apostrophes,
// and target names with blanks, a keyword and mixed case.

#include "wzcommon/dataexport/wzFieldMappings.h"
#include "wzcommon/foundation/wzColDefs.h"

#include <QString>

#include <memory>

namespace tabulix::test {

inline const QString kTableComment = QStringLiteral("Orders 'exported'");

// The identity clause each dialect writes for an identity column.
inline QString identityTypeFor(TDBDrv drv)
{
    switch (drv) {
    case ddMYSQL: return QStringLiteral("auto_increment");
    case ddMSSQL: return QStringLiteral("IDENTITY");
    case ddSQLite: return QString();
    default: return QStringLiteral("BY DEFAULT");
    }
}

inline std::unique_ptr<TFieldMappings> exportTableMappings(TDBDrv drv)
{
    auto m = std::make_unique<TFieldMappings>();
    auto add = [&](const char *src, const char *trg, TFieldType type, int size = 0, int scale = 0) {
        TFieldMapping *f = m->Add();
        f->SetSrcFieldName(QString::fromUtf8(src));
        f->SetTrgFieldName(QString::fromUtf8(trg));
        f->SetTrgFieldType(type);
        f->SetTrgFieldSize(size);
        f->SetTrgFieldScale(scale);
        return f;
    };
    TFieldMapping *id = add("ID", "ID", ftInteger);
    id->SetTrgFieldNotNull(true);
    id->SetTrgPrimaryKey(true);
    const QString identity = identityTypeFor(drv);
    if (!identity.isEmpty()) {
        id->SetTrgFieldIdentityType(identity);
        id->SetTrgFieldIdentityParams(QStringLiteral("START = 100"));
    }
    TFieldMapping *line = add("LINE_NO", "Line No", ftSmallint);
    line->SetTrgFieldNotNull(true);
    line->SetTrgPrimaryKey(true);
    add("CUST_NAME", "Customer Name", ftString, 40)->SetTrgFieldDescription(QStringLiteral("It's the buyer"));
    add("AMOUNT", "order", ftBCD, 12, 2)->SetTrgFieldDefaultValue(QStringLiteral("0"));
    add("PRICE", "Price", ftFloat);
    add("CREATED", "CreatedOn", ftDateTime);
    add("DUE", "due_date", ftDate);
    add("ACTIVE", "Active", ftBoolean);
    add("NOTES", "notes", ftMemo)->SetTrgFieldDescription(QStringLiteral("<copy_from_source>"));
    add("PHOTO", "photo", ftBlob);
    add("BIG", "big_count", ftLargeint);
    add("vez_expr:UPPER(CUST_NAME)", "Label", ftString, 20);
    TFieldMapping *remark = add("REMARK", "remark", ftString, 60);
    remark->SetTrgSQLSpecification(QStringLiteral("VARCHAR(60) DEFAULT <copy_from_source>"));
    // The types stand as edited: nothing is read from the source again.
    m->SetTargetTypesInitialized(true);
    return m;
}

// The source columns whose comments the mappings copy.
inline std::unique_ptr<TwzColDefs> exportTableComments()
{
    auto defs = std::make_unique<TwzColDefs>();
    auto add = [&](const char *name, const char *comment) {
        TwzColDef *d = static_cast<TwzColDef *>(defs->Add());
        d->SetName(QString::fromUtf8(name));
        d->SetDataType(ftString);
        d->SetComment(QString::fromUtf8(comment));
    };
    add("remark", "It's ok");
    add("NOTES", "Free text, 'quoted'");
    return defs;
}

} // namespace tabulix::test
