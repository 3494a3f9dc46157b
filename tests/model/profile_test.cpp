#include "model/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "test_util.h"

using namespace torva;

namespace {

// English profile builder: soil points (depth, type, unit weight, phi, blow
// count), everything else neutral. The state is as after COMPLETE_INPUT.
struct Pt {
    double z, type, gamma, phi, nblow;
};

std::unique_ptr<AnalysisState> profile(std::initializer_list<Pt> pts, double depth, double dz, double tl = 10.0) {
    auto st = torva_test::fresh_state();
    st->NUNIT = 1;
    st->DZ = dz;
    st->PROFILE_DEPTH = depth;
    st->TL = tl;
    st->L_EMB = tl;
    st->OD = 12.0;
    st->LBL_LEN = "FT.";
    int i = 0;
    for (const Pt& p : pts) {
        ++i;
        st->SOIL_Z(i) = p.z;
        st->SOIL(i, 1) = p.type;
        st->SOIL(i, 2) = 1.0;
        st->SOIL(i, 3) = p.gamma;
        st->SOIL(i, 4) = p.phi;
        st->SOIL(i, 10) = p.nblow;
        st->SOIL(i, 15) = 1.0;
        st->SOIL(i, 16) = 1.0;
    }
    st->NSOIL = i;
    return st;
}

double phi_from_n(AnalysisState& st, double n, double s, double previous) {
    double r = previous;
    PHI_FROM_N(st, n, s, r);
    return r;
}

}  // namespace

TEST(FrictionAngleFromBlowCount, CurvesBandsAndCap) {
    auto st = torva_test::fresh_state();
    struct Case {
        double s, n, phi;
    } cases[] = {
        {10, 20, 36.25},  // value 40.5, cap 37.5 - 5*10/40
        {30, 8, 30.25},   // value 31 (no s-dependence below N = 10), cap 34 - 5*30/40
        {0, 4, 32},       // value 34 on the 0 psi curve, cap L0(4) = 32
        {5, 1, 19.5},     // 16 on the 0 psi curve, toward 30 at 20 psi
        {21, 10, 31.95},  // between the 20 and 40 psi curves, below the cap 32.375
        {20, 30, 37.5},   // on the 20 psi curve: 39, cap 40 - 5*20/40
        {40, 20, 32.5},   // 40 psi curve 34, cap L40(20) = 32.5
        {40, 30, 35},     // 40 psi curve 36, cap 35
        {30, 60, 39.25},  // 40 + 5*10/20 = 42.5, cap 43 - 5*30/40
        {10, 95, 41.75},  // value 50, cap 43 - 5*10/40
    };
    for (const auto& c : cases)
        EXPECT_NEAR(phi_from_n(*st, c.n, c.s, 0.0), c.phi, 1e-9) << "s=" << c.s << " N=" << c.n;
}

TEST(FrictionAngleFromBlowCount, UndefinedRangesUseThePreviousResultCapped) {
    auto st = torva_test::fresh_state();
    st->PHI_LAST_SET = 0;
    // s >= 40 psi and N <= 10: no curve value; nothing produced yet -> the cap L40(5) = 27.5
    EXPECT_NEAR(phi_from_n(*st, 5, 50, 99.0), 27.5, 1e-12);
    EXPECT_EQ(st->PHI_LAST_SET, 1);
    EXPECT_NEAR(st->PHI_LAST, 27.5, 1e-12);
    EXPECT_NEAR(phi_from_n(*st, 5, 50, 26.0), 26.0, 1e-12);
    EXPECT_NEAR(phi_from_n(*st, 95, 45, 40.0), 38.0, 1e-12);  // N >= 90: cap L40 = 38
    EXPECT_NEAR(phi_from_n(*st, 90, 30, 20.0), 20.0, 1e-12);  // N = 90 between 20 and 40 psi
}

