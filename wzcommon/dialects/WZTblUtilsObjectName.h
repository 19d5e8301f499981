#pragma once

// Object names (tables, views, constraints, schemas, users, roles ...) as a
// statement of a dialect and engine must write them.

#include "wzcommon/foundation/wzTypes.h"

#include <QString>

namespace tabulix {

// ObjectType is the statement's word for the object ("TABLE", "VIEW",
// "CONSTRAINT", "SCHEMA", "USER", "ROLE" ...); Schema, when given, qualifies
// the name where the dialect writes schemas. A blank name is returned as
// given.
QString QuoteDBObjectName(const QString &ObjectType, const QString &Name, const QString &Schema, TDBDrv Drv,
                          TDbEngine Engine);

} // namespace tabulix
