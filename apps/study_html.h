// The HTML summary of a study: one page with Chart.js inline.
#pragma once

#include <string>
#include <vector>

#include "torva/study.h"

namespace torva_cli {

// What the summary needs of one finished case.
struct SummaryCase {
    int64_t index = 0;
    std::vector<double> values;
    int result_code = 1;
    std::vector<double> tip;   // per study method, NaN when it did not run
    std::vector<float> bands;  // per study method, capacity at each band penetration
};

// Penetrations at which Monte Carlo fractile bands are drawn: those printed
// for the base input (at most 60 of them, evenly picked).
std::vector<double> band_penetrations(const torva::Study& s);

// The page. `finished` of `total` cases ran (fewer after an interruption);
// `banded` rows carry band values.
std::string study_html(const torva::Study& s, const std::vector<SummaryCase>& cases, const std::vector<double>& band_pen,
                       int64_t total, const std::string& study_name);

}  // namespace torva_cli
