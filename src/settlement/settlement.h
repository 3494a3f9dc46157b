// Load-settlement analysis: t-z and q-w curves, solver, t-z listing.
#pragma once

#include "model/state.h"

namespace torva {

// Notes, curves, solver and load-versus-settlement table (report and plot).
void LOAD_SETTLEMENT_SECTION(AnalysisState& st);

// t-z curve verification listing at the depths TZ_DEPTH(1..NTZ).
void TZ_LISTING(AnalysisState& st);

}  // namespace torva
