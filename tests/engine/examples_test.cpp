// The example analyses run to their end, and their plot data files hold the
// records in the order a plotting front end reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "engine/run.h"
#include "test_util.h"

namespace fs = std::filesystem;
using torva_test::read_file;

namespace {

// Splits the text into lines and each line into whitespace-separated tokens. A blank line gives an
// empty record, so check_plot reports it as misplaced.
std::vector<std::vector<std::string>> records(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::vector<std::string> v;
        std::string tok;
        while (f >> tok) v.push_back(tok);
        out.push_back(v);
    }
    return out;
}

// True when the token holds only signs and digits; "1.0" or "2E+03" count as reals.
bool is_int(const std::string& s) { return s.find_first_not_of("+-0123456789") == std::string::npos; }

// Walks the plot data file record by record; returns an empty string when
// every record stands where the front end expects it.
std::string check_plot(const std::string& text, int expect_tz_listing) {
    // k is the index of the next unread record and also gives the 1-based line number in messages.
    const auto r = records(text);
    std::size_t k = 0;
    // kind: 1 integers only, 0 reals only, 2 two integers then a real (a curve's station line).
    auto need = [&](std::size_t n, int kind, const char* what) -> std::string {
        // need checks that record k has exactly n tokens of the given kind, then advances k. On
        // any mismatch it returns a message naming the record and line.
        if (k >= r.size()) return std::string("file ends before ") + what;
        if (r[k].size() != n) return std::string(what) + " at line " + std::to_string(k + 1);
        for (std::size_t t = 0; t < n; ++t) {
            const bool want_int = kind == 1 || (kind == 2 && t < 2);
            if (want_int != is_int(r[k][t])) return std::string(what) + " at line " + std::to_string(k + 1);
        }
        ++k;
        return {};
    };
    std::string e;
    if (!(e = need(4, 1, "header")).empty()) return e;
    // The header's first two integers give the number of capacity rows as their product, e.g. 3
    // and 4 require 12 rows of five reals.
    const int nmeth = std::stoi(r[0][0]), nrows = std::stoi(r[0][1]);
    for (int b = 0; b < nmeth * nrows; ++b)
        if (!(e = need(5, 0, "capacity row")).empty()) return e;
    if (!(e = need(1, 1, "count of t-z curves")).empty()) return e;
    // r[k - 1] is the count line that need just consumed.
    const int ncurves = std::stoi(r[k - 1][0]);
    // Each t-z curve is a station line of two integers and a real, followed by exactly ten points.
    for (int c = 0; c < ncurves; ++c) {
        if (!(e = need(3, 2, "t-z station")).empty()) return e;
        for (int p = 0; p < 10; ++p)
            if (!(e = need(2, 0, "t-z point")).empty()) return e;
    }
    for (int p = 0; p < 10; ++p)
        if (!(e = need(2, 0, "tip curve point")).empty()) return e;
    if (!(e = need(1, 1, "count 13")).empty()) return e;
    // The count must be the literal token "13", matching the 13 load-settlement rows read below.
    if (r[k - 1][0] != "13") return "count 13 is " + r[k - 1][0];
    while (k < r.size() && r[k].size() == 3) ++k;  // one line per converged segment
    for (int p = 0; p < 13; ++p)
        if (!(e = need(4, 0, "load-settlement row")).empty()) return e;
    // -1 means the file must end after the load-settlement rows; otherwise a count line and that
    // many stations of ten points each must follow.
    if (expect_tz_listing >= 0) {
        if (!(e = need(1, 1, "count of listed depths")).empty()) return e;
        if (std::stoi(r[k - 1][0]) != expect_tz_listing) return "listed depths " + r[k - 1][0];
        for (int c = 0; c < expect_tz_listing; ++c) {
            if (!(e = need(3, 2, "listing station")).empty()) return e;
            for (int p = 0; p < 10; ++p)
                if (!(e = need(2, 0, "listing point")).empty()) return e;
        }
    }
    // Any record left over is an error, so the layout must match exactly to the end.
    if (k != r.size()) return "extra records from line " + std::to_string(k + 1);
    return {};
}

// folder is looked up under TORVA_EXAMPLES_DIR. listed_depths is the count the listing's count
// line must show.
struct Example {
    const char* folder;
    int listed_depths;  // -1: no listing
};

class ExampleAnalysis : public testing::TestWithParam<Example> {};

TEST_P(ExampleAnalysis, RunsToItsEndWithPlotRecordsInOrder) {
    const Example ex = GetParam();
    // TORVA_EXAMPLES_DIR must be defined when the tests are built.
    const fs::path src = fs::path(TORVA_EXAMPLES_DIR) / ex.folder;
    torva_test::TempDir dir;
    // Only these three files are copied. Each example's names.dat must name job.in, job.out,
    // job.plt and job.cpt, since the test reads job.out and job.plt afterwards.
    for (const char* f : {"names.dat", "job.in", "job.cpt"}) fs::copy_file(src / f, dir.path() / f);
    auto st = torva_test::fresh_state();
    std::ostringstream console;
    st->CONSOLE = &console;
    ASSERT_EQ(torva::MAIN_RUN(*st), 0);
    const std::string report = read_file("job.out");
    for (const char* mark : {"TORVA for Windows", "Time and Date of Analysis", "* INPUT INFORMATION *",
                             "* COMPUTATION RESULT *", "*  API RP-2A (2010)  *", "LOAD VERSUS SETTLEMENT CURVE"})
        EXPECT_NE(report.find(mark), std::string::npos) << mark;
    // The search is case-sensitive, so upper-case words such as "INFORMATION" do not match "Inf".
    for (const char* bad : {"NaN", "Inf", "ERROR"}) EXPECT_EQ(report.find(bad), std::string::npos) << bad;
    EXPECT_EQ(check_plot(read_file("job.plt"), ex.listed_depths), "");
}

// Each instance is named after its folder, so a failure shows which example broke.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleAnalysis,
                         testing::Values(Example{"steel_pipe_english", 3}, Example{"concrete_square_si", -1}),
                         [](const testing::TestParamInfo<Example>& info) { return std::string(info.param.folder); });

}  // namespace
