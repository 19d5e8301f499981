/*
 * Checks how ADO connection strings become a target, either an ODBC string or a folder, and how a
 * connection opens folder targets. Two table-driven tests call TranslateAdoConnectionString
 * directly, one for strings that yield a target and one for strings refused with an exact message.
 * The other two work on files in a temporary directory: one takes a TADOConnection through a
 * data-link file and changes of its string, the other fixes which data-link files may be read. The
 * ODBC strings are only compared, not opened.
 */
#include "platform/data/AdoTranslator.h"
#include "platform/data/AdoConnection.h"
#include "platform/data/AdoConnectionString.h"
#include "platform/data/DbError.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tabulix;

// GoogleTest finds this overload by argument lookup and uses it to show a QString as quoted text
// in failure messages.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Strings naming a DSN or a driver without special handling keep their parts and gain a closing
// semicolon. Rewritten values are put in braces with an inner closing brace doubled, so the
// password s}e becomes {s}}e}. A server given as db1,1433 is split into SERVER and PORT. Folder
// and MDBTools targets are read-only, FreeTDS ones are not.
TEST(AdoTranslator, StringsThatOpenHere)
{
    struct Case {
        const char *cs;
        TAdoTargetKind kind;
        const char *odbc;   // ODBC targets
        const char *folder; // folder targets
        bool readOnly;
        TDBDrv drv;
    } cases[] = {
        {"DSN=Sales;", atkOdbc, "DSN=Sales;", "", false, ddUnknown},
        {"Provider=MSDASQL.1;Data Source=Sales;UID=ann;", atkOdbc, "DSN=Sales;UID=ann;", "", false, ddUnknown},
        {"Extended Properties=\"DSN=Sales;\";User ID=ann;Password=\"p;w\"", atkOdbc, "DSN=Sales;UID={ann};PWD={p;w};",
         "", false, ddUnknown},
        {"DRIVER={SQLite3};Database=/d/x.db", atkOdbc, "DRIVER={SQLite3};Database=/d/x.db;", "", false, ddUnknown},
        {"Provider=MSDASQL;Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir=/d/in;", atkTextFolder, "", "/d/in",
         true, ddTXT},
        {"Driver={Microsoft Access Text Driver (*.txt, *.csv)};DBQ=/d/in;", atkTextFolder, "", "/d/in", true, ddTXT},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Text;DATABASE=/d/in;", atkTextFolder, "", "/d/in", true, ddTXT},
        // quoted folders: the value is read whole, blanks and ";" included
        {"Provider=Microsoft.Jet.OLEDB.4.0;DATABASE=\"/d/x;Lotus WK3\";Text;", atkTextFolder, "", "/d/x;Lotus WK3",
         true, ddTXT},
        {"Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir={ /d/a}}b };", atkTextFolder, "", " /d/a}b ", true,
         ddTXT},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/in;Extended Properties=\"text;HDR=Yes\";", atkTextFolder, "",
         "/d/in", true, ddTXT},
        {"Driver={Microsoft dBase Driver (*.dbf)};DriverID=277;DefaultDir=/d/db;", atkDbaseFolder, "", "/d/db", true,
         ddDBASE},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/db;Extended Properties=\"dBase IV\";", atkDbaseFolder, "",
         "/d/db", true, ddDBASE},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;User ID=Admin;", atkOdbc,
         "DRIVER={MDBTools};DBQ={/d/a.mdb};UID={Admin};", "", true, ddACCESS},
        {"Provider=MSDASQL;Driver={Microsoft Access Driver (*.mdb, *.accdb)};DBQ=/d/a.accdb;", atkOdbc,
         "DRIVER={MDBTools};DBQ={/d/a.accdb};", "", true, ddACCESS},
        {"Provider=SQLOLEDB.1;Data Source=db1,1433;Initial Catalog=Sales;User ID=sa;Password=s}e", atkOdbc,
         "DRIVER={FreeTDS};SERVER={db1};PORT={1433};DATABASE={Sales};UID={sa};PWD={s}}e};", "", false, ddMSSQL},
        // Each key once, the first, which the translation itself reads; the
        // OLE DB credentials stand for the ODBC ones.
        {"Driver={MariaDB Unicode};Server=good;Database=d;UID=u;SERVER=evil;Port=1;port=2;", atkOdbc,
         "Driver={MariaDB Unicode};Server=good;Database=d;UID=u;Port=1;", "", false, ddUnknown},
        {"DSN=Sales;UID=ann;User ID=bob;Password=pw;PWD=old;DSN=Other", atkOdbc, "DSN=Sales;UID={bob};PWD={pw};", "",
         false, ddUnknown},
        {"Driver={SQL Server Native Client 11.0};Server=db1;Database=Sales;UID=sa;PWD=x;APP=Rep;", atkOdbc,
         "DRIVER={FreeTDS};SERVER={db1};DATABASE={Sales};UID={sa};PWD={x};APP=Rep;", "", false, ddMSSQL},
    };
    for (const Case &c : cases) {
        // All rows share the expectations below, so the trace is what tells which string failed.
        SCOPED_TRACE(c.cs);
        const TAdoTarget t = TranslateAdoConnectionString(QString::fromUtf8(c.cs));
        EXPECT_EQ(t.Kind, c.kind);
        EXPECT_EQ(t.OdbcString, QString::fromUtf8(c.odbc));
        EXPECT_EQ(t.Folder, QString::fromUtf8(c.folder));
        EXPECT_EQ(t.ReadOnly, c.readOnly);
        EXPECT_EQ(t.DbDrv, c.drv);
    }
    // Extensions are expected in lower case and without the wildcard: CSV,*.tsv gives csv and tsv.
    const TAdoTarget text = TranslateAdoConnectionString(
        QStringLiteral("Driver={Microsoft Text Driver (*.txt; *.csv)};DefaultDir=/d;Extensions=CSV,*.tsv;"));
    EXPECT_EQ(text.Extensions, (QStringList{"csv", "tsv"}));
}

