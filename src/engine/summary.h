// Summary of the input for the results: pile, loading and soil layers.
#pragma once

#include "model/state.h"
#include "torva/analysis.h"

namespace torva {

// Fills the pile summary, load type, soil layers and water table of
// `results` from the state, as read. Call once the input data file has been read.
void fill_input_summary(const AnalysisState& st, Results& results);

}  // namespace torva
