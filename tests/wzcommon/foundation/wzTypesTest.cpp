/*
 * Checks the conversions between enumerations and their texts, the reading and writing of sequence
 * options, and a few small helpers. Many tests walk a table of inputs and expected results and add
 * the input to the failure message, so a broken row can be found. Where a conversion works both
 * ways, the test feeds the written text back to the reader and names the cases that do not return
 * to their start. The tests share no state and can run in any order.
 */
#include "wzcommon/foundation/wzTypes.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace tabulix;

namespace {

using test::s;

} // namespace

// --- driver kinds -----------------------------------------------------------

TEST(DbDrvTexts, EveryKindWritesItsWordAndReadsBack)
{
    // One row for each driver kind. The readBack member is separate from drv because the code text
    // is not unique: ddASCII and ddTXT both write TEXT, which reads as ddTXT, and ddDBASESimple
    // writes DBASE, which reads as ddDBASE. A kind with an empty code, such as ddMariaDB, comes
    // back as ddUnknown.
    struct Row {
        TDBDrv drv;
        const char *code;
        const char *display;
        TDBDrv readBack;
    };
    const Row rows[] = {
        {ddBdeStd, "DBSTD", "STANDARD", ddBdeStd},
        {ddUnknown, "", "", ddUnknown},
        {ddDBASE, "DBASE", "dBase", ddDBASE},
        {ddPDOX, "PARADOX", "Paradox", ddPDOX},
        {ddASCII, "TEXT", "ASCII", ddTXT},
        {ddTXT, "TEXT", "Text", ddTXT},
        {ddHTML, "HTML", "HTML", ddHTML},
        {ddSQL, "SQL", "", ddSQL},
        {ddACCESS, "ACCESS", "Microsoft Access", ddACCESS},
        {ddIB, "INTERBASE", "Interbase", ddIB},
        {ddFB, "FIREBIRD", "Firebird", ddFB},
        {ddPGSQL, "POSTGRESQL", "PostgreSQL", ddPGSQL},
        {ddRedshift, "REDSHIFT", "Amazon Redshift", ddRedshift},
        {ddIngres, "INGRES", "Ingres", ddIngres},
        {ddSQLBase, "SQLBASE", "SQLBase", ddSQLBase},
        {ddPervasive, "PERVASIVE", "Pervasive PSQL", ddPervasive},
        {ddORA, "ORACLE", "Oracle", ddORA},
        {ddMSSQL, "SQLSERVER", "SQL Server", ddMSSQL},
        {ddMSSQLCE, "SQLSERVERCOMPACT", "", ddMSSQLCE},
        {ddMYSQL, "MYSQL", "MySQL", ddMYSQL},
        {ddMariaDB, "", "", ddUnknown},
        {ddSYBASE, "SYBASE", "Sybase", ddSYBASE},
        {ddINFORMIX, "INFORMIX", "Informix", ddINFORMIX},
        {ddDB2, "DB2", "DB2", ddDB2},
        {ddSQLite, "SQLITE", "SQLite", ddSQLite},
        {ddDBISAM, "DBISAM", "", ddDBISAM},
        {ddAbsDB, "ABSOLUTEDATABASE", "", ddAbsDB},
        {ddTeradata, "TERADATA", "", ddTeradata},
        {ddSQLAnywhere, "SQLANYWHERE", "SQL Anywhere", ddSQLAnywhere},
        {ddAdvantageDB, "ADVANTAGE", "Advantage Database Server", ddAdvantageDB},
        {ddLotus, "LOTUS", "Lotus", ddLotus},
        {ddExcelXlsx, "XLSX", "Microsoft Excel", ddExcelXlsx},
        {ddExcelXML, "EXCELXML", "", ddExcelXML},
        {ddExcel, "EXCEL", "Microsoft Excel", ddExcel},
        {ddExcelOLE, "EXCELINSTANCE", "", ddExcelOLE},
        {ddSylk, "SYLK", "", ddSylk},
        {ddOds, "ODS", "ODS", ddOds},
        {ddWordOLE, "WORDINSTANCE", "", ddWordOLE},
        {ddXML, "XML", "XML", ddXML},
        {ddCSV, "CSV", "CSV", ddCSV},
        {ddDBASESimple, "DBASE", "dBase", ddDBASE},
        {ddFoxPro, "FOXPRO", "FoxPro", ddFoxPro},
        {ddVFoxPro, "VISUALFOXPRO", "Visual FoxPro", ddVFoxPro},
        {ddRTF, "RTF", "RTF", ddRTF},
        {ddPDF, "PDF", "PDF", ddPDF},
        {ddJSON, "JSON", "JSON", ddJSON},
        {ddCustom, "CUSTOM", "CUSTOM", ddCustom},
    };
    // A kind added to the enumeration without a row here stops the test at once. The check inside
    // the loop also demands that rows follow the enumeration order, so a new row must go at the
    // position of its value.
    ASSERT_EQ(std::size(rows), size_t(DBDrvCount));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row &r = rows[i];
        ASSERT_EQ(int(r.drv), int(i));
        EXPECT_EQ(DBDrvToCode(r.drv), QLatin1String(r.code)) << i;
        EXPECT_EQ(DBDrvToDisplayName(r.drv), QString::fromUtf8(r.display)) << i;
        EXPECT_EQ(DBDrvFromCode(DBDrvToCode(r.drv)), r.readBack) << i;
    }
}

