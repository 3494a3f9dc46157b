// Capacities under LRFD factors are called factored, and the values before
// the factors are given beside them where the run keeps them.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"
#include "torva/analysis.h"

namespace {

// The layered open pipe with the LRFD factors (soil columns 15 and 16,
// items 10 and 11 of every record 10b) set to `side` and `tip`.
std::string with_factors(const std::string& side, const std::string& tip) {
    const std::string in = torva_test::read_file(std::string(TORVA_GOLDEN_DIR) + "/pipe_open_layered_en/job.in");
    return torva_test::with_lrfd_factors(in, side, tip);
}

torva::Results run(const std::string& side, const std::string& tip) {
    const torva::TextRun r = torva::run_analysis_text(with_factors(side, tip), "");
    EXPECT_EQ(r.results.result_code, 0) << r.results.stop_message;
    return r.results;
}

TEST(FactoredCapacity, NamedFactoredWheneverAFactorDiffersFromOne) {
    const struct {
        const char *side, *tip;
        bool factored;
    } cases[] = {{"1.0", "1.0", false}, {"1.0", "0.5", true}, {"0.7", "1.0", true}};
    for (const auto& c : cases) {
        const torva::Results r = run(c.side, c.tip);
        const auto doc = nlohmann::json::parse(torva::results_json(r));
        EXPECT_EQ(doc["factored"], c.factored) << c.side << " " << c.tip;
        for (const auto& m : doc["methods"]) {
            EXPECT_EQ(m["factored"], c.factored);
            EXPECT_EQ(m["capacity_label"], c.factored ? "factored resistance" : "ultimate capacity");
        }
    }
}

// A bearing factor of 0.5 halves the end bearing; the values before the
// factor are those of the run without factors.
TEST(FactoredCapacity, UnfactoredValuesEqualTheRunWithoutFactors) {
    const torva::Results plain = run("1.0", "1.0"), halved = run("1.0", "0.5"), side = run("0.7", "1.0");
    ASSERT_EQ(plain.methods.size(), halved.methods.size());
    for (std::size_t m = 0; m < plain.methods.size(); ++m) {
        const auto &p = plain.methods[m], &h = halved.methods[m], &s = side.methods[m];
        ASSERT_EQ(p.rows.size(), h.rows.size());
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            const std::string at = p.key + " row " + std::to_string(i);
            EXPECT_NEAR(h.rows[i].end_bearing, 0.5 * p.rows[i].end_bearing, 1e-9 * (1 + p.rows[i].end_bearing)) << at;
            EXPECT_NEAR(h.rows[i].end_bearing_unfactored, p.rows[i].end_bearing, 1e-9 * (1 + p.rows[i].end_bearing))
                << at;
            EXPECT_NEAR(h.rows[i].ultimate_unfactored, p.rows[i].ultimate, 1e-9 * (1 + p.rows[i].ultimate)) << at;
            EXPECT_NEAR(p.rows[i].ultimate_unfactored, p.rows[i].ultimate, 1e-9 * (1 + p.rows[i].ultimate)) << at;
            // Side factors: the skin friction before them is not kept.
            EXPECT_TRUE(std::isnan(s.rows[i].ultimate_unfactored)) << at;
        }
    }
    const auto doc = nlohmann::json::parse(torva::results_json(side));
    EXPECT_TRUE(doc["methods"][0]["rows"][1]["ultimate_unfactored"].is_null());
}

}  // namespace
