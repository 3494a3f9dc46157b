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

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torva/results.h"

namespace torva {

// The files of one analysis. An empty cpt path means an empty CPT table.
// The CPT data file may be the engine's table or a GEF, AGS4 or CSV sounding
// (recognised from its content unless `cpt_format` names one: "table", "gef",
// "ags4", "csv"); `cpt_test` picks one test of an AGS4 file ("LOCA_ID" or
// "LOCA_ID/SCPG_TESN"). A sounding is converted to the CPT table and a note says how.
struct AnalysisFiles {
    std::string input;
    std::string cpt;
    std::string report;
    std::string plot;
    std::string cpt_format;
    std::string cpt_test;
    // The capacity of the pile driven to each printed penetration, beside
    // each method's table. A caller that needs the tables only (a study of
    // many piles reading their tip capacities, say) turns it off: the run
    // then takes about the time of the analysis alone, each method's driven
    // rows are left empty and a note of the run says so.
    bool driven_capacity = true;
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

// Runs one analysis from files as run_analysis does, and returns with the
// results the text of the report and plot data file as the run wrote them
// (for a page that shows the report: never read back from the report's path).
TextRun run_analysis_files(const AnalysisFiles& files, const RunStreams& streams = {});

// Reads the input data file and the CPT data file (empty path: no CPT rows)
// with the engine's own bounds on line and file length, and analyses them
// without writing anything: the report and plot data file (named after the
// input, as run_analysis_text names them) are returned as text. A file that
// never ends (/dev/zero) stops the run with a message naming it.
TextRun run_analysis_read(const std::string& input_path, const std::string& cpt_path,
                          const std::string& cpt_format = "", const std::string& cpt_test = "");

// The most bytes of an input data file or CPT data file the engine ever
// reads: a caller holding a file in memory may pass only this many bytes and
// gets the same analysis, the same refusal of an overlong file included.
std::size_t input_read_limit();

// Runs one analysis from the text of an input data file and a CPT data file
// (empty: no CPT rows), without touching the file system. `input_name` and
// `cpt_name` are the names shown in the report and in messages.
TextRun run_analysis_text(std::string_view input_text, std::string_view cpt_text,
                          std::string_view input_name = "input.in", std::string_view cpt_name = "input.cpt");
// The same with a CPT data file of any accepted format (see AnalysisFiles).
// With `cpt_is_a_file`, `cpt_text` is the content of a CPT data file the user
// gave and an empty one is refused, as a run from files refuses an empty file.
TextRun run_analysis_text(std::string_view input_text, std::string_view cpt_text, std::string_view input_name,
                          std::string_view cpt_name, const std::string& cpt_format, const std::string& cpt_test,
                          bool cpt_is_a_file = false);

// The same analysis for its results only: no report or plot line is
// formatted. With `driven_capacity` the results equal those of
// run_analysis_text bit for bit; without it they are the same but for the
// driven capacity (MethodResult::driven empty), which analyses a shortened
// pile for every printed row and takes many times the run itself. A stop
// comes back in stop_message.
Results run_analysis_results(std::string_view input_text, std::string_view cpt_text,
                             std::string_view input_name = "input.in", std::string_view cpt_name = "input.cpt",
                             bool driven_capacity = false);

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
// The same with a CPT data file of any accepted format (see AnalysisFiles).
CheckResult check_input(const std::string& input_path, const std::string& cpt_path, const std::string& cpt_format,
                        const std::string& cpt_test);
// The same from the texts of the files (no CPT text: no CPT data file; a CPT
// text is the engine's table).
CheckResult check_input_text(std::string_view input_text, std::optional<std::string_view> cpt_text,
                             std::string_view input_name, std::string_view cpt_name);

// The results as one JSON document (UTF-8, numbers in full precision):
//   { "format": "torva-results", "format_version": 1, "engine_version": "...",
//     "result_code": 0, "stop_message": "", "stop_file": "", "stop_record": "", "stop_item": "",
//     "title": "...", "designer": "...", "job_number": "...",
//     "unit_system": "English" | "SI", "tension": false, "load_transfer_method": 4,
//     "units": { <field name>: <unit>, ... }   one entry for every numeric field below,
//     "factored": false,   true when some LRFD factor differs from 1: "ultimate" then holds factored resistances
//     "methods": [ { "slot", "key", "name", "display_name", "tension", "battered", "plug_column",
//                    "factored", "capacity_label" ("ultimate capacity" | "factored resistance"),
//                    "rows": [ { "penetration", "depth", "skin_friction", "end_bearing", "ultimate",
//                                "unit_side_friction", "plug_state", "plug_length",
//                                "end_bearing_unfactored", "ultimate_unfactored" (null where not kept) } ],
//                                the final pile's rows
//                    "driven_capacity": [ { "penetration", "driven_skin_friction", "driven_end_bearing",
//                                "driven_ultimate", "driven_plug_state", "driven_plug_length", "note" } ],
//                                one per row: the pile driven to that penetration (null: no value, see note)
//                    "driven_largest_difference": fraction, "driven_reason": "..." (empty: within 0.5 %) } ],
//     "load_settlement": [ { "top_load", "top_movement", "tip_load", "tip_movement" } ],
//     "load_distribution": [ { "tip_movement", "segments": [ { "distance", "axial_load", "movement" } ] } ],
//     "tip_curve": [ { "tip_load", "tip_movement" } ],
//     "tz_curves":  [ { "number", "depth", "listed", "points": [ { "load_transfer", "movement" } ] } ],
//     "tz_listing": [ same as tz_curves ],
//     "notes": [ "..." ],   every note and warning of the run, one readable line each
//     "warnings": [ { "text", "method", "depth_from", "depth_to", "count", "note" } ]
//                   the warnings among the notes: the line as printed, the method key
//                   (empty: the whole run), the depths concerned (null: none), firings
//     "pile": { "type", "type_name", "end_condition", "circular", "outside_diameter", "inside_diameter",
//               "perimeter", "tip_area", "total_length", "stickup", "embedded_length", "batter",
//               "diameter_unit", "area_unit" },
//     "design_summary": { "options": { "at", "design_load", "safety_factor", "resistance_factor" },
//                         "refusal": why the options cannot be answered (then no method; empty otherwise),
//                         "basis": "allowable" | "design" | "factored" | "", "required", "load_transfer_method",
//                         "methods": [ { "key", "display_name", "factored", "tension", "end_bearing_label",
//                                        "basis": "driven pile" | "final pile's distribution",
//                                        "required_penetration", "first_reached", "short_from", "short_to",
//                                        "short_least", "short_least_at", "largest", "largest_at", "warning",
//                                        "points": [ { "penetration", "inside", "driven", "skin_friction",
//                                                      "end_bearing", "ultimate", "end_bearing_unfactored",
//                                                      "ultimate_unfactored", "plug_state", "final_ultimate",
//                                                      "resistance", "utilisation",
//                                                      "verdict": "pass" | "fail" | "" } ] } ],
//                         "spread": [ { "penetration", "count", "min", "max", "mean", "min_method", "max_method",
//                                       "governing", "verdict" } ] }
//                       (see torva/design.h; numbers in the units above, null where there is none),
//     "load_type": "compression" | "tension",
//     "soil_layers": [ { "top", "bottom", "type_code", "type" } ], "water_table",
//     "cpt": { "source", "test", "depth": [...], "cone_resistance": [...], "sleeve_friction": [...],
//              "pore_pressure_u2": [...], "friction_ratio": [...], "behaviour_index": [...],
//              "behaviour_index_correlation", "behaviour_index_zones": [ { "upper", "zone" } ],
//              "table_depth": [...], "table_cone_resistance": [...] } }
//   (void readings are null; the sounding arrays are empty unless a GEF, AGS4
//   or CSV file was converted, the sleeve friction ones unless it was read)
// Field names are unique per quantity, so "units" names the unit of each.
std::string results_json(const Results& results);

// A cone penetration sounding (GEF, AGS4 or CSV) read and converted to the
// CPT table of an analysis in the unit system `nunit` (1 English: ft, psf;
// 2 SI: m, kPa). Void readings are NaN in `sounding`.
struct CptImport {
    bool ok = false;
    bool is_table = false;   // the text is already a CPT table (nothing converted)
    std::string table;       // the CPT data file's text
    std::string summary;     // what was read, dropped, kept and converted
    std::string error;       // why the file was refused: file, line and column
    CptProfile sounding;     // the readings in the analysis' units
};
// `format`: "" or "auto" recognises it from the content; "gef", "ags4", "csv".
// `test` picks one test of an AGS4 file ("LOCA_ID" or "LOCA_ID/SCPG_TESN").
CptImport import_cpt(std::string_view text, const std::string& name, const std::string& format,
                     const std::string& test, int nunit);

// The engine's version text.
const char* version();

}  // namespace torva
