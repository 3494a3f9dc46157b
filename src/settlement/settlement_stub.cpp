// Placeholder until the load-settlement analysis is written.
#include "settlement/settlement.h"

namespace torva {
void LOAD_SETTLEMENT_SECTION(AnalysisState&) {}
void TZ_LISTING(AnalysisState&) {}
}  // namespace torva
