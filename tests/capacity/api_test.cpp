#include <gtest/gtest.h>

#include <cmath>

#include "capacity/capacity.h"
#include "test_util.h"
#include "run_side.h"

using namespace torva;

namespace {

// A prepared profile of `nseg` uniform segments of 1 ft (or 1 m), a pile of
// OD 12 in (perimeter pi ft) embedded `l_emb`, no friction limit, LRFD factors 1.
std::unique_ptr<AnalysisState> uniform_profile(int nseg, double l_emb, double stype) {
    auto st = torva_test::fresh_state();
    st->NUNIT = 1;
    st->NSEG = nseg;
    st->DZ = 1.0;
    st->DZV = 1.0;
    st->L_EMB = l_emb;
    st->OD = 12.0;
    st->LRFD_SWITCH = 0;
    for (int i = 1; i <= nseg; ++i) {
        st->ZTOP(i) = i - 1;
        st->ZBOT(i) = i;
        st->SEG_LEN(i) = 1.0;
        st->STYPE(i) = stype;
        st->FMAX(i) = 9999999.0;
        st->LRFD_F(i) = 1.0;
    }
    return st;
}

void set_stress(AnalysisState& st, double top, double bottom) {
    for (int i = 1; i <= st.NSEG; ++i) {
        st.SIGV(1, i) = top;
        st.SIGV(2, i) = bottom;
    }
}

}  // namespace

TEST(ApiSideResistance, SandLimitAndDefaultLimitAtPhi30) {
    struct Case {
        int nunit;
        double seg_limit, point_default;
    } cases[] = {
        // phi = 30 lies in the 25..30 row of the default table
        {1, 1.7f, 1.4f + 0.3f * (30.0 - 25) / 5},
        {2, static_cast<double>(1.7f) * 47.8f, 67.0f + 16.1f * (30.0 - 25) / 5},  // its own table, not 47.8 x ksf
    };
    for (const Case& c : cases) {
        auto st = uniform_profile(12, 10.0, 1.0);
        st->NUNIT = c.nunit;
        set_stress(*st, 1000.0, 1000.0);  // beta * sigma far above the limit
        for (int i = 1; i <= 12; ++i) {
            st->PHI(i) = 30.0;
            st->KLAT(i) = 1.0;
        }
        st->FMAX(4) = 9999.0;
        torva_test::run_side(torva::API_SIDE_RESISTANCE, *st);
        SCOPED_TRACE(c.nunit);
        EXPECT_DOUBLE_EQ(st->FS_SEG(1, 1), c.seg_limit);
        EXPECT_DOUBLE_EQ(st->FS_SEG(2, 7), c.seg_limit);
        EXPECT_DOUBLE_EQ(st->FS_LIM(4), c.point_default);
        EXPECT_DOUBLE_EQ(st->FMAX(4), c.point_default);  // stored back
        EXPECT_NEAR(st->FS_LIM(4), c.nunit == 1 ? 1.7 : 83.1, 1e-6);
        EXPECT_DOUBLE_EQ(st->FS_TZ(4), std::min(c.seg_limit, c.point_default));
        EXPECT_DOUBLE_EQ(st->FS_LIM(5), 9999999.0);
    }
}

TEST(ApiSideResistance, SandFrictionBelowTheLimitAndLimitTable) {
    // delta = phi - 5; the limit is interpolated in delta, held at both ends.
    struct Case {
        double phi, klat, sig, expect;
    } cases[] = {
        {30.0, 0.8, 1.0, 0.8 * std::tan((30.0 - 5) / 57.2958f) * 1.0},  // below the limit
        {15.0, 1.0, 50.0, 1.0f},                                         // delta 10: first row
        {27.5, 1.0, 50.0, 1.7f - (25 - 22.5) * (1.7f - 1.4f) / 5},       // delta 22.5
        {45.0, 1.0, 50.0, 2.4f},                                         // delta 40: last row
    };
    for (const Case& c : cases) {
        auto st = uniform_profile(3, 2.0, 1.0);
        set_stress(*st, c.sig, c.sig);
        for (int i = 1; i <= 3; ++i) {
            st->PHI(i) = c.phi;
            st->KLAT(i) = c.klat;
        }
        torva_test::run_side(torva::API_SIDE_RESISTANCE, *st);
        EXPECT_DOUBLE_EQ(st->FS_SEG(1, 2), c.expect) << c.phi;
    }
}

