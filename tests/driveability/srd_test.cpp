// The soil resistance to driving: the unit rules against published values,
// the shaft integration against its closed form, and whole runs against
// themselves (a pile cut short, a sounding without sleeve friction).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "driveability/srd.h"
#include "test_util.h"
#include "torva/analysis.h"
#include "torva/driveability.h"
#include "torva/input.h"

using namespace torva;

namespace {

// The published test values of an open implementation, taken with the
// reference pressure 101.325 kPa.
constexpr double PA_PUBLISHED = 101.325;

TEST(SrdUnitRules, MatchPublishedValues) {
    const srd::UnitResistance sand = srd::SAND_UNIT_RESISTANCE(15000, 100, 28, PA_PUBLISHED);
    EXPECT_NEAR(sand.initial, 105.098, 5e-4);
    EXPECT_NEAR(sand.residual, 21.020, 5e-4);
    EXPECT_NEAR(sand.k, 0.15309, 5e-6);
    EXPECT_NEAR(srd::FATIGUED_FRICTION(sand, 10), 39.209, 5e-4);
    EXPECT_NEAR(sand.tip, 6129.157, 5e-3);
    // The engine's own reference pressure of 100 kPa.
    EXPECT_NEAR(srd::SAND_UNIT_RESISTANCE(15000, 100, 28).initial, 105.278, 5e-4);

    const srd::UnitResistance clay = srd::CLAY_UNIT_RESISTANCE(1500, 200, 100);
    EXPECT_NEAR(clay.residual, 5.775, 5e-4);
    EXPECT_NEAR(clay.k, 0.04841, 5e-6);
    EXPECT_NEAR(srd::FATIGUED_FRICTION(clay, 10), 125.464, 5e-4);
    EXPECT_NEAR(clay.tip, 900, 1e-3);  // 0.6 as the single-precision literal
    // At the tip the friction has not yet fatigued.
    EXPECT_NEAR(srd::FATIGUED_FRICTION(clay, 0), 200, 1e-12);
}

// With the same unit values along the whole shaft, the fatigued friction
// integrates to a closed form: with h = p - d the height above the tip,
//   R = P [ fres p + (fi - fres) Int_0^p exp(-k h) dh ]
//     = P [ fres p + (fi - fres) (1 - exp(-k p)) / k ].
TEST(SrdShaft, ConstantValuesGiveTheClosedForm) {
    struct Case {
        double stretch, tip, k;
    };
    const Case cases[] = {{0.5, 30.0, 0.15309}, {0.5, 29.7, 0.04841}, {0.25, 12.3, 1.2}, {1.0, 7.0, 0.0}};
    for (const Case& c : cases) {
        srd::UnitResistance u{105.0, 21.0, c.k, 0};
        const double perimeter = 2.8;
        std::vector<srd::ShaftStretch> s;
        for (double top = 0; top < 40; top += c.stretch) s.push_back({top, top + c.stretch, u, perimeter});
        const double p = c.tip;
        const double decaying = c.k > 0 ? (1 - std::exp(-c.k * p)) / c.k : p;
        const double closed = perimeter * (u.residual * p + (u.initial - u.residual) * decaying);
        EXPECT_NEAR(srd::SHAFT_RESISTANCE(s, p), closed, 1e-9 * closed) << "k " << c.k << " tip " << p;
        EXPECT_NEAR(srd::SHAFT_RESISTANCE(s, p, 0.5), 0.5 * closed, 1e-9 * closed);
    }
}

// The SI example with a sounding made for it: clay over sand over clay, cone
// resistance, sleeve friction and u2 at 2 cm.
std::string sounding(bool sleeve_friction) {
    std::ostringstream s;
    s << (sleeve_friction ? "Depth (m),qc (MPa),fs (kPa),u2 (kPa)\n" : "Depth (m),qc (MPa),u2 (kPa)\n");
    for (int i = 1; i <= 1600; ++i) {
        const double z = 0.02 * i;
        const bool sand = z >= 12 && z < 22;
        const double qc = sand ? 8 + 0.4 * (z - 12) : 0.6 + 0.05 * z;
        const double fs = sand ? 40 + z : 25 + 2 * z;
        const double u2 = sand ? 10 * z : 30 * z;
        s << z << ',' << qc;
        if (sleeve_friction) s << ',' << fs;
        s << ',' << u2 << '\n';
    }
    return s.str();
}

std::string example_input() {
    return torva_test::read_file(std::filesystem::path(TORVA_EXAMPLES_DIR) / "concrete_square_si/job.in");
}

Results run(const std::string& input, const std::string& cpt) {
    TextRun r = run_analysis_text(input, cpt, "job.in", "sounding.csv", "csv", "");
    return r.results;
}

TEST(SrdRun, APileCutShortDrivesAsTheLongOneDidAtThatPenetration) {
    const Results full = run(example_input(), sounding(true));
    ASSERT_EQ(full.result_code, 0) << full.stop_message;
    const Driveability d = soil_resistance_to_driving(full);
    ASSERT_TRUE(d.computed);
    ASSERT_EQ(d.rows.size(), full.methods.front().rows.size());
    int compared = 0;
    for (double cut : {6.0, 17.0}) {
        Input in;
        std::string error, text;
        ASSERT_TRUE(read_input(example_input(), std::nullopt, in, error)) << error;
        in.TL = in.PSL + cut;
        ASSERT_TRUE(write_input_text(in, text, error)) << error;
        const Results shorter = run(text, sounding(true));
        ASSERT_EQ(shorter.result_code, 0) << shorter.stop_message;
        const Driveability ds = soil_resistance_to_driving(shorter);
        ASSERT_FALSE(ds.rows.empty());
        const SrdRow& last = ds.rows.back();
        ASSERT_DOUBLE_EQ(last.penetration, cut);
        for (const SrdRow& row : d.rows) {
            if (row.penetration != cut) continue;
            EXPECT_NEAR(row.governing, last.governing, 1e-9 * row.governing);
            EXPECT_NEAR(row.shaft_outside, last.shaft_outside, 1e-9 * row.shaft_outside);
            EXPECT_EQ(row.mode, "full section");
            ++compared;
        }
    }
    EXPECT_EQ(compared, 2);
    // The resistance grows with penetration in this profile, and the upper
    // bound is the factor times the best estimate.
    EXPECT_GT(d.rows.back().governing, d.rows[d.rows.size() / 2].governing);
    EXPECT_DOUBLE_EQ(d.rows.back().governing_upper, 1.25 * d.rows.back().governing);
}

TEST(SrdRun, ClayWithoutSleeveFrictionLeavesTheShaftWithoutValue) {
    const Results r = run(example_input(), sounding(false));
    ASSERT_EQ(r.result_code, 0) << r.stop_message;
    const Driveability d = soil_resistance_to_driving(r);
    ASSERT_GT(d.rows.size(), 2u);
    for (const SrdRow& row : d.rows) {
        EXPECT_TRUE(std::isnan(row.shaft_outside)) << row.penetration;
        EXPECT_TRUE(std::isnan(row.governing)) << row.penetration;
    }
    // The tip needs no sleeve friction.
    EXPECT_TRUE(std::isfinite(d.rows.back().tip_gross));
    bool said = false;
    for (const std::string& n : d.notes) said = said || n.find("no sleeve friction") != std::string::npos;
    EXPECT_TRUE(said);
}

// A cone resistance read as qt is corrected already: with u2 beside it, it
// drives as the same values read as qc without u2.
TEST(SrdRun, AConeResistanceReadAsQtIsNotCorrectedAgain) {
    std::ostringstream as_qt, as_qc;
    as_qt << "Depth (m),qt (MPa),fs (kPa),u2 (kPa)\n";
    as_qc << "Depth (m),qc (MPa),fs (kPa)\n";
    for (int i = 1; i <= 800; ++i) {
        const double z = 0.04 * i, q = z < 12 ? 0.8 + 0.05 * z : 9 + 0.3 * (z - 12), fs = 30 + z;
        as_qt << z << ',' << q << ',' << fs << ',' << 40 * z << '\n';
        as_qc << z << ',' << q << ',' << fs << '\n';
    }
    const Driveability a = soil_resistance_to_driving(run(example_input(), as_qt.str()));
    const Driveability b = soil_resistance_to_driving(run(example_input(), as_qc.str()));
    ASSERT_EQ(a.rows.size(), b.rows.size());
    ASSERT_GT(a.rows.size(), 2u);
    EXPECT_DOUBLE_EQ(a.rows.back().governing, b.rows.back().governing);
    EXPECT_GT(a.rows.back().governing, 0.0);
}

TEST(SrdRun, NoCptTableNoRowsAndANote) {
    const Results r = run(example_input(), "");
    const Driveability d = soil_resistance_to_driving(r);
    EXPECT_TRUE(d.rows.empty());
    ASSERT_FALSE(d.notes.empty());
    EXPECT_NE(d.notes.front().find("no CPT table"), std::string::npos);
}

TEST(SrdOptionsCheck, RefusesValuesOutsideTheirRange) {
    struct Case {
        SrdOptions o;
        const char* word;  // empty: accepted
    };
    const double nan = std::nan("");
    const Case cases[] = {{{1.25, 1.0, -1}, ""},         {{1.0, 0.0, 0.75}, ""},      {{0.9, 1.0, -1}, "upper-bound"},
                          {{nan, 1.0, -1}, "upper-bound"}, {{1.25, 1.5, -1}, "inside"}, {{1.25, 1.0, 1.2}, "area ratio"},
                          {{1.25, 1.0, nan}, "area ratio"}};
    for (const Case& c : cases) {
        const std::string why = check_srd_options(c.o);
        if (*c.word == 0)
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.word), std::string::npos) << why;
    }
}

}  // namespace
