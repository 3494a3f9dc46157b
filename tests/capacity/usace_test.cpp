// USACE side resistance on small hand-built profiles.
#include <gtest/gtest.h>

#include <cmath>

#include "capacity/capacity.h"
#include "test_util.h"
#include "run_side.h"

using torva::AnalysisState;

namespace {

// A 12 in steel pipe in a uniform profile of `nseg` segments of thickness
// dzv, embedded `lemb` with increment dz; no friction limit, LRFD factors 1.
void profile(AnalysisState& st, int nseg, double dz, double dzv, double lemb, double stype) {
    st.NUNIT = 1;
    st.OD = 12.0;
    st.PILE_TYPE = 1;
    st.NSEG = nseg;
    st.DZ = dz;
    st.DZV = dzv;
    st.L_EMB = lemb;
    for (int j = 1; j <= nseg; ++j) {
        st.ZTOP(j) = (j - 1) * dzv;
        st.ZBOT(j) = j * dzv;
        st.SEG_LEN(j) = dzv;
        st.STYPE(j) = stype;
        st.PHI(j) = 30.0;
        st.KLAT(j) = 1.0;
        st.FMAX(j) = 9999999.0;
        st.LRFD_F(j) = 1.0;
        st.SIGV(1, j) = st.SIGV_CRIT(1, j) = (j - 1) * 0.1;
        st.SIGV(2, j) = st.SIGV_CRIT(2, j) = j * 0.1;
    }
}

const double P12 = 3.14159f;  // perimeter of a 12 in pile, ft

// tan delta of a steel pile in sand of phi 30: tan(0.75 x 30 deg) = tan 22.5
// deg = sqrt 2 - 1. The rules' 57.2958 for 180/pi moves it by 4e-7 relative.
const double TAN_22_5 = 0.41421356;

}  // namespace

TEST(UsaceSideResistance, AdhesionFactorFromUndrainedStrength) {
    struct Case {
        int nunit;
        double su, alpha;
    } cases[] = {{1, 0.4, 1.0}, {1, 1.0, 0.75}, {1, 2.0, 0.5}, {2, 20.0, 1.0}, {2, 48.0, 0.75}, {2, 100.0, 0.5}};
    for (const Case& c : cases) {
        auto st = torva_test::fresh_state();
        profile(*st, 10, 1.0, 1.0, 5.0, 2.0);
        st->NUNIT = c.nunit;
        st->OD = c.nunit == 1 ? 12.0 : 300.0;
        for (int j = 1; j <= 10; ++j) {
            st->SU(j) = c.su;
            st->SUR(j) = 0.4 * c.su;
        }
        torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *st);
        SCOPED_TRACE(c.su);
        EXPECT_NEAR(st->FS_SEG(1, 3), c.alpha * c.su, 1e-6);
        EXPECT_NEAR(st->FS_SEG(2, 3), c.alpha * c.su, 1e-6);
        // Inside the soil plug: adhesion on the remolded strength.
        EXPECT_NEAR(st->FS_USACE(1, 3), c.alpha * 0.4 * c.su, 1e-6);
        EXPECT_NEAR(st->FS_USACE(2, 3), c.alpha * 0.4 * c.su, 1e-6);
    }
}

TEST(UsaceSideResistance, ClaySkinFrictionWithLrfdFactors) {
    // Uniform 0.75 ksf over a 12 in pile, steps of 1 ft, friction factor 0.5.
    for (int sw : {0, 1}) {
        auto st = torva_test::fresh_state();
        profile(*st, 10, 1.0, 1.0, 5.0, 2.0);
        st->LRFD_SWITCH = sw;
        for (int j = 1; j <= 10; ++j) {
            st->SU(j) = 1.0;
            st->LRFD_F(j) = 0.5;
        }
        torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *st);
        for (int i = 1; i <= 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(st->ZOUT(i), i - 1, 1e-12);
            EXPECT_NEAR(st->FS_PT(i), 0.75, 1e-12);
            EXPECT_NEAR(st->QS(i), 0.5 * 0.75 * P12 * (i - 1), 1e-9);  // always factored
            EXPECT_NEAR(st->QS_F(i), 0.5 * 0.75 * P12 * (i - 1), 1e-9);
            double rec = (sw == 1 ? 0.5 : 1.0) * 0.75 * P12 * (i - 1);
            EXPECT_NEAR(st->QS_REC(i, 2), rec, 1e-9);
        }
        EXPECT_NEAR(st->DQS(2), 0.75 * P12, 1e-9);
    }
}

