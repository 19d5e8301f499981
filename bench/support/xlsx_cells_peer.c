/* The constant-memory peer of the XLSX benchmark: writes ROWS rows of 20
 * cells with libxlsxwriter in constant-memory mode, even columns numbers
 * (row * 0.5 + column), odd ones texts ("Customer N / column"), as the
 * benchmark writes them with ours. Prints the seconds the writing took and
 * the peak memory of this program in KiB.
 * Usage: xlsx_cells_peer ROWS OUTPUT */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xlsxwriter.h>

/* The peak resident size of this program's own image, not of the parent
 * it was forked from before exec. */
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
    if (argc != 3) {
        fprintf(stderr, "usage: %s ROWS OUTPUT\n", argv[0]);
        return 2;
    }
    const int rows = atoi(argv[1]);
    /* The 500 texts of each column, made before the clock starts, as the
     * benchmark makes them for every writer. */
    static char texts[500][20][32];
    for (int k = 0; k < 500; ++k)
        for (int c = 0; c < 20; ++c)
            snprintf(texts[k][c], sizeof texts[k][c], "Customer %d / %d", k, c);
    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    lxw_workbook_options options = {.constant_memory = LXW_TRUE, .tmpdir = NULL};
    lxw_workbook *book = workbook_new_opt(argv[2], &options);
    if (!book)
        return 1;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Data");
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 20; ++c) {
            if (c % 2 == 0)
                worksheet_write_number(sheet, (lxw_row_t)r, (lxw_col_t)c, r * 0.5 + c, NULL);
            else
                worksheet_write_string(sheet, (lxw_row_t)r, (lxw_col_t)c, texts[(r * 7 + c) % 500][c], NULL);
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        return 1;
    clock_gettime(CLOCK_MONOTONIC, &end);
    const long peak = own_peak_kib();
    if (peak < 0) {
        fprintf(stderr, "the peak memory could not be read\n");
        return 1;
    }
    printf("%.6f %ld\n", (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9, peak);
    return 0;
}
