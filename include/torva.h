/* The torva engine's exported entry point. */
#ifndef TORVA_H
#define TORVA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Runs one analysis in the current directory from names.dat (mode 2; any
   other mode returns 1). Returns 0 when the analysis ran to its end, 1 when it
   stopped on input that cannot be analysed. */
int32_t ITORVA(int32_t mode);

#ifdef __cplusplus
}
#endif

#endif
