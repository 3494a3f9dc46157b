// The input summary of the results: pile, loading, soil layers and water
// table as the input gives them, for completed runs, for a run stopped by
// the depth check and for one stopped by the reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "test_util.h"
#include "torva/analysis.h"

namespace fs = std::filesystem;
using torva_test::read_file;

namespace {

torva::Results run_case(const fs::path& dir) {
    return torva::run_analysis_text(read_file(dir / "job.in"), read_file(dir / "job.cpt")).results;
}

struct Layer {
    double top, bottom;
    const char* type;
};

struct PileCase {
    fs::path dir;
    int type;
    const char* end_condition;
    bool circular;
    double od, id, perimeter, tip_area, total, stickup, batter;
    const char* load_type;
    std::vector<Layer> layers;
    double water_table;
};

// Values read off each input data file by hand: record 5 (dimensions, total
// length, stickup), record 6 (batter in degrees), record 4 (end), record 12
// (load type) and the soil data points (depth, type code, unit weight).
TEST(InputSummary, PileLoadingAndLayersAsGiven) {
    const fs::path ex = TORVA_EXAMPLES_DIR, gold = TORVA_GOLDEN_DIR;
    const std::vector<PileCase> cases = {
        {ex / "steel_pipe_english", 1, "open-ended", true, 30, 28, 0, 0, 95, 0, 0, "compression",
         {{0, 18, "sand"}, {18, 42, "clay"}, {42, 75, "sand"}, {75, 115, "clay"}}, 6},
        // Square precast pile: perimeter and tip area, no end condition of its own.
        {ex / "concrete_square_si", 3, "", false, 0, 0, 1800, 0.2025, 20, 0.5, 0, "compression",
         {{0, 12, "clay"}, {12, 22, "sand"}, {22, 30, "clay"}}, 3},
        // Battered pile under tension: the batter stays in degrees.
        {gold / "pipe_batter_tension_api_en", 1, "open-ended", true, 18, 17, 0, 0, 70, 5, 14.04, "tension",
         {{0, 30, "clay"}, {30, 90, "sand"}}, 10},
    };
    for (const PileCase& c : cases) {
        SCOPED_TRACE(c.dir.filename().string());
        const torva::Results r = run_case(c.dir);
        EXPECT_EQ(r.result_code, 0);
        EXPECT_EQ(r.pile.type, c.type);
        EXPECT_EQ(r.pile.end_condition, c.end_condition);
        EXPECT_EQ(r.pile.circular, c.circular);
        EXPECT_DOUBLE_EQ(r.pile.outside_diameter, c.od);
        EXPECT_DOUBLE_EQ(r.pile.inside_diameter, c.id);
        EXPECT_DOUBLE_EQ(r.pile.perimeter, c.perimeter);
        EXPECT_NEAR(r.pile.tip_area, c.tip_area, 1e-12);
        EXPECT_DOUBLE_EQ(r.pile.total_length, c.total);
        EXPECT_DOUBLE_EQ(r.pile.stickup, c.stickup);
        EXPECT_DOUBLE_EQ(r.pile.embedded_length, c.total - c.stickup);
        EXPECT_DOUBLE_EQ(r.pile.batter, c.batter);
        EXPECT_EQ(r.load_type, c.load_type);
        EXPECT_DOUBLE_EQ(r.water_table, c.water_table);
        ASSERT_EQ(r.soil_layers.size(), c.layers.size());
        for (std::size_t i = 0; i < c.layers.size(); ++i) {
            EXPECT_DOUBLE_EQ(r.soil_layers[i].top, c.layers[i].top);
            EXPECT_DOUBLE_EQ(r.soil_layers[i].bottom, c.layers[i].bottom);
            EXPECT_EQ(r.soil_layers[i].type, c.layers[i].type);
        }
    }
}

// The summary and the units of its numbers in the JSON document.
TEST(InputSummary, MembersOfTheJsonDocument) {
    const torva::Results r = run_case(fs::path(TORVA_EXAMPLES_DIR) / "concrete_square_si");
    const auto doc = nlohmann::json::parse(torva::results_json(r));
    ASSERT_GE(doc["soil_layers"].size(), 2u);
    EXPECT_EQ(doc["soil_layers"][0]["top"], 0.0);
    for (std::size_t i = 1; i < doc["soil_layers"].size(); ++i) {
        EXPECT_EQ(doc["soil_layers"][i]["top"], doc["soil_layers"][i - 1]["bottom"]);
        EXPECT_NE(doc["soil_layers"][i]["type"], doc["soil_layers"][i - 1]["type"]);
    }
    EXPECT_EQ(doc["pile"]["area_unit"], "m2");
    EXPECT_EQ(doc["units"]["outside_diameter"], "mm");
    EXPECT_EQ(doc["units"]["top"], "m");
}

TEST(InputSummary, StoppedRunsKeepWhatWasRead) {
    const fs::path dir = fs::path(TORVA_GOLDEN_DIR) / "stop_shallow_profile_en";
    const torva::Results shallow = run_case(dir);
    EXPECT_EQ(shallow.result_code, 1);
    EXPECT_DOUBLE_EQ(shallow.pile.total_length, 70);
    EXPECT_DOUBLE_EQ(shallow.pile.outside_diameter, 24);
    EXPECT_FALSE(shallow.soil_layers.empty());
    EXPECT_EQ(shallow.soil_layers.back().bottom, 60);

    // The reader stops at record 4: the titles and units still name the run.
    std::string input = read_file(dir / "job.in");
    const auto line4 = input.find("1 5 4 0");
    ASSERT_NE(line4, std::string::npos);
    input.replace(line4, 7, "1 5 X 0");
    const torva::Results bad = torva::run_analysis_text(input, "").results;
    EXPECT_EQ(bad.result_code, 1);
    EXPECT_FALSE(bad.stop_message.empty());
    EXPECT_EQ(bad.title.substr(0, 9), "STOP CASE");
    EXPECT_EQ(bad.units.length, "ft");
    EXPECT_EQ(bad.pile.type, 0);
    EXPECT_TRUE(bad.soil_layers.empty());
}

}  // namespace
