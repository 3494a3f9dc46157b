// End-to-end checks against the reference analyses: the report and the plot
// data file must match character for character, except the path and date
// lines of the report head and the spacing of free-format plot records.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "engine/run.h"
#include "test_util.h"

namespace fs = std::filesystem;
using torva_test::read_file;

using torva_test::lines_of;

namespace {

// Splits the line at whitespace and accepts it only when every token holds nothing but signs and
// digits, leaving their values in `values`; a blank line gives false. For example "  12   3" and
// "12 3" both give {12, 3}, so two integer records that differ only in spacing compare equal
// below.
bool is_integer_record(const std::string& line, std::vector<long>& values) {
    std::istringstream in(line);
    std::string tok;
    values.clear();
    while (in >> tok) {
        if (tok.find_first_not_of("+-0123456789") != std::string::npos) return false;
        values.push_back(std::stol(tok));
    }
    return !values.empty();
}

// Empty when equal, else a description of the first difference.
std::string compare(const std::string& name, const std::string& expected, const std::string& actual, bool plot) {
    // Runs to the longer of the two files, so a file that ends early fails at its first missing
    // line, shown as "<end of file>".
    auto e = lines_of(expected), a = lines_of(actual);
    for (std::size_t i = 0; i < std::max(e.size(), a.size()); ++i) {
        std::string el = i < e.size() ? e[i] : "<end of file>";
        std::string al = i < a.size() ? a[i] : "<end of file>";
        bool same = el == al;
        // In the report only, an expected line holding a placeholder needs to match the actual
        // line only up to the placeholder; the path or time after it is ignored.
        for (const char* placeholder : {"<working directory>", "<date and time of the run>"}) {
            auto p = el.find(placeholder);
            if (!plot && p != std::string::npos) same = al.compare(0, p, el, 0, p) == 0;
        }
        std::vector<long> ev, av;
        // Plot lines count as equal when both are integer-only records with the same values; any
        // line holding a decimal point or letters must match character for character.
        if (!same && plot && is_integer_record(el, ev) && is_integer_record(al, av)) same = ev == av;
        if (!same) {
            std::ostringstream msg;
            // Reported 1-based, with both lines in brackets so trailing blanks show.
            msg << name << " line " << i + 1 << "\n  expected: [" << el << "]\n  actual:   [" << al << "]";
            return msg.str();
        }
    }
    return {};
}

// One reference analysis: its folder under the reference directory and the result MAIN_RUN must
// return for it.
struct Golden {
    const char* folder;
    int result;
};

class GoldenAnalysis : public testing::TestWithParam<Golden> {};

TEST_P(GoldenAnalysis, ReportAndPlotFileMatch) {
    const Golden g = GetParam();
    const fs::path src = fs::path(TORVA_GOLDEN_DIR) / g.folder;
    ASSERT_TRUE(fs::exists(src)) << "reference analysis not found at " << src;
    torva_test::TempDir dir;
    for (const char* f : {"names.dat", "job.in", "job.cpt"}) fs::copy_file(src / f, dir.path() / f);
    auto st = torva_test::fresh_state();
    std::ostringstream console;
    st->CONSOLE = &console;
    // Standard error is kept only to explain a wrong result code in the failure message.
    testing::internal::CaptureStderr();
    const int result = torva::MAIN_RUN(*st);
    const std::string err = testing::internal::GetCapturedStderr();
    // Both files are compared before any expectation, so one failing run reports the result code,
    // the report and the plot difference together.
    const std::string report = compare("job.out", read_file(src / "job.out"), read_file("job.out"), false);
    const std::string plot = compare("job.plt", read_file(src / "job.plt"), read_file("job.plt"), true);
    EXPECT_EQ(result, g.result) << err;
    EXPECT_EQ(report, "");
    EXPECT_EQ(plot, "");
}

// Each case is named after its folder; the one expecting result 1 still has its report and plot
// data compared with the reference.
INSTANTIATE_TEST_SUITE_P(Reference, GoldenAnalysis,
                         testing::Values(Golden{"pipe_open_layered_en", 0}, Golden{"concrete_square_clay_si", 0},
                                         Golden{"pipe_batter_tension_api_en", 0},
                                         Golden{"stop_shallow_profile_en", 1}, Golden{"user_general_tension_si", 0},
                                         Golden{"offshore_pipe_cpt_si", 0},
                                         Golden{"tension_closed_water_near_surface_si", 0}),
                         [](const testing::TestParamInfo<Golden>& info) { return std::string(info.param.folder); });

}  // namespace
