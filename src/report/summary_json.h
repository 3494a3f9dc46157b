// The input summary of the results (pile, load type, soil layers,
// water table) as members of the results JSON document.
#pragma once

#include <nlohmann/json.hpp>

#include "torva/analysis.h"

namespace torva {

// Adds "pile", "load_type", "soil_layers" and "water_table" to `doc`,
// and the units of their numbers to doc["units"].
void add_input_summary_json(const Results& results, nlohmann::json& doc);

}  // namespace torva
