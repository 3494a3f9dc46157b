// The design summary against worked values on small tables, one table of
// cases per rule (one basis, the required penetration, factors, verdict), and
// on real runs against relations that must hold.
#include "torva/design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.h"
#include "torva/analysis.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Two methods on rows at 0, 10 and 20: A carries 0, 100, 300; B 0, 60, 200.
torva::Results two_methods() {
    torva::Results r;
    r.units = {"m", "kN", "kPa", "m", "kPa"};
    torva::MethodResult a, b;
    a.key = "fhwa", a.display_name = "FHWA", a.slot = 1;
    b.key = "api", b.display_name = "API RP-2A", b.slot = 4;
    const double z[] = {0, 10, 20}, ua[] = {0, 100, 300}, ub[] = {0, 60, 200};
    for (int i = 0; i < 3; ++i) {
        a.rows.push_back({z[i], z[i], ua[i] * 0.75, ua[i] * 0.25, ua[i], 0, "plugged", 0, 0, 0});
        b.rows.push_back({z[i], z[i], ub[i] * 0.5, ub[i] * 0.5, ub[i], 0, i < 2 ? "coring" : "plugged", 0, 0, 0});
    }
    r.methods = {a, b};
    r.load_transfer_method = 4;
    return r;
}

// One method whose driven pile carries `driven` at rows `z` (penetration 0
// first, without a driven value), its table twice that (the final pile's
// distribution of a method whose friction grows with the pile's length).
torva::Results driven_series(const std::vector<double>& z, const std::vector<double>& driven) {
    torva::Results r;
    r.units = {"m", "kN", "kPa", "m", "kPa"};
    torva::MethodResult m;
    m.key = "fugro", m.display_name = "Fugro-04", m.slot = 8;
    for (std::size_t i = 0; i < z.size(); ++i) {
        const double t = 2 * driven[i];
        m.rows.push_back({z[i], z[i], 0.5 * t, 0.5 * t, t, 0, "plugged", 0, t * 0.5, t});
        m.driven.push_back(i == 0 ? torva::DrivenRow{}
                                  : torva::DrivenRow{true, 0.75 * driven[i], 0.25 * driven[i], driven[i], "coring", 0, ""});
    }
    r.methods = {m};
    return r;
}

// One basis: every capacity is the driven pile's, the table's row beside it;
// an --at between printed rows is refused naming the rows around it.
TEST(DesignSummary, OneBasisAtPrintedPenetrations) {
    const torva::Results r = driven_series({0, 5.19, 12, 16.6}, {6388, 5100, 3552, 5200});
    const struct {
        double at;
        const char* refusal;  // a part of the refusal; empty: accepted
        double ultimate, final_ultimate;
        bool driven;
    } cases[] = {
        {12, "", 3552, 7104, true},
        {12.004, "", 3552, 7104, true},  // prints as 12.00
        {0, "", 12776, 12776, false},    // no pile yet: the table's row, no driven value
        {12.006, "the nearest are 12.00 and 16.60 m", NaN, NaN, false},
        {3, "the nearest are 0.00 and 5.19 m", NaN, NaN, false},
        {17, "", NaN, NaN, false},  // below the tip: outside the table, no value
    };
    for (const auto& c : cases) {
        const torva::DesignOptions o{{c.at}, 0, 0, 0};
        const std::string why = torva::design_refusal(r, o);
        if (*c.refusal) {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.at << ": " << why;
            continue;
        }
        EXPECT_EQ(why, "") << c.at;
        const torva::DesignSummary s = torva::design_summary(r, o);
        const torva::DesignPoint& tip = s.methods[0].points[0];
        EXPECT_DOUBLE_EQ(tip.ultimate, 5200);
        EXPECT_EQ(tip.plug_state, "coring");  // the driven pile's, not the table's
        const torva::DesignPoint& p = s.methods[0].points[1];
        EXPECT_TRUE(s.methods[0].driven);
        EXPECT_EQ(p.driven, c.driven) << c.at;
        if (std::isnan(c.ultimate)) {
            EXPECT_FALSE(p.inside) << c.at;
            EXPECT_TRUE(std::isnan(p.ultimate)) << c.at;
            continue;
        }
        EXPECT_DOUBLE_EQ(p.ultimate, c.ultimate) << c.at;
        EXPECT_DOUBLE_EQ(p.final_ultimate, c.final_ultimate) << c.at;
    }
    const std::string text = torva::design_summary_text(torva::design_summary(r, {{12}, 0, 0, 0}), r);
    EXPECT_NE(text.find("of the pile driven to each penetration"), std::string::npos) << text;
}

