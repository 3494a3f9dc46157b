#include "settlement/curves.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pile_fixture.h"
#include "settlement/settlement.h"
#include "test_util.h"

using namespace torva;

TEST(TzCurves, MaximumTransferInterpolatesTheHandOverAndHoldsTheEnds) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0);
    for (int j = 1; j <= st->NOUT; ++j) st->FS_TZ(j) = j;  // ksf
    const double psi = 1000.0 / 144;
    struct Case {
        double z_in, ksf;
    } cases[] = {{-5, 1}, {0, 1}, {12, 2}, {18, 2.5}, {480, 41}, {600, 41}};
    for (const auto& c : cases) EXPECT_NEAR(TZ_TMAX_AT(*st, c.z_in), c.ksf * psi, 1e-9) << c.z_in;

    st->NUNIT = 2;  // SI: metres in, kPa out
    EXPECT_DOUBLE_EQ(TZ_TMAX_AT(*st, 1.5), 2.5);
    st->NOUT = 1;
    EXPECT_EQ(TZ_TMAX_AT(*st, 1.5), 0.0);
}

TEST(TzCurves, ResidualAndPeakMovementFollowTheLayerHoldingTheDepth) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0);
    const double r[4] = {0.9, 0.8, 0.7, 0.5};
    for (int i = 1; i <= 4; ++i) {
        st->SOIL(i, 19) = r[i - 1];
        st->SOIL(i, 18) = 0.1 * i;
    }
    struct Case {
        double z_in, r;
    } cases[] = {{-12, 0.9}, {0, 0.9}, {120, 0.85}, {240, 0.7}, {480, 0.6}, {720, 0.5}, {900, 0.5}};
    for (const auto& c : cases) EXPECT_NEAR(TZ_RESIDUAL_AT(*st, c.z_in), c.r, 1e-12) << c.z_in;
    // The layer top at 20 ft opens the clay layer, not the end of the sand.
    EXPECT_NEAR(TZ_ZPEAK_AT(*st, 240), 0.3, 1e-12);
    EXPECT_NEAR(TZ_ZPEAK_AT(*st, 239.999), 0.2, 1e-5);
}

TEST(TzCurves, CohesiveCurvePeaksAtZpeakAndSoftensToTheResidual) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0);
    st->STA_TMAX(1) = 10;
    TZ_CURVE_COHESIVE(*st, 1, 0.7f, 0.2);
    EXPECT_DOUBLE_EQ(st->TZ_Z(6, 1), 0.2);
    EXPECT_DOUBLE_EQ(st->TZ_T(6, 1), 10);
    EXPECT_DOUBLE_EQ(st->TZ_Z(7, 1), 0.4);
    EXPECT_NEAR(st->TZ_T(7, 1), 7, 1e-6);
    EXPECT_NEAR(st->TZ_T(10, 1), 7, 1e-6);

    // Neither given: residual 0.9 and peak at 1 % of the diameter.
    TZ_CURVE_COHESIVE(*st, 1, 0, 0);
    EXPECT_NEAR(st->TZ_Z(6, 1), 0.12, 1e-6);
    EXPECT_NEAR(st->TZ_T(7, 1), 9, 1e-6);

    // Cohesionless: no softening.
    TZ_CURVE_COHESIONLESS(*st, 1, 0);
    for (int k = 6; k <= 10; ++k) EXPECT_DOUBLE_EQ(st->TZ_T(k, 1), 10);
}

TEST(TzCurves, UsaceSandStiffnessJumpsJustAbove34Degrees) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0);
    st->LT_METHOD = 2;
    const double tmax = 2.0;
    auto t2 = [&](double phi) {
        st->STA_TMAX(1) = tmax;
        st->STA_PHI(1) = phi;
        TZ_CURVE_COHESIONLESS(*st, 1, 0);
        return st->TZ_T(2, 1);
    };
    auto hyperbola = [&](double e) {
        const double a = 144 * tmax, z = 0.01f;
        return z / (z / a + 1.0 / e) / 144;
    };
    EXPECT_DOUBLE_EQ(t2(34), hyperbola(10000 + 2 * static_cast<double>(1333.3f)));
    EXPECT_DOUBLE_EQ(t2(34.0001), hyperbola(14000));
    EXPECT_DOUBLE_EQ(t2(28), hyperbola(6000));
    EXPECT_DOUBLE_EQ(t2(45), hyperbola(18000));
    EXPECT_DOUBLE_EQ(st->TZ_Z(10, 1), 10);
}

