#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>
#include <cmath>
#include <sstream>
#include <string>

#include "pile_fixture.h"
#include "settlement/curves.h"
#include "settlement/settlement.h"
#include "test_util.h"

using namespace torva;

namespace {

double area(const AnalysisState& st) { return st.CROSS_AREA; }

}  // namespace

TEST(LoadSettlement, PileWithoutSoilResistanceCarriesTheTipLoadToTheTop) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 20, 0.0);
    torva_test::Outputs out;
    out.attach(*st);
    LOAD_SETTLEMENT_SECTION(*st);
    const double ltot = 480, ae = st->EPILE * area(*st);
    for (int i = 1; i <= 13; ++i) {
        EXPECT_EQ(st->TOP_Q(i), st->TIP_Q(i)) << i;
        EXPECT_NEAR(st->TOP_W(i), st->TIP_W(i) + ltot * st->TIP_Q(i) / ae, 1e-12) << i;
    }
    // Tip loads come from the tip curve: 0.0001 in lies on its first branch
    // (0 to 0.006 in, 0 to 6250 lb).
    EXPECT_NEAR(st->TIP_Q(1), 6250 * 0.0001 / 0.006, 1e-4);
}

TEST(LoadSettlement, ZeroFrictionLengthCarriesNoSideLoad) {
    auto st = torva_test::fresh_state();
    for (double zfl : {0.0, 10.0}) {
        torva_test::simple_pile(*st, 10, 0.144);  // 1 psi everywhere
        for (int i = 1; i <= 4; ++i) {
            st->SOIL(i, 1) = 1;        // sand: no softening
            st->SOIL(i, 18) = 0.001;   // full transfer from 0.001 in
        }
        st->ZFL = zfl;
        torva_test::Outputs out;
        out.attach(*st);
        LOAD_SETTLEMENT_SECTION(*st);
        // Ten 48 in segments, midpoints 24, 72, 120, ... in below the head;
        // within 120 in only the top two carry nothing.
        const double sa = static_cast<double>(3.1416f) * 12 * 48;
        const int loaded = zfl > 0 ? 8 : 10;
        EXPECT_NEAR(st->TOP_Q(13) - st->TIP_Q(13), loaded * sa * 1.0, 1e-6) << zfl;
    }
}

TEST(LoadSettlement, TaperedPileSideAreaFromTheMidpointDiameter) {
    // Ten 48 in segments with midpoints x = 24, 72, ..., 456 in below the head
    // (sum 2400 in), 1 psi everywhere, fully mobilised at the last tip
    // movement. Taper 0.5 deg: tan(0.008725) = 0.0087252, so the side load is
    // 3.1416 * 48 * (10 * 12 - 2 * 0.0087252 * 2400) = 3.1416 * 48 * 78.1189
    // = 11780.09 lb, against 3.1416 * 48 * 120 = 18095.62 lb untapered.
    struct Case {
        double taper, side;
    } cases[] = {{0.5, 11780.09}, {0.0, 18095.62}};
    for (const auto& c : cases) {
        auto st = torva_test::fresh_state();
        torva_test::simple_pile(*st, 10, 0.144);
        for (int i = 1; i <= 4; ++i) {
            st->SOIL(i, 1) = 1;
            st->SOIL(i, 18) = 0.001;
        }
        st->TAPER_ANGLE = c.taper;
        torva_test::Outputs out;
        out.attach(*st);
        LOAD_SETTLEMENT_SECTION(*st);
        EXPECT_NEAR(st->TOP_Q(13) - st->TIP_Q(13), c.side, 0.01) << c.taper;
    }
}

TEST(LoadSettlement, StiffnessTableVariesLinearlyAndHoldsBeyondItsEnd) {
    auto st = torva_test::fresh_state();
    const double a1 = 10, a2 = 30, e = 29e6;
    struct Case {
        int rows;
        double d2_ft;  // distance of the second row
        double expected_flex;  // integral of dx / AE over the pile, per unit load
    };
    const double l = 480;
    const Case cases[] = {
        {2, 40, l / (e * (a2 - a1)) * std::log(a2 / a1)},
        {2, 20, (l / 2) / (e * (a2 - a1)) * std::log(a2 / a1) + (l / 2) / (e * a2)},
        {1, 0, l / (e * a1)},
    };
    for (const auto& c : cases) {
        torva_test::simple_pile(*st, 100, 0.0);
        st->AREA_MODE = 2;
        st->AREA_ROWS = c.rows;
        st->AREA_DIST(1) = 0;
        st->AREA_VAL(1) = a1;
        st->AREA_DIST(2) = c.d2_ft;
        st->AREA_VAL(2) = a2;
        torva_test::Outputs out;
        out.attach(*st);
        LOAD_SETTLEMENT_SECTION(*st);
        EXPECT_EQ(st->NA, c.rows);
        const int i = 10;
        const double shortening = st->TOP_W(i) - st->TIP_W(i);
        EXPECT_NEAR(shortening / (st->TIP_Q(i) * c.expected_flex), 1.0, 1e-4) << c.rows << " " << c.d2_ft;
    }
}