TEST(ApiSideResistance, DefaultLimitOnlyForSandAndByFrictionAngle) {
    struct Case {
        double stype, phi, expect;
    } cases[] = {
        {1.0, 18.0, 1.0f},
        {1.0, 22.5, 1.0f + 0.4f * 2.5 / 5},
        {1.0, 33.0, 1.7f + 0.3f * 3.0 / 5},
        {1.0, 38.0, 2.0f + 0.4f * 3.0 / 5},
        {1.0, 42.0, 2.4f},
        {2.0, 30.0, 9999.0},  // cohesive: 9999 stays the limit
        {3.0, 30.0, 9999.0},
    };
    for (const Case& c : cases) {
        auto st = uniform_profile(3, 2.0, c.stype);
        set_stress(*st, 1.0, 1.0);
        for (int i = 1; i <= 3; ++i) {
            st->PHI(i) = c.phi;
            st->SU(i) = 1.0;
        }
        st->FMAX(2) = 9999.0;
        torva_test::run_side(torva::API_SIDE_RESISTANCE, *st);
        EXPECT_DOUBLE_EQ(st->FS_LIM(2), c.expect) << c.stype << " " << c.phi;
    }
}

TEST(ApiSideResistance, ClayAdhesionFactor) {
    struct Case {
        double su, sig, alpha;
    } cases[] = {
        {4.0, 1.0, 0.3535534},                    // su/sigma' = 4: 0.5 x 4^-0.25 = 0.5 / sqrt 2
        {0.16, 1.0, 1.0},                         // 0.5 / 0.4 = 1.25, capped
        {0.5, 2.0, 0.5 / std::sqrt(0.25)},        // = 1.0 exactly at the cap
    };
    for (const Case& c : cases) {
        auto st = uniform_profile(3, 2.0, 2.0);
        set_stress(*st, 0.0, c.sig);  // the top stress is not used in clay
        for (int i = 1; i <= 3; ++i) st->SU(i) = c.su;
        torva_test::run_side(torva::API_SIDE_RESISTANCE, *st);
        EXPECT_NEAR(st->FS_SEG(1, 2), c.alpha * c.su, 1e-7 * c.alpha * c.su) << c.su;
        EXPECT_DOUBLE_EQ(st->FS_SEG(2, 2), st->FS_SEG(1, 2));
    }
}

TEST(ApiSideResistance, ClayWithZeroStressIsFloored) {
    auto st = uniform_profile(2, 1.0, 2.0);
    set_stress(*st, 0.0, 0.0);
    st->SU(1) = 1.0;
    torva_test::run_side(torva::API_SIDE_RESISTANCE, *st);
    EXPECT_DOUBLE_EQ(st->SIGV(2, 1), 1e-10f);
    // psi huge: alpha = 0.5 * psi^-0.25, tiny but finite
    EXPECT_TRUE(std::isfinite(st->FS_SEG(1, 1)));
    EXPECT_LT(st->FS_SEG(1, 1), 0.01);
}

