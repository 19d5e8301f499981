/*
 * Builds the column lines of a CREATE TABLE statement from the RDB$ system tables of InterBase and
 * Firebird. GetColumnDefs adapts one catalogue query to the engine, runs it on the caller's
 * dataset and hands each row, as trimmed strings, to ColumnTypeText, which turns type codes and
 * attributes into SQL text. When a TwzColDef is supplied, the same pass fills it, so the text and
 * the structured definition come from the same values. An Exception raised while reading is turned
 * into an empty result and the dataset is closed.
 */
#include "wzcommon/dialects/wzUtils_IBFamily.h"

#include "platform/data/DbError.h"
#include "platform/data/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IgnoreErrors.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsQuote.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/dialects/wzColumnTypeSQL.h"
#include "wzcommon/foundation/wzMiscUtils.h"

namespace tabulix::ibfamily {

namespace {

// Numbers from the system tables are whole numbers or the reading fails.
int strictInt(const QString &text)
{
    // Without the flag, toInt would give 0 for bad text, which could pass for a real code or
    // length. Empty text throws too, so an optional value has to be tested first, as
    // ColumnTypeText does with the subtype.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// A missing name and the literal NONE count alike, for character sets and collations. The
// comparison is exact, so the value must arrive trimmed and in upper case.
bool isNone(const QString &s)
{
    return s.isEmpty() || s == QLatin1String("NONE");
}

// GetColumnDefs reads the result by these aliases. COALESCE lets a column's own default or null
// flag win over the one of its domain in RDB$FIELDS. columnQuery edits this text by exact matches,
// blanks included, so a change of wording here must be repeated in the pieces searched for there:
// a piece that is not found is skipped silently.
const char kColumnQuery[] =
    "SELECT rf.RDB$RELATION_NAME as TABLE_NAME, rf.RDB$FIELD_POSITION as FIELD_POSITION, rf.rdb$field_name as "
    "FIELD_NAME, f.rdb$field_type as FIELD_TYPE, t.rdb$type_name as TYPE_NAME, f.rdb$character_length as "
    "CHARACT_LENGTH, f.rdb$field_length as FIELD_LENGTH, f.RDB$FIELD_PRECISION as FIELD_PRECISION, "
    "f.RDB$FIELD_SCALE as FIELD_SCALE, cs.rdb$character_set_name as CHARACTER_SET, cs.rdb$BYTES_PER_CHARACTER as "
    "BYTES_PER_CHARACTER, (select rdb$collation_name from rdb$collations  where rdb$character_set_id = "
    "f.rdb$character_set_id    and rdb$collation_id = rf.rdb$collation_id) as COLLATION_NAME, "
    "COALESCE(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE) AS DEFAULT_SOURCE, COALESCE(rf.RDB$NULL_FLAG, "
    "f.RDB$NULL_FLAG) AS NOT_NULL, f.RDB$FIELD_SUB_TYPE as FIELD_SUB_TYPE, f.RDB$SEGMENT_LENGTH as SEGMENT_LENGTH, "
    "f.rdb$computed_source as COMPUTED_SOURCE FROM RDB$RELATION_FIELDS rf JOIN RDB$RELATIONS r ON "
    "r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME LEFT JOIN RDB$FIELDS f ON rf.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME "
    "LEFT JOIN RDB$TYPES t ON t.RDB$FIELD_NAME = 'RDB$FIELD_TYPE' AND t.RDB$TYPE = f.RDB$FIELD_TYPE LEFT JOIN "
    "rdb$character_sets cs on (cs.rdb$character_set_id = f.rdb$character_set_id) WHERE rf.RDB$RELATION_NAME = "
    ":TableName AND r.RDB$SYSTEM_FLAG <> 1 ORDER BY 1, 2";

// Text blobs are matched by the full name that the type switch in ColumnTypeText builds, subtype
// number included, so blobs of other subtypes do not count as character types.
bool isCharacterType(const QString &typeName)
{
    return typeName == QLatin1String("CHAR") || typeName == QLatin1String("VARCHAR")
           || typeName == QLatin1String("CSTRING") || typeName == QLatin1String("BLOB SUB_TYPE 1");
}

void removeFirst(QString &text, const QString &piece)
{
    const qsizetype at = text.indexOf(piece);
    if (at >= 0)
        text.remove(at, piece.size());
}

void replaceFirst(QString &text, const QString &piece, const QString &with)
{
    const qsizetype at = text.indexOf(piece);
    if (at >= 0)
        text.replace(at, piece.size(), with);
}

QString columnQuery(TDBDrv drv, const QString *engineVersion)
{
    QString q = QString::fromLatin1(kColumnQuery);
    // The join and its filter must go together, because the filter uses the alias r that this join
    // defines. Without them the columns of system tables can be read as well.
    removeFirst(q, QStringLiteral("JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "));
    removeFirst(q, QStringLiteral("AND r.RDB$SYSTEM_FLAG <> 1 "));
    if (drv != ddFB)
        return q;
    // The placeholders give a Firebird result the three identity columns whatever the server
    // version. The InterBase query has already been returned without them, which is why
    // GetColumnDefs asks for IDENTITY_TYPE under ddFB alone.
    replaceFirst(q, QStringLiteral("f.rdb$computed_source as COMPUTED_SOURCE"),
                 QStringLiteral("f.rdb$computed_source as COMPUTED_SOURCE, NULL AS IDENTITY_TYPE, NULL AS "
                                "IDENTITY_START, NULL AS IDENTITY_INC"));
    // A null version pointer gives 0, and 0 is treated like version 3 or later. With major 2 the
    // NULL placeholders stay, since identity columns came with Firebird 3.
    const int major = engineVersion ? GetMajorVersion(*engineVersion) : 0;
    if (major >= 3 || major == 0) {
        replaceFirst(q, QStringLiteral("NULL AS IDENTITY_TYPE"), QStringLiteral("rf.RDB$IDENTITY_TYPE AS IDENTITY_TYPE"));
        replaceFirst(q, QStringLiteral("NULL AS IDENTITY_START"),
                     QStringLiteral("gen.RDB$INITIAL_VALUE AS IDENTITY_START"));
        replaceFirst(q, QStringLiteral("NULL AS IDENTITY_INC"),
                     QStringLiteral("gen.RDB$GENERATOR_INCREMENT AS IDENTITY_INC"));
        // A left join keeps the ordinary columns, which have no generator; an inner join would
        // lose them.
        replaceFirst(q, QStringLiteral("RDB$RELATION_FIELDS rf "),
                     QStringLiteral("RDB$RELATION_FIELDS rf LEFT JOIN RDB$GENERATORS gen ON rf.RDB$IDENTITY_TYPE IS "
                                    "NOT NULL AND rf.RDB$GENERATOR_NAME = gen.RDB$GENERATOR_NAME "));
    }
    return q;
}

void openColumnQuery(TDataSet *Dataset, const QString &sql, const QString &tableName)
{
    // The query text goes in before the parameter value, since :TableName belongs to that text.
    // The retry in GetColumnDefs therefore repeats both steps.
    SetDatasetSQLText(sql, Dataset);
    // ADO parameters are declared wide strings; the other engines keep theirs.
    SetQueryParamValue(Dataset, QStringLiteral("TableName"), tableName,
                       GetDatasetEngine(Dataset) == grwADO ? ftWideString : ftUnknown);
    Dataset->Open();
}

} // namespace

// Writes type and size, character set, default or identity, NOT NULL and collation, in that order;
// an empty string means the attribute is absent, and Def may be null. FieldType 37 with
// FieldLength 40, BytesPerCharacter 4, CharacterSet UTF8 and NotNull gives VARCHAR(10) CHARACTER
// SET UTF8 NOT NULL. With ClausesOnly typeName stays empty, which also suppresses SEGMENT SIZE and
// CHARACTER SET NONE.
QString ColumnTypeText(TDBDrv Drv, TwzColDef *Def, int FieldType, bool NotNull, const QString &SubType,
                       const QString &DefaultSource, const QString &ComputedSource, const QString &FieldLength,
                       const QString &Precision, const QString &Scale, const QString &BytesPerCharacter,
                       const QString &SegmentLength, const QString &CharacterSet, const QString &Collation,
                       const QString &IdentityType, const QString &IdentityParams, bool ClausesOnly)
{
    QString typeName;
    QString text;
    if (!ClausesOnly && ComputedSource.isEmpty()) {
        const int sub = SubType.trimmed().isEmpty() ? 0 : strictInt(SubType);
        QString size;
        auto precisionAndScale = [&] {
            // The value -1 comes from the fallback query in GetColumnDefs for servers without a
            // precision column. The type is then written without a size.
            if (Precision == QLatin1String("-1"))
                return;
            // The catalogue holds the scale as a negative number: Precision 15 with Scale -2
            // becomes "15, 2".
            const int scale = -strictInt(Scale);
            size = Precision + QStringLiteral(", ") + QString::number(scale);
            if (Def) {
                Def->SetSize(strictInt(Precision));
                Def->SetScale(scale);
            }
        };
        auto characterLength = [&] {
            // FieldLength counts bytes while the declaration counts characters, so 40 bytes at 4
            // per character give 10. With no byte width known, the length is used as it is.
            size = BytesPerCharacter.isEmpty()
                       ? FieldLength
                       : QString::number(strictInt(FieldLength) / strictInt(BytesPerCharacter));
            if (Def)
                Def->SetSize(strictInt(size));
        };
        // The cases are RDB$FIELD_TYPE codes. An unknown code yields "?", so the gap shows in the
        // script.
        switch (FieldType) {
        case 7:
        case 8:
        case 16: {
            const char *const exact = FieldType == 7 ? "SMALLINT" : FieldType == 8 ? "INTEGER" : "BIGINT";
            // Scaled numbers are stored in the integer types and told apart by subtype: code 16
            // with subtype 2, precision 18 and scale -4 is DECIMAL(18, 4), not BIGINT.
            if (sub == 0) {
                typeName = QString::fromLatin1(exact);
            } else if (sub == 1 || sub == 2) {
                typeName = sub == 1 ? QStringLiteral("NUMERIC") : QStringLiteral("DECIMAL");
                precisionAndScale();
            }
            break;
        }
        case 9: typeName = QStringLiteral("QUAD"); break;
        case 10: typeName = QStringLiteral("FLOAT"); break;
        case 11: typeName = QStringLiteral("D_FLOAT"); break;
        case 12: typeName = QStringLiteral("DATE"); break;
        case 13: typeName = QStringLiteral("TIME"); break;
        case 14:
            if (sub == 1) {
                typeName = QStringLiteral("BINARY");
            } else if (sub == 3) {
                typeName = QStringLiteral("ACL");
            } else {
                typeName = QStringLiteral("CHAR");
                characterLength();
            }
            break;
        case 17: typeName = QStringLiteral("BOOLEAN"); break;
        // Firebird 3 stores its BOOLEAN under its own code.
        case 23: typeName = QStringLiteral("BOOLEAN"); break;
        case 27: typeName = QStringLiteral("DOUBLE PRECISION"); break;
        case 35: typeName = QStringLiteral("TIMESTAMP"); break;
        case 37:
            if (sub == 1) {
                typeName = QStringLiteral("TEXT");
                size = FieldLength;
            } else if (sub == 3) {
                typeName = QStringLiteral("ACL");
            } else {
                typeName = QStringLiteral("VARCHAR");
                characterLength();
            }
            break;
        case 40:
            typeName = QStringLiteral("CSTRING");
            characterLength();
            break;
        case 45: typeName = QStringLiteral("BLOB_ID"); break;
        case 261: typeName = QStringLiteral("BLOB SUB_TYPE ") + SubType; break;
        default: typeName = QStringLiteral("?"); break;
        }
        if (size.isEmpty()
            && (typeName == QLatin1String("VARCHAR") || typeName == QLatin1String("VARYING")
                || typeName == QLatin1String("TEXT") || typeName == QLatin1String("CSTRING")))
            size = FieldLength;
        text = typeName;
        if (!size.isEmpty())
            text += u'(' + size + u')';
    }

    // A computed column takes its type from the expression, so no other clause is written. The
    // text is still empty here, and its leading blank goes with the trim at the end.
    if (!ComputedSource.isEmpty()) {
        text += QStringLiteral(" COMPUTED BY ") + EncloseInBrackets(ComputedSource, u'(');
        typeName.clear();
    } else {
        if (!SegmentLength.isEmpty() && typeName.startsWith(QLatin1String("BLOB ")))
            text += QStringLiteral(" SEGMENT SIZE ") + SegmentLength;
        if (!isNone(CharacterSet)) {
            text += QStringLiteral(" CHARACTER SET ") + CharacterSet;
            if (Def)
                Def->SetCharset(CharacterSet);
        } else if (CharacterSet == QLatin1String("NONE") && !ClausesOnly && isCharacterType(typeName)) {
            // Left out, a NONE column would take the database's default set
            // when the table is made again.
            text += QStringLiteral(" CHARACTER SET NONE");
        }
        // A default rules out the identity clause. The script gets the value as returned by
        // QuoteDefaultValue, while Def receives the source unchanged.
        if (!DefaultSource.isEmpty()) {
            text += QStringLiteral(" DEFAULT ")
                    + QuoteDefaultValue(DefaultSource, FieldTypeFromSQLType(typeName, ddIB), typeName, Drv);
            if (Def)
                Def->SetDefaultValue(DefaultSource);
        } else if (Drv == ddFB && !IdentityType.isEmpty()) {
            text += QStringLiteral(" GENERATED ") + IdentityType + QStringLiteral(" AS IDENTITY");
            if (Def)
                Def->SetIdentityType(IdentityType);
            if (!IdentityParams.isEmpty()) {
                const QString clause = SequenceOptionsToSQL(IdentityParams, ddFB);
                if (!clause.isEmpty())
                    text += QStringLiteral(" (") + clause + u')';
                if (Def)
                    Def->SetIdentityParams(IdentityParams);
            }
        }
        if (NotNull) {
            text += QStringLiteral(" NOT NULL");
            if (Def)
                Def->SetRequired(true);
        }
        if (!isNone(Collation)) {
            text += QStringLiteral(" COLLATE ") + Collation;
            if (Def)
                Def->SetCollation(Collation);
        }
    }
    // SQLType gets the bare type name, empty for a computed column; SQLTypeFull gets the whole
    // text with size and clauses.
    if (Def) {
        Def->SetSQLType(typeName);
        Def->SetDataType(FieldTypeFromSQLType(typeName, ddIB));
        Def->SetSQLTypeFull(text.trimmed());
    }
    return text.trimmed();
}

// Replaces the SQL of the caller's dataset and closes it when done. ColDefs and NameList may be
// null; after a failure they can still hold the columns added before it, although the returned
// text is empty.
QString GetColumnDefs(TDBDrv Drv, TDataSet *Dataset, const QString &TableName, TwzColDefs *ColDefs,
                      TStrings *NameList, const QString *EngineVersion)
{
    QString sql = columnQuery(Drv, EngineVersion);
    QString result;
    try {
        try {
            openColumnQuery(Dataset, sql, TableName);
        } catch (const EDatabaseError &e) {
            // Servers without RDB$FIELD_PRECISION are read without precision.
            if (!e.message().contains(QLatin1String("RDB$FIELD_PRECISION"), Qt::CaseInsensitive))
                throw;
            // The constant keeps the FIELD_PRECISION alias in the result, and ColumnTypeText
            // recognises -1. A second failure goes to the outer handler.
            sql.replace(QStringLiteral("f.RDB$FIELD_PRECISION"), QStringLiteral("-1"), Qt::CaseInsensitive);
            openColumnQuery(Dataset, sql, TableName);
        }
        const TDbEngine engine = GetDatasetEngine(Dataset);
        // NULL becomes an empty string, and trimming removes the padding of fixed-width system
        // names, so that later tests against "1" or NONE can match.
        auto text = [Dataset](const char *field) {
            const TField *f = Dataset->FieldByName(QString::fromLatin1(field));
            return f->IsNull() ? QString() : f->AsString().trimmed();
        };
        while (!Dataset->Eof()) {
            const QString name = text("FIELD_NAME");
            const QString computed = text("COMPUTED_SOURCE");
            QString line = QStringLiteral("  ") + QuoteIdentifierIfNeeded(name, QString(), QString(), ddIB, engine);
            TwzColDef *def = nullptr;
            if (ColDefs)
                def = ColDefs->AddItem(name, ftUnknown, false, -1, -1, QString(), QString(), computed, QString(),
                                       QString(), QString(), QString(), false, false, QString(), QString());
            QString defaultSource = text("DEFAULT_SOURCE");
            // The source is stored with its keyword. "DEFAULT 0" loses its first 8 characters and
            // leaves "0"; otherwise ColumnTypeText would write DEFAULT twice.
            if (defaultSource.toLower().startsWith(QLatin1String("default ")))
                defaultSource = defaultSource.mid(8).trimmed();
            // Computed columns still get a script line and a ColDefs item, but stay out of
            // NameList.
            if (computed.isEmpty() && NameList)
                NameList->Add(name);
            QString identityType, identityParams;
            if (Drv == ddFB) {
                const QString type = text("IDENTITY_TYPE");
                if (!type.isEmpty()) {
                    identityType = type == QLatin1String("1") ? QStringLiteral("BY DEFAULT") : QStringLiteral("ALWAYS");
                    identityParams = SequenceOptionsToText(QString(), QString(), QString(), text("IDENTITY_START"),
                                                           QString(), QString(), QString(), QString(),
                                                           QStringLiteral(" = "), false);
                }
            }
            line += u' '
                    + ColumnTypeText(Drv, def, strictInt(text("FIELD_TYPE")), text("NOT_NULL") == QLatin1String("1"),
                                     text("FIELD_SUB_TYPE"), defaultSource, computed, text("FIELD_LENGTH"),
                                     text("FIELD_PRECISION"), text("FIELD_SCALE"), text("BYTES_PER_CHARACTER"),
                                     text("SEGMENT_LENGTH"), text("CHARACTER_SET"), text("COLLATION_NAME"),
                                     identityType, identityParams, false);
            // Moving on before the comma is written lets Eof tell whether another column follows,
            // so the last line ends without one.
            Dataset->Next();
            if (!Dataset->Eof())
                line += u',';
            result += line + QStringView(ScriptLineBreak);
        }
        Dataset->Close();
        return result;
    } catch (const Exception &) {
        // Ignored: columns that cannot be read give none; the caller marks the script.
        ignoreErrors<AnyError>("closing a catalogue cursor whose read already failed", [&] { Dataset->Close(); });
        return QString();
    }
}

} // namespace tabulix::ibfamily
