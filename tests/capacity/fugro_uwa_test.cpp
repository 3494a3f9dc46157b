#include <gtest/gtest.h>

#include <cmath>

#include "capacity/capacity.h"
#include "cpt_fixture.h"
#include "run_side.h"

using namespace torva;
using torva_test::cpt_pile;
using torva_test::expect_hand;

// Fugro-04 sand in compression, English, qc = 200 ksf, pa = 2.0885546 ksf:
// tau = 0.08 qc (sigma'/pa)^0.05 (h/R*)^-0.9, and within four radii of the
// tip (h/R* held at 4) times h / (4 R*). Hand values:
//   closed 24 in pile, R* = 12 in; segment tops at 20, 26 and 27 ft are 10,
//   4 and 3 radii above the tip of the 30 ft pile:
//   top of 21, sigma' 1.2, h/R* 10: 16 x 0.972673 x 0.125893 = 1.959236 ksf
//   top of 27, sigma' 1.56, h/R* 4: 16 x 0.985515 x 0.287175 = 4.528245 ksf
//   bottom of 28, sigma' 1.68, h/R* 3: 16 x 0.989175 x 0.287175 x 36/48 = 3.408791 ksf
//   open 24/12 in: R* = 12 sqrt(1 - 0.25) = 10.39230 in, top of 21: h/R* =
//   120 / 10.39230 = 11.54701: 1.721331 ksf
TEST(FugroSand, CompressionIsContinuousAtFourRadiiAndFallsOffBelow) {
    auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 0, 0.06);
    for (int i = 1; i <= 40; ++i) st->QC(i) = 200000;
    torva_test::run_side(torva::FUGRO_SIDE_RESISTANCE, *st);
    expect_hand(st->FS_SEG(1, 21), 1.959236, "h/R* 10");
    expect_hand(st->FS_SEG(1, 27), 4.528245, "h/R* 4");
    expect_hand(st->FS_SEG(2, 28), 3.408791, "h/R* 3");
    EXPECT_EQ(st->FS_FUGRO(2, 28), st->FS_SEG(2, 28));
    auto open = cpt_pile(1, 40, 1.0, 30.0, 24, 12, 0.06);
    open->QC(21) = 200000;
    torva_test::run_side(torva::FUGRO_SIDE_RESISTANCE, *open);
    expect_hand(open->FS_SEG(1, 21), 1.721331, "open");
}

// In tension the distance term holds at four radii near the tip for either
// tip: tau = 0.045 qc (sigma'/pa)^0.15 4^-0.85 with sigma' 1.74, 1.8 and
// 1.86 ksf at the ends of segments 30 (1 ft above the tip) and 31 (below it):
// 2.695237, 2.708978 and 2.722335 ksf. In compression the friction falls
// linearly to zero at the tip instead: below it h is held at 1e-5 in, so
// tau = 16 (1.8/pa)^0.05 4^-0.9 x 1e-5 / (4 R*) = 9.501586e-7 ksf (closed,
// R* = 12 in) and 2.377461e-6 ksf (open 24/22 in, R* = 4.795832 in).
TEST(FugroSand, TensionNearTheTipHoldsAtFourRadiiForAnyTip) {
    struct Case {
        double enh_id, compression_below_tip;
    };
    for (const Case c : {Case{0.0, 9.501586e-7}, Case{22.0, 2.377461e-6}}) {
        auto st = cpt_pile(1, 40, 1.0, 30.0, 24, c.enh_id, 0.06);
        st->LOAD_TYPE = 1;
        for (int i = 1; i <= 40; ++i) st->QC(i) = 200000;
        torva_test::run_side(torva::FUGRO_SIDE_RESISTANCE, *st);
        expect_hand(st->FS_SEG(1, 30), 2.695237);
        expect_hand(st->FS_SEG(2, 30), 2.708978);
        expect_hand(st->FS_SEG(1, 31), 2.708978);
        expect_hand(st->FS_SEG(2, 31), 2.722335);
        st->LOAD_TYPE = 0;
        torva_test::run_side(torva::FUGRO_SIDE_RESISTANCE, *st);
        expect_hand(st->FS_SEG(1, 31), c.compression_below_tip);
    }
}