// Uniform clay, su = 1 ksf, sigma' = 0.5 ksf at every segment bottom, zero
// friction over the top 2 ft, pile OD 12 in embedded 10 ft with 1-ft steps,
// LRFD friction factor 0.8. By hand:
//   psi = 2 > 1 -> alpha = 0.5 * 2^-0.25, f = alpha * su
//   points at z = 0, 1 ft: 0 (inside ZFL); z = 2 ft on the ZFL boundary: f
//   increments (trapezoid, P = pi * 1 ft): 0, 0, f P / 2, then f P each
//   Qs(11) = f P (0.5 + 8) unfactored, 0.8 times that factored.
TEST(ApiSideResistance, UniformClayByHand) {
    auto st = uniform_profile(12, 10.0, 2.0);
    set_stress(*st, 0.5, 0.5);
    for (int i = 1; i <= 12; ++i) {
        st->SU(i) = 1.0;
        st->LRFD_F(i) = 0.8;
    }
    st->ZFL = 2.0;
    st->QS_REC(1, 4) = -7.0;  // never written
    torva_test::run_side(torva::API_SIDE_RESISTANCE, *st);

    const double f = 0.5 * std::pow(2.0, -0.25) * 1.0;
    const double p = 3.14159f * 12.0 / 12;
    EXPECT_EQ(st->FS_PT(1), 0.0);
    EXPECT_EQ(st->FS_PT(2), 0.0);
    EXPECT_NEAR(st->FS_PT(3), f, 1e-12);
    EXPECT_NEAR(st->DQS(3), f * p / 2, 1e-12);
    EXPECT_NEAR(st->DQS(4), f * p, 1e-12);
    const double qs = f * p * 8.5;
    EXPECT_NEAR(st->QS_REC(11, 4), qs, 1e-9);      // LRFD_SWITCH 0: record unfactored
    EXPECT_NEAR(st->QS(11), 0.8 * qs, 1e-9);       // what later steps read: factored
    EXPECT_NEAR(st->QS_F(11), 0.8 * qs, 1e-9);
    EXPECT_EQ(st->QS_REC(1, 4), -7.0);
    EXPECT_EQ(st->QS(1), 0.0);
    for (int j = 1; j <= 11; ++j) EXPECT_DOUBLE_EQ(st->ZOUT(j), j - 1);
}

TEST(ApiSideResistance, ZeroFrictionLengthBoundary) {
    struct Case {
        double zfl;
        bool zero_at_2ft;
    } cases[] = {{2.0, false}, {2.0 + 5e-7, false}, {2.0 + 2e-6, true}, {1.99, false}};
    for (const Case& c : cases) {
        auto st = uniform_profile(6, 4.0, 2.0);
        set_stress(*st, 1.0, 1.0);
        for (int i = 1; i <= 6; ++i) st->SU(i) = 0.5;
        st->ZFL = c.zfl;
        torva_test::run_side(torva::API_SIDE_RESISTANCE, *st);
        EXPECT_EQ(st->FS_PT(3) == 0.0, c.zero_at_2ft) << c.zfl;
        EXPECT_GT(st->FS_PT(4), 0.0);
    }
}

TEST(ApiSideResistance, InterpolatesWithinSegmentsOnVerticalDepth) {
    // Battered pile: points at vertical depth (j-1)*DZV, increments use DZ.
    auto st = uniform_profile(10, 4.0, 1.0);
    st->DZ = 1.25;
    st->DZV = 1.0;
    for (int i = 1; i <= 10; ++i) {
        st->SEG_LEN(i) = 1.0;
        st->PHI(i) = 30.0;
        st->KLAT(i) = 1.0;
        st->SIGV(1, i) = 0.1 * (i - 1);
        st->SIGV(2, i) = 0.1 * i;
    }
    st->L_EMB = 5.0;  // 4 increments of 1.25
    torva_test::run_side(torva::API_SIDE_RESISTANCE, *st);
    const double beta = std::tan(25.0 / 57.2958f);
    for (int j = 1; j <= 5; ++j) {
        EXPECT_DOUBLE_EQ(st->ZOUT(j), j - 1.0);
        EXPECT_NEAR(st->FS_PT(j), beta * 0.1 * (j - 1), 1e-12);
    }
    const double p = 3.14159f * 12.0 / 12;
    EXPECT_NEAR(st->DQS(5), (st->FS_PT(4) + st->FS_PT(5)) * 1.25 * p / 2, 1e-12);
}