TEST(TzCurves, UsaceSandWithoutTransferGivesZerosAndStillConvertsMovements) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0);
    st->LT_METHOD = 2;
    st->NUNIT = 2;
    st->STA_TMAX(1) = 0;
    st->STA_PHI(1) = 33;
    TZ_CURVE_COHESIONLESS(*st, 1, 0);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(st->TZ_T(k, 1), 0.0) << k;
        EXPECT_FALSE(std::isnan(st->TZ_T(k, 1)));
    }
    EXPECT_DOUBLE_EQ(st->TZ_Z(10, 1), 10 / static_cast<double>(39.37f));
}

TEST(TipCurve, UsaceClayTipReachesCapacityAtFortyPercentOfTheDiameter) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0);
    st->LT_METHOD = 2;  // tip at 40 ft lies in clay (first point not above it: 60 ft)
    QW_CURVE(*st);
    const double qmax = 100000;  // lb
    for (int k = 1; k <= 10; ++k) {
        const double w = st->QW_W(k);
        if (w >= 0.48)
            EXPECT_DOUBLE_EQ(st->QW_Q(k), qmax) << w;
        else
            EXPECT_LT(st->QW_Q(k), qmax) << w;
    }
    EXPECT_DOUBLE_EQ(st->QW_W(7), static_cast<double>(0.2f));
    EXPECT_NEAR(st->QW_Q(7), 0.5 * qmax * std::sqrt(0.2 / 0.12), 0.01);
}

TEST(TipCurve, UsaceTipUnderTensionNeverExceedsItsCapacity) {
    // Tip capacity -61 kip (tension), clay at the tip, 12 in pile: 0.01 OD =
    // 0.12 in. Q = 0.5 * (-61000) * sqrt(w / 0.12): w = 0.05 in -> -19687.7,
    // w = 0.2 in -> -39375.3 lb; from w = 0.5 in (-62257.9) on it holds at
    // -61000 lb.
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0);
    st->LT_METHOD = 2;
    st->LOAD_TYPE = 1;
    st->TIP_OUT(st->NOUT) = -61;
    QW_CURVE(*st);
    EXPECT_NEAR(st->QW_Q(5), -19687.7, 0.05);
    EXPECT_NEAR(st->QW_Q(7), -39375.3, 0.05);
    for (int k = 8; k <= 10; ++k) EXPECT_EQ(st->QW_Q(k), -61000) << k;

    // Both branches, both signs: never beyond the capacity in magnitude, and
    // a tension curve mirrors the compression one.
    for (double sand : {0.0, 1.0}) {
        double q[2][11];
        for (int sign = 0; sign < 2; ++sign) {
            auto s2 = torva_test::fresh_state();
            torva_test::simple_pile(*s2, 5, 0);
            s2->LT_METHOD = 2;
            if (sand > 0)
                for (int i = 1; i <= 4; ++i) s2->SOIL(i, 1) = 1;
            s2->TIP_OUT(s2->NOUT) = sign == 0 ? 61 : -61;
            QW_CURVE(*s2);
            for (int k = 1; k <= 10; ++k) {
                q[sign][k] = s2->QW_Q(k);
                EXPECT_LE(std::fabs(q[sign][k]), 61000) << sand << " " << k;
            }
        }
        for (int k = 1; k <= 10; ++k) EXPECT_EQ(q[1][k], -q[0][k]) << sand << " " << k;
    }
}

