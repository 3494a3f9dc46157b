// The INPUT INFORMATION section of the report.
#pragma once

#include "model/state.h"

namespace torva {

// Writes the input echo, ending with the COMPUTATION RESULT heading, and
// completes the state (LBL_MODULUS, CROSS_AREA, L_EMB, BATTER in radians,
// soil columns 11 and 12).
void WRITE_INPUT_ECHO(AnalysisState& st);

}  // namespace torva
