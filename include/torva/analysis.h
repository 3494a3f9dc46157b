// Results API of the torva engine: runs one axial pile analysis and returns
// its results in full double precision, captured where the report tables are
// written. The same run writes the report and plot data file that ITORVA(2)
// writes for the same files.
//
// Thread safety: every analysis owns its state; analyses may run concurrently
// on any number of threads. Nothing of one analysis is visible to another.
// An analysis starts no thread unless its request allows it some
// (AnalysisRequest::threads).
//
// The result types (Results and its parts, with the units of their numbers)
// are in torva/results.h.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "torva/results.h"

namespace torva {

// One analysis asked for: its input, what it writes and computes, and how
// many threads it may run.
//
// The input is read from the files named `input` and `cpt` (an empty cpt path
// means an empty CPT table), or, with `input_text`, taken from that text and
// `cpt_text` without touching the file system (`input` and `cpt` are then the
// names shown in the report and in messages; no `cpt_text`: an empty CPT
// table; an empty one is a CPT data file the user gave, refused as a run from
// files refuses an empty file). The CPT data file may be the engine's table
// or a GEF, AGS4 or CSV sounding (recognised from its content unless
// `cpt_format` names one: "table", "gef", "ags4", "csv"); `cpt_test` picks
// one test of an AGS4 file ("LOCA_ID" or "LOCA_ID/SCPG_TESN"). A sounding is
// converted to the CPT table and a note says how.
struct AnalysisRequest {
    std::string input;
    std::string cpt;
    // Where the report and plot data file are written (empty: JOB.out and
    // JOB.plt, named after the input).
    std::string report;
    std::string plot;
    std::string cpt_format;
    std::string cpt_test;
    // The capacity of the pile driven to each printed penetration, beside
    // each method's table (MethodResult::driven). It analyses a shortened
    // pile for every printed row or sweeps the rows, several times the
    // analysis itself, so only a caller whose output reads it asks for it
    // (the JSON, CSV, workbook and HTML outputs and the design summary do);
    // without it each method's driven rows are empty and everything else is
    // the same, bit for bit.
    bool driven_capacity = false;
    // The most threads the analysis may run besides the calling one; 0 runs
    // it on the calling thread alone. Only the driven capacity uses them.
    // A caller running many analyses at once (a study, a thread pool) gives
    // each none; one analysis at a time may be given the free cores.
    unsigned threads = 0;
    // The input as text instead of files (see above).
    std::optional<std::string_view> input_text{};
    std::optional<std::string_view> cpt_text{};
    // False: the report and plot data file are returned in TextRun only, not
    // written. Nothing is written for an input given as text.
    bool write_files = true;
    // False: the results only; no report or plot line is formatted (TextRun's
    // report and plot are empty), which makes the run several times faster.
    bool report_text = true;
    // Told before each thread the analysis starts (true) and after it has
    // been joined or failed to start (false); may be empty. Called on the
    // threads of the analysis, never two calls at once for one thread.
    std::function<void(bool started)> on_thread{};
};
// The request under its first name, as programs written against it use it.
using AnalysisFiles = AnalysisRequest;

// Where the run's console text goes. Null: it is collected and dropped.
// Each analysis needs its own stream when analyses run concurrently.
struct RunStreams {
    std::ostream* console = nullptr;  // progress text of the run
    std::ostream* errors = nullptr;   // stop message and notes, one line each
};

// The outcome of an analysis, with the text of its report and plot data as
// the run wrote them (empty without `report_text`).
struct TextRun {
    Results results;
    std::string report;
    std::string plot;
};

// Runs the analysis asked for. Never throws: a failure is reported by
// results.result_code and results.stop_message. Reading files, the engine
// keeps to its own bounds on line and file length: a file that never ends
// (/dev/zero) stops the run with a message naming it.
TextRun analyse(const AnalysisRequest& request, const RunStreams& streams = {});

// The most bytes of an input data file or CPT data file the engine ever
// reads: a caller holding a file in memory may pass only this many bytes and
// gets the same analysis, the same refusal of an overlong file included.
std::size_t input_read_limit();

// The entry points that came before `analyse`, kept for the programs built
// on them; each is one request, as its comment says.
//
// Files read and written, as ITORVA(2) does for the same names; the results.
Results run_analysis(const AnalysisRequest& files, const RunStreams& streams = {});
Results run_analysis(const std::string& input_path, const std::string& cpt_path, const std::string& report_path,
                     const std::string& plot_path);
// The same, with the report and plot text.
TextRun run_analysis_files(const AnalysisRequest& files, const RunStreams& streams = {});
// The files read, nothing written (`write_files` false).
TextRun run_analysis_read(const std::string& input_path, const std::string& cpt_path,
                          const std::string& cpt_format = "", const std::string& cpt_test = "");
// From text (`input_text`; an empty `cpt_text` is no CPT data file unless
// `cpt_is_a_file`).
TextRun run_analysis_text(std::string_view input_text, std::string_view cpt_text,
                          std::string_view input_name = "input.in", std::string_view cpt_name = "input.cpt");
TextRun run_analysis_text(std::string_view input_text, std::string_view cpt_text, std::string_view input_name,
                          std::string_view cpt_name, const std::string& cpt_format, const std::string& cpt_test,
                          bool cpt_is_a_file = false);
// From text, results only (`report_text` false).
Results run_analysis_results(std::string_view input_text, std::string_view cpt_text,
                             std::string_view input_name = "input.in", std::string_view cpt_name = "input.cpt",
                             bool driven_capacity = false);

// One problem found in an input: where and what.
struct Problem {
    std::string file;    // input data file or CPT data file
    std::string record;  // e.g. "record 4"
    std::string item;    // e.g. "NSOIL"
    std::string message; // the full one-line message
    std::string method = {};  // a warning of one method's rules: the method's key; empty otherwise
};

// The outcome of validating an input without analysing it.
struct CheckResult {
    bool ok = false;               // the input can be analysed
    std::string summary;           // readable summary of what was read
    std::vector<Problem> problems;  // each one stops an analysis
    std::vector<Problem> warnings;  // values the engine takes but doubts; rules of a method that set an entry aside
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