TEST(DbDrvTexts, FurtherWordsAndSpellingsAreRead)
{
    // Input is folded before the lookup: "  postgre-sql " is trimmed, upper-cased and loses its
    // dash, giving POSTGRESQL. An underscore is kept, so SQL_SERVER matches nothing. The whole
    // word must match, which is why POSTGRESQL9 is unknown. ASCII is only a display name, and its
    // code is TEXT.
    const std::pair<const char *, TDBDrv> cases[] = {
        {"STANDARD", ddBdeStd}, {"BDESTANDARD", ddBdeStd}, {"DBF", ddDBASE},
        {"DB", ddPDOX}, {"TXT", ddTXT}, {"HTM", ddHTML},
        {"INSERT", ddSQL}, {"BDE", ddSQL}, {"LOCALSQL", ddSQL}, {"BDELOCALSQL", ddSQL},
        {"JET", ddACCESS}, {"MDB", ddACCESS}, {"ACCDB", ddACCESS}, {"MSACCESS", ddACCESS},
        {"MICROSOFTACCESS", ddACCESS}, {"MICROSOFTACCESSJET", ddACCESS}, {"MSACC", ddACCESS},
        {"INTRBASE", ddIB}, {"IB", ddIB}, {"FB", ddFB}, {"POSTGRES", ddPGSQL}, {"PG", ddPGSQL},
        {"ORA", ddORA}, {"MSSQL", ddMSSQL}, {"INFX", ddINFORMIX}, {"ABSOLUTEDB", ddAbsDB},
        {"ADAPTIVESERVERANYWHERE", ddSQLAnywhere}, {"ASA", ddSQLAnywhere},
        {"ADVANTAGEDATABASESERVER", ddAdvantageDB}, {"ADS", ddAdvantageDB}, {"XLS", ddExcel},
        // trimmed, upper-cased, blanks and dashes removed
        {"  postgre-sql ", ddPGSQL}, {"Visual FoxPro", ddVFoxPro}, {"Sql Server", ddMSSQL},
        {"sql-server", ddMSSQL}, {"\tmysql\n", ddMYSQL}, {"Microsoft Access", ddACCESS},
        // not words of the table
        {"", ddUnknown}, {"   ", ddUnknown}, {"MariaDB", ddUnknown}, {"POSTGRESQL9", ddUnknown},
        {"SQL_SERVER", ddUnknown}, {"ASCII", ddUnknown},
    };
    for (const auto &[code, drv] : cases)
        EXPECT_EQ(DBDrvFromCode(QString::fromUtf8(code)), drv) << code;
}