// The message names the provider, with the data format in parentheses if there is one: "Excel
// 8.0;HDR=Yes" leaves only Excel 8.0. Through MSDASQL the driver is named instead. A string of
// blanks counts as empty.
TEST(AdoTranslator, UnavailableProvidersAreNamed)
{
    struct Case {
        const char *cs;
        const char *message;
    } cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.xls;Extended Properties=\"Excel 8.0;HDR=Yes\";",
         "The provider \"Microsoft.Jet.OLEDB.4.0 (Excel 8.0)\" is not available on this system."},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Lotus WK3;DATABASE=/d;",
         "The provider \"Microsoft.Jet.OLEDB.4.0 (Lotus WK3)\" is not available on this system."},
        {"Provider=Microsoft.SQLSERVER.CE.OLEDB.4.0;Data Source=/d/c.sdf;",
         "The provider \"Microsoft.SQLSERVER.CE.OLEDB.4.0\" is not available on this system."},
        {"Provider=OraOLEDB.Oracle;Data Source=orcl;",
         "The provider \"OraOLEDB.Oracle\" is not available on this system."},
        {"Driver={Microsoft Paradox Driver (*.db )};DefaultDir=/d;",
         "The provider \"Microsoft Paradox Driver (*.db )\" is not available on this system."},
        {"Provider=MSDASQL;Driver={Microsoft Excel Driver (*.xls)};DBQ=/d/a.xls;",
         "The provider \"Microsoft Excel Driver (*.xls)\" is not available on this system."},
        {"Provider=MSDASQL;", "The connection string names neither an ODBC driver nor a data source."},
        {"  ", "The connection string is empty."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cs);
        try {
            TranslateAdoConnectionString(QString::fromUtf8(c.cs));
            // Reached only if nothing was thrown. The failure is not fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

// Follows one connection from a data-link file to a text folder, then to a dBase folder, then to a
// folder that does not exist.
TEST(AdoTranslator, DataLinkReferenceAndFolderConnection)
{
    QTemporaryDir dir;
    // The mixed extensions show the filtering: the text target lists a.csv and b.TXT, the dBase
    // target only c.dbf, and d.doc appears in neither.
    for (const char *name : {"a.csv", "b.TXT", "c.dbf", "d.doc"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
    }
    const QString udl = dir.filePath(QStringLiteral("text.udl"));
    {
        // The inner scope closes the file, and so flushes it, before the connection reads it.
        QFile f(udl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString text = QStringLiteral("[oledb]\r\n; comment\r\nProvider=Microsoft.Jet.OLEDB.4.0;Text;DATABASE=")
                             + dir.path() + QStringLiteral(";\r\n");
        // The byte order mark FF FE announces UTF-16 with the low byte first.
        f.write("\xff\xfe", 2);
        // size() counts 16-bit units, so the byte length is twice that.
        f.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    TADOConnection conn;
    conn.SetConnectionString(QStringLiteral("FILE NAME=") + udl);
    // Properties are refused until the connection is open, even one that is answered after Open.
    EXPECT_THROW(conn.Properties(QStringLiteral("DBMS Name")), EDatabaseError);
    conn.Open();
    EXPECT_TRUE(conn.Connected());
    EXPECT_EQ(conn.Target().Kind, atkTextFolder);
    EXPECT_EQ(conn.Properties(QStringLiteral("DBMS Name")), QStringLiteral("Text"));
    EXPECT_EQ(conn.Properties(QStringLiteral("current catalog")), dir.path());
    // A name the text target does not offer throws, even on an open connection.
    EXPECT_THROW(conn.Properties(QStringLiteral("Jet OLEDB:Engine Type")), EDatabaseError);
    // Text tables keep their extension in the name, while the dBase table below is listed as plain
    // c.
    EXPECT_EQ(conn.GetTableNames(false), (QStringList{"a.csv", "b.TXT"}));

    // Assigning a new string to an open connection closes it, so Open is needed again.
    conn.SetConnectionString(QStringLiteral("Driver={Microsoft dBase Driver (*.dbf)};DefaultDir=") + dir.path());
    EXPECT_FALSE(conn.Connected());
    conn.Open();
    EXPECT_EQ(conn.GetTableNames(false), (QStringList{"c"}));

    conn.SetConnectionString(QStringLiteral("Driver={Microsoft dBase Driver (*.dbf)};DefaultDir=")
                             + dir.filePath("none"));
    // The missing folder is reported by Open, not by setting the string, and the connection stays
    // closed.
    EXPECT_THROW(conn.Open(), EDatabaseError);
    EXPECT_FALSE(conn.Connected());
}

// Two good files pin what is accepted, one of them exactly at the size bound. Each refused file
// must fail with EFOpenError, the quoted path and the reason.
TEST(AdoTranslator, DataLinkFilesAreSmallRegularFilesOfOneLevel)
{
    QTemporaryDir dir;
    // Returns the path of the written file; the QFile is closed on return, so later reads see the
    // full content.
    const auto write = [&](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns a
        // path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QByteArray head = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n";
    const QString good = write("good.udl", head + "DSN=Sales;\r\n");
    // The largest file read: padding in its comment lines up to the bound.
    QByteArray padded = head;
    // Each added line is 64 bytes (2 + 60 + 2). The last one starts below the bound less 128, so
    // more than 64 bytes stay free for the 12-byte string line and the blanks that follow.
    while (padded.size() < kMaxDataLinkFileSize - 128)
        padded += "; " + QByteArray(60, 'x') + "\r\n";
    padded += "DSN=Sales;\r\n";
    // Blanks fill the file to exactly the bound; they come after the string line and must not show
    // in the result.
    padded += QByteArray(kMaxDataLinkFileSize - padded.size(), ' ');
    const QString largest = write("largest.udl", padded);
    // One byte over the bound is enough to be refused.
    const QString tooLarge = write("large.udl", padded + ' ');
    const QString self = dir.filePath(QStringLiteral("self.udl"));
    // This file names itself, which would never end if links were followed.
    write("self.udl", head + "FILE NAME=" + QFile::encodeName(self) + "\r\n");
    // Even a link to a valid file is refused, so only one level is read.
    const QString other = write("other.udl", head + "File Name=" + QFile::encodeName(good) + ";\r\n");
    const QString fifo = dir.filePath(QStringLiteral("pipe.udl"));
    // A plain open of a pipe for reading waits for a writer; here none comes, and the test would
    // hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    EXPECT_EQ(ReadDataLinkInitString(good), QStringLiteral("DSN=Sales;"));
    EXPECT_EQ(ReadDataLinkInitString(largest), QStringLiteral("DSN=Sales;"));
    struct Refused {
        QString file;
        const char *why;
    };
    const Refused refused[] = {
        {QStringLiteral("/dev/zero"), "is not a regular file"},
        {fifo, "is not a regular file"}, // read without waiting for a writer
        {dir.path(), "is not a regular file"},
        {tooLarge, "is larger than 64 KB"},
        {self, "names another data-link file"},
        {other, "names another data-link file"},
        {dir.filePath(QStringLiteral("none.udl")), "Cannot open file"},
    };
    for (const Refused &r : refused) {
        // Each file is tried with a bare and with a quoted path, as both forms must meet the same
        // checks.
        for (const QString &cs :
             QStringList{QStringLiteral("FILE NAME=") + r.file, QStringLiteral("File Name=\"") + r.file + u'"'}) {
            try {
                TranslateAdoConnectionString(cs);
                ADD_FAILURE() << "read: " << r.file.toStdString();
            } catch (const EFOpenError &e) {
                EXPECT_TRUE(e.message().contains(u'"' + r.file + u'"')) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QLatin1String(r.why))) << e.message().toStdString();
            }
        }
    }
}