// Conservatively: the shallowest printed row from which every deeper printed
// row holds the requirement; nothing interpolated, penetration 0 never counts.
TEST(DesignSummary, RequiredPenetrationFromWhichEveryDeeperRowHolds) {
    const std::vector<double> z = {0, 5.19, 12, 16.6, 20, 25};
    const struct {
        const char* what;
        std::vector<double> driven;  // at penetration 0 the table's row carries twice this
        double need, required, first, short_from, short_to, largest, largest_at;
        const char* says;  // a line of the text
    } cases[] = {
        {"false early crossing", {3194, 5100, 3552, 4999, 5000, 6000}, 5000, 20, 5.19, 12, 16.6, 6000, 25,
         "warning: Fugro-04 first reaches the required 5000.0 kN at penetration 5.19 m, then falls below it from "
         "12.00 to 16.60 m (least 3552.0 kN at 12.00 m)"},
        {"one row falling short", {3194, 5100, 4000, 5200, 5300, 5400}, 5000, 16.6, 5.19, 12, 12, 5400, 25,
         "then falls below it at 12.00 m (least 4000.0 kN at 12.00 m)"},
        {"end bearing at the surface", {3194, 1000, 2000, 3000, 6000, 7000}, 5000, 20, 20, NaN, NaN, 7000, 25,
         "Fugro-04: penetration 20.00 m"},
        {"held everywhere", {3194, 5000, 6000, 7000, 8000, 9000}, 5000, 5.19, 5.19, NaN, NaN, 9000, 25,
         "Fugro-04: penetration 5.19 m"},
        {"between rows: the deeper printed row", {0, 100, 200, 300, 400, 500}, 150, 12, 12, NaN, NaN, 500, 25,
         "Fugro-04: penetration 12.00 m"},
        {"not reached", {0, 100, 200, 300, 250, 240}, 5000, NaN, NaN, NaN, NaN, 300, 16.6,
         "Fugro-04: not reached within 25.00 m; largest 300.0 kN at 16.60 m"},
        {"reached, lost at the tip", {0, 100, 6000, 300, 250, 240}, 5000, NaN, 12, 16.6, 25, 6000, 12,
         "first reaches the required 5000.0 kN at penetration 12.00 m, then falls below it from 16.60 to 25.00 m "
         "(least 240.0 kN at 25.00 m)"},
    };
    auto same = [](double a, double b) { return std::isnan(b) ? std::isnan(a) : a == b; };
    for (const auto& c : cases) {
        const torva::Results r = driven_series(z, c.driven);
        const torva::DesignSummary s = torva::design_summary(r, {{}, c.need, 1, 0});
        const torva::MethodDesign& m = s.methods[0];
        EXPECT_TRUE(same(m.required_penetration, c.required)) << c.what << ": " << m.required_penetration;
        EXPECT_TRUE(same(m.first_reached, c.first)) << c.what << ": " << m.first_reached;
        EXPECT_TRUE(same(m.short_from, c.short_from)) << c.what << ": " << m.short_from;
        EXPECT_TRUE(same(m.short_to, c.short_to)) << c.what << ": " << m.short_to;
        EXPECT_TRUE(same(m.largest, c.largest)) << c.what << ": " << m.largest;
        EXPECT_TRUE(same(m.largest_at, c.largest_at)) << c.what << ": " << m.largest_at;
        EXPECT_EQ(m.warning.empty(), std::isnan(c.short_from)) << c.what;
        const std::string text = torva::design_summary_text(s, r);
        EXPECT_NE(text.find(c.says), std::string::npos) << c.what << "\n" << text;
    }
}

