// The report head: banner, file-name lines and date block.
#pragma once

#include <string>

#include "model/state.h"

namespace torva {

struct SplitName {
    std::string drive, directory, base, extension;  // blank-padded to 3, 256, 256, 5
};

// Absolute form of `name` against the working directory, split into drive,
// directory (with its separators), base name and extension.
SplitName SPLIT_FILE_NAME(const std::string& name);

// Banner to the console, then banner, file-name lines, an empty line and the
// date block to the report.
void WRITE_REPORT_HEADER(AnalysisState& st);

// The "Date: ... Time: ..." line of the date block for the given local time;
// nothing is written for a month outside 1 to 12.
void WRITE_DATE_LINE(AnalysisState& st, int year, int month, int day, int hour, int minute, int second);

}  // namespace torva