TEST(ProfilePreparation, BlowCountAngleAndLastAngleForBareSegments) {
    // One 10 ft segment of 144 pcf sand: 1.44 ksf = 10 psi at its bottom, N = 20.
    // The second segment has neither angle nor blow count.
    auto st = profile({{0, 1, 144, 0, 20}, {10, 1, 144, 0, 20}, {10, 1, 144, 0, 0}, {30, 1, 144, 0, 0}}, 20, 10);
    ASSERT_NO_THROW(SEGMENT_COUNT(*st));
    st->PHI_LAST_SET = 0;
    PREPARE_PROFILE(*st);
    EXPECT_EQ(st->NSEG, 2);
    EXPECT_NEAR(st->SIGV(2, 1), 1.44, 1e-12);
    EXPECT_NEAR(st->PHI(1), 36.25, 1e-9);
    EXPECT_NEAR(st->PHI(2), 36.25, 1e-9);

    // A new run: before any angle has been derived a bare segment gets 0.
    auto bare = profile({{0, 1, 144, 0, 0}, {30, 1, 144, 0, 0}}, 20, 10);
    ASSERT_NO_THROW(SEGMENT_COUNT(*bare));
    bare->PHI_LAST = 33.0;  // left by an earlier run
    bare->PHI_LAST_SET = 0;
    PREPARE_PROFILE(*bare);
    EXPECT_EQ(bare->PHI(1), 0.0);
}

TEST(ProfilePreparation, InterpolationStepsUserValuesAndDefaults) {
    auto st = profile({{0, 2, 100, 0, 0}, {10, 2, 100, 0, 0}, {10, 1, 60, 30, 10}, {20, 1, 60, 30, 10}}, 20, 1);
    st->SOIL(2, 2) = 2.0;  // K from 1 to 2 over the first 10 ft
    for (int i = 1; i <= 4; ++i) {
        st->SOIL(i, 12) = 30.0;  // qc, undrained strength defaults to qc/15
        st->SOIL(i, 13) = 1.5;   // user unit friction, ksf after reading
        st->SOIL(i, 17) = 0.25;
    }
    st->TENSION_FACTOR = 0.8;
    ASSERT_NO_THROW(SEGMENT_COUNT(*st));
    PREPARE_PROFILE(*st);
    EXPECT_EQ(st->NSEG, 20);
    EXPECT_EQ(st->NOUT, 11);
    EXPECT_NEAR(st->KLAT(1), 1.05, 1e-12);
    EXPECT_NEAR(st->KLAT(10), 1.95, 1e-12);
    EXPECT_EQ(st->STYPE(10), 2.0);
    EXPECT_EQ(st->STYPE(11), 1.0);  // the step at 10 ft is passed over
    EXPECT_EQ(st->KLAT(11), 1.0);
    EXPECT_EQ(st->GAMMA(11), 60.0);
    EXPECT_NEAR(st->SU(5), 2.0, 1e-12);
    EXPECT_NEAR(st->USER_F(5), 1.5 / 1000, 1e-15);  // compression: no tension factor
    EXPECT_EQ(st->TZ_PARM17(3), 0.25);
    EXPECT_EQ(st->TZ_P17B(3), 0.25);
    EXPECT_NEAR(st->SIGV(2, 10), 1.0, 1e-12);
    EXPECT_NEAR(st->SIGV(1, 11), 1.0, 1e-12);
    EXPECT_NEAR(st->SIGV(2, 20), 1.6, 1e-12);
}

TEST(ProfilePreparation, SnappingToTheIncrement) {
    struct Case {
        double z3, snapped;
    } cases[] = {{10.4, 10.0}, {10.7, 11.0}, {11.0, 11.0}, {10.5, 11.0}};
    for (const auto& c : cases) {
        auto st = profile({{0, 2, 100, 0, 0}, {10, 2, 100, 0, 0}, {c.z3, 2, 100, 0, 0}, {40, 2, 100, 0, 0}}, 30, 1);
        ASSERT_NO_THROW(SEGMENT_COUNT(*st));
        EXPECT_DOUBLE_EQ(st->SOIL_Z(3), c.snapped) << c.z3;
        EXPECT_DOUBLE_EQ(st->SOIL_Z(4), 40.0);
    }
}

TEST(ProfilePreparation, SegmentLimit) {
    struct Case {
        double dz;
        bool ok;
    } cases[] = {{0.2, true}, {0.19, false}};
    for (const auto& c : cases) {
        auto st = profile({{0, 2, 100, 0, 0}, {120, 2, 100, 0, 0}}, 100, c.dz, 80);
        std::ostringstream report, console;
        st->REPORT = &report;
        st->CONSOLE = &console;
        EXPECT_EQ(torva_test::stops_in_report([&] { SEGMENT_COUNT(*st); }), !c.ok);
        if (c.ok) {
            EXPECT_EQ(st->NSEG, 500);
            EXPECT_EQ(report.str(), "");
        } else {
            const std::string msg =
                "\n\n YOUR NUMBERS OF SEGMENT  526 IS LARGER THAN\n"
                " DEFAULT VALUE 500. YOU MIGHT WANT TO CHANGE THE LENGTH OF \n"
                " SEGMENT OR CONSULT KELDAR, INC. FOR CHANGING THE DEFAULT VALUE\n";
            EXPECT_EQ(report.str(), msg);
            EXPECT_EQ(console.str(), msg);
        }
    }
}