TEST(DbDrvTexts, FileExtensionsIgnoreCaseButNeedTheDot)
{
    // Extensions have their own mapping, which can differ from the code words: .csv gives ddTXT,
    // while the code CSV gives ddCSV. Nothing is trimmed, so a leading blank prevents a match, and
    // .pdf is unknown although a ddPDF kind exists.
    const std::pair<const char *, TDBDrv> cases[] = {
        {".dbf", ddDBASE}, {".DB", ddPDOX}, {".txt", ddTXT}, {".CSV", ddTXT}, {".tab", ddTXT},
        {".asc", ddTXT}, {".htm", ddHTML}, {".Html", ddHTML}, {".mdb", ddACCESS},
        {".accdb", ddACCESS}, {".ib", ddIB}, {".gdb", ddIB}, {".fdb", ddFB}, {".sdf", ddMSSQLCE},
        {".xlsx", ddExcelXlsx}, {".xls", ddExcel}, {".xlsb", ddExcel}, {".XLSM", ddExcel},
        {".ods", ddOds}, {".xml", ddXML}, {".dbc", ddVFoxPro}, {".json", ddJSON},
        {"csv", ddUnknown}, {"", ddUnknown}, {".", ddUnknown}, {".pdf", ddUnknown},
        {" .csv", ddUnknown},
    };
    for (const auto &[ext, drv] : cases)
        EXPECT_EQ(DBDrvFromFileExt(QString::fromUtf8(ext)), drv) << ext;
}

// --- engines, kinds, connection keys ----------------------------------------

TEST(DbEngineTexts, NamesRoundTripAndAlternativesAreRead)
{
    // These are the names that get written. The unknown engine writes an empty text, and an empty
    // text reads back as unknown, so the round trip holds for it too.
    const std::pair<TDbEngine, const char *> names[] = {
        {grwADO, "ADO"}, {grwFireDAC, "FD"}, {grwIB, "Interbase"},
        {grwBDE, "BDE"}, {grwFileSystem, "FileSystem"}, {grwUnknown, ""},
    };
    for (const auto &[engine, name] : names) {
        EXPECT_EQ(DbEngineToName(engine), QLatin1String(name));
        EXPECT_EQ(DbEngineFromName(DbEngineToName(engine)), engine) << name;
    }
    // The reader accepts more than the written names, for example both "fd" and "firedac", in
    // upper or lower case. Unlike driver codes, engine names are not trimmed, so " ADO" is
    // unknown.
    const std::pair<const char *, TDbEngine> reads[] = {
        {"firedac", grwFireDAC}, {"fd", grwFireDAC}, {"IB", grwIB}, {"INTERBASE", grwIB},
        {"filesystem", grwFileSystem}, {"ado", grwADO}, {"ODBC", grwUnknown}, {" ADO", grwUnknown},
    };
    for (const auto &[name, engine] : reads)
        EXPECT_EQ(DbEngineFromName(QLatin1String(name)), engine) << name;
}

TEST(DbKindTexts, NamesRoundTripIgnoringCase)
{
    const std::pair<TDbKind, const char *> names[] = {
        {dntFile, "File"}, {dntFolder, "Folder"}, {dntAlias, "Alias"},
        {dntConString, "ConnectionString"}, {dntUnknown, ""},
    };
    for (const auto &[kind, name] : names) {
        EXPECT_EQ(DbKindToName(kind), QLatin1String(name));
        EXPECT_EQ(DbKindFromName(DbKindToName(kind)), kind) << name;
        EXPECT_EQ(DbKindFromName(QString::fromLatin1(name).toUpper()), kind) << name;
    }
    // DSN is accepted as a location tag in angle brackets, but it is not a kind name. The two
    // vocabularies are separate.
    EXPECT_EQ(DbKindFromName(QStringLiteral("DSN")), dntUnknown);
    EXPECT_EQ(DbKindFromName(QStringLiteral("ConString")), dntUnknown);
}