TEST(LoadSettlement, EmptyAreaTableStopsTheRun) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0.5);
    st->AREA_MODE = 2;
    st->AREA_ROWS = 0;
    torva_test::Outputs out;
    out.attach(*st);
    EXPECT_THROW(LOAD_SETTLEMENT_SECTION(*st), RunStop);
}

TEST(LoadSettlement, SideLoadTapersToZeroOverTheStickup) {
    // With a stickup the ground-surface station carries nothing, so the top
    // load of a fully mobilised pile is below tip + full shaft.
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 10, 0.144);
    for (int i = 1; i <= 4; ++i) {
        st->SOIL(i, 1) = 1;
        st->SOIL(i, 18) = 0.001;
    }
    st->PSL = 10;
    torva_test::Outputs out;
    out.attach(*st);
    LOAD_SETTLEMENT_SECTION(*st);
    // 600 in, ten 60 in segments; stations every 480/9 in from 120 in down,
    // station 1 (at 120 in) without transfer. Midpoints at 30 and 90 in lie
    // in the stickup above station 1: zero there. Midpoint 150 in lies
    // between station 1 (0) and station 2 (1 psi).
    const double sa = static_cast<double>(3.1416f) * 12 * 60;
    const double gap = 480.0 / 9;
    double expected = 0;
    for (int s = 1; s <= 10; ++s) {
        const double y = 600 - 30 - (s - 1) * 60.0;
        double t = 0;
        if (y >= 120 + gap)
            t = 1;
        else if (y > 120)
            t = (y - 120) / gap;
        expected += sa * t;
    }
    EXPECT_NEAR(st->TOP_Q(13) - st->TIP_Q(13), expected, 1e-6);
}

TEST(LoadSettlement, SectionWritesItsReportAndPlotRecords) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 6, 0.5);
    st->LOAD_TYPE = 1;
    torva_test::Outputs out;
    out.attach(*st);
    LOAD_SETTLEMENT_SECTION(*st);
    const auto rep = torva_test::lines_of(out.report.str());
    ASSERT_GT(rep.size(), 30u);
    const std::vector<std::string> head = {
        "",
        "",
        "            NOTES:",
        "            - AN ASTERISK IS PLACED IN THE END-BEARING COLUMN",
        "              IF THE TIP RESISTANCE IS CONTROLLED BY THE FRICTION",
        "              OF SOIL PLUG INSIDE AN OPEN-ENDED PIPE PILE.",
        "",
        "",
        "            - A NEGATIVE SELF-WEIGHT VALUE IS DUE TO THE",
        "              BOUYANCY EFFECT.",
        "",
        "",
        "",
        "                *************************************************",
        "                * COMPUTE LOAD-DISTRIBUTION AND LOAD-SETTLEMENT *",
        "                * CURVES FOR AXIAL LOADING                      *",
        "                *************************************************",
        "",
        "",
        "        T-Z CURVE   NO. OF   DEPTH TO CURVE   LOAD TRANSFER   PILE MOVEMENT",
        "           NO.      POINTS        FT.              PSI             IN.",
        "",
        "            1         10      0.0000E+00",
    };
    for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(rep[i], head[i]) << i;

    const std::string tail[] = {
        "                      LOAD VERSUS SETTLEMENT CURVE",
        "                      ****************************",
        "",
        "",
        "",
        "        TOP  LOAD     TOP MOVEMENT       TIP  LOAD      TIP MOVEMENT",
        "           KIP             IN.              KIP            IN.",
    };
    const size_t t0 = rep.size() - 13 - 7;
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(rep[t0 + i], tail[i]);

    // Plot: station count, 6 printed stations of 11 lines, 10 tip lines, 13,
    // 13 x 6 segment lines, 13 load-settlement lines.
    const auto plt = torva_test::lines_of(out.plot.str());
    ASSERT_EQ(plt.size(), 1u + 6 * 11 + 10 + 1 + 13 * 6 + 13);
    EXPECT_EQ(plt[0], "           6");
    EXPECT_EQ(plt[1 + 66 + 10], "          13");
    // The last 13 lines repeat the report's table.
    for (size_t i = 0; i < 13; ++i) EXPECT_EQ(plt[plt.size() - 13 + i], rep[rep.size() - 13 + i]);
}

