// Placeholder until the assembly, the end bearing and API RP-2A are written.
#include "capacity/capacity.h"

namespace torva {
void ASSEMBLE_CAPACITY(AnalysisState&) {}
void UNIT_END_BEARING(AnalysisState&) {}
double INTERPOLATE_CPT(const AnalysisState&, double) { return 0.0; }
void API_SIDE_RESISTANCE(AnalysisState&) {}
void SIDE_RESISTANCE_INTEGRATION(AnalysisState&, int, bool, bool) {}
}  // namespace torva