// The function changes both arguments in place: it cuts a known tag off the front of the text and
// sets the kind to match. Several tags can lead to one kind, as <Alias>, <DSN> and <odbcdsn> all
// give dntAlias.
TEST(DbKindTexts, LocationTagsAreStrippedKeepingTheRestOfTheText)
{
    struct Case {
        const char *text;
        const char *rest;
        TDbKind kind;
    };
    // Only one tag at the very start is removed. "<odbcdsn>MyData <FILE>" becomes "MyData <FILE>",
    // and the later tag stays as ordinary text. A leading blank or a longer word such as <FILES>
    // means there is no tag. The rest keeps its upper and lower case, which matters for paths.
    const Case cases[] = {
        {"<FILE>/data/Sales.fdb", "/data/Sales.fdb", dntFile},
        {"<folder>/data/Csv Files", "/data/Csv Files", dntFolder},
        {"<Alias>DBDEMOS", "DBDEMOS", dntAlias},
        {"<DSN>Examples", "Examples", dntAlias},
        {"<odbcdsn>MyData <FILE>", "MyData <FILE>", dntAlias},
        {"<CONSTR>Driver={X};Dbq=a.mdb", "Driver={X};Dbq=a.mdb", dntConString},
        {"<CONSTRING>Provider=P", "Provider=P", dntConString},
        {"<ConnectionString>Provider=P", "Provider=P", dntConString},
        {"<CONSTRING>", "", dntConString},
        // no tag: text and kind stay
        {"/data/plain.db", "/data/plain.db", dntFolder},
        {" <FILE>x", " <FILE>x", dntFolder},
        {"<FILES>x", "<FILES>x", dntFolder},
        {"", "", dntFolder},
    };
    for (const Case &c : cases) {
        QString text = QString::fromUtf8(c.text);
        // The kind starts with a real value and not dntUnknown, so the rows without a tag prove
        // that the caller's kind is left as it was.
        TDbKind kind = dntFolder;
        ExtractDbKindPrefix(text, kind);
        EXPECT_EQ(text, QString::fromUtf8(c.rest)) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
    }
}

TEST(ConnectionParameterTexts, EveryKeyRoundTripsIgnoringCase)
{
    // The position in this array is the numeric value of the parameter, so entries must stay in
    // enumeration order. An empty entry marks a parameter that has no key text. These are at 0,
    // 30, 33 and 39.
    const char *const keys[ConnectionParameterCount] = {
        "", "Database", "Server", "Port", "ApplicationName", "CharacterSet", "User_Name",
        "Password", "OSAuthent", "Compress", "PassKey", "VendorLib", "VendorHomePath",
        "Protocol", "AuthMode", "SystemDB", "ReadOnly", "OpenMode", "StringFormat",
        "SharedCache", "LockingMode", "Synchronous", "ForeignKeys", "GUIDFormat",
        "DateTimeFormat", "Extensions", "SQLiteAdvanced", "MetaDefCatalog", "BusyTimeout",
        "Encrypt", "", "DriverID", "Name", "", "DatabaseType", "DatabaseEngine",
        "DatabaseKind", "ConnectionString", "TableNames", "", "SQLFiles", "ReportFiles",
        "SpecificFormat", "ScriptSeparator", "Temporary", "UnknownFormat", "DataSource",
    };
    // Pins three positions at compile time. If a parameter is inserted into the enumeration, the
    // build stops here before the loop can report a long run of shifted names.
    static_assert(cprDataSource == 46 && cprNewPassword == 30 && cprSchemaFiles == 39);
    for (int p = 0; p < ConnectionParameterCount; ++p) {
        const auto param = TConnectionParameter(p);
        const QString key = QLatin1String(keys[p]);
        EXPECT_EQ(ConnectionParameterToName(param), key) << p;
        // A parameter without a key cannot be found again, because its empty text reads as
        // cprUnknown.
        const TConnectionParameter expected = key.isEmpty() ? cprUnknown : param;
        EXPECT_EQ(ConnectionParameterFromName(key), expected) << p;
        EXPECT_EQ(ConnectionParameterFromName(key.toLower()), expected) << p;
    }
    EXPECT_EQ(ConnectionParameterFromName(QStringLiteral("user_name")), cprUserName);
    // Parameters without a key are not readable under their enumerator names either. The same
    // holds for UserName, whose key is spelled User_Name.
    EXPECT_EQ(ConnectionParameterFromName(QStringLiteral("NewPassword")), cprUnknown);
    EXPECT_EQ(ConnectionParameterFromName(QStringLiteral("SchemaFiles")), cprUnknown);
    EXPECT_EQ(ConnectionParameterFromName(QStringLiteral("UserName")), cprUnknown);
}