TEST(LoadSettlement, SiDiametersBecomeMetresAndLabelsAreReset) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 20);
    st->NUNIT = 2;
    st->OD = 400;
    st->ID = 380;
    st->EPILE = 2e8;
    st->CROSS_AREA = 0.0122;
    st->LBL_LEN = "XX.";
    torva_test::Outputs out;
    out.attach(*st);
    LOAD_SETTLEMENT_SECTION(*st);
    EXPECT_DOUBLE_EQ(st->OD, 0.4);
    EXPECT_DOUBLE_EQ(st->ID, 0.38);
    EXPECT_EQ(st->LBL_LEN, "M. ");
    EXPECT_EQ(st->LBL_FORCE, "KN.");
    EXPECT_NE(out.report.str().find("           NO.      POINTS        M.               KPA             M. \n"),
              std::string::npos);
    EXPECT_NEAR(st->TIP_W(13), 2 / static_cast<double>(39.37f), 1e-12);
}

// The largest analysis the engine takes (500 output points, 100 listing
// depths) runs to its end: every row of the curve is a number, the load grows
// down the curve, and every listing depth is printed. Its run time is measured
// by the benchmark.
TEST(LoadSettlement, LargestAnalysisRunsToItsEnd) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 500, 0);
    st->L_EMB = 99.8;
    st->DZ = 0.2;
    st->NOUT = 500;
    for (int j = 1; j <= 500; ++j) {
        st->ZOUT(j) = (j - 1) * 0.2;
        st->FS_TZ(j) = 0.02 * j;
    }
    st->TIP_OUT(500) = 300;
    st->SOIL_Z(4) = 120;
    st->NTZ = 100;
    for (int k = 1; k <= 100; ++k) st->TZ_DEPTH(k) = k;
    torva_test::Outputs out;
    out.attach(*st);
    LOAD_SETTLEMENT_SECTION(*st);
    torva_test::Outputs listing;
    listing.attach(*st);
    TZ_LISTING(*st);
    // One heading line and ten points per listing depth.
    int curves = 0;
    for (const auto& l : torva_test::lines_of(listing.report.str())) {
        std::istringstream in(l);
        std::string number, points, depth, rest;
        in >> number >> points >> depth;
        if (in && !(in >> rest) && points == "10" && number.find_first_not_of("0123456789") == std::string::npos) {
            EXPECT_EQ(std::stoi(number), ++curves);
        }
    }
    EXPECT_EQ(curves, 100);
    for (int i = 1; i <= 13; ++i) {
        SCOPED_TRACE(i);
        for (double v : {st->TOP_Q(i), st->TOP_W(i), st->TIP_Q(i), st->TIP_W(i)}) EXPECT_TRUE(std::isfinite(v));
        if (i > 1) {
            EXPECT_GT(st->TOP_Q(i), st->TOP_Q(i - 1));
            EXPECT_GT(st->TOP_W(i), st->TOP_W(i - 1));
        }
    }
    EXPECT_GT(st->TOP_Q(13), st->TIP_Q(13));
    const std::string text = out.report.str() + out.plot.str() + listing.report.str() + listing.plot.str();
    EXPECT_EQ(text.find("NaN"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("Inf"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(text.find("CURVE NOT PRINTED"), std::string::npos);  // depths 1 to 100 ft lie in the profile
}

TEST(LoadSettlement, MidpointIterationThatNeverSettlesStopsAndSaysSoOnce) {
    // A very soft pile in strongly softening clay: the midpoint movement jumps
    // between the peak and the residual branch of the curves.
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 2.0);
    for (int i = 1; i <= 4; ++i) {
        st->SOIL(i, 1) = 2;
        st->SOIL(i, 19) = 0.3;
    }
    st->EPILE = 1e5;
    torva_test::Outputs out;
    out.attach(*st);
    testing::internal::CaptureStderr();
    LOAD_SETTLEMENT_SECTION(*st);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("did not settle"), std::string::npos);
    EXPECT_EQ(err.find("did not settle"), err.rfind("did not settle"));
    EXPECT_TRUE(std::isfinite(st->TOP_W(13)));
    EXPECT_EQ(torva_test::lines_of(out.plot.str()).size(), 1u + 6 * 11 + 10 + 1 + 13 * 5 + 13);
}

TEST(LoadSettlement, PrintedCurveDepthIsFeetLessTheVerticalStickup) {
    // The printed depth is the station depth in inches over 12, less the
    // stickup in feet; 1.0035 ft sits on a rounding edge of the E16.4 field,
    // so subtracting the stickup in inches first prints 0.1004E+01.
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0.5);
    st->PSL = 5;
    const double z[4] = {0, 1.0035, 1.0035, 60};
    for (int i = 1; i <= 4; ++i) st->SOIL_Z(i) = z[i - 1];
    torva_test::Outputs out;
    out.attach(*st);
    LOAD_SETTLEMENT_SECTION(*st);
    const auto rep = torva_test::lines_of(out.report.str());
    const auto it = std::find_if(rep.begin(), rep.end(),
                                 [](const std::string& l) { return l.rfind("            4         10", 0) == 0; });
    ASSERT_NE(it, rep.end());
    EXPECT_EQ(*it, "            4         10      0.1003E+01");
}