// UWA-05 sand, SI, qc = 15 MPa, phi 35 (delta_f 30 deg), pa = 100 kPa:
//   sigma'_rc = 0.03 qc A_r^0.3 (h/D)^-0.5, h/D at least 2,
//   A_r = 1 - IFR (D_i/D)^2, IFR = min(1, (D_i / 1.5 m)^0.2),
//   q1 = (qc/pa) / sqrt(sigma'/pa), G = 185 qc q1^-0.75, d sigma'_rd = G x 0.08 mm / D,
//   tau = (sigma'_rc + d sigma'_rd) tan 30, in tension times 0.75.
// Segment 10 of a 15 m pile: top 4.5 m (sigma' 40.5 kPa), bottom 5 m
// (45 kPa), h = 10.5 m from the top:
//   closed 610 mm: A_r 1: 66.11424 / 66.25501 kPa
//   2000/1600 mm: IFR 1, A_r 0.36: 84.52238 / 84.56532 kPa
//   1200/1000 mm: IFR = (1/1.5)^0.2 = 0.922108, A_r = 0.359647: 66.40211 / 66.47367 kPa
TEST(UwaSand, AreaRatioFromTheInnerDiameter) {
    struct Case {
        double od, d_i, top, bottom;
    };
    const Case cases[] = {
        {610, 0, 66.11424, 66.25501},
        {2000, 1600, 84.52238, 84.56532},
        {1200, 1000, 66.40211, 66.47367},
    };
    for (const auto& c : cases) {
        auto st = cpt_pile(2, 40, 0.5, 15.0, c.od, c.d_i, 9.0);
        st->QC(10) = 15000;  // kPa
        torva_test::run_side(torva::UWA_SIDE_RESISTANCE, *st);
        expect_hand(st->FS_SEG(1, 10), c.top, "top");
        expect_hand(st->FS_SEG(2, 10), c.bottom, "bottom");
        EXPECT_EQ(st->FS_UWA(2, 10), st->FS_SEG(2, 10));
    }
}

// Near the tip h/D is held at 2: closed 610 mm pile, segment 29 (top 14 m,
// h/D = 1.64; bottom stress 130.5 kPa): 189.1286 kPa; segment 32 below the
// tip (bottom stress 144 kPa): 189.3323 kPa.
TEST(UwaSand, NearTheTipHeightOverDiameterIsHeldAtTwo) {
    auto st = cpt_pile(2, 40, 0.5, 15.0, 610, 0, 9.0);
    st->QC(29) = 15000;
    st->QC(32) = 15000;
    st->ZOUT(32) = 15.5;  // as the previous integration leaves it
    torva_test::run_side(torva::UWA_SIDE_RESISTANCE, *st);
    expect_hand(st->FS_SEG(2, 29), 189.1286);
    expect_hand(st->FS_SEG(2, 32), 189.3323);
}

TEST(UwaSand, TensionTakesThreeQuartersAtBothEnds) {
    auto comp = cpt_pile(2, 40, 0.5, 15.0, 610, 500, 9.0);
    auto tens = cpt_pile(2, 40, 0.5, 15.0, 610, 500, 9.0);
    tens->LOAD_TYPE = 1;
    comp->QC(10) = tens->QC(10) = 15000;
    torva_test::run_side(torva::UWA_SIDE_RESISTANCE, *comp);
    torva_test::run_side(torva::UWA_SIDE_RESISTANCE, *tens);
    for (int k = 1; k <= 2; ++k) expect_hand(tens->FS_SEG(k, 10), comp->FS_SEG(k, 10) * 0.75);
}

// At the surface G almost vanishes: tau is close to the radial stress alone,
// 0.03 x 200 ksf x (360 in / 24 in)^-0.5 x tan 30 = 0.8944272 ksf.
TEST(UwaSand, EnglishConeValuesAndSurfaceStress) {
    auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 0, 0.06);
    st->QC(1) = 200000;  // psf
    torva_test::run_side(torva::UWA_SIDE_RESISTANCE, *st);
    EXPECT_NEAR(st->FS_SEG(1, 1), 0.8944272, 1e-3 * 0.8944272);
    EXPECT_GT(st->FS_SEG(1, 1), 0.8944272);
}

TEST(UwaSand, NoConeResistanceGivesNoFrictionRatherThanNaN) {
    auto st = cpt_pile(2, 40, 0.5, 15.0, 610, 0, 9.0);  // no QC, no table, NBLOW 0
    torva_test::run_side(torva::UWA_SIDE_RESISTANCE, *st);
    EXPECT_EQ(st->FS_SEG(1, 10), 0.0);
    EXPECT_EQ(st->FS_SEG(2, 10), 0.0);
}