// --- small enumerations and tags ----------------------------------------------

TEST(ScriptSeparator, TagsBecomeLineSeparatorsOtherTextStays)
{
    // A tag is replaced only when it is the entire text, ignoring case. With a trailing blank,
    // "<mssqlgo> " passes through unchanged like any other separator. The replacement begins with
    // a line break because GO and the slash have to stand on a line of their own.
    const std::pair<const char *, const char *> cases[] = {
        {"<mssqlgo>", "\r\nGO"}, {"<MSSQLGO>", "\r\nGO"}, {"<SqlPlus>", "\r\n/"},
        {";", ";"}, {"", ""}, {"<mssqlgo> ", "<mssqlgo> "}, {"GO", "GO"},
    };
    for (const auto &[tag, separator] : cases)
        EXPECT_EQ(ScriptSeparatorFromTag(QLatin1String(tag)), QLatin1String(separator)) << tag;
}

TEST(SmallEnumerationTexts, TargetBuildingAndCellNoteStyles)
{
    EXPECT_EQ(TargetBuildingFromText(QStringLiteral("Lower")), fmbLower);
    EXPECT_EQ(TargetBuildingFromText(QStringLiteral("UPPER")), fmbUpper);
    EXPECT_EQ(TargetBuildingFromText(QStringLiteral("MatchSource")), fmbMatchSource);
    // Blanks inside the text are not removed, so this falls back to fmbAuto, as an empty text
    // does.
    EXPECT_EQ(TargetBuildingFromText(QStringLiteral("match source")), fmbAuto);
    EXPECT_EQ(TargetBuildingFromText(QString()), fmbAuto);

    for (TCellNoteStyle style : {cnsNone, cnsNeutral, cnsWarning, cnsError})
        EXPECT_EQ(CellNoteStyleFromText(CellNoteStyleToText(style)), style);
    EXPECT_EQ(CellNoteStyleToText(cnsWarning), QStringLiteral("Warning"));
    EXPECT_EQ(CellNoteStyleToText(cnsNone), QString());
    EXPECT_EQ(CellNoteStyleFromText(QStringLiteral("ERROR")), cnsError);
    // An unrecognised style becomes cnsNone without an error.
    EXPECT_EQ(CellNoteStyleFromText(QStringLiteral("info")), cnsNone);
}

// --- encodings ----------------------------------------------------------------