TEST(TipCurve, UsaceSandTipExponentFollowsTheDeepestSolverStation) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0);
    st->LT_METHOD = 2;
    for (int i = 1; i <= 4; ++i) st->SOIL(i, 1) = 1;  // all sand
    // Default movement at failure wc = 0.05 * 12 in = 0.6 in; at w = 0.2 in the
    // load is 100000 (1/3)^p: p = 0.5 -> 57735.03, p = 0.333 -> 69361.52,
    // p = 0.25 -> 75983.57 lb. Beyond wc the curve holds at the capacity.
    struct Case {
        double phi, q7;
    } cases[] = {{31, 57735.03}, {35, 69361.52}, {38.5, 75983.57}};
    for (const auto& c : cases) {
        st->STA_PHI(st->NROWS - 1) = c.phi;
        QW_CURVE(*st);
        EXPECT_NEAR(st->QW_Q(7), c.q7, 0.05) << c.phi;
        EXPECT_EQ(st->QW_Q(9), 100000) << c.phi;
        EXPECT_EQ(st->QW_Q(10), 100000) << c.phi;
    }
    st->TZ_PARM17(st->NOUT) = 1.0;  // given movement at failure
    st->STA_PHI(st->NROWS - 1) = 30;
    QW_CURVE(*st);
    EXPECT_NEAR(st->QW_Q(9), 100000, 1e-6);
}

TEST(TipCurve, DefaultCurveScalesWithDiameterAndCapacity) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0);
    QW_CURVE(*st);
    EXPECT_NEAR(st->QW_W(2), 0.006, 1e-9);
    EXPECT_DOUBLE_EQ(st->QW_Q(2), 6250);
    EXPECT_NEAR(st->QW_W(10), 2.4, 1e-6);
    EXPECT_DOUBLE_EQ(st->QW_Q(10), 100000);
}

TEST(Stations, PrintedSetHasATriplePerLayerAndSkipsThinOnes) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0.5);
    // 0-8 sand, 8-8.1 (thinner than 0.11), 8.1-60 clay.
    const double z[4] = {0, 8, 8.1, 60};
    for (int i = 1; i <= 4; ++i) st->SOIL_Z(i) = z[i - 1];
    const int nc = PRINTED_STATIONS(*st);
    ASSERT_EQ(nc, 6);
    EXPECT_DOUBLE_EQ(st->STA_DEPTH(1), 0);
    EXPECT_NEAR(st->STA_DEPTH(2), 48.3, 1e-5);
    EXPECT_DOUBLE_EQ(st->STA_DEPTH(3), 95.5);
    EXPECT_NEAR(st->STA_DEPTH(4), 12 * 8.1, 1e-9);
    EXPECT_EQ(st->STA_KIND(1), 1);
    EXPECT_EQ(st->STA_KIND(4), 2);  // a layer with any clay point is cohesive
    EXPECT_DOUBLE_EQ(st->STA_PHI(2), 31);
    EXPECT_EQ(st->STA_NPTS(6), 10);
}

TEST(Stations, StickupTripleCarriesNoTransfer) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0.5);
    st->PSL = 5;
    const int nc = PRINTED_STATIONS(*st);
    ASSERT_EQ(nc, 9);
    const double d[4] = {0, 30, 59.9, 60};
    for (int c = 1; c <= 4; ++c) EXPECT_NEAR(st->STA_DEPTH(c), d[c - 1], 1e-5) << c;
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(st->STA_KIND(c), 2);
        EXPECT_EQ(st->STA_TMAX(c), 0.0);
    }
    EXPECT_GT(st->STA_TMAX(4), 0.0);
}

