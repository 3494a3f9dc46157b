// The command's handling of input objects: `torva convert`, and a JSON input
// given to `torva run` and `torva check`.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "torva/analysis.h"
#include "torva/input.h"

namespace torva_cli {

// True for a file name ending in .json (any case).
bool is_json_input(const std::string& path);

// Reads an input object from a .json or an input data file; `cpt_given`
// replaces its CPT table when not empty. For an input data file without a
// given CPT data file, JOB.cpt beside it is read when present; `cpt_read`,
// when given, receives the CPT data file read (empty for none).
// The CPT data file may be a sounding (`cpt_format`, `cpt_test` as --cpt-format
// and --test give them).
bool load_input(const std::string& path, const std::string& cpt_given, torva::Input& out, std::string& error,
                const std::string& cpt_format = "", const std::string& cpt_test = "", std::string* cpt_read = nullptr);

// The two texts the engine reads, from an input object.
bool input_texts(const torva::Input& in, std::string& input_text, std::optional<std::string>& cpt_text,
                 std::string& error);

// One analysis of a JSON input: its report and plot data file written to
// the names in `files` (never over the inputs); notes and the stop message
// go to `errors`.
torva::TextRun run_json_input(const torva::AnalysisFiles& files, std::ostream& errors);

// The input check of a JSON input; returns the exit status.
int check_json_input(const std::string& input, const std::string& cpt_given, torva::CheckResult& out,
                     const std::string& cpt_format = "", const std::string& cpt_test = "");

// torva convert INPUT --to json|in [--output FILE] [--cpt FILE [--cpt-format F] [--test ID]]
int do_convert(const std::string& input, const std::string& cpt, const std::string& to, const std::string& output,
               const std::string& cpt_format = "", const std::string& cpt_test = "");

}  // namespace torva_cli