TEST(UsaceSideResistance, LateralCoefficientAndInterfaceAngle) {
    // f = K * sigma'v(crit) * tan(delta); sigma at the top of segment 4 is 0.3 ksf.
    struct Case {
        int pile_type, api_on, load_type;
        double klat, phi, K, delta;
    } cases[] = {
        {1, 0, 0, 0.8, 32.0, 0.8, 24.0},   // steel pipe: 0.75 phi
        {2, 0, 0, 0.8, 30.0, 0.8, 27.0},   // timber: 0.9 phi
        {3, 0, 0, 0.8, 30.0, 0.8, 28.5},   // precast concrete: 0.95 phi
        {5, 0, 0, 0.8, 32.0, 0.8, 24.0},   // tapered: 0.75 phi
        {6, 0, 0, 0.8, 32.0, 0.8, 28.0},   // H-pile: 0.875 phi
        {9, 0, 0, 0.8, 32.0, 0.8, 27.0},   // other code: phi - 5
        {1, 1, 0, 0.8, 32.0, 1.25, 24.0},  // API switch on: default K in compression
        {1, 1, 1, 0.8, 32.0, 0.6, 24.0},   // ... and in tension
        {1, 0, 0, 0.0, 32.0, 1.25, 24.0},  // K not given
        {1, 0, 1, 0.0, 32.0, 0.6, 24.0},
    };
    for (const Case& c : cases) {
        auto st = torva_test::fresh_state();
        profile(*st, 10, 1.0, 1.0, 5.0, 1.0);
        st->PILE_TYPE = c.pile_type;
        st->METHOD_ON(4) = c.api_on;
        st->LOAD_TYPE = c.load_type;
        st->TENSION_FACTOR = 1.0;
        for (int j = 1; j <= 10; ++j) {
            st->KLAT(j) = c.klat;
            st->PHI(j) = c.phi;
        }
        torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *st);
        SCOPED_TRACE(testing::Message() << c.pile_type << " " << c.api_on << " " << c.load_type << " " << c.klat);
        double t = std::tan(c.delta / 57.2958);
        EXPECT_NEAR(st->FS_SEG(1, 4), c.K * 0.3 * t, 1e-6);
        EXPECT_NEAR(st->FS_SEG(2, 4), c.K * 0.4 * t, 1e-6);
        EXPECT_EQ(st->FS_USACE(1, 4), st->FS_SEG(1, 4));
        EXPECT_EQ(st->FS_USACE(2, 4), st->FS_SEG(2, 4));
    }
}

TEST(UsaceSideResistance, SiltTakesAdhesionPlusFrictionOutsideAndAdhesionInside) {
    auto st = torva_test::fresh_state();
    profile(*st, 10, 1.0, 1.0, 5.0, 3.0);
    for (int j = 1; j <= 10; ++j) {
        st->SU(j) = 1.0;
        st->SUR(j) = 0.5;
        st->SIGV_CRIT(1, j) = 1.0;
        st->SIGV_CRIT(2, j) = 2.0;
    }
    torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *st);
    // 0.75 su + sigma' tan delta, sigma' 1 and 2 ksf.
    EXPECT_NEAR(st->FS_SEG(1, 2), 0.75 + 1.0 * TAN_22_5, 1e-6);
    EXPECT_NEAR(st->FS_SEG(2, 2), 0.75 + 2.0 * TAN_22_5, 1e-6);
    EXPECT_DOUBLE_EQ(st->FS_USACE(1, 2), 0.375);
    EXPECT_DOUBLE_EQ(st->FS_USACE(2, 2), 0.375);
}

TEST(UsaceSideResistance, CriticalDepthByStressOption) {
    // Option 1: cleared on entry, then the bottom of the first sand segment
    // whose bottom stress exceeds 3.5 ksf; clay does not set it.
    auto st = torva_test::fresh_state();
    profile(*st, 10, 1.0, 1.0, 5.0, 1.0);
    st->CRIT_DEPTH_OPTION = 1;
    st->CRIT_DEPTH = 7.0;
    torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *st);
    EXPECT_EQ(st->CRIT_DEPTH, 0.0);  // stress never above 3.5 ksf

    for (int j = 1; j <= 10; ++j) st->SIGV(2, j) = j * 1.0;
    st->STYPE(4) = st->STYPE(5) = 2.0;  // clay at 3..5 ft where 4 and 5 ksf are reached
    st->SU(4) = st->SU(5) = 1.0;
    torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *st);
    EXPECT_EQ(st->CRIT_DEPTH, 6.0);

    // SI: the threshold is 168 kPa, exceeded strictly.
    st->NUNIT = 2;
    st->OD = 300.0;
    for (int j = 1; j <= 10; ++j) st->SIGV(2, j) = j * 24.0;  // 168 kPa at the bottom of segment 7
    torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *st);
    EXPECT_EQ(st->CRIT_DEPTH, 8.0);

    // Other options keep the given depth.
    st->CRIT_DEPTH_OPTION = 2;
    st->CRIT_DEPTH = 7.0;
    torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *st);
    EXPECT_EQ(st->CRIT_DEPTH, 7.0);
}

