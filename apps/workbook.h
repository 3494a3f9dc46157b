// The results of one analysis as an Excel workbook (libxlsxwriter): summary,
// input, one sheet per method, load-settlement, load distribution and t-z
// curves, units in the header rows, numbers as numbers.
#pragma once

#include <string>

#include "torva/results.h"

namespace torva_cli {

// True when this build can write workbooks.
bool workbook_supported();

// Writes the workbook to `path` through the output writer (whole or not at
// all). False with `error` set when it cannot.
bool write_workbook(const torva::Results& r, const std::string& path, std::string& error);

}  // namespace torva_cli
