// Capacity result tables and the plot data file header.
#pragma once

#include "model/state.h"

namespace torva {

// Writes the table of the method in switch slot `slot` (1..9), its plot rows
// and the per-method records read by the load-transfer hand-over.
void WRITE_METHOD_TABLE(AnalysisState& st, int slot);

// Header record of the plot data file: NMETH, NROWS, NUNIT, LT_METHOD.
void WRITE_PLOT_HEADER(AnalysisState& st);

}  // namespace torva