TEST(UsaceSideResistance, ZeroFrictionLength) {
    auto st = torva_test::fresh_state();
    profile(*st, 10, 1.0, 1.0, 6.0, 2.0);
    for (int j = 1; j <= 10; ++j) st->SU(j) = 0.5;  // alpha 1, 0.5 ksf
    st->ZFL = 2.5;
    torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *st);
    EXPECT_EQ(st->FS_PT(3), 0.0);
    EXPECT_DOUBLE_EQ(st->FS_PT(4), 0.5);
    EXPECT_EQ(st->QS(3), 0.0);
    EXPECT_NEAR(st->DQS(4), 0.5 / 2 * P12, 1e-12);  // first step below starts from zero
    EXPECT_NEAR(st->QS(5), 1.5 * 0.5 * P12, 1e-12);

    // A point exactly at the zero friction length carries friction.
    st->ZFL = 2.0;
    torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *st);
    EXPECT_EQ(st->FS_PT(2), 0.0);
    EXPECT_DOUBLE_EQ(st->FS_PT(3), 0.5);
}

TEST(UsaceSideResistance, TensionFactorAndFrictionLimit) {
    auto st = torva_test::fresh_state();
    profile(*st, 10, 1.0, 1.0, 4.0, 2.0);
    st->LOAD_TYPE = 1;
    st->TENSION_FACTOR = 0.8;
    for (int j = 1; j <= 10; ++j) st->SU(j) = 0.5;
    st->FMAX(3) = 0.3;  // limit at output point 3 (the segment starting there)
    torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *st);
    EXPECT_DOUBLE_EQ(st->FS_PT(1), 0.5);  // the surface point is neither factored nor limited
    EXPECT_NEAR(st->FS_PT(2), 0.4, 1e-7);
    EXPECT_NEAR(st->FS_PT(3), 0.3, 1e-7);
    EXPECT_NEAR(st->FS_PT(4), 0.4, 1e-7);
    EXPECT_NEAR(st->DQS(2), 0.9 / 2 * P12, 1e-7);
    // The increment ending at a limited point is formed before that point is limited.
    EXPECT_NEAR(st->DQS(3), (0.4 + 0.4) / 2 * P12, 1e-7);
    EXPECT_NEAR(st->DQS(4), (0.3 + 0.4) / 2 * P12, 1e-7);

    // Small limits at both ends of a step cut the increment itself.
    st->FMAX(2) = 0.1;
    st->FMAX(3) = 0.1;
    torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *st);
    EXPECT_NEAR(st->DQS(2), 0.9 / 2 * P12, 1e-7);
    EXPECT_NEAR(st->DQS(3), (0.1 + 0.1) / 2 * P12, 1e-7);
}

TEST(UsaceSideResistance, BatteredPileUsesVerticalDepthsAndStepsAlongThePile) {
    // Segments 0.5 ft thick (DZV), output points every 1 ft along the pile (DZ);
    // sand with unit friction proportional to depth.
    auto st = torva_test::fresh_state();
    profile(*st, 20, 1.0, 0.5, 4.0, 1.0);
    torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *st);
    const double t = TAN_22_5;
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(st->ZOUT(i), 0.5 * (i - 1), 1e-12);
        // sigma'v = 0.2 ksf per ft of depth
        EXPECT_NEAR(st->FS_PT(i), 0.2 * 0.5 * (i - 1) * t, 1e-6 * 0.2 * 0.5 * (i - 1) * t);
    }
    EXPECT_NEAR(st->QS(5), (0.0 + 2 * 0.1 + 2 * 0.2 + 2 * 0.3 + 0.4) * t / 2 * P12, 1e-6 * st->QS(5));
}