TEST(ProfilePreparation, OutputPointsAndSoilCoverageStops) {
    // 30 degree batter: 100 ft of vertical profile holds 115 ft of pile.
    auto st = profile({{0, 2, 100, 0, 0}, {120, 2, 100, 0, 0}}, 100, 0.2, 110);
    st->BATTER = 30 * 3.1415927f / 180;
    try {
        SEGMENT_COUNT(*st);
        ADD_FAILURE();
    } catch (const RunStop& s) {
        EXPECT_EQ(s.message, "the pile needs 551 output points; at most 500 are allowed");
    }

    auto shallow = profile({{0, 2, 100, 0, 0}, {50, 2, 100, 0, 0}}, 100, 0.5, 40);
    try {
        SEGMENT_COUNT(*shallow);
        ADD_FAILURE();
    } catch (const RunStop& s) {
        EXPECT_NE(s.message.find("the soil data points end at 50.00 FT. above the profile depth 100.00 FT."),
                  std::string::npos)
            << s.message;
        EXPECT_EQ(s.record, "record 9");
        EXPECT_EQ(s.item, "PROFILE_DEPTH");
        EXPECT_EQ(s.file.rfind("input data file", 0), 0u) << s.file;
    }
    // A last point just below the top of the last segment is enough.
    auto enough = profile({{0, 2, 100, 0, 0}, {99.6, 2, 100, 0, 0}}, 100, 0.5, 40);
    EXPECT_NO_THROW(SEGMENT_COUNT(*enough));
    auto at_top = profile({{0, 2, 100, 0, 0}, {99.5, 2, 100, 0, 0}}, 100, 0.5, 40);
    EXPECT_THROW(SEGMENT_COUNT(*at_top), RunStop);
}

TEST(ProfilePreparation, BatterHalvesTheIncrementAndTheTipDepth) {
    auto st = profile({{0, 2, 100, 0, 0}, {120, 2, 100, 0, 0}}, 100, 1.0, 80);
    st->BATTER_DEG = 60.0;  // the depth checks take the angle as read
    std::ostringstream report, console;
    st->REPORT = &report;
    st->CONSOLE = &console;
    st->PSL = 0.0;
    st->OD = 24.0;
    // tip depth 80/2 + 2*24/12 = 44 ft, inside the profile
    EXPECT_NO_THROW(DEPTH_CHECKS(*st));
    EXPECT_EQ(console.str(), "");
    st->BATTER = 60 * 3.1415927f / 180;  // radians once the input is complete
    ASSERT_NO_THROW(SEGMENT_COUNT(*st));
    EXPECT_NEAR(st->DZV, 0.5, 1e-7);

    auto flat = profile({{0, 2, 100, 0, 0}, {120, 2, 100, 0, 0}}, 100, 1.0, 80);
    ASSERT_NO_THROW(SEGMENT_COUNT(*flat));
    EXPECT_EQ(flat->DZV, 1.0);
}

