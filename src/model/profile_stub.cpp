// Placeholder until the profile preparation is written.
#include "model/profile.h"

namespace torva {
bool DEPTH_CHECKS(AnalysisState&) { return true; }
bool SEGMENT_COUNT(AnalysisState&) { return true; }
void PREPARE_PROFILE(AnalysisState&) {}
void PHI_FROM_N(AnalysisState&, double, double, double&) {}
}  // namespace torva
