// The main run of one analysis.
#pragma once

#include <cstdint>

#include "model/state.h"

namespace torva {

// Performs one complete analysis on `st` in the current directory and
// returns the result code: 0 ran to its end, 1 stopped on input that cannot
// be analysed. The report and plot data files are closed on every path.
int32_t MAIN_RUN(AnalysisState& st);

// The passes of the analysis, after the input echo and the segment count.
void RUN_PASS(AnalysisState& st);

// Copies the records of the method named by LT_METHOD into QS, TIP_OUT and
// FS_TZ for the load-settlement analysis.
void LOAD_TRANSFER_HANDOVER(AnalysisState& st);

}  // namespace torva