TEST(ProfilePreparation, TooShallowProfileStops) {
    auto st = profile({{0, 1, 115, 32, 0}, {60, 2, 55, 0, 0}}, 60, 1.0, 70);
    st->OD = 24.0;
    std::ostringstream report, console;
    st->REPORT = &report;
    st->CONSOLE = &console;
    try {
        DEPTH_CHECKS(*st);
        ADD_FAILURE() << "the run went on";
    } catch (const RunStop& s) {
        EXPECT_TRUE(s.in_report);
        EXPECT_NE(s.message.find("record 9, item PROFILE_DEPTH: the value 60.00 FT. is less than the embedded "
                                 "length plus two pile diameters 74.00 FT."),
                  std::string::npos)
            << s.message;
    }
    EXPECT_EQ(report.str(),
              "\n\n          COMPUTATION DOES NOT PROCEED BECAUSE THE DEEPEST SOIL PROFILE   60.00 FT.\n"
              "          IS LESS THAN PILE EMBEDDED LENGTH PLUS TWO TIMES THE PILE DIAMETER      74.00 FT.\n");
    EXPECT_EQ(console.str(),
              "\n\n\n          COMPUTATION DOES NOT PROCEED BECAUSE NO SOIL INFORMATION\n"
              "          WAS PROVIDED AT THE DEPTH      74.00 FT.\n"
              "          PLEASE NOTE THAT SOIL SHOULD EXTEND AT LEAST THE \n"
              "           PILE LENGTH PLUS TWO PILE DIAMETERS\n");

    // Soil points short of the tip but a deep enough profile: console only.
    auto st2 = profile({{0, 1, 115, 32, 0}, {60, 2, 55, 0, 0}}, 80, 1.0, 70);
    st2->OD = 24.0;
    std::ostringstream report2, console2;
    st2->REPORT = &report2;
    st2->CONSOLE = &console2;
    EXPECT_NO_THROW(DEPTH_CHECKS(*st2));
    EXPECT_EQ(report2.str(), "");
    EXPECT_NE(console2.str().find("NO SOIL INFORMATION"), std::string::npos);
}

TEST(ProfilePreparation, CriticalDepth) {
    // Option 1, stress never above 3.5 ksf: no critical depth, stress not limited.
    auto low = profile({{0, 1, 60, 30, 0}, {30, 1, 60, 30, 0}}, 20, 1);
    low->CRIT_DEPTH_OPTION = 1;
    low->CRIT_DEPTH = 7.0;  // cleared on every pass
    ASSERT_NO_THROW(SEGMENT_COUNT(*low));
    PREPARE_PROFILE(*low);
    EXPECT_EQ(low->CRIT_DEPTH, 0.0);
    // 60 pcf * 20 ft = 1.2 ksf at the deepest segment bottom, not 0.
    EXPECT_NEAR(low->SIGV_CRIT(2, 20), 1.2, 1e-12);
    for (int j = 2; j <= low->NSEG; ++j) EXPECT_EQ(low->SIGV_CRIT(2, j), low->SIGV(2, j)) << j;
    EXPECT_NEAR(low->SIGV_CRIT(2, 1), 0.06, 1e-12);

    // Option 1 reached: the first segment bottom above 3.5 ksf (0.12 ksf/ft -> 30 ft).
    auto deep = profile({{0, 1, 120, 30, 0}, {60, 1, 120, 30, 0}}, 50, 1);
    deep->CRIT_DEPTH_OPTION = 1;
    ASSERT_NO_THROW(SEGMENT_COUNT(*deep));
    PREPARE_PROFILE(*deep);
    EXPECT_DOUBLE_EQ(deep->CRIT_DEPTH, 30.0);
    EXPECT_NEAR(deep->SIGV_CRIT(2, 29), deep->SIGV(2, 29), 1e-12);
    EXPECT_NEAR(deep->SIGV_CRIT(2, 45), 3.6, 1e-12);
    EXPECT_NEAR(deep->SIGV_CRIT(1, 45), 3.6, 1e-12);

    // Option 0 without sand: no critical depth, stress not limited.
    auto clay = profile({{0, 2, 100, 0, 0}, {30, 2, 100, 0, 0}}, 20, 1);
    ASSERT_NO_THROW(SEGMENT_COUNT(*clay));
    PREPARE_PROFILE(*clay);
    EXPECT_NEAR(clay->SIGV_CRIT(2, 20), 2.0, 1e-12);  // 100 pcf * 20 ft
    for (int j = 2; j <= clay->NSEG; ++j) EXPECT_EQ(clay->SIGV_CRIT(2, j), clay->SIGV(2, j)) << j;

    // Option 0, clay over sand (phi 30, OD 12 in): above the first sand segment
    // the deepest sand value 10 diameters = 10 ft holds.
    auto mixed = profile({{0, 2, 100, 0, 0}, {10, 2, 100, 0, 0}, {10, 1, 100, 30, 0}, {30, 1, 100, 30, 0}}, 20, 1);
    ASSERT_NO_THROW(SEGMENT_COUNT(*mixed));
    PREPARE_PROFILE(*mixed);
    for (int j = 2; j <= 9; ++j) EXPECT_EQ(mixed->SIGV_CRIT(2, j), mixed->SIGV(2, j)) << j;
    for (int j = 10; j <= 20; ++j) EXPECT_NEAR(mixed->SIGV_CRIT(2, j), 1.0, 1e-12) << j;

    // Option 2 at a given depth.
    auto given = profile({{0, 2, 100, 0, 0}, {30, 2, 100, 0, 0}}, 20, 1);
    given->CRIT_DEPTH_OPTION = 2;
    given->CRIT_DEPTH = 5.0;
    ASSERT_NO_THROW(SEGMENT_COUNT(*given));
    PREPARE_PROFILE(*given);
    EXPECT_EQ(given->CRIT_DEPTH, 5.0);
    EXPECT_NEAR(given->SIGV_CRIT(2, 4), 0.4, 1e-12);
    EXPECT_NEAR(given->SIGV_CRIT(2, 5), 0.5, 1e-12);
    EXPECT_NEAR(given->SIGV_CRIT(2, 20), 0.5, 1e-12);
}

