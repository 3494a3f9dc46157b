/* torva: axial capacity and settlement engine for driven piles.
 *
 * ITORVA(2) runs one analysis in the current directory: it reads names.dat,
 * the input data file and the CPT data file it names, writes the report and
 * the plot data file, and returns 0 when the analysis ran to its end, 1 when
 * it stopped on input that cannot be analysed (the message is in the report).
 * Any other mode returns 1 at once.
 *
 * On 32-bit Windows the function uses the __stdcall convention (the callee
 * removes its argument from the stack) and is exported as plain "ITORVA".
 * A caller that declares the function itself, without TORVA_CALL, gets the
 * wrong convention without any warning: include this header instead.
 */
#ifndef TORVA_H
#define TORVA_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define TORVA_CALL __stdcall
#else
#define TORVA_CALL
#endif

/* Inside the engine the export is made by the linker's export list on
 * Windows and by symbol visibility elsewhere. */
#if defined(TORVA_BUILDING_ENGINE) && !defined(_WIN32)
#define TORVA_API __attribute__((visibility("default")))
#else
#define TORVA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

TORVA_API int32_t TORVA_CALL ITORVA(int32_t mode);

/* The type of ITORVA for a caller that looks it up at run time
 * (GetProcAddress, dlsym). */
typedef int32_t(TORVA_CALL* torva_entry_fn)(int32_t mode);

#ifdef __cplusplus
}
#endif

#endif /* TORVA_H */
