// Results API of the torva engine: runs one axial pile analysis and returns
// its results in full double precision, captured where the report tables are
// written. The same run writes the report and plot data file that ITORVA(2)
// writes for the same files.
//
// Thread safety: every analysis owns its state; analyses may run concurrently
// on any number of threads. Nothing of one analysis is visible to another.
//
// The result types (Results and its parts, with the units of their numbers)
// are in torva/results.h.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "torva/results.h"

namespace torva {

// The files of one analysis. An empty cpt path means an empty CPT table.
struct AnalysisFiles {
    std::string input;
    std::string cpt;
    std::string report;
    std::string plot;
};

// Where the run's console text goes. Null: it is collected and dropped.
// Each analysis needs its own stream when analyses run concurrently.
struct RunStreams {
    std::ostream* console = nullptr;  // progress text of the run
    std::ostream* errors = nullptr;   // stop message and notes, one line each
};

// Runs one analysis from files. Writes the report and plot data file as
// ITORVA(2) does for the same names. Never throws: a failure is reported by
// result_code and stop_message.
Results run_analysis(const AnalysisFiles& files, const RunStreams& streams = {});
Results run_analysis(const std::string& input_path, const std::string& cpt_path, const std::string& report_path,
                     const std::string& plot_path);

// The outcome of an analysis run from text, with its report and plot data.
struct TextRun {
    Results results;
    std::string report;
    std::string plot;
};

// Runs one analysis from the text of an input data file and a CPT data file
// (empty: no CPT rows), without touching the file system. `input_name` and
// `cpt_name` are the names shown in the report and in messages.
TextRun run_analysis_text(std::string_view input_text, std::string_view cpt_text,
                          std::string_view input_name = "input.in", std::string_view cpt_name = "input.cpt");

// One problem found in an input: where and what.
struct Problem {
    std::string file;    // input data file or CPT data file
    std::string record;  // e.g. "record 4"
    std::string item;    // e.g. "NSOIL"
    std::string message; // the full one-line message
};

// The outcome of validating an input without analysing it.
struct CheckResult {
    bool ok = false;               // the input can be analysed
    std::string summary;           // readable summary of what was read
    std::vector<Problem> problems;  // each one stops an analysis
    std::vector<Problem> warnings;  // values outside their documented range that the engine still takes
};

// Reads and validates an input data file and a CPT data file (empty path: no
// CPT rows) without analysing. Never throws.
CheckResult check_input(const std::string& input_path, const std::string& cpt_path);

// The results as one JSON document (UTF-8, numbers in full precision):
//   { "format": "torva-results", "format_version": 1, "engine_version": "...",
//     "result_code": 0, "stop_message": "", "title": "...", "designer": "...", "job_number": "...",
//     "unit_system": "English" | "SI", "tension": false, "load_transfer_method": 4,
//     "units": { <field name>: <unit>, ... }   one entry for every numeric field below,
//     "methods": [ { "slot", "key", "name", "tension", "battered", "plug_column",
//                    "rows": [ { "penetration", "depth", "skin_friction", "end_bearing", "ultimate",
//                                "unit_side_friction", "plug", "plug_length" } ] } ],
//     "load_settlement": [ { "top_load", "top_movement", "tip_load", "tip_movement" } ],
//     "load_distribution": [ { "tip_movement", "segments": [ { "distance", "axial_load", "movement" } ] } ],
//     "tip_curve": [ { "tip_load", "tip_movement" } ],
//     "tz_curves":  [ { "number", "depth", "listed", "points": [ { "load_transfer", "movement" } ] } ],
//     "tz_listing": [ same as tz_curves ],
//     "notes": [ "..." ],
//     "pile": { "type", "type_name", "end_condition", "circular", "outside_diameter", "inside_diameter",
//               "perimeter", "tip_area", "total_length", "stickup", "embedded_length", "batter",
//               "diameter_unit", "area_unit" },
//     "load_type": "compression" | "tension",
//     "soil_layers": [ { "top", "bottom", "type_code", "type" } ], "water_table" }
// Field names are unique per quantity, so "units" names the unit of each.
std::string results_json(const Results& results);

// The engine's version text.
const char* version();

}  // namespace torva
