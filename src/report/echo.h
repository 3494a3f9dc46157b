// The INPUT INFORMATION section of the report.
#pragma once

#include "model/state.h"

namespace torva {

// Writes the input echo, ending with the COMPUTATION RESULT heading. The
// state must have been completed by COMPLETE_INPUT.
void WRITE_INPUT_ECHO(const AnalysisState& st);

}  // namespace torva
