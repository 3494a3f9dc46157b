// User-specified load transfer on small hand-built profiles.
#include <gtest/gtest.h>

#include "capacity/capacity.h"
#include "test_util.h"
#include "run_side.h"

using torva::AnalysisState;

namespace {

// 12 in pile, segments of 1 ft, output points every 1 ft down to `lemb`.
void profile(AnalysisState& st, double lemb) {
    st.NUNIT = 1;
    st.OD = 12.0;
    st.DZ = 1.0;
    st.DZV = 1.0;
    st.L_EMB = lemb;
    st.NSEG = 20;
    for (int j = 1; j <= 20; ++j) {
        st.SEG_LEN(j) = 1.0;
        st.USER_F(j) = 1.0;
        st.USER_Q(j) = 0.0;
        st.LRFD_F(j) = 1.0;
    }
}

}  // namespace

TEST(UserSideResistance, SkinFrictionSumsUserFrictionTimesLrfdFactor) {
    for (double f : {1.0, 0.5}) {
        auto st = torva_test::fresh_state();
        profile(*st, 10.0);
        st->ZFL = 4.0;  // not applied to this method
        for (int j = 1; j <= 20; ++j) st->LRFD_F(j) = f;
        torva_test::run_side(torva::USER_SIDE_RESISTANCE, *st);
        for (int j = 1; j <= 11; ++j) {
            SCOPED_TRACE(j);
            EXPECT_NEAR(st->SKIN_GENERAL(j), f * (j - 1) * 3.14159, 1e-5);
            EXPECT_NEAR(st->ZOUT(j), j - 1, 1e-12);
        }
    }
}

TEST(UserSideResistance, StepTakesSegmentAboveAndFactorOfLowerPoint) {
    auto st = torva_test::fresh_state();
    profile(*st, 5.0);
    for (int j = 1; j <= 20; ++j) {
        st->USER_F(j) = j;           // friction of the segment between points j and j+1
        st->USER_Q(j) = 10.0 * j;
        st->LRFD_F(j) = 1.0 / j;     // factor of point j
    }
    torva_test::run_side(torva::USER_SIDE_RESISTANCE, *st);
    const double A = 0.7853975f * 1.0;
    const double P = 3.14159f;
    EXPECT_EQ(st->SKIN_GENERAL(1), 0.0);
    EXPECT_DOUBLE_EQ(st->TIP_GENERAL(1), 10.0 * A);  // tip at the ground surface
    double skin = 0.0;
    for (int j = 2; j <= 6; ++j) {
        SCOPED_TRACE(j);
        skin += (1.0 / j) * P * (j - 1);
        EXPECT_NEAR(st->SKIN_GENERAL(j), skin, 1e-9);
        EXPECT_NEAR(st->TIP_GENERAL(j), 10.0 * (j - 1) * A, 1e-9);
    }
}

TEST(UserSideResistance, TipAreaByPlugOptionAndGivenTipArea) {
    struct Case {
        int plug_option;
        double tip_area, area;
    } cases[] = {
        {2, 0.0, 0.7853975 * (576.0 - 484.0) / 144.0},  // unplugged: annulus, about 0.502 ft2
        {0, 0.0, 0.7853975 * 4.0},                       // full section, about 3.14159 ft2
        {1, 0.0, 0.7853975 * 4.0},
        {0, 1.5, 1.5},  // a given tip area wins whatever the plug option
        {2, 1.5, 1.5},
    };
    for (const Case& c : cases) {
        auto st = torva_test::fresh_state();
        profile(*st, 3.0);
        st->OD = 24.0;
        st->ENH_ID = 22.0;
        st->PLUG_OPTION = c.plug_option;
        st->TIP_AREA = c.tip_area;
        for (int j = 1; j <= 20; ++j) st->USER_Q(j) = 2.0;
        torva_test::run_side(torva::USER_SIDE_RESISTANCE, *st);
        SCOPED_TRACE(testing::Message() << c.plug_option << " " << c.tip_area);
        EXPECT_NEAR(st->TIP_GENERAL(1), 2.0 * c.area, 1e-6);
        EXPECT_NEAR(st->TIP_GENERAL(4), 2.0 * c.area, 1e-6);
    }
}

TEST(UserSideResistance, SiUnits) {
    // 400 mm pile: perimeter 1.2566 m, full section 0.12566 m2; kPa and kN.
    auto st = torva_test::fresh_state();
    profile(*st, 2.0);
    st->NUNIT = 2;
    st->OD = 400.0;
    for (int j = 1; j <= 20; ++j) {
        st->USER_F(j) = 50.0;
        st->USER_Q(j) = 1000.0;
    }
    torva_test::run_side(torva::USER_SIDE_RESISTANCE, *st);
    EXPECT_NEAR(st->SKIN_GENERAL(3), 2 * 50.0 * 3.14159 * 0.4, 1e-4);
    EXPECT_NEAR(st->TIP_GENERAL(3), 1000.0 * 0.7853975 * 0.16, 1e-4);
}
