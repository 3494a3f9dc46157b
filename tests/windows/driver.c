/* Loads torva.dll as a Windows front end does and runs one analysis in the
 * current directory.
 *   torva_driver <path of torva.dll> <expected result code>
 * Exit status 0 when ITORVA(2) returned the expected code, 1 when it did not,
 * 2 when the library or its entry point could not be found. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "torva.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: torva_driver <torva.dll> <expected result code>\n");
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
    const int32_t expected = (int32_t)atoi(argv[2]);
    const int32_t wrong_mode = entry(0);
    const int32_t result = entry(2);
    FreeLibrary(lib);
    if (wrong_mode != 1) {
        fprintf(stderr, "torva_driver: ITORVA(0) returned %d, expected 1\n", (int)wrong_mode);
        return 1;
    }
    if (result != expected) {
        fprintf(stderr, "torva_driver: ITORVA(2) returned %d, expected %d\n", (int)result, (int)expected);
        return 1;
    }
    printf("torva_driver: ITORVA(2) returned %d as expected\n", (int)result);
    return 0;
}
