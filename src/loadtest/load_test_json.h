// A static load test beside the analysis, in the results document.
#pragma once

#include <nlohmann/json.hpp>

#include "torva/results.h"

namespace torva {

// Adds "load_test" (the readings, the pile as the interpretations take it,
// each interpretation and each method's prediction with its ratios) and the
// units of its fields; nothing when no test was given.
void add_load_test_json(const Results& r, nlohmann::json& doc);

}  // namespace torva
