// Placeholder until the capacity tables are written.
#include "report/tables.h"

namespace torva {
void WRITE_METHOD_TABLE(AnalysisState&, int) {}
void WRITE_PLOT_HEADER(AnalysisState&) {}
}  // namespace torva
