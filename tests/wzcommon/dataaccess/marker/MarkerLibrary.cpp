// Stands in for a library that a document names as its ODBC driver: loading
// it appends a line to the file that TABULIX_MARKER_FILE names, so a test
// sees whether anything ever loaded it.

#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void leaveMarker()
{
    const char *path = std::getenv("TABULIX_MARKER_FILE");
    if (!path || !*path)
        return;
    if (FILE *f = std::fopen(path, "a")) {
        std::fputs("loaded\n", f);
        std::fclose(f);
    }
}
