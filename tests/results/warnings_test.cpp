// Every warning the report (or the console) carries reaches the results'
// notes and warnings, with the method and the depths it concerns.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "test_util.h"
#include "torva/analysis.h"

namespace {

using torva_test::golden;
using torva_test::replaced;

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The offshore pipe shortened to 59 m: its tip is 1.5 m below a clay layer,
// inside 8 R* = 8 sqrt((2000^2 - 1900^2) / 4) mm = 2.498 m, so the clay
// segments of the three methods with the cohesive rule trip the h/R check.
TEST(RunWarnings, HRWarningsCarryMethodAndDepth) {
    const std::string in = replaced(golden("offshore_pipe_cpt_si"), "200000000.0 60.0", "200000000.0 59.0");
    const torva::TextRun run = torva::run_analysis_text(in, golden("offshore_pipe_cpt_si", "job.cpt"));
    ASSERT_EQ(run.results.result_code, 0) << run.results.stop_message;
    const int printed = count_of(run.report, "WARNING - h/R SHOULD BE GREATER THAN 8.");
    ASSERT_GT(printed, 0);

    int gathered = 0;
    std::set<std::string> methods;
    for (const auto& w : run.results.warnings) {
        if (w.text.find("h/R") == std::string::npos) continue;
        gathered += w.count;
        methods.insert(w.method);
        const double tip = 59.0, reach = 8 * std::sqrt((2000.0 * 2000 - 1900.0 * 1900) / 4) / 1000;
        EXPECT_GT(w.depth_from, tip - reach) << w.method;
        EXPECT_LE(w.depth_to, tip) << w.method;
        EXPECT_LE(w.depth_from, w.depth_to);
        // The readable note names the method as engineers write it.
        EXPECT_NE(std::find(run.results.notes.begin(), run.results.notes.end(), w.note), run.results.notes.end());
    }
    EXPECT_EQ(gathered, printed);
    EXPECT_EQ(methods, (std::set<std::string>{"icp", "fugro", "uwa"}));
    const std::string notes = nlohmann::json::parse(torva::results_json(run.results))["notes"].dump();
    for (const char* name : {"ICP-05", "Fugro-04", "UWA-05"}) EXPECT_NE(notes.find(name), std::string::npos) << name;

    // The full-length pile trips no h/R check, and nothing but the methods' rules.
    const torva::TextRun full =
        torva::run_analysis_text(golden("offshore_pipe_cpt_si"), golden("offshore_pipe_cpt_si", "job.cpt"));
    for (const auto& w : full.results.warnings) EXPECT_EQ(w.text.find("h/R"), std::string::npos) << w.note;
    EXPECT_TRUE(torva_test::notes_besides_method_warnings(full.results).empty());
}

// Soil data points ending at 83.9 ft under a 24 in pile with 80 ft embedded:
// no soil information at 80 + 2 x 2 = 84 ft, while the profile depth 84.2 ft
// reaches below it; the run goes on and says so.
TEST(RunWarnings, DepthCheckWarningReachesTheNotes) {
    std::string in = golden("pipe_open_layered_en");
    in = replaced(in, "\n100.0 0.0\n", "\n84.2 0.0\n");
    in = replaced(in, "\n100.0 2.0 1.0 55.0", "\n83.9 2.0 1.0 55.0");
    const torva::TextRun run = torva::run_analysis_text(in, "");
    ASSERT_EQ(run.results.result_code, 0) << run.results.stop_message;
    // The run's own warning, apart from those of the methods' rules.
    std::vector<torva::RunWarning> of_the_run;
    int at = -1;
    for (std::size_t k = 0; k < run.results.warnings.size(); ++k)
        if (run.results.warnings[k].method.empty()) {
            of_the_run.push_back(run.results.warnings[k]);
            at = static_cast<int>(k);
        }
    ASSERT_EQ(of_the_run.size(), 1u);
    const auto& w = of_the_run[0];
    EXPECT_DOUBLE_EQ(w.depth_from, 84.0);
    EXPECT_EQ(w.count, 1);
    const auto notes = torva_test::notes_besides_method_warnings(run.results);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("84.00 ft"), std::string::npos) << notes[0];
    const auto doc = nlohmann::json::parse(torva::results_json(run.results));
    EXPECT_EQ(doc["warnings"][at]["depth_from"], 84.0);
    EXPECT_EQ(doc["units"]["depth_from"], "ft");
}

}  // namespace