TEST(EncodingNames, NamesGiveEncodingsAndNormaliseTheUnicodeFamilies)
{
    // The name is both input and output. Spellings of UTF-8 and of little-endian UTF-16 are
    // rewritten to one form, so "unicodelittle" becomes "UTF-16". Other names keep the caller's
    // spelling, even when they were recognised.
    struct Case {
        const char *name;
        const TEncoding *encoding;
        const char *nameAfter;
    };
    // A name that is not known, including an empty one or UTF-32, gives the ANSI encoding and not
    // a null pointer.
    const Case cases[] = {
        {"UTF-8", TEncoding::UTF8(), "UTF-8"},
        {"utf8", TEncoding::UTF8(), "UTF-8"},
        {"UTF-16", TEncoding::Unicode(), "UTF-16"},
        {"utf16", TEncoding::Unicode(), "UTF-16"},
        {"Utf-16le", TEncoding::Unicode(), "UTF-16"},
        {"unicodelittle", TEncoding::Unicode(), "UTF-16"},
        {"utf-16be", TEncoding::BigEndianUnicode(), "utf-16be"},
        {"unicodebig", TEncoding::BigEndianUnicode(), "unicodebig"},
        {"ascii", TEncoding::ASCII(), "ascii"},
        {"ANSI", TEncoding::ANSI(), "ANSI"},
        {"latin1", TEncoding::ANSI(), "latin1"},
        {"", TEncoding::ANSI(), ""},
        {"UTF-32", TEncoding::ANSI(), "UTF-32"},
    };
    for (const Case &c : cases) {
        QString name = QString::fromUtf8(c.name);
        // This compares pointers, so the function has to return the shared encoding object itself
        // and not an equal copy.
        EXPECT_EQ(EncodingFromName(name), c.encoding) << c.name;
        EXPECT_EQ(name, QString::fromUtf8(c.nameAfter)) << c.name;
    }
}

TEST(EncodingNames, EncodingsGiveTheirNamesAndPreambles)
{
    struct Case {
        const TEncoding *encoding;
        const char *name;
        QByteArray preamble;
    };
    // Only the three Unicode encodings have a preamble. OEM is written as ANSI, so its name alone
    // cannot lead back to OEM.
    const Case cases[] = {
        {TEncoding::UTF8(), "UTF-8", QByteArray("\xEF\xBB\xBF")},
        {TEncoding::Unicode(), "UTF-16", QByteArray("\xFF\xFE")},
        {TEncoding::BigEndianUnicode(), "UTF-16BE", QByteArray("\xFE\xFF")},
        {TEncoding::ASCII(), "ASCII", QByteArray()},
        {TEncoding::ANSI(), "ANSI", QByteArray()},
        {TEncoding::OEM(), "ANSI", QByteArray()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncodingToName(c.encoding), QLatin1String(c.name));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // One byte is written first to show that the preamble goes to the current position of the
        // device and does not rewind it. A caller who wants it at the start of a file must
        // therefore write it before any text.
        buffer.write("x");
        WriteEncodingPreamble(buffer, c.encoding);
        EXPECT_EQ(buffer.data(), "x" + c.preamble) << c.name;
    }
}

// --- sequence options ---------------------------------------------------------

TEST(SequenceOptions, TextKeepsTheFixedKeywordOrder)
{
    // The values are passed in the order minimum, maximum, increment, start, restart, cache, order
    // and cycle, and the text keeps that order. Empty values are left out together with their
    // keyword. The ninth argument stands between keyword and value.
    EXPECT_EQ(SequenceOptionsToText({}, {}, "2", "1", {}, {}, {}, {}, "=", false),
              QStringLiteral("INCREMENT=2, START=1"));
    EXPECT_EQ(SequenceOptionsToText("1", "99", "1", "5", "7", "20", "N", "Y", " = ", false),
              QStringLiteral("MINVALUE = 1, MAXVALUE = 99, INCREMENT = 1, START = 5, "
                             "RESTART = 7, CACHE = 20, ORDER = N, CYCLE = Y"));
    // With the last argument true, the options are separated by line breaks instead of a comma and
    // a blank.
    EXPECT_EQ(SequenceOptionsToText({}, "10", {}, {}, {}, "5", {}, {}, " = ", true),
              QStringLiteral("MAXVALUE = 10\r\nCACHE = 5"));
    EXPECT_EQ(SequenceOptionsToText({}, {}, {}, {}, {}, {}, {}, {}, "=", false), QString());
}

