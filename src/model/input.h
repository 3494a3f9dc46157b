// Reading of the input data file and the CPT data file.
#pragma once

#include <istream>
#include <string>

#include "model/state.h"

namespace torva {

// Reads records 1 to 15 of the input data file with the conversions and
// completions made on reading. `label` names the file in messages.
void READ_INPUT_FILE(AnalysisState& st, std::istream& in, const std::string& label);

// Unit labels from NUNIT (LBL_MODULUS is set by COMPLETE_INPUT).
void SET_LABELS(AnalysisState& st);

// Reads the CPT data file: the row count record and NCPT rows.
void READ_CPT_FILE(AnalysisState& st, std::istream& in, const std::string& label);

// Refuses, after both files are read, every value the analysis cannot use:
// codes outside their sets, dimensions the formulas cannot take and soil or
// cone data the interpolation cannot use. Throws RunStop naming the file,
// record, item and allowed range. `label` and `cpt_label` name the files.
void CHECK_INPUT(const AnalysisState& st, const std::string& label, const std::string& cpt_label);

// The largest output interval NPRINT accepted.
constexpr int MAX_NPRINT = 1000000;

}  // namespace torva