TEST(ApiSideResistance, TensionFactorAndIncrementLimit) {
    auto st = uniform_profile(8, 5.0, 2.0);
    set_stress(*st, 2.0, 2.0);
    for (int i = 1; i <= 8; ++i) {
        st->SU(i) = 0.3;  // psi 0.15, alpha capped at 1: f = 0.3
        st->FMAX(i) = 0.25;
    }
    st->FMAX(3) = 0.1;
    st->LOAD_TYPE = 1;
    st->TENSION_FACTOR = 0.7;
    torva_test::run_side(torva::API_SIDE_RESISTANCE, *st);
    const double p = 3.14159f * 12.0 / 12;
    EXPECT_DOUBLE_EQ(st->FS_SEG(1, 2), 0.3);            // segment values unscaled
    EXPECT_DOUBLE_EQ(st->FS_PT(2), 0.3 * 0.7);          // point values scaled
    EXPECT_DOUBLE_EQ(st->FS_TZ(2), 0.21);               // 0.21 < 0.25
    EXPECT_DOUBLE_EQ(st->FS_TZ(3), 0.1);                // limit of segment 3
    // increment 2->3: (0.21 + 0.21) vs limits (0.25 + 0.1): the limit governs
    EXPECT_NEAR(st->DQS(3), (0.25 + 0.1) * 1.0 * p / 2, 1e-12);
    EXPECT_NEAR(st->DQS(2), (0.21 + 0.21) * 1.0 * p / 2, 1e-12);
}

TEST(SideResistanceIntegration, WithoutLimitsAndTension) {
    auto st = uniform_profile(8, 5.0, 2.0);
    for (int i = 1; i <= 8; ++i) {
        st->FS_SEG(1, i) = 0.3;
        st->FS_SEG(2, i) = 0.3;
        st->FMAX(i) = 0.1;
        st->FS_LIM(i) = -1.0;
    }
    st->LOAD_TYPE = 1;
    st->TENSION_FACTOR = 0.5;
    st->LRFD_SWITCH = 1;
    st->LRFD_F(3) = 0.5;
    SIDE_RESISTANCE_INTEGRATION(*st, 7, false, false);
    const double p = 3.14159f * 12.0 / 12;
    EXPECT_DOUBLE_EQ(st->FS_PT(3), 0.3);
    EXPECT_DOUBLE_EQ(st->FS_TZ(3), 0.3);
    EXPECT_EQ(st->FS_LIM(3), -1.0);  // untouched
    EXPECT_NEAR(st->DQS(3), 0.3 * p, 1e-12);
    EXPECT_NEAR(st->QS_REC(6, 7), 0.3 * p * 4.5, 1e-12);  // factored record
    EXPECT_NEAR(st->QS(6), 0.3 * p * 4.5, 1e-12);
    EXPECT_EQ(st->QS_REC(6, 4), 0.0);
}

TEST(SideResistanceIntegration, RecordFollowsTheLrfdSwitch) {
    struct Case {
        int sw;
        double rec;
    } cases[] = {{0, 10.0}, {1, 5.0}, {2, -3.0}};
    for (const Case& c : cases) {
        auto st = uniform_profile(3, 1.0, 2.0);
        st->FS_SEG(1, 1) = st->FS_SEG(2, 1) = 10.0 / 3.14159f;
        st->FS_SEG(1, 2) = st->FS_SEG(2, 2) = 10.0 / 3.14159f;
        st->LRFD_F(2) = 0.5;
        st->LRFD_SWITCH = c.sw;
        st->QS_REC(2, 9) = -3.0;
        SIDE_RESISTANCE_INTEGRATION(*st, 9, false, false);
        EXPECT_NEAR(st->QS_REC(2, 9), c.rec, 1e-12) << c.sw;
        EXPECT_NEAR(st->QS(2), 5.0, 1e-12);  // always factored
    }
}

TEST(ApiSideResistance, SinglePointPile) {
    auto st = uniform_profile(3, 0.5, 2.0);  // shorter than DZ: one point
    set_stress(*st, 2.0, 2.0);
    for (int i = 1; i <= 3; ++i) st->SU(i) = 0.4;  // alpha 1
    st->DQS(1) = st->QS(1) = 9.0;
    st->QS_REC(2, 4) = 9.0;
    torva_test::run_side(torva::API_SIDE_RESISTANCE, *st);
    EXPECT_DOUBLE_EQ(st->FS_PT(1), 0.4);
    EXPECT_DOUBLE_EQ(st->FS_TZ(1), 0.4);
    EXPECT_EQ(st->DQS(1), 0.0);
    EXPECT_EQ(st->QS(1), 0.0);
    EXPECT_EQ(st->QS_REC(2, 4), 9.0);
}
