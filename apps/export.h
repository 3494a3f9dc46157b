// JSON and CSV files of a run's results, written under a temporary name and
// renamed into place only when complete.
#pragma once

#include <string>

#include "torva/analysis.h"

namespace torva_cli {

// Each returns false with `error` set when a file cannot be written; nothing
// is left under the final names then.
bool write_json(const torva::Results& r, const std::string& path, std::string& error);
bool write_csv(const torva::Results& r, const std::string& dir, std::string& error);

// The HTML report of a run with the text report the run wrote (read from
// `report_path`); written for a run that stopped as well.
bool write_html(const torva::Results& r, const std::string& report_path, const std::string& path,
                std::string& error);

}  // namespace torva_cli
