// Studies from one pile to a site: a grid over input values or a Monte Carlo
// sample of them, each case one analysis of an edited input object.
//
// A study file (JSON) names a base input and lists the varied parameters:
//   { "base": "job.in", "cpt": "job.cpt",            (cpt optional: JOB.cpt beside the base when present)
//     "kind": "grid" | "monte_carlo",
//     "samples": 1000, "seed": 7,                   (Monte Carlo)
//     "penetrations": [10, 20],                     (capacities reported at these penetrations too)
//     "driven_capacity": false,                     (true: those capacities, and the Monte Carlo bands, are the
//                                                    pile's driven to each penetration: a shortened pile analysed
//                                                    per printed row, many times the run; false: the final pile's
//                                                    table at that depth)
//     "keep_files": false,                          (true: each case also writes its report and plot data)
//     "output": "site",                             (prefix of site.csv, site.xlsx, site.html; default: the study's name)
//     "parameters": [ PARAMETER, ... ] }
// A PARAMETER varies an input item or a soil column over a depth range:
//   { "item": "TL" | "OD" | "wall" | "METHOD_ON(5)" | "SOIL(3, 8)" | any item of the input, ...}
//   { "soil_column": 8 | "su" | ..., "from_depth": 0, "to_depth": 12, ...}
// with, for a grid, "values": [...] or "from", "to", "count"; for Monte Carlo
// a distribution: "distribution": "normal" | "lognormal" (both with "mean"
// and "sd" or "cov" of the variable itself) | "uniform" ("lower", "upper") |
// "triangular" ("lower", "mode", "upper"), optionally "truncate": [lo, hi].
// "factor": true multiplies the base value (a soil column: each point's own
// value) by the number instead of replacing it; a soil column under Monte
// Carlo is always a factor. "name" labels the column of the rows (default:
// the item, or the soil column's name with its depth range).
//
// Each case is made from the study and its index alone: a Monte Carlo case
// draws its numbers from a generator seeded by (seed, index), so a case is
// the same whatever ran before it and on whatever thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "torva/analysis.h"
#include "torva/input.h"

namespace torva {

struct Distribution {
    enum Kind { NORMAL, LOGNORMAL, UNIFORM, TRIANGULAR } kind = NORMAL;
    double mean = 0, sd = 0;               // normal, lognormal
    double lower = 0, mode = 0, upper = 0;  // uniform, triangular
    std::optional<std::array<double, 2>> truncate;
};

struct StudyParameter {
    std::string name;          // column label
    std::string item;          // an input item, or "wall"; empty for a soil column
    int soil_column = 0;       // 1..19 for a soil column
    double from_depth = 0, to_depth = 0;
    bool factor = false;
    std::vector<double> values;            // grid
    std::optional<Distribution> distribution;  // Monte Carlo
};

struct Study {
    bool monte_carlo = false;
    std::vector<StudyParameter> parameters;
    int64_t samples = 0;
    uint64_t seed = 0;
    std::vector<double> penetrations;
    bool driven = false;  // capacities at penetrations from the driven pile
    bool srd = false;     // a column of the soil resistance to driving at the tip
    bool keep_files = false;
    std::string output;  // prefix of the output files, with its directory
    std::string base_path, cpt_path;
    Input base;
};

// The most cases one study runs. The count is checked, not the memory: cases
// are made as they run, so a study's memory grows with the cases finished.
constexpr int64_t MAX_STUDY_CASES = 1000000000;

// The results key of the method in switch slot 1..9 ("fhwa", "user", ...):
// the name of its columns and of its summary; "" for another slot.
const char* method_key(int slot);

// Reads a study file and its base input; names resolve against the study's
// folder. False with a message naming the study file and the item.
bool read_study_file(const std::string& path, Study& out, std::string& error);
// The same from the JSON text; `dir` is the folder names resolve against,
// `name` the study's name in messages and the default output prefix.
bool read_study(std::string_view json, const std::string& dir, const std::string& name, Study& out,
                std::string& error);

int64_t case_count(const Study& s);

// Case `index` (0-based): its varied values, in parameter order, and its
// input. A case that cannot be made (an item that refuses the value) carries
// the message and runs no analysis.
struct StudyCase {
    int64_t index = 0;
    std::vector<double> values;
    Input input;
    std::string error;
    bool driven = false;  // compute the driven capacity
    bool srd = false;     // work out the soil resistance to driving
    // How messages name the case: "study case 3: TL = 80, OD = 24", with the
    // base input's and CPT data file's names in place of the case's own text.
    std::string label, base_name, cpt_name;
};
StudyCase make_case(const Study& s, int64_t index);

// One capacity curve of a case: penetration and ultimate capacity per printed
// row, and the driven pile's ultimate capacity per row (NaN where it has no
// value; empty when not computed).
struct CapacityCurve {
    int slot = 0;
    std::vector<double> penetration, ultimate, driven;
};

// The outcome of one case.
struct StudyRow {
    int64_t index = 0;
    std::vector<double> values;
    int result_code = 1;
    std::string message;  // the stop message of a refused case
    std::vector<CapacityCurve> curves;
    std::string length_unit, force_unit;
    // The governing best-estimate soil resistance to driving at the final
    // penetration, when the case worked it out (NaN otherwise or without value).
    double srd_at_tip = std::numeric_limits<double>::quiet_NaN();
};

// Runs one case for its results only (with its report and plot text when
// `text` is given).
StudyRow run_case(const Study& s, const StudyCase& c, TextRun* text = nullptr);
// The same without the study: all a case needs is in it (cases shipped to
// other processes run this).
StudyRow run_case(const StudyCase& c, TextRun* text = nullptr);

// The methods the rows report: switched on in the base input or varied.
std::vector<int> study_methods(const Study& s);

// Ultimate capacity at a penetration by straight lines between printed rows
// (of the driven pile when the case computed it, else of the final pile's
// table); NaN outside the rows (or for a method that did not run).
double capacity_at(const StudyRow& row, int slot, double penetration);
double capacity_at_tip(const StudyRow& row, int slot);

// The columns of the rows and the cells of one row: "case", the parameter
// names, "result_code", "message", then per method its ultimate capacity at
// the tip and at each chosen penetration (empty cells are NaN).
std::vector<std::string> study_columns(const Study& s);
struct Cell {
    bool is_text = false;
    double number = 0;
    std::string text;
};
std::vector<Cell> study_cells(const Study& s, const StudyRow& row);

// Fractile p (0..1) of the values, by straight lines between order statistics
// (the value at rank p·(n-1) of the sorted values); NaN for none.
double fractile(std::vector<double> values, double p);

}  // namespace torva