// The kernel of the section: one tip movement, from the curves and the
// stiffness table the section built, writing nothing. Over a zero-friction
// length that covers the whole pile it carries the tip load to the head and
// shortens by P L / (A E); with side transfer the head carries more.
TEST(LoadSettlement, OneTipMovementSolvedApartFromItsPrinting) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 10, 0.144);
    torva_test::Outputs out;
    out.attach(*st);
    LOAD_SETTLEMENT_SECTION(*st);
    std::ostringstream report, plot;
    st->REPORT = &report;
    st->PLOT = &plot;
    SolvePile pile;
    pile.m = 10;
    pile.ltot = pile.lv = 480;  // 40 ft, vertical, in inches
    pile.h = pile.hv = 48;
    pile.od = 12;
    const double ae = st->EPILE * area(*st), tip_w = 0.01, tip_q = 5000;
    pile.zfl = 481;
    const TipMovementSolve bare = SOLVE_TIP_MOVEMENT(*st, pile, tip_w, tip_q);
    EXPECT_EQ(bare.top_load, tip_q);
    EXPECT_NEAR(bare.top_movement, tip_w + 480 * tip_q / ae, 1e-12);
    ASSERT_EQ(bare.segments.size(), 10u);
    EXPECT_EQ(bare.segments.front().x, 456.0);  // midpoint of the tip segment
    EXPECT_EQ(bare.segments.back().x, 24.0);
    pile.zfl = 0;
    const TipMovementSolve loaded = SOLVE_TIP_MOVEMENT(*st, pile, tip_w, tip_q);
    EXPECT_GT(loaded.top_load, tip_q);
    EXPECT_EQ(loaded.unsettled_segment, 0);
    EXPECT_EQ(report.str(), "");
    EXPECT_EQ(plot.str(), "");
}

// The station closing the interval that holds a depth, found by stepping from
// the last one found, is the first station deeper than that depth however the
// depths come: the solver's own stations for many rows (battered, with a
// stickup, and in SI), stations with equal depths, and stations in no order
// (the listing's depths as given, a NaN), where it searches from the top. The
// depths asked run up the pile as the solve takes them, down, and at random.
TEST(LoadSettlement, StationFoundFromTheLastOneIsTheFirstDeeperStation) {
    auto st = torva_test::fresh_state();
    struct Case {
        const char* name;
        std::vector<double> depths;  // empty: the solver's stations of the pile below
        int rows;
        double batter, stickup;
        bool ordered;
    };
    const double nan = std::nan("");
    const std::vector<Case> cases = {
        {"500 solver stations", {}, 500, 0.0, 0.0, true},
        {"500 solver stations, battered, with a stickup", {}, 500, 0.3, 7.5, true},
        {"2 solver stations", {}, 2, 0.0, 0.0, true},
        {"1 solver station", {}, 1, 0.0, 0.0, true},
        {"equal depths", {0, 12, 12, 12, 30, 30, 48, 60}, 0, 0, 0, true},
        {"listing depths as given", {36, 12, 240, 24, 24, 480, 300}, 0, 0, 0, false},
        {"a NaN among them", {0, 12, nan, 36, 48}, 0, 0, 0, false},
    };
    std::mt19937 rng(34);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int m = 0;
        if (c.depths.empty()) {
            torva_test::simple_pile(*st, c.rows, 0.5);
            st->BATTER = c.batter;
            st->PSL = c.stickup;
            m = SOLVER_STATIONS(*st);
            ASSERT_EQ(m, c.rows);
        } else {
            m = static_cast<int>(c.depths.size());
            for (int k = 1; k <= m; ++k) st->STA_DEPTH(k) = c.depths[k - 1];
        }
        const double deepest = st->STA_DEPTH(m);
        std::vector<double> up, down, random;
        for (int k = 0; k <= 4 * m + 8; ++k) {
            down.push_back(deepest * k / (4 * m + 8) - 1);
            random.push_back(std::uniform_real_distribution<double>(-2, deepest + 2)(rng));
        }
        for (int k = 1; k <= m; ++k) down.push_back(st->STA_DEPTH(k));  // on the stations themselves
        std::sort(down.begin(), down.end());
        up.assign(down.rbegin(), down.rend());
        for (const auto* ys : {&up, &down, &random}) {
            StationCursor cursor(*st, m);
            EXPECT_EQ(cursor.ordered(), c.ordered);
            for (double y : *ys) {
                int first = 0;  // the first station of 1 .. m-1 deeper than y
                for (int k = m - 1; k >= 1; --k)
                    if (st->STA_DEPTH(k) > y) first = k;
                ASSERT_EQ(cursor.below(y), first) << y;
            }
        }
    }
}
