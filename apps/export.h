// JSON, CSV and HTML files of a run's results. Each goes through the output
// guard and writer of torva/output_files.h: written under a temporary name
// and put in place only when complete.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "torva/analysis.h"

namespace torva_cli {

// The files write_csv writes into its folder; srd.csv with the soil
// resistance to driving.
std::vector<std::string> csv_file_names(bool srd = false);

// Each returns false with `error` set when a file cannot be written; nothing
// is left under the final names then.
bool write_json(const torva::Results& r, const std::string& path, std::string& error);
bool write_csv(const torva::Results& r, const std::string& dir, std::string& error);

// The HTML report of a run with the text report that run produced; written
// for a run that stopped as well.
bool write_html(const torva::Results& r, std::string_view report_text, const std::string& path, std::string& error);

}  // namespace torva_cli
