// Compiled on its own by the build-check tests: with CASE=0 the literal layout
// is well formed and the file builds; every other case holds a malformed
// literal layout at an unchanged call site, which must fail to build.
#include "model/output.h"

void write_it(torva::AnalysisState& st) {
#if CASE == 0
    torva::WRITE_REPORT(st, "5X, F10.2, 2(\"a\"\"b\", I3.2), /, E12.4, A, A3", {1.0});
#elif CASE == 1
    torva::WRITE_REPORT(st, "5X, F10", {1.0});  // no decimals
#elif CASE == 2
    torva::WRITE_REPORT(st, "5X, 2(F10.2, I3", {1.0});  // group not closed
#elif CASE == 3
    torva::WRITE_PLOT(st, "\"unterminated, F10.2", {1.0});
#elif CASE == 4
    torva::WRITE_CONSOLE(st, "X, Q5");  // X without a count, unknown descriptor
#endif
}
