// The results of one analysis as one self-contained HTML page: charts of
// capacity against penetration per method and for all methods beside the
// soil profile, the load-settlement curve, the load distribution along the
// pile, the t-z and tip curves, the messages of the run and the full text
// report. The page carries its scripts and styles inline and needs no
// network access; a run that stopped gives a page marked as not completed.
#pragma once

#include <string>
#include <string_view>

#include "torva/analysis.h"

namespace torva {

// The page for `results` and the text report of the same run.
std::string html_report(const Results& results, std::string_view report_text);

// The page for a results JSON document (the layout of results_json) and the
// text report.
std::string html_report_from_json(std::string_view results_json_text, std::string_view report_text);

}  // namespace torva