TEST(SequenceOptions, TextIsReadIgnoringBlanksAndCase)
{
    QString v[8];
    // When a keyword is repeated, its first value wins, so start is 5 and the later 9 is dropped.
    // An unknown keyword such as bogus is skipped without an error.
    SequenceOptionsFromText(QStringLiteral("start = 5, INCREMENT=2,Cycle = N, start=9, bogus=1"),
                            v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    const QStringList expected = {"", "", "2", "5", "", "", "", "N"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;

    // Stale values show that the reader clears all eight outputs, even when the text holds nothing
    // but blanks.
    for (QString &x : v)
        x = QStringLiteral("stale");
    SequenceOptionsFromText(QStringLiteral("   "), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    for (const QString &x : v)
        EXPECT_TRUE(x.isEmpty());

    // A round trip through the text form.
    const QString text = SequenceOptionsToText("1", "99", "3", "5", "7", "20", "Y", "N", " = ", false);
    SequenceOptionsFromText(text, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    EXPECT_EQ(QStringList(std::begin(v), std::end(v)),
              QStringList({"1", "99", "3", "5", "7", "20", "Y", "N"}));
}

TEST(SequenceOptions, ParsingAListTakesTheFirstItemOfEachKeyword)
{
    TStringList items;
    // The items come in no special order and mix upper and lower case. The first cache item gives
    // 10 and the second is ignored, while "plain" has no equals sign and sets nothing.
    items.AddStrings(QStringList{"cache=10", "MINVALUE=-5", "Cache=99", "plain", "order=Y"});
    QString v[8];
    for (QString &x : v)
        x = QStringLiteral("stale");
    ParseSequenceOptions(items, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    EXPECT_EQ(QStringList(std::begin(v), std::end(v)),
              QStringList({"-5", "", "", "", "", "10", "Y", ""}));
}

TEST(SequenceOptions, SingleOptionsAreFoundByKeywordPrefix)
{
    // START and RESTART are both present with different values, so a search that matched anywhere
    // inside a word could return 12 where 10 is expected.
    const QString text = QStringLiteral("MINVALUE = 1, INCREMENT = 4, START = 10, RESTART = 12, CYCLE = Y");
    // The keyword may be longer or shorter than the one in the text: "IncrementBy" and "inc" both
    // find INCREMENT = 4. An option that the text lacks and a keyword that is not known both give
    // an empty result, so callers cannot tell them apart here.
    const std::pair<const char *, const char *> cases[] = {
        {"IncrementBy", "4"}, {"inc", "4"}, {"START", "10"}, {"StartWith", "10"},
        {"RESTART", "12"}, {"MinValue", "1"}, {"MAX", ""}, {"cycle", "Y"}, {"order", ""},
        {"unknown", ""}, {"", ""},
    };
    for (const auto &[keyword, value] : cases)
        EXPECT_EQ(GetSequenceOption(text, QLatin1String(keyword)), QLatin1String(value)) << keyword;
}

// The same option text gives a different clause for each driver kind. Options that a dialect does
// not take are dropped silently, so the result may hold less than the text asked for.
TEST(SequenceOptions, ClauseForEachDialect)
{
    struct Case {
        const char *text;
        TDBDrv drv;
        const char *sql;
    };
    // For ddMSSQL the clause is start and increment, each 1 by default, so INCREMENT=5 gives "1,
    // 5". For the other kinds listed, empty text gives an empty clause. Once an option is present,
    // ddPGSQL, ddORA, ddDB2 and ddRedshift also state the cycle setting: CACHE=20 becomes "NO
    // CYCLE CACHE 20" for ddPGSQL. ddORA and ddDB2 state the order setting as well. ddFB uses only
    // START and RESTART, and ddMYSQL gives nothing even when options are set.
    const Case cases[] = {
        {"", ddMSSQL, "1, 1"},
        {"  ", ddMSSQL, "1, 1"},
        {"INCREMENT=5", ddMSSQL, "1, 5"},
        {"START=100, INCREMENT=10, CACHE=3", ddMSSQL, "100, 10"},
        {"", ddPGSQL, ""},
        {"", ddORA, ""},
        {"START=10,CYCLE=Y", ddORA, "START WITH 10 CYCLE NOORDER"},
        {"START=10,CYCLE=Y", ddPGSQL, "START WITH 10 CYCLE"},
        {"START=10,CYCLE=Y", ddFB, "START WITH 10"},
        {"START=10,CYCLE=Y", ddMYSQL, ""},
        {"CACHE=20", ddPGSQL, "NO CYCLE CACHE 20"},
        {"CACHE=20", ddORA, "NOCYCLE NOORDER CACHE 20"},
        {"RESTART=3", ddFB, "RESTART WITH 3"},
        {"START=1, RESTART=3", ddFB, "START WITH 1 RESTART WITH 3"},
        {"CYCLE=Y", ddFB, ""},
        {"MINVALUE=1, MAXVALUE=9, INCREMENT=2, START=3, RESTART=4, CACHE=5, ORDER=Y, CYCLE=N",
         ddPGSQL, "MINVALUE 1 MAXVALUE 9 INCREMENT BY 2 START WITH 3 RESTART WITH 4 NO CYCLE CACHE 5"},
        {"MINVALUE=1, MAXVALUE=9, INCREMENT=2, START=3, RESTART=4, CACHE=5, ORDER=Y, CYCLE=N",
         ddORA, "MINVALUE 1 MAXVALUE 9 INCREMENT BY 2 START WITH 3 NOCYCLE ORDER CACHE 5"},
        {"INCREMENT=2, ORDER=N", ddDB2, "INCREMENT BY 2 NO CYCLE NOORDER"},
        {"INCREMENT=2, ORDER=yes", ddDB2, "INCREMENT BY 2 NO CYCLE ORDER"},
        {"INCREMENT=2, RESTART=7", ddRedshift, "INCREMENT BY 2 NO CYCLE"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SequenceOptionsToSQL(QLatin1String(c.text), c.drv), QLatin1String(c.sql))
            << c.text << " / " << s(DBDrvToCode(c.drv));
    }
}

// --- helpers ------------------------------------------------------------------

TEST(HexLiteral, BytesBecomeUpperCaseHex)
{
    // Empty input gives an empty text, not a bare 0x prefix.
    EXPECT_EQ(BytesToHexLiteral(QByteArray()), QString());
    EXPECT_EQ(BytesToHexLiteral(QByteArray("\x01\xAB", 2)), QStringLiteral("0x01AB"));
    // The length is passed explicitly because the first byte is zero and would otherwise end the
    // literal, leaving an empty array.
    EXPECT_EQ(BytesToHexLiteral(QByteArray("\x00\xff\x10", 3)), QStringLiteral("0x00FF10"));
}

TEST(IntArrayInsert, InsertsWithinBoundsAndRejectsOthersUntouched)
{
    TIntArray empty;
    InsertIntoIntArray(empty, 0, 7);
    EXPECT_EQ(empty, TIntArray({7}));

    TIntArray three{1, 2, 3};
    // An index equal to the size is valid and appends, which is also how the empty array above
    // takes its first value at index 0.
    InsertIntoIntArray(three, 3, 4);
    EXPECT_EQ(three, TIntArray({1, 2, 3, 4}));
    InsertIntoIntArray(three, 1, 9);
    EXPECT_EQ(three, TIntArray({1, 9, 2, 3, 4}));
    InsertIntoIntArray(three, 0, 0);
    EXPECT_EQ(three, TIntArray({0, 1, 9, 2, 3, 4}));

    TIntArray fixed{1, 2, 3};
    // With three elements, 4 is the first index past the allowed range of 0 to 3. The bounds are
    // checked before anything moves, so the array is still 1, 2, 3 after both failures.
    EXPECT_THROW(InsertIntoIntArray(fixed, 4, 5), EAssertionFailed);
    EXPECT_THROW(InsertIntoIntArray(fixed, -1, 5), EAssertionFailed);
    EXPECT_EQ(fixed, TIntArray({1, 2, 3}));
}
