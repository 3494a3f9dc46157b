// torva calibrate CAL.json [--jobs N] [--output PREFIX]
//
// A list of analyses, each with the static load test of its pile, and the
// interpretation to read the tests with: per method the statistics of
// measured / predicted and the resistance factor for each target reliability
// index. Writes PREFIX_cases.csv, PREFIX_summary.csv, PREFIX.xlsx (when this
// build writes workbooks) and PREFIX.html. See docs/load-tests.md.
#pragma once

#include <string>

namespace torva_cli {

struct CalibrateArgs {
    std::string file;
    int jobs = 0;  // 0: every core
    std::string output;
};

// Exit status 0 when the outputs were written (refused cases are rows), 1 when
// the calibration file or an output failed.
int do_calibrate(const CalibrateArgs& a);

}  // namespace torva_cli
