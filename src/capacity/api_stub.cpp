// Placeholder until API RP-2A and the side-resistance integration are written.
#include "capacity/capacity.h"

namespace torva {
void API_SIDE_RESISTANCE(AnalysisState&) {}
void SIDE_RESISTANCE_INTEGRATION(AnalysisState&, int, bool, bool) {}
}  // namespace torva