// SI and unknown unit systems: kN/m3 times m gives kPa without the /1000,
// the blow-count stress in psi is kPa/6.8948, the stress criterion is
// 167.58 kPa, diameters are in mm, and an unknown system keeps the plain
// stress below the critical depth and has no depth check.
TEST(ProfilePreparation, OtherUnitSystems) {
    struct Case {
        int nunit;
        int crit_option;
        double phi;              // friction angle given for both points (0 = from N = 20)
        double crit_depth;       // expected CRIT_DEPTH after the preparation
        double sigv_crit_2_last;  // expected SIGV_CRIT(2, 10)
        double sigv_crit_2_2;     // expected SIGV_CRIT(2, 2)
    } cases[] = {
        {2, 1, 30, 9.0, 180.0, 40.0},    // 200 kPa at 10 m; first bottom above 167.58 kPa at 9 m
        {3, 1, 30, 9.0, 200.0, 40.0},    // same critical depth, plain stress kept
        {2, 0, 30, 0.0, 50.0, 40.0},     // 10 diameters of 250 mm = 2.5 m
        {3, 0, 30, 0.0, 200.0, 40.0},
        {2, 2, 30, 4.5, 90.0, 40.0},     // given depth 4.5 m
    };
    for (const auto& c : cases) {
        auto st = profile({{0, 1, 20, c.phi, 20}, {20, 1, 20, c.phi, 20}}, 10, 1, 5);
        st->NUNIT = c.nunit;
        st->OD = 250.0;
        st->CRIT_DEPTH_OPTION = c.crit_option;
        st->CRIT_DEPTH = c.crit_option == 2 ? 4.5 : 0.0;
        ASSERT_NO_THROW(SEGMENT_COUNT(*st));
        PREPARE_PROFILE(*st);
        EXPECT_DOUBLE_EQ(st->SIGV(2, 10), 200.0) << c.nunit;
        EXPECT_DOUBLE_EQ(st->CRIT_DEPTH, c.crit_depth) << c.nunit << " " << c.crit_option;
        EXPECT_NEAR(st->SIGV_CRIT(2, 10), c.sigv_crit_2_last, 1e-9) << c.nunit << " " << c.crit_option;
        EXPECT_NEAR(st->SIGV_CRIT(2, 2), c.sigv_crit_2_2, 1e-9) << c.nunit << " " << c.crit_option;
    }

    // Friction angle from the blow count with the stress in psi from kPa:
    // s = 20/6.8948 at the first segment's bottom, N = 20.
    auto si = profile({{0, 1, 20, 0, 20}, {20, 1, 20, 0, 20}}, 10, 1, 5);
    si->NUNIT = 2;
    si->OD = 250.0;
    ASSERT_NO_THROW(SEGMENT_COUNT(*si));
    si->PHI_LAST_SET = 0;
    PREPARE_PROFILE(*si);
    const double s = 20.0 / static_cast<double>(6.8948f);
    EXPECT_NEAR(si->PHI(1), std::min(36 + 9 * (20 - s) / 20, 37.5 - 5 * s / 40), 1e-12);

    // Tip plus two diameters: diameters in mm for SI, no check for another system.
    struct Depth {
        int nunit;
        bool ok;
    } depths[] = {{2, true}, {3, true}};
    for (const auto& d : depths) {
        auto st = profile({{0, 2, 20, 0, 0}, {5.4, 2, 20, 0, 0}}, 5.4, 1, 5);
        st->NUNIT = d.nunit;
        st->OD = 250.0;
        st->LBL_LEN = "M. ";
        std::ostringstream report, console;
        st->REPORT = &report;
        st->CONSOLE = &console;
        // SI: 5 m + 0.5 m is below the 5.4 m profile -> stop; other systems: depth 0.
        EXPECT_EQ(torva_test::stops_in_report([&] { DEPTH_CHECKS(*st); }), d.nunit == 2) << d.nunit;
        EXPECT_EQ(console.str().empty(), d.nunit != 2) << d.nunit;
    }
}

