// Placeholder until FHWA, USACE, Revised Lambda and the user-specified method are written.
#include "capacity/capacity.h"

namespace torva {
void FHWA_SIDE_RESISTANCE(AnalysisState&) {}
void USACE_SIDE_RESISTANCE(AnalysisState&) {}
void LAMBDA_SIDE_RESISTANCE(AnalysisState&) {}
void USER_SIDE_RESISTANCE(AnalysisState&) {}
}  // namespace torva
