// Placeholder until the assembly and the unit end bearing are written.
#include "capacity/capacity.h"

namespace torva {
void ASSEMBLE_CAPACITY(AnalysisState&) {}
void UNIT_END_BEARING(AnalysisState&) {}
double INTERPOLATE_CPT(const AnalysisState&, double) { return 0.0; }
}  // namespace torva
