// Placeholder until FHWA and Revised Lambda are written.
#include "capacity/capacity.h"

namespace torva {
void FHWA_SIDE_RESISTANCE(AnalysisState&) {}
void LAMBDA_SIDE_RESISTANCE(AnalysisState&) {}
}  // namespace torva
