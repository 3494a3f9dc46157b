// The design summary against worked values on a small table, and on a real
// run against the table it summarises.
#include "torva/design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "test_util.h"
#include "torva/analysis.h"

namespace {

// Two methods on rows at 0, 10 and 20: A carries 0, 100, 300; B 0, 60, 200.
torva::Results two_methods() {
    torva::Results r;
    r.units = {"m", "kN", "kPa", "m", "kPa"};
    torva::MethodResult a, b;
    a.key = "fhwa", a.display_name = "FHWA";
    b.key = "api", b.display_name = "API RP-2A";
    const double z[] = {0, 10, 20}, ua[] = {0, 100, 300}, ub[] = {0, 60, 200};
    for (int i = 0; i < 3; ++i) {
        a.rows.push_back({z[i], z[i], ua[i] * 0.75, ua[i] * 0.25, ua[i], 0, "plugged", 0, 0, 0});
        b.rows.push_back({z[i], z[i], ub[i] * 0.5, ub[i] * 0.5, ub[i], 0, i < 2 ? "coring" : "plugged", 0, 0, 0});
    }
    r.methods = {a, b};
    return r;
}

TEST(DesignSummary, WorkedValues) {
    const struct {
        const char* what;
        torva::DesignOptions o;
        const char* basis;
        double required, reach_a, reach_b, res_tip_a, util_tip_a;
    } cases[] = {
        // Q = 50, F = 3: 150 needed; A reaches it at 10 + 10 x 50/200 = 12.5, B at 10 + 10 x 90/140.
        {"safety factor", {{15}, 50, 3, 0}, "allowable", 150, 12.5, 10 + 10 * 90.0 / 140, 100, 0.5},
        // Q = 50, phi = 0.5: 100 needed; A reaches it at 10, B at 10 + 10 x 40/140.
        {"resistance factor", {{15}, 50, 0, 0.5}, "design", 100, 10, 10 + 10 * 40.0 / 140, 150, 50.0 / 150},
    };
    const torva::Results r = two_methods();
    for (const auto& c : cases) {
        const torva::DesignSummary s = torva::design_summary(r, c.o);
        EXPECT_EQ(s.basis, c.basis) << c.what;
        EXPECT_DOUBLE_EQ(s.required, c.required) << c.what;
        ASSERT_EQ(s.methods.size(), 2u);
        EXPECT_DOUBLE_EQ(s.methods[0].required_penetration, c.reach_a) << c.what;
        EXPECT_DOUBLE_EQ(s.methods[1].required_penetration, c.reach_b) << c.what;
        const torva::DesignPoint& tip = s.methods[0].points[0];
        EXPECT_DOUBLE_EQ(tip.penetration, 20);
        EXPECT_DOUBLE_EQ(tip.resistance, c.res_tip_a) << c.what;
        EXPECT_DOUBLE_EQ(tip.utilisation, c.util_tip_a) << c.what;
        // At 15: halfway between the rows.
        const torva::DesignPoint& mid = s.methods[0].points[1];
        EXPECT_DOUBLE_EQ(mid.ultimate, 200);
        EXPECT_DOUBLE_EQ(mid.skin_friction, 150);
        EXPECT_DOUBLE_EQ(mid.end_bearing, 50);
        EXPECT_EQ(s.methods[1].points[1].plug_state, "coring");  // halfway: the shallower row (10) decides
        // Spread at the tip: B 200 to A 300, mean 250.
        EXPECT_DOUBLE_EQ(s.spread[0].min, 200);
        EXPECT_EQ(s.spread[0].min_method, "API RP-2A");
        EXPECT_DOUBLE_EQ(s.spread[0].max, 300);
        EXPECT_DOUBLE_EQ(s.spread[0].mean, 250);
    }
}

TEST(DesignSummary, OutsideTheTableAndOutOfReach) {
    const torva::Results r = two_methods();
    const torva::DesignSummary s = torva::design_summary(r, {{25}, 200, 2, 0});  // 400 needed, more than any row
    EXPECT_FALSE(s.methods[0].points[1].inside);
    EXPECT_TRUE(std::isnan(s.methods[0].points[1].ultimate));
    EXPECT_EQ(s.spread[1].count, 0);
    EXPECT_TRUE(std::isnan(s.methods[0].required_penetration));
    const auto doc = nlohmann::json::parse(torva::results_json([&] {
        torva::Results x = r;
        x.design = {{25}, 200, 2, 0};
        return x;
    }()));
    EXPECT_TRUE(doc["design_summary"]["methods"][0]["required_penetration"].is_null());
    EXPECT_TRUE(doc["design_summary"]["methods"][0]["points"][1]["ultimate"].is_null());
}

// The pile driven to each depth decides where the required capacity is
// reached: A driven to 10 carries 50 (its table row, the final pile's
// distribution, 100), so 150 is reached at 10 + 10 x 100/250.
TEST(DesignSummary, ReachReadsTheDrivenPile) {
    torva::Results r = two_methods();
    auto& a = r.methods[0];
    a.driven = {torva::DrivenRow{}, torva::DrivenRow{true, 40, 10, 50, "plugged", 0, ""},
                torva::DrivenRow{true, 225, 75, 300, "plugged", 0, ""}};
    const torva::DesignSummary s = torva::design_summary(r, {{}, 50, 3, 0});
    EXPECT_DOUBLE_EQ(s.methods[0].required_penetration, 10 + 10 * 100.0 / 250);
}

}  // namespace
