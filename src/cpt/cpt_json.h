// The cone penetration data of a run in the results document.
#pragma once

#include <nlohmann/json.hpp>

#include "torva/analysis.h"

namespace torva {

// Adds "cpt" (source, test, the sounding as read, the CPT table used, the
// behaviour type index and its zones) and the units of its fields.
void add_cpt_json(const Results& r, nlohmann::json& doc);

}  // namespace torva
