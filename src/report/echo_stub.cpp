// Placeholder until the input echo is written.
#include "report/echo.h"

namespace torva {
void WRITE_INPUT_ECHO(AnalysisState&) {}
}  // namespace torva
