// Plausibility of an input that reads and can be analysed: values inside
// their allowed ranges that are almost surely a unit slip or a wrong item.
// Each finding is a warning naming its record and item; nothing is refused.
#pragma once

#include <string>
#include <vector>

#include "model/state.h"
#include "torva/analysis.h"

namespace torva {

// Warnings on the input as read (after the input data file and the CPT data
// file). `in_label` and `cpt_label` name the two files in the messages.
std::vector<Problem> PLAUSIBILITY_WARNINGS(const AnalysisState& st, const std::string& in_label,
                                           const std::string& cpt_label);

}  // namespace torva
