// Capacity of the pile driven to each printed penetration, beside the final
// pile's distribution of the capacity tables.
#pragma once

#include "model/state.h"

namespace torva {

// Fills the driven rows of every captured table of the finished run `st`
// (st.RESULTS). `input` is the same analysis as it stood after the input
// echo, before the segment count: the input every shortened pile starts from.
void DRIVEN_CAPACITY(const AnalysisState& input, AnalysisState& st);

}  // namespace torva
