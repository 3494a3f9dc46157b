/* Loads torva.dll once, as a Windows front end does, and runs one analysis in
 * each folder of a list, one after the other in the same process.
 *   torva_driver <path of torva.dll> <case list> <status file>
 * Each line of the case list holds the expected result code, one blank and
 * the folder. For each folder the driver makes it the current directory, calls
 * ITORVA(0) (a wrong mode: result 1) and ITORVA(2), and adds one line to the
 * status file:
 *   ok <folder> result <code>
 *   FAIL <folder>: <what went wrong>
 * and after the last case the line
 *   done <n> cases, <m> failed
 * Every line is flushed as it is written, so a run that ends early leaves the
 * cases it finished and lacks the last line.
 * Exit status 0 when every case gave its expected result, 1 when any did not,
 * 2 when the library, its entry point or the list or status file could not
 * be opened. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "torva.h"

static void status_line(FILE* status, const char* text) {
    fputs(text, status);
    fputc('\n', status);
    fflush(status);
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: torva_driver <torva.dll> <case list> <status file>\n");
        return 2;
    }
    HMODULE lib = LoadLibraryA(argv[1]);
    if (!lib) {
        fprintf(stderr, "torva_driver: cannot load %s (error %lu)\n", argv[1], (unsigned long)GetLastError());
        return 2;
    }
    /* Looked up by its plain name, through a pointer of the right convention. */
    torva_entry_fn entry = (torva_entry_fn)(void (*)(void))GetProcAddress(lib, "ITORVA");
    if (!entry) {
        fprintf(stderr, "torva_driver: %s exports no ITORVA\n", argv[1]);
        FreeLibrary(lib);
        return 2;
    }
    FILE* list = fopen(argv[2], "r");
    if (!list) {
        fprintf(stderr, "torva_driver: cannot read the case list %s\n", argv[2]);
        FreeLibrary(lib);
        return 2;
    }
    FILE* status = fopen(argv[3], "w");
    if (!status) {
        fprintf(stderr, "torva_driver: cannot write the status file %s\n", argv[3]);
        fclose(list);
        FreeLibrary(lib);
        return 2;
    }

    char line[4 * MAX_PATH], text[6 * MAX_PATH];
    int cases = 0, failed = 0;
    while (fgets(line, sizeof line, list)) {
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] == '\0') continue;
        ++cases;
        char* folder = strchr(line, ' ');
        if (!folder) {
            snprintf(text, sizeof text, "FAIL %s: no folder after the expected result", line);
            status_line(status, text);
            ++failed;
            continue;
        }
        *folder++ = '\0';
        const int32_t expected = (int32_t)atoi(line);
        if (!SetCurrentDirectoryA(folder)) {
            snprintf(text, sizeof text, "FAIL %s: cannot make it the current directory (error %lu)", folder,
                     (unsigned long)GetLastError());
            status_line(status, text);
            ++failed;
            continue;
        }
        const int32_t wrong_mode = entry(0);
        const int32_t result = entry(2);
        if (wrong_mode != 1) {
            snprintf(text, sizeof text, "FAIL %s: ITORVA(0) returned %d, expected 1", folder, (int)wrong_mode);
            ++failed;
        } else if (result != expected) {
            snprintf(text, sizeof text, "FAIL %s: ITORVA(2) returned %d, expected %d", folder, (int)result,
                     (int)expected);
            ++failed;
        } else {
            snprintf(text, sizeof text, "ok %s result %d", folder, (int)result);
        }
        status_line(status, text);
    }
    fclose(list);
    snprintf(text, sizeof text, "done %d cases, %d failed", cases, failed);
    status_line(status, text);
    fclose(status);
    FreeLibrary(lib);
    printf("torva_driver: %s\n", text);
    return failed ? 1 : 0;
}
