#include "capacity/end_bearing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "capacity/capacity.h"
#include "profile_fixture.h"
#include "test_util.h"

using namespace torva;

namespace {
constexpr double TOL = 1e-9;
}

TEST(EndBearingTables, PointsEndsAndInterpolation) {
    struct Case {
        double (*fn)(double);
        double x, expected;
    };
    const Case cases[] = {
        {DEFAULT_NQ, 10, 8},   {DEFAULT_NQ, 15, 8},    {DEFAULT_NQ, 17.5, 10},
        {DEFAULT_NQ, 30, 40},  {DEFAULT_NQ, 35, 50},   {DEFAULT_NQ, 60, 50},
        {USACE_NQ, -3, 1},     {USACE_NQ, 2.5, 1.3f},  {USACE_NQ, 31, 26.5},
        {USACE_NQ, 50, 415.1f}, {USACE_NQ, 70, 415.1f},
        {FHWA_NQ, 10, 4.8f},   {FHWA_NQ, 31.25, 36.5}, {FHWA_NQ, 50, 475},
        {FHWA_TIP_LIMIT, 20, 6.66f}, {FHWA_TIP_LIMIT, 35, 53.8f}, {FHWA_TIP_LIMIT, 50, 368.8f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.fn(c.x), c.expected, 1e-6) << c.x;
}

TEST(EndBearingTables, AlphaTipBetweenColumnsAndRows) {
    // Two thirds of the way from the 30 to the 45 column at phi = 30.
    EXPECT_NEAR(FHWA_ALPHA_T(30, 40), 0.50, 1e-6);
    EXPECT_NEAR(FHWA_ALPHA_T(30, 10), 0.58, 1e-6);    // first column up to x = 20
    EXPECT_NEAR(FHWA_ALPHA_T(30, 25), 0.55, 1e-6);    // halfway between columns 1 and 2
    EXPECT_NEAR(FHWA_ALPHA_T(30, 80), 0.49, 1e-6);    // last column from x = 45
    EXPECT_NEAR(FHWA_ALPHA_T(20.5, 20), 0.375, 1e-6); // second row is 20.5
    EXPECT_NEAR(FHWA_ALPHA_T(10, 30), 0.256, 1e-6);
    EXPECT_NEAR(FHWA_ALPHA_T(50, 30), 0.8, 1e-6);
}

TEST(InterpolateCpt, EdgesOfTheTable) {
    auto st = torva_test::fresh_state();
    EXPECT_EQ(INTERPOLATE_CPT(*st, 3.0), 0.0);  // no table
    st->NCPT = 3;
    const double z[] = {2, 4, 8}, q[] = {100, 300, 500};
    for (int r = 1; r <= 3; ++r) {
        st->CPT_Z(r) = z[r - 1];
        st->CPT_QC(r) = q[r - 1];
    }
    const double cases[][2] = {{0, 100}, {2, 100}, {3, 200}, {4, 300}, {6, 400}, {8, 500}, {12, 500}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(INTERPOLATE_CPT(*st, c[0]), c[1]) << c[0];
}

TEST(SegmentQc, SourcesAndUnits) {
    auto st = torva_test::fresh_state();
    st->NUNIT = 1;
    st->QC(1) = 150000;  // psf
    EXPECT_DOUBLE_EQ(SEGMENT_QC(*st, 1), 150000);
    EXPECT_DOUBLE_EQ(SEGMENT_QC_STRESS(*st, 1, TIP_QC_PER_BLOW(*st)), 150);

    st->NBLOW(2) = 20;  // no cone data: blow-count fallback, already ksf
    EXPECT_DOUBLE_EQ(SEGMENT_QC(*st, 2), 20 * 5.847952838489789);
    EXPECT_DOUBLE_EQ(SEGMENT_QC_STRESS(*st, 2, TIP_QC_PER_BLOW(*st)), 20 * (2.8f * static_cast<double>(2.1168f)));

    st->NCPT = 1;  // a table takes precedence over the blow count, at the segment top
    st->CPT_Z(1) = 5;
    st->CPT_QC(1) = 80000;
    st->ZOUT(2) = 1;
    EXPECT_DOUBLE_EQ(SEGMENT_QC_STRESS(*st, 2, TIP_QC_PER_BLOW(*st)), 80);

    st->NUNIT = 2;
    st->NCPT = 0;
    EXPECT_NEAR(SEGMENT_QC(*st, 2), 5600, 1e-3);
    EXPECT_NEAR(SEGMENT_QC_STRESS(*st, 2, TIP_QC_PER_BLOW(*st)), 5600, 1e-3);
}

TEST(UnitEndBearing, DefaultBearingFactorIsStored) {
    auto st = torva_test::fresh_state();
    torva_test::uniform_sand(*st, 10, 1.0, 100, 35, 0, 5);
    UNIT_END_BEARING(*st);
    EXPECT_EQ(st->NQ(3), 40);
    EXPECT_NEAR(st->QUNIT(2, 3), 40 * 0.3, TOL);
    UNIT_END_BEARING(*st);  // kept on a second call
    EXPECT_EQ(st->NQ(3), 40);
}

TEST(UnitEndBearing, LambdaAndApiSandLimitFromFrictionAngle) {
    auto st = torva_test::fresh_state();
    torva_test::uniform_sand(*st, 40, 1.0, 120, 27.5, 100, 20);  // limit 80 ksf
    for (int m : {3, 4}) {
        st->METHOD = m;
        UNIT_END_BEARING(*st);
        EXPECT_NEAR(st->QUNIT(2, 5), 100 * 0.6, TOL);
        EXPECT_NEAR(st->QUNIT(2, 20), 80, TOL);
    }
    st->QMAX(5) = 30;  // a given maximum replaces the table limit
    UNIT_END_BEARING(*st);
    EXPECT_NEAR(st->QUNIT(2, 5), 30, TOL);
}

TEST(UnitEndBearing, HighwayRuleWithTableLimit) {
    auto st = torva_test::fresh_state();
    torva_test::uniform_sand(*st, 60, 1.0, 120, 30, 20, 40);
    st->METHOD = 1;
    UNIT_END_BEARING(*st);
    const double n = FHWA_ALPHA_T(30, 40) * FHWA_NQ(30);  // about 0.50 x 30
    EXPECT_NEAR(n, 15, 1e-5);
    EXPECT_NEAR(st->QUNIT(1, 5), n * 0.48, TOL);
    EXPECT_NEAR(st->QUNIT(2, 5), n * 0.6, TOL);
    EXPECT_NEAR(st->QUNIT(2, 30), 2 * static_cast<double>(6.66f), TOL);  // tsf limit doubled to ksf
    st->QMAX(30) = 10;
    UNIT_END_BEARING(*st);
    EXPECT_NEAR(st->QUNIT(2, 30), 10, TOL);
}

TEST(UnitEndBearing, CorpsRuleLatchesStressBelowCriticalDepth) {
    // 12 in pile: critical depths 11, 16 and 21 ft; segment j has its top at j - 1 ft.
    // The same pile in SI (OD 304.8 mm, 0.3048 m segments) latches at the same
    // segments: 10, 15 or 20 diameters plus one foot, 0.3048 m. (Plus 1 m, the
    // first tops below the critical depth would lie at 14, 19 and 24 ft.)
    struct Case {
        double phi;
        int first_latched;  // first segment whose top lies below the critical depth
    };
    for (const bool si : {false, true}) {
        for (const Case c : {Case{30, 13}, Case{35, 18}, Case{40, 23}}) {
            auto st = torva_test::fresh_state();
            torva_test::uniform_sand(*st, 40, 1.0, 100, c.phi, 20, 30);
            if (si) {
                st->NUNIT = 2;
                st->OD = 304.8;
                st->DZ = st->DZV = 0.3048;
                st->L_EMB = 30 * 0.3048;
                for (int j = 1; j <= 40; ++j) {
                    st->ZTOP(j) = st->ZOUT(j) = (j - 1) * 0.3048;
                    st->ZBOT(j) = j * 0.3048;
                    for (int k = 1; k <= 2; ++k) {
                        st->SIGV(k, j) *= 47.88;
                        st->SIGV_CRIT(k, j) *= 47.88;
                    }
                }
            }
            st->METHOD = 2;
            UNIT_END_BEARING(*st);
            const double n = USACE_NQ(c.phi);
            const int jl = c.first_latched;
            const double pc = st->SIGV_CRIT(2, jl);
            const std::string at = std::string(si ? "SI " : "English ") + std::to_string(c.phi);
            EXPECT_NEAR(st->QUNIT(2, jl - 1), n * st->SIGV(2, jl - 1), TOL) << at;
            EXPECT_NEAR(st->QUNIT(1, jl), n * st->SIGV(1, jl), TOL) << at;
            for (int j = jl + 1; j <= 40; ++j) {
                EXPECT_NEAR(st->QUNIT(1, j), n * pc, TOL) << at << " " << j;
                EXPECT_NEAR(st->QUNIT(2, j), n * pc, TOL) << at << " " << j;
            }
        }
    }
}

TEST(UnitEndBearing, CorpsLatchRestartsOnEveryCallAndFollowsGivenCriticalDepth) {
    auto st = torva_test::fresh_state();
    torva_test::uniform_sand(*st, 40, 1.0, 100, 30, 20, 30);
    st->METHOD = 2;
    const double n = USACE_NQ(30);
    UNIT_END_BEARING(*st);
    EXPECT_NEAR(st->QUNIT(2, 30), n * 1.3, TOL);
    for (int j = 1; j <= 40; ++j) st->SIGV_CRIT(2, j) *= 0.5;
    UNIT_END_BEARING(*st);
    EXPECT_NEAR(st->QUNIT(2, 30), n * 0.65, TOL);

    st->CRIT_DEPTH_OPTION = 2;
    st->CRIT_DEPTH = 5;  // latched at the first segment top below 5 ft
    UNIT_END_BEARING(*st);
    EXPECT_NEAR(st->QUNIT(2, 5), n * 0.5, TOL);
    EXPECT_NEAR(st->QUNIT(2, 30), n * 0.35, TOL);
}

TEST(UnitEndBearing, CorpsRuleWithoutCriticalDepthLatchesNothing) {
    // A stress-found or given critical depth of 0 means none was found; the
    // effective stress is then not limited (100 pcf: 0.1 ksf per ft) and the
    // end bearing stays N times the stress: 3.0 ksf at the bottom of segment
    // 30, 4.0 ksf at segment 40.
    for (int option : {1, 2}) {
        auto st = torva_test::fresh_state();
        torva_test::uniform_sand(*st, 40, 1.0, 100, 30, 20, 30);
        st->METHOD = 2;
        st->CRIT_DEPTH_OPTION = option;
        st->CRIT_DEPTH = 0;
        UNIT_END_BEARING(*st);
        const double n = USACE_NQ(30);
        EXPECT_NEAR(st->QUNIT(2, 30) / n, 3.0, TOL) << option;
        EXPECT_NEAR(st->QUNIT(1, 40) / n, 3.9, TOL) << option;
        EXPECT_NEAR(st->QUNIT(2, 40) / n, 4.0, TOL) << option;
    }
}

TEST(UnitEndBearing, ImperialCollegeOpenAndClosedLargePile) {
    struct Case {
        double enh_id;
        int plug_option;
        double factor;
    };
    for (const Case c : {Case{950, 0, 0.15f}, Case{950, 2, 1.0}, Case{0, 0, 0.3f}}) {
        auto st = torva_test::fresh_state();
        torva_test::uniform_sand(*st, 10, 1.0, 10, 35, 20, 5);
        st->NUNIT = 2;
        st->OD = 1000;
        st->ENH_ID = c.enh_id;
        st->PLUG_OPTION = c.plug_option;
        st->METHOD = 6;
        for (int j = 1; j <= 10; ++j) st->QC(j) = 10000;
        UNIT_END_BEARING(*st);
        EXPECT_NEAR(st->QUNIT(1, 4), c.factor * 10000, 1e-6) << c.enh_id << " " << c.plug_option;
        EXPECT_NEAR(st->QUNIT(2, 4), c.factor * 10000, 1e-6);
    }
}

TEST(UnitEndBearing, NgiZeroConeResistanceBearsNothing) {
    auto st = torva_test::fresh_state();
    torva_test::uniform_sand(*st, 10, 1.0, 100, 35, 20, 5);
    st->METHOD = 5;
    UNIT_END_BEARING(*st);
    for (int j = 1; j <= 10; ++j) {
        EXPECT_EQ(st->QUNIT(1, j), 0.0) << j;
        EXPECT_EQ(st->QUNIT(2, j), 0.0) << j;
    }
}

TEST(UnitEndBearing, ClayUnderConeMethodsByTipAndDrainage) {
    struct Case {
        double enh_id;
        int plug_option, drained;
        double su_factor, qc_factor;  // expected = su_factor*9*SU + qc_factor*qc
    };
    const Case cases[] = {
        {950, 0, 0, 1, 0},     {950, 0, 1, 1, 0},    {950, 2, 1, 0, 1.6f}, {950, 2, 0, 0, 1},
        {0, 0, 1, 0, 1.3f},    {0, 0, 0, 0, 0.8f},   {950, 1, 1, 0, 0.65f}, {950, 1, 0, 0, 0.4f},
    };
    for (const auto& c : cases) {
        for (int m : {6, 7, 8}) {
            auto st = torva_test::fresh_state();
            torva_test::uniform_sand(*st, 10, 1.0, 10, 35, 20, 5);
            torva_test::make_clay(*st, 1, 10, 50);
            st->NUNIT = 2;
            st->OD = 1000;
            st->ENH_ID = c.enh_id;
            st->PLUG_OPTION = c.plug_option;
            st->DRAINED = c.drained;
            st->METHOD = m;
            for (int j = 1; j <= 10; ++j) st->QC(j) = 2000;
            UNIT_END_BEARING(*st);
            const double expected = c.su_factor * 450 + c.qc_factor * 2000;
            EXPECT_NEAR(st->QUNIT(1, 3), expected, 1e-6) << m << " " << c.enh_id << " " << c.plug_option;
            EXPECT_NEAR(st->QUNIT(2, 3), expected, 1e-6);
            st->QMAX(3) = 300;
            UNIT_END_BEARING(*st);
            EXPECT_NEAR(st->QUNIT(2, 3), std::min(300.0, expected), 1e-6);
        }
    }
    // NGI keeps 9 SU in clay whatever the cone says.
    auto st = torva_test::fresh_state();
    torva_test::uniform_sand(*st, 10, 1.0, 10, 35, 20, 5);
    torva_test::make_clay(*st, 1, 10, 50);
    st->NUNIT = 2;
    st->PLUG_OPTION = 2;
    st->QC(3) = 2000;
    st->METHOD = 5;
    UNIT_END_BEARING(*st);
    EXPECT_NEAR(st->QUNIT(2, 3), 450, 1e-9);
}

TEST(UnitEndBearing, UserMethodLeavesSandNodesUntouched) {
    auto st = torva_test::fresh_state();
    torva_test::uniform_sand(*st, 10, 1.0, 100, 35, 20, 5);
    torva_test::make_clay(*st, 6, 10, 2.0);
    for (int j = 1; j <= 10; ++j) st->QUNIT(1, j) = st->QUNIT(2, j) = 123.0;
    st->METHOD = 9;
    UNIT_END_BEARING(*st);
    EXPECT_EQ(st->QUNIT(1, 2), 123.0);
    EXPECT_EQ(st->QUNIT(2, 5), 123.0);
    EXPECT_NEAR(st->QUNIT(1, 7), 18.0, TOL);
}

TEST(UnitEndBearing, SandRulesInSiUnits) {
    // Sand in kPa; segment 5 sits at 100 kPa at both nodes (1000 kPa for the
    // highway rule), with a bearing factor high enough for the limits to govern.
    struct Case {
        int method;
        double od, enh_id, phi, qc, qmax;
        int plug_option;
        double expected;  // both nodes, kPa
    };
    const double sq = std::sqrt(15.0 / 16.0);  // opening leaving 1/16 of the tip
    const Case cases[] = {
        // Highway rule: the tsf limit times 2 x 47.88 (53.8 tsf at 35 deg).
        {1, 300, 0, 35, 0, 9999999, 0, 5151.888},
        // Revised Lambda / API limits by friction angle.
        {3, 300, 0, 27.5, 0, 9999999, 0, 3850},
        {4, 300, 0, 32.5, 0, 9999999, 0, 7200},
        {4, 300, 0, 45, 0, 9999999, 0, 12000},
        // NGI with zero relative density (qc = 22 sqrt(pa 100 kPa)).
        {5, 300, 0, 35, 2200, 9999999, 0, 0.8 * 2200},
        {5, 300, 250, 35, 2200, 9999999, 0, 0.7 * 2200},
        // A maximum of 0.001 or less is no limit.
        {5, 300, 0, 35, 2200, 0.001, 0, 0.8 * 2200},
        {5, 300, 0, 35, 2200, 1000, 0, 1000},
        // Fugro: 8.5 pa Ar^0.25 sqrt(qc / pa).
        {7, 1000, 0, 35, 10000, 9999999, 0, 8500},
        {7, 1000, 1000 * sq, 35, 10000, 9999999, 0, 4250},
        // UWA: closed 0.6 qc; 2000 x 1500 mm full filling ratio; 1600 x 1500
        // mm raised to 0.3 qc only when the plug is forced.
        {8, 1000, 0, 35, 10000, 9999999, 0, 6000},
        {8, 2000, 1500, 35, 10000, 9999999, 0, 3468.75},
        {8, 1600, 1500, 35, 10000, 9999999, 0, 2044.921875},
        {8, 1600, 1500, 35, 10000, 9999999, 1, 3000},
    };
    for (const auto& c : cases) {
        auto st = torva_test::fresh_state();
        torva_test::uniform_sand(*st, 10, 1.0, 100, c.phi, 20, 5);
        st->NUNIT = 2;
        st->OD = c.od;
        st->ENH_ID = c.enh_id;
        st->PLUG_OPTION = c.plug_option;
        st->METHOD = c.method;
        st->QC(5) = c.qc;
        st->QMAX(5) = c.qmax;
        st->SIGV(1, 5) = st->SIGV(2, 5) = c.method == 1 ? 1000 : 100;
        st->NQ(5) = 1000;
        UNIT_END_BEARING(*st);
        for (int k = 1; k <= 2; ++k) {
            EXPECT_NEAR(st->QUNIT(k, 5), c.expected, 1e-5 * c.expected) << c.method << " " << c.od << " " << c.enh_id;
        }
    }
}