TEST(Stations, SolverSetSpansTheEmbeddedLength) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0.5);
    ASSERT_EQ(SOLVER_STATIONS(*st), 5);
    const int kind[5] = {1, 1, 2, 2, 2};  // 20 ft opens the clay layer
    const double phi[5] = {30, 31, 0, 0, 0};
    for (int c = 1; c <= 5; ++c) {
        EXPECT_NEAR(st->STA_DEPTH(c), 120.0 * (c - 1), 1e-9) << c;
        EXPECT_EQ(st->STA_KIND(c), kind[c - 1]) << c;
        EXPECT_DOUBLE_EQ(st->STA_PHI(c), phi[c - 1]) << c;
    }
    // A single result row: one station at the ground surface.
    st->NROWS = 1;
    st->PSL = 2;
    ASSERT_EQ(SOLVER_STATIONS(*st), 1);
    EXPECT_DOUBLE_EQ(st->STA_DEPTH(1), 24);
    EXPECT_EQ(st->STA_TMAX(1), 0.0);  // the ground-surface station of a pile with stickup
}

// A station on a layer boundary belongs to the layer below it, whatever the
// round trip through inches does to its depth: its kind, friction angle,
// movement at peak and residual ratio all come from that layer's top point.
// Sand above the boundary (movement at peak 0.1 and 0.2 in, residual 0.9 and
// 0.8), clay below it (0.3 and 0.4 in, residual 0.7 and 0.5).
namespace {

void boundary_profile(AnalysisState& st, double boundary) {
    torva_test::simple_pile(st, 5, 0.5);
    const double z[4] = {0, boundary, boundary, 100};
    const double zpk[4] = {0.1, 0.2, 0.3, 0.4}, r[4] = {0.9, 0.8, 0.7, 0.5};
    for (int i = 1; i <= 4; ++i) {
        st.SOIL_Z(i) = z[i - 1];
        st.SOIL(i, 18) = zpk[i - 1];
        st.SOIL(i, 19) = r[i - 1];
    }
}

// Curve c peaks at the clay top's movement 0.3 in; a cohesive curve softens
// to its residual 0.7.
void expect_clay_top(const AnalysisState& st, int c, const char* what) {
    EXPECT_NEAR(st.TZ_Z(6, c), 0.3, 1e-12) << what;
    if (st.STA_KIND(c) == 2) {
        EXPECT_NEAR(st.TZ_T(7, c), 0.7 * st.STA_TMAX(c), 1e-12) << what;
    }
}

}  // namespace

TEST(Stations, AStationOnALayerBoundaryTakesTheLayerBelow) {
    {
        // Printed triple of the clay from 60.8 ft: its top at 12 x 60.8 in is
        // looked up at 729.6 / 12 = 60.79999... ft.
        auto st = torva_test::fresh_state();
        boundary_profile(*st, 60.8);
        ASSERT_EQ(PRINTED_STATIONS(*st), 6);
        EXPECT_EQ(st->STA_KIND(4), 2);
        expect_clay_top(*st, 4, "printed triple");
    }
    {
        // Solver station 2 of a 41 ft pile with 6 rows and a 4 ft stickup
        // stands at 8.2 ft: 8.2 x 12 + 48 - 48 = 98.39999999999998 in.
        auto st = torva_test::fresh_state();
        boundary_profile(*st, 8.2);
        st->PSL = 4;
        st->L_EMB = 41;
        st->NROWS = 6;
        ASSERT_EQ(SOLVER_STATIONS(*st), 6);
        EXPECT_EQ(st->STA_KIND(2), 2);
        EXPECT_EQ(st->STA_PHI(2), 0.0);  // the clay's, not 32 at the sand's bottom
        expect_clay_top(*st, 2, "solver station");
    }
    {
        // A listing at 60.8 ft keeps the kind of its deciding pair (the sand
        // down to 60.8 ft: a curve without softening) but reads the movement
        // at peak at (12 x 60.8) / 12 ft by the same rule.
        auto st = torva_test::fresh_state();
        boundary_profile(*st, 60.8);
        st->NTZ = 1;
        st->TZ_DEPTH(1) = 60.8;
        torva_test::Outputs out;
        out.attach(*st);
        TZ_LISTING(*st);
        EXPECT_EQ(st->STA_KIND(1), 1);
        expect_clay_top(*st, 1, "listing");
    }
}
