// Capacity of the pile driven to each printed penetration, beside the final
// pile's distribution of the capacity tables.
#pragma once

#include <memory>

#include "engine/run.h"
#include "model/state.h"

namespace torva {

// Fills the driven rows of every captured table of the finished run `st`
// (st.RESULTS). `input` is the same analysis as it stood after the input
// echo, before the segment count: the input every shortened pile starts from.
void DRIVEN_CAPACITY(const AnalysisState& input, AnalysisState& st);

// The same with the prepared profile of each pass as the run kept it
// (RUN_PASS_KEEPING_PROFILE), which it takes over; where one is missing (a run
// stopped before it) the profiles are prepared afresh from the input. It may
// take over `input` too (left empty), where no shortened pile needs it.
void DRIVEN_CAPACITY(std::unique_ptr<AnalysisState>& input, AnalysisState& st,
                     std::unique_ptr<PreparedProfile> (&profiles)[2]);

}  // namespace torva
