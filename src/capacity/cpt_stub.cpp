// Placeholder until the CPT-based methods are written.
#include "capacity/capacity.h"

namespace torva {
void NGI_SIDE_RESISTANCE(AnalysisState&) {}
void ICP_SIDE_RESISTANCE(AnalysisState&) {}
void FUGRO_SIDE_RESISTANCE(AnalysisState&) {}
void UWA_SIDE_RESISTANCE(AnalysisState&) {}
}  // namespace torva
