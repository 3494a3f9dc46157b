// Load-settlement analysis: t-z and q-w curves, solver, t-z listing.
#pragma once

#include "model/state.h"

namespace torva {

// Notes, curves, solver and load-versus-settlement table (report and plot).
void LOAD_SETTLEMENT_SECTION(AnalysisState& st);

// Soil type code at the tip as the tip curve reads it: that of the first soil
// data point not above the embedded length. Under the USACE load transfer a
// tip in sand or silt (1 or 3) takes soil column 17 at the tip as its
// movement at failure.
int TIP_SOIL_CODE(const AnalysisState& st);

// t-z curve verification listing at the depths TZ_DEPTH(1..NTZ).
void TZ_LISTING(AnalysisState& st);

}  // namespace torva
