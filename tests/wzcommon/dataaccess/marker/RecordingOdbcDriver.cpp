// An ODBC driver that connects nowhere: it appends the connection string it
// receives, one line each, to the file that TABULIX_RECORDER_FILE names, and
// refuses the login. A test reads back exactly what a driver is given.

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int handles[8];

} // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE, SQLHANDLE *out)
{
    *out = &handles[type & 7];
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT, SQLHANDLE)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC, SQLHWND, SQLCHAR *in, SQLSMALLINT length, SQLCHAR *, SQLSMALLINT,
                                   SQLSMALLINT *, SQLUSMALLINT)
{
    const char *path = std::getenv("TABULIX_RECORDER_FILE");
    if (path && *path && in) {
        const char *text = reinterpret_cast<const char *>(in);
        // Up to the end character, which some callers count in the length.
        const size_t n = length == SQL_NTS ? std::strlen(text) : strnlen(text, size_t(length));
        if (FILE *f = std::fopen(path, "a")) {
            std::fwrite(in, 1, n, f);
            std::fputc('\n', f);
            std::fclose(f);
        }
    }
    return SQL_ERROR;
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT, SQLHANDLE, SQLSMALLINT record, SQLCHAR *state, SQLINTEGER *native,
                                SQLCHAR *message, SQLSMALLINT size, SQLSMALLINT *length)
{
    if (record != 1)
        return SQL_NO_DATA;
    static const char text[] = "recorded, not connected";
    if (state)
        std::memcpy(state, "28000", 6);
    if (native)
        *native = 0;
    if (message && size > 0) {
        std::strncpy(reinterpret_cast<char *>(message), text, size_t(size) - 1);
        message[size - 1] = 0;
    }
    if (length)
        *length = SQLSMALLINT(sizeof text - 1);
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC)
{
    return SQL_SUCCESS;
}

} // extern "C"