// Default undrained strength from the cone resistance: with the CPT-based
// methods on, English cone values are held in psf while strengths are in ksf.
TEST(ProfilePreparation, DefaultStrengthFromConeResistanceInEachUnitSystem) {
    struct Case {
        int nunit, cpt_methods;
        double qc, su;
    } cases[] = {
        {1, 1, 30000, 2.0},  // 30000 psf / 15 = 2000 psf = 2.0 ksf
        {2, 1, 3000, 200},   // 3000 kPa / 15 = 200 kPa
        {1, 0, 30, 2.0},     // no CPT methods: the column is already in ksf, 30 / 15
    };
    for (const auto& c : cases) {
        auto st = profile({{0, 2, 100, 0, 0}, {30, 2, 100, 0, 0}}, 20, 1);
        st->NUNIT = c.nunit;
        st->CPT_METHODS = c.cpt_methods;
        for (int i = 1; i <= 2; ++i) st->SOIL(i, 12) = c.qc;
        ASSERT_NO_THROW(SEGMENT_COUNT(*st));
        PREPARE_PROFILE(*st);
        EXPECT_NEAR(st->SU(7), c.su, 1e-12 * c.su) << c.nunit << " " << c.cpt_methods;
    }
}

// User unit values: the tension factor applies under tension only, in both
// unit systems; English values then go from psf to ksf.
TEST(ProfilePreparation, TensionFactorOnUserValuesUnderTensionOnly) {
    struct Case {
        int nunit, load_type;
        double f, q;
    } cases[] = {
        {1, 0, 1.5 / 1000, 40.0 / 1000},      // compression, psf to ksf: 0.0015, 0.04
        {1, 1, 1.5 * 0.7 / 1000, 28.0 / 1000},  // tension: 1.05 psf -> 0.00105 ksf, 28 psf -> 0.028 ksf
        {2, 0, 1.5, 40.0},                      // SI compression: as given
        {2, 1, 1.05, 28.0},                     // SI tension: 1.5 * 0.7, 40 * 0.7
    };
    for (const auto& c : cases) {
        auto st = profile({{0, 2, 100, 0, 0}, {30, 2, 100, 0, 0}}, 20, 1);
        st->NUNIT = c.nunit;
        st->LOAD_TYPE = c.load_type;
        st->TENSION_FACTOR = 0.7;
        for (int i = 1; i <= 2; ++i) {
            st->SOIL(i, 13) = 1.5;
            st->SOIL(i, 14) = 40.0;
        }
        ASSERT_NO_THROW(SEGMENT_COUNT(*st));
        PREPARE_PROFILE(*st);
        EXPECT_NEAR(st->USER_F(4), c.f, 1e-12 * c.f) << c.nunit << " " << c.load_type;
        EXPECT_NEAR(st->USER_Q(4), c.q, 1e-12 * c.q) << c.nunit << " " << c.load_type;
    }
    // Metamorphic: the SI tension values are the English ones times 1000.
    auto en = profile({{0, 2, 100, 0, 0}, {30, 2, 100, 0, 0}}, 20, 1);
    auto si = profile({{0, 2, 100, 0, 0}, {30, 2, 100, 0, 0}}, 20, 1);
    si->NUNIT = 2;
    for (auto* st : {en.get(), si.get()}) {
        st->LOAD_TYPE = 1;
        st->TENSION_FACTOR = 0.6;
        for (int i = 1; i <= 2; ++i) st->SOIL(i, 13) = 2.5;
        ASSERT_NO_THROW(SEGMENT_COUNT(*st));
        PREPARE_PROFILE(*st);
    }
    EXPECT_NEAR(en->USER_F(3) * 1000, si->USER_F(3), 1e-12);
}