// A factor on capacities that already carry LRFD factors is refused; given
// the design load alone they are checked as factored resistances.
TEST(DesignSummary, FactorsOnFactoredCapacities) {
    torva::Results r = two_methods();
    r.methods[0].factored = true;
    const struct {
        torva::DesignOptions o;
        const char* refusal;
        const char* basis;
        double required;
    } cases[] = {
        {{{}, 50, 2.5, 0}, "--safety-factor would factor them twice; give the factored design load with --design-load alone", "", 0},
        {{{}, 50, 0, 0.7}, "--resistance-factor would factor them twice", "", 0},
        {{{}, 50, 0, 0}, "", "factored", 50},
    };
    for (const auto& c : cases) {
        const std::string why = torva::design_refusal(r, c.o);
        if (*c.refusal) {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
            continue;
        }
        EXPECT_EQ(why, "");
        const torva::DesignSummary s = torva::design_summary(r, c.o);
        EXPECT_EQ(s.basis, c.basis);
        EXPECT_DOUBLE_EQ(s.required, c.required);
        EXPECT_DOUBLE_EQ(s.methods[0].points[0].resistance, 300);  // the factored resistance itself
    }
    r.methods[0].factored = false;
    EXPECT_EQ(torva::design_refusal(r, {{}, 50, 2.5, 0}), "");
}

// Pass where Q / resistance <= 1 in full precision; the lowest method governs.
TEST(DesignSummary, VerdictAndGoverningMethod) {
    const torva::Results r = two_methods();
    const struct {
        double q, f;
        const char *a, *b, *governing;
    } cases[] = {
        {100, 2, "pass", "pass", "API RP-2A"},                          // A 150, B 100: B exactly 1
        {std::nextafter(100.0, 200.0), 2, "pass", "fail", "API RP-2A"},  // prints as 1.000, fails
        {160, 2, "fail", "fail", "API RP-2A"},
    };
    for (const auto& c : cases) {
        const torva::DesignSummary s = torva::design_summary(r, {{10}, c.q, c.f, 0});
        EXPECT_EQ(s.methods[0].points[0].verdict, c.a) << c.q;
        EXPECT_EQ(s.methods[1].points[0].verdict, c.b) << c.q;
        EXPECT_EQ(s.spread[0].min_method, c.governing);
        EXPECT_EQ(s.spread[0].verdict, c.b);
        EXPECT_EQ(s.load_transfer_method, "API RP-2A");
        const std::string text = torva::design_summary_text(s, r);
        EXPECT_NE(text.find(std::string("governing (lowest): ") + c.governing + ", " + c.b), std::string::npos) << text;
        EXPECT_NE(text.find("load-settlement analysis by API RP-2A"), std::string::npos);
        const auto doc = nlohmann::json::parse(torva::results_json([&] {
            torva::Results x = r;
            x.design = {{10}, c.q, c.f, 0};
            return x;
        }()));
        EXPECT_EQ(doc["design_summary"]["methods"][1]["points"][0]["verdict"], c.b);
        EXPECT_EQ(doc["design_summary"]["spread"][0]["governing"], c.governing);
    }
    // Without a design load there is no verdict.
    EXPECT_EQ(torva::design_summary(r, {}).methods[0].points[0].verdict, "");
}

