// A static load test beside a run (torva run JOB.in --load-test TEST.csv):
// reading it before the run, comparing it after, and its tables for the CSV
// folder and the workbook.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "torva/load_test.h"
#include "torva/results.h"

namespace torva_cli {

struct LoadTestArgs {
    std::string file;
    torva::LoadTestOptions options;
};

// One cell: a number (NaN: empty) or a text.
struct Cell {
    double number = std::numeric_limits<double>::quiet_NaN();
    std::string text;
    bool is_text = false;
};

// A table of the comparison: `name` is its CSV file's stem and its sheet's name.
struct LoadTestTable {
    std::string name;
    std::vector<std::string> header;
    std::vector<std::vector<Cell>> rows;
};

// The readings, the interpretations and the comparison per method (empty
// without a load test); every name spelled here once for CSV and workbook.
std::vector<LoadTestTable> load_test_tables(const torva::Results& r);

// The CSV files a run with a load test adds to its CSV folder.
std::vector<std::string> load_test_csv_file_names();

// A few lines for the console: each interpretation and each method's ratios.
std::string load_test_summary(const torva::Results& r);

}  // namespace torva_cli
