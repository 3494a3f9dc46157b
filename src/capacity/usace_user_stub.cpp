// Placeholder until USACE and the user-specified method are written.
#include "capacity/capacity.h"

namespace torva {
void USACE_SIDE_RESISTANCE(AnalysisState&) {}
void USER_SIDE_RESISTANCE(AnalysisState&) {}
}  // namespace torva