TEST(DesignSummary, SpreadAndOutOfReachInTheJson) {
    const torva::Results r = two_methods();
    const torva::DesignSummary s = torva::design_summary(r, {{25}, 200, 2, 0});  // 400 needed, more than any row
    EXPECT_FALSE(s.methods[0].points[1].inside);
    EXPECT_TRUE(std::isnan(s.methods[0].points[1].ultimate));
    EXPECT_EQ(s.spread[1].count, 0);
    EXPECT_TRUE(std::isnan(s.methods[0].required_penetration));
    // Spread at the tip: B 200 to A 300, mean 250.
    EXPECT_DOUBLE_EQ(s.spread[0].min, 200);
    EXPECT_EQ(s.spread[0].min_method, "API RP-2A");
    EXPECT_DOUBLE_EQ(s.spread[0].max, 300);
    EXPECT_DOUBLE_EQ(s.spread[0].mean, 250);
    const auto doc = nlohmann::json::parse(torva::results_json([&] {
        torva::Results x = r;
        x.design = {{25}, 200, 2, 0};
        return x;
    }()));
    EXPECT_TRUE(doc["design_summary"]["methods"][0]["required_penetration"].is_null());
    EXPECT_EQ(doc["design_summary"]["methods"][0]["largest"], 300);
    EXPECT_EQ(doc["design_summary"]["methods"][0]["largest_at"], 20);
    EXPECT_TRUE(doc["design_summary"]["methods"][0]["points"][1]["ultimate"].is_null());
}


// The values before the factors of a run with a bearing factor of 0.5 are
// the capacities of the same run without factors, the driven pile's too.
TEST(DesignSummary, UnfactoredEqualsTheRunWithoutFactors) {
    const std::string in = torva_test::read_file(std::string(TORVA_GOLDEN_DIR) + "/pipe_open_layered_en/job.in");
    // The design summary reads the driven series: the run asks for it.
    const torva::Results plain = torva::run_analysis_results(torva_test::with_lrfd_factors(in, "1.0", "1.0"), "", "job.in", "job.cpt", true);
    const torva::Results halved = torva::run_analysis_results(torva_test::with_lrfd_factors(in, "1.0", "0.5"), "", "job.in", "job.cpt", true);
    ASSERT_EQ(plain.result_code, 0);
    ASSERT_EQ(halved.result_code, 0);
    const torva::DesignOptions o{{30, 60}, 0, 0, 0};
    ASSERT_EQ(torva::design_refusal(halved, o), "");
    const torva::DesignSummary p = torva::design_summary(plain, o), h = torva::design_summary(halved, o);
    ASSERT_EQ(p.methods.size(), h.methods.size());
    for (std::size_t m = 0; m < p.methods.size(); ++m)
        for (std::size_t k = 0; k < p.methods[m].points.size(); ++k) {
            const torva::DesignPoint &a = p.methods[m].points[k], &b = h.methods[m].points[k];
            ASSERT_TRUE(b.driven) << p.methods[m].key;
            EXPECT_TRUE(h.methods[m].factored);
            EXPECT_NEAR(b.ultimate_unfactored, a.ultimate, 1e-9 * a.ultimate) << p.methods[m].key << " " << k;
            EXPECT_NEAR(b.end_bearing_unfactored, a.end_bearing, 1e-9 * (1 + a.end_bearing)) << p.methods[m].key;
            EXPECT_DOUBLE_EQ(a.ultimate_unfactored, a.ultimate);
        }
}

// Under tension the end column is the self weight, and says so.
TEST(DesignSummary, TensionSaysSelfWeight) {
    const std::string dir = std::string(TORVA_GOLDEN_DIR) + "/pipe_batter_tension_api_en/";
    const torva::TextRun run =
        torva::run_analysis_text(torva_test::read_file(dir + "job.in"), torva_test::read_file(dir + "job.cpt"));
    const torva::Results& r = run.results;
    ASSERT_EQ(r.result_code, 0) << r.stop_message;
    ASSERT_TRUE(r.tension);
    const std::string text = torva::design_summary_text(torva::design_summary(r, {}), r);
    EXPECT_NE(text.find("self weight ["), std::string::npos) << text;
    EXPECT_EQ(text.find("end ["), std::string::npos) << text;
    const auto doc = nlohmann::json::parse(torva::results_json(r));
    EXPECT_EQ(doc["design_summary"]["methods"][0]["end_bearing_label"], "self weight");
}

}  // namespace
