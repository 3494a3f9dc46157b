// Completion of the model once both input files are read and checked: the
// quantities the analysis uses that the files give only indirectly.
#pragma once

#include "model/state.h"

namespace torva {

// Sets LBL_MODULUS (English and SI only), CROSS_AREA when AREA_MODE is 0 (from
// the dimensions as given), L_EMB = TL - PSL (the embedded length along the
// pile), BATTER in radians from BATTER_DEG, and soil columns 11 and 12: the
// user unit values in ksf for English units and, when a CPT method runs, the
// plasticity index and cone resistance as read. Runs once, before the depth
// checks and the input echo; reads no stream and writes none.
void COMPLETE_INPUT(AnalysisState& st);

}  // namespace torva
