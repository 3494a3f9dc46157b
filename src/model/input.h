// Reading of the input data file and the CPT data file.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "model/state.h"

namespace torva {

// Reads records 1 to 15 of the input data file with the conversions and
// completions made on reading. `label` names the file in messages.
void READ_INPUT_FILE(AnalysisState& st, std::istream& in, const std::string& label);

// Unit labels from NUNIT (LBL_MODULUS is set by COMPLETE_INPUT).
void SET_LABELS(AnalysisState& st);

// Reads the CPT data file: the row count record and NCPT rows.
void READ_CPT_FILE(AnalysisState& st, std::istream& in, const std::string& label);

// Every refusal of the values read, in the order the run meets them: the run
// stops on the first (CHECK_INPUT), the input check lists them all. Each is a
// stop naming the file, record, item and allowed range.
std::vector<RunStop> INPUT_REFUSALS(const AnalysisState& st, const std::string& label,
                                    const std::string& cpt_label);

// Refuses, after both files are read, every value the analysis cannot use:
// codes outside their sets, dimensions the formulas cannot take and soil or
// cone data the interpolation cannot use. Throws RunStop naming the file,
// record, item and allowed range. `label` and `cpt_label` name the files.
void CHECK_INPUT(const AnalysisState& st, const std::string& label, const std::string& cpt_label);

// The largest output interval NPRINT accepted.
constexpr int MAX_NPRINT = 1000000;

// Bounds of the pile modulus EPILE (psi or kPa).
constexpr double MIN_EPILE = 1.0;
constexpr double MAX_EPILE = 1e10;
// Physical bounds of the section: no driven pile is 25 m across (the largest
// monopiles are about 12 m), and a section of that size holds about 785 000
// in2 (507 m2). Within them every dimension and area fits its report field.
constexpr double MAX_DIAMETER_IN = 1000.0, MAX_DIAMETER_MM = 25400.0;
constexpr double MAX_AREA_IN2 = 1000000.0, MAX_AREA_M2 = 645.0;

}  // namespace torva
