/* The peer of the XLSX export benchmark: runs a query through libsqlite3
 * and writes its columns' names and typed cells with libxlsxwriter in
 * constant-memory mode, then prints its peak memory in KiB.
 * Usage: xlsx_export_peer DATABASE SQL OUTPUT */

#include <sqlite3.h>
#include <stdio.h>
#include <string.h>
#include <xlsxwriter.h>

/* The peak resident size of this program's own image. getrusage() would
 * also count the image of the parent that it was forked from before exec. */
static long own_peak_kib(void)
{
    FILE *status = fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    if (!status)
        return -1;
    while (fgets(line, sizeof line, status)) {
        if (strncmp(line, "VmHWM:", 6) == 0) {
            sscanf(line + 6, "%ld", &kib);
            break;
        }
    }
    fclose(status);
    return kib;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s DATABASE SQL OUTPUT\n", argv[0]);
        return 2;
    }
    sqlite3 *db = NULL;
    sqlite3_stmt *stmt = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK
        || sqlite3_prepare_v2(db, argv[2], -1, &stmt, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    lxw_workbook_options options = {.constant_memory = LXW_TRUE, .tmpdir = NULL};
    lxw_workbook *book = workbook_new_opt(argv[3], &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    const int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(sheet, 0, (lxw_col_t)c, sqlite3_column_name(stmt, c), NULL);
    lxw_row_t row = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++row;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                worksheet_write_number(sheet, row, (lxw_col_t)c, sqlite3_column_double(stmt, c), NULL);
                break;
            case SQLITE_TEXT:
                worksheet_write_string(sheet, row, (lxw_col_t)c, (const char *)sqlite3_column_text(stmt, c), NULL);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (rc != SQLITE_DONE) {
        fprintf(stderr, "the query stopped early\n");
        return 1;
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        return 1;
    const long peak = own_peak_kib();
    if (peak < 0) {
        fprintf(stderr, "the peak memory could not be read\n");
        return 1;
    }
    printf("%ld\n", peak);
    return 0;
}
