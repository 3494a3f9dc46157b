// Capacity result tables and the plot data file header.
#pragma once

#include "model/state.h"

namespace torva {

// Writes the table of the method in switch slot `slot` (1..9) and its plot
// rows at the printed output points (FOR_PRINTED_POINTS).
void WRITE_METHOD_TABLE(const AnalysisState& st, int slot);

// Header record of the plot data file: NMETH, NROWS, NUNIT, LT_METHOD.
void WRITE_PLOT_HEADER(const AnalysisState& st);

}  // namespace torva
