// A static load test beside the analysis of the example square concrete pile:
// the predictions are the analysis' own capacities, the ratios are the
// interpretations over them, and the test's units do not change the outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "test_util.h"
#include "torva/analysis.h"
#include "torva/load_test.h"

namespace fs = std::filesystem;

namespace {

const fs::path EXAMPLE = fs::path(TORVA_EXAMPLES_DIR) / "concrete_square_si";

torva::Results analysed() {
    return torva::run_analysis_results(torva_test::read_file(EXAMPLE / "job.in"),
                                       torva_test::read_file(EXAMPLE / "job.cpt"), "job.in", "job.cpt");
}

torva::LoadTest example_test() {
    const torva::LoadTestRead t = torva::read_load_test_file((EXAMPLE / "load_test.csv").string());
    EXPECT_TRUE(t.ok) << t.error;
    return t.test;
}

// The example's test written again in kip and in.
std::string in_kips_and_inches(const torva::LoadTest& t) {
    std::string text = "Load (kip),Head movement (in)\n";
    char b[96];
    for (const auto& x : t.readings) {
        std::snprintf(b, sizeof b, "%.17g,%.17g\n", x.load / double{4.448222f}, x.movement / double{25.4f});
        text += b;
    }
    return text;
}

}  // namespace

// Each method's prediction is its table's deepest row; each ratio is the
// interpretation over it. The Davisson line takes A E = 3.2e7 kPa x 0.2025 m2
// = 6.48e6 kN, L = TL = 20 m and b = 1800 mm / 4 = 0.45 m.
TEST(LoadTestCompare, PredictionsAreTheAnalysisOwnCapacities) {
    torva::Results r = analysed();
    ASSERT_EQ(r.result_code, 0) << r.stop_message;
    std::string error;
    ASSERT_TRUE(torva::compare_load_test(r, example_test(), {}, error)) << error;
    const torva::LoadTestComparison& c = r.load_test;
    EXPECT_DOUBLE_EQ(c.pile.head_stiffness, 6.48e6);
    EXPECT_DOUBLE_EQ(c.pile.length, 20);
    EXPECT_DOUBLE_EQ(c.pile.width, 0.45);
    EXPECT_NEAR(c.davisson_offset, 0.00381, 1e-9);
    ASSERT_EQ(c.predictions.size(), r.methods.size());
    for (std::size_t m = 0; m < r.methods.size(); ++m) {
        EXPECT_EQ(c.predictions[m].predicted, r.methods[m].rows.back().ultimate) << r.methods[m].key;
        for (std::size_t k = 0; k < c.interpretations.size(); ++k)
            EXPECT_EQ(c.predictions[m].ratio[k], c.interpretations[k].load / r.methods[m].rows.back().ultimate);
    }
    // The loop of the test is left out and said so.
    EXPECT_EQ(c.test.loop_rows, 4);
    EXPECT_NE(c.notes.front().find("envelope of first loading is used"), std::string::npos);
    // The results document carries the comparison with its units.
    const nlohmann::json doc = nlohmann::json::parse(torva::results_json(r));
    EXPECT_EQ(doc["load_test"]["predictions"][0]["predicted_capacity"].get<double>(), c.predictions[0].predicted);
    EXPECT_EQ(doc["units"]["failure_load"], "kN");
    EXPECT_EQ(doc["units"]["failure_movement"], "m");
}

// The same test in kip and in gives the same failure loads and ratios.
TEST(LoadTestCompare, TestUnitsDoNotChangeTheOutcome) {
    const torva::Results base = analysed();
    torva::Results si = base, english = base;
    const torva::LoadTest t = example_test();
    const torva::LoadTestRead k = torva::read_load_test(in_kips_and_inches(t), "kips.csv");
    ASSERT_TRUE(k.ok) << k.error;
    std::string error;
    ASSERT_TRUE(torva::compare_load_test(si, t, {}, error)) << error;
    ASSERT_TRUE(torva::compare_load_test(english, k.test, {}, error)) << error;
    for (std::size_t i = 0; i < si.load_test.interpretations.size(); ++i) {
        const auto &a = si.load_test.interpretations[i], &b = english.load_test.interpretations[i];
        ASSERT_EQ(a.reached, b.reached) << a.key;
        if (a.reached) {
            EXPECT_NEAR(b.load / a.load, 1, 1e-6) << a.key;
        }
    }
    // A Davisson offset of 4 mm given in the test's own unit: the same in both.
    torva::LoadTestOptions mm, in;
    mm.davisson_offset = 4;
    in.davisson_offset = 4 / 25.4;
    ASSERT_TRUE(torva::compare_load_test(si, t, mm, error)) << error;
    ASSERT_TRUE(torva::compare_load_test(english, k.test, in, error)) << error;
    EXPECT_NEAR(english.load_test.interpretations[0].load / si.load_test.interpretations[0].load, 1, 1e-6);
    EXPECT_NEAR(si.load_test.davisson_offset, 0.004, 1e-12);
}

// A run that stopped is not compared.
TEST(LoadTestCompare, StoppedRunRefused) {
    torva::Results r;
    r.result_code = 1;
    std::string error;
    EXPECT_FALSE(torva::compare_load_test(r, example_test(), {}, error));
    EXPECT_NE(error.find("did not complete"), std::string::npos) << error;
}
