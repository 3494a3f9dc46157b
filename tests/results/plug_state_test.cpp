// The plug state of an open-ended pipe in the results: "plugged" where the
// soil plug moves with the pile, "coring" where it is pushed up, tested
// against runs that fix the state by the plug option.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "test_util.h"
#include "torva/analysis.h"

namespace {

// The open pipe of the layered reference case with record 13 (clay
// condition, plug option, long pile) replaced.
std::string with_plug_option(int option) {
    std::string in = torva_test::read_file(std::string(TORVA_GOLDEN_DIR) + "/pipe_open_layered_en/job.in");
    const std::string rec13 = "\n0 0 0\n";
    const auto at = in.rfind(rec13);
    EXPECT_NE(at, std::string::npos);
    return in.replace(at, rec13.size(), "\n0 " + std::to_string(option) + " 0\n");
}

torva::Results run(int option) {
    torva::TextRun r = torva::run_analysis_text(with_plug_option(option), "");
    EXPECT_EQ(r.results.result_code, 0) << r.results.stop_message;
    return r.results;
}

TEST(PlugState, FixedByThePlugOptionInEveryRowAndEveryOutput) {
    const struct {
        int option;
        const char* state;
    } cases[] = {{1, "plugged"}, {2, "coring"}};
    for (const auto& c : cases) {
        const torva::Results r = run(c.option);
        ASSERT_EQ(r.methods.size(), 4u);
        const auto doc = nlohmann::json::parse(torva::results_json(r));
        for (std::size_t m = 0; m < r.methods.size(); ++m)
            for (std::size_t i = 0; i < r.methods[m].rows.size(); ++i) {
                EXPECT_EQ(r.methods[m].rows[i].plug_state, c.state) << c.option << " " << r.methods[m].key << " " << i;
                EXPECT_EQ(doc["methods"][m]["rows"][i]["plug_state"], c.state);
                EXPECT_FALSE(doc["methods"][m]["rows"][i].contains("plug"));
            }
    }
}

// With the plug computed, a row is plugged exactly where it bears what the
// always-plugged pile bears, and a coring row bears less than that (the
// plug is pushed up because annulus plus plug friction is the smaller).
TEST(PlugState, ComputedStateAgreesWithTheFixedOptions) {
    const torva::Results computed = run(0), plugged = run(1);
    int coring = 0, full = 0;
    for (std::size_t m = 0; m < computed.methods.size(); ++m) {
        const auto& a = computed.methods[m];
        const auto& b = plugged.methods[m];
        ASSERT_TRUE(a.plug_column) << a.key;
        ASSERT_EQ(a.rows.size(), b.rows.size());
        for (std::size_t i = 1; i < a.rows.size(); ++i) {
            const auto& x = a.rows[i];
            if (x.plug_state == "plugged") {
                ++full;
                EXPECT_DOUBLE_EQ(x.end_bearing, b.rows[i].end_bearing) << a.key << " row " << i;
            } else {
                ++coring;
                EXPECT_EQ(x.plug_state, "coring");
                EXPECT_LT(x.end_bearing, b.rows[i].end_bearing) << a.key << " row " << i;
            }
        }
    }
    // The case holds both states.
    EXPECT_GT(coring, 0);
    EXPECT_GT(full, 0);
}

TEST(PlugState, EmptyForAPileWithoutAPlug) {
    const std::string in =
        torva_test::read_file(std::string(TORVA_GOLDEN_DIR) + "/concrete_square_clay_si/job.in");
    const torva::TextRun r = torva::run_analysis_text(in, "");
    ASSERT_EQ(r.results.result_code, 0);
    for (const auto& m : r.results.methods)
        for (const auto& row : m.rows) EXPECT_EQ(row.plug_state, "") << m.key;
}

}  // namespace
