#include <gtest/gtest.h>

#include <cmath>

#include "capacity/capacity.h"
#include "cpt_fixture.h"

using namespace torva;
using torva_test::cpt_pile;
using torva_test::expect_rel;
using torva_test::w;

namespace {

const double PA_EN = 2.0885546f;

}  // namespace

TEST(FugroSand, CompressionIsContinuousAtFourRadiiAndFallsOffBelow) {
    // Closed 24 in pile, 30 ft embedded: R* = 12 in; segment tops at 20, 26
    // and 27 ft are 10, 4 and 3 radii above the tip.
    auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 0, 0.06);
    for (int i = 1; i <= 40; ++i) st->QC(i) = 200000;
    FUGRO_SIDE_RESISTANCE(*st);
    auto base = [](double sig, double r_h) {
        return 0.08f * 200.0 * std::pow(sig / PA_EN, 0.05f) * std::pow(r_h, -0.9f);
    };
    expect_rel(st->FS_SEG(1, 21), base(1.2, 10), "r_h 10");
    expect_rel(st->FS_SEG(1, 27), base(1.56, 4), "r_h 4");
    expect_rel(st->FS_SEG(1, 27), base(1.56, 4) * 48 / (4 * 12.0), "r_h 4, near-tip form");
    // Within four radii the distance term holds at r_h = 4 and the friction
    // falls linearly: at r_h 3, 16 * (1.68/2.0885546)^0.05 * 4^-0.9 * 36/48
    // = 16 * 0.989175 * 0.287175 * 0.75 = 3.408791 ksf.
    EXPECT_NEAR(st->FS_SEG(2, 28), 3.408791, 1e-6);
    expect_rel(st->FS_SEG(2, 28), base(1.68, 4) * 36 / 48, "r_h 3");
    EXPECT_EQ(st->FS_FUGRO(2, 28), st->FS_SEG(2, 28));
    // Open pile: R* = R sqrt(1 - (ID/OD)^2).
    auto open = cpt_pile(1, 40, 1.0, 30.0, 24, 12, 0.06);
    open->QC(21) = 200000;
    FUGRO_SIDE_RESISTANCE(*open);
    expect_rel(open->FS_SEG(1, 21), base(1.2, 120 / (12 * std::sqrt(1 - 0.25))), "open");
}

TEST(FugroSand, TensionNearTheTipHoldsAtFourRadiiForAnyTip) {
    for (double enh_id : {0.0, 22.0}) {
        auto st = cpt_pile(1, 40, 1.0, 30.0, 24, enh_id, 0.06);
        st->LOAD_TYPE = 1;
        for (int i = 1; i <= 40; ++i) st->QC(i) = 200000;
        FUGRO_SIDE_RESISTANCE(*st);
        for (int i : {30, 31}) {  // 1 ft above the tip, and below it (h floored)
            for (int k = 1; k <= 2; ++k)
                expect_rel(st->FS_SEG(k, i),
                           0.045f * 200.0 * std::pow(st->SIGV(k, i) / PA_EN, 0.15f) * std::pow(4.0, -0.85f));
        }
        // Compression falls linearly to zero at the tip instead.
        st->LOAD_TYPE = 0;
        FUGRO_SIDE_RESISTANCE(*st);
        const double r_star = 12 * std::sqrt(1 - (enh_id / 24) * (enh_id / 24));
        const double h = w(1e-5f);
        expect_rel(st->FS_SEG(1, 31), 0.08f * 200.0 * std::pow(1.8 / PA_EN, 0.05f) * std::pow(4.0, -0.9f) * h /
                                          (4 * r_star));
    }
}

namespace {

// UWA-05 sand, SI: unit side resistance at one end.
double uwa_sand(double qc, double sig, double h, double d, double a_r, bool tension, double phi) {
    const double h_d = std::max(h / d, 2.0);
    const double sig_rc = 0.03f * qc * std::pow(a_r, 0.3f) * std::pow(h_d, -0.5f);
    const double q1 = (qc / 100) / std::sqrt(std::max(sig / 100, w(1e-7f)));
    const double g = 185 * qc / std::pow(q1, 0.75f);
    double sig_f = sig_rc + g * w(0.08f) / d;
    if (tension) sig_f = sig_f * 0.75f;
    return sig_f * std::tan((phi - 5) / 57.2958f);
}

}  // namespace

TEST(UwaSand, AreaRatioFromTheInnerDiameter) {
    struct Case {
        double od, d_i, a_r;
    };
    const Case cases[] = {
        {610, 0, 1.0},                                                     // closed: IFR 0
        {2000, 1600, 1 - 0.64},                                            // D_i >= 1.5 m: IFR 1
        {1200, 1000, 1 - std::pow(1000 * w(0.001f) / w(1.5f), w(0.2f)) * ((1000.0 / 1200) * (1000.0 / 1200))},
    };
    for (const auto& c : cases) {
        auto st = cpt_pile(2, 40, 0.5, 15.0, c.od, c.d_i, 9.0);
        st->QC(10) = 15000;  // kPa
        UWA_SIDE_RESISTANCE(*st);
        const double h = (15.0 - 4.5) * 1000;
        expect_rel(st->FS_SEG(1, 10), uwa_sand(15000, 40.5, h, c.od, c.a_r, false, 35), "top");
        expect_rel(st->FS_SEG(2, 10), uwa_sand(15000, 45, h, c.od, c.a_r, false, 35), "bottom");
        EXPECT_EQ(st->FS_UWA(2, 10), st->FS_SEG(2, 10));
    }
}

TEST(UwaSand, NearTheTipHeightOverDiameterIsHeldAtTwo) {
    auto st = cpt_pile(2, 40, 0.5, 15.0, 610, 0, 9.0);
    st->QC(29) = 15000;  // top at 14 m: 1 m above the tip, h/D = 1.64
    st->QC(32) = 15000;  // the segment just below the tip
    st->ZOUT(32) = 15.5;  // as the previous integration leaves it
    UWA_SIDE_RESISTANCE(*st);
    expect_rel(st->FS_SEG(2, 29), uwa_sand(15000, 130.5, 2 * 610, 610, 1.0, false, 35));
    expect_rel(st->FS_SEG(2, 32), uwa_sand(15000, 144.0, 2 * 610, 610, 1.0, false, 35));
}

TEST(UwaSand, TensionTakesThreeQuartersAtBothEnds) {
    auto comp = cpt_pile(2, 40, 0.5, 15.0, 610, 500, 9.0);
    auto tens = cpt_pile(2, 40, 0.5, 15.0, 610, 500, 9.0);
    tens->LOAD_TYPE = 1;
    comp->QC(10) = tens->QC(10) = 15000;
    UWA_SIDE_RESISTANCE(*comp);
    UWA_SIDE_RESISTANCE(*tens);
    for (int k = 1; k <= 2; ++k) expect_rel(tens->FS_SEG(k, 10), comp->FS_SEG(k, 10) * 0.75f);
}

TEST(UwaSand, EnglishConeValuesAndSurfaceStress) {
    auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 0, 0.06);
    st->QC(1) = 200000;  // psf
    UWA_SIDE_RESISTANCE(*st);
    // At the surface G almost vanishes: tau is close to the radial stress alone.
    const double sig_rc = 0.03f * 200.0 * std::pow(30.0 * 12 / 24, -0.5f);
    const double tan_d = std::tan(30 / w(57.2958f));
    EXPECT_NEAR(st->FS_SEG(1, 1), sig_rc * tan_d, 1e-3 * sig_rc * tan_d);
    EXPECT_GT(st->FS_SEG(1, 1), sig_rc * tan_d);
}

TEST(UwaSand, NoConeResistanceGivesNoFrictionRatherThanNaN) {
    auto st = cpt_pile(2, 40, 0.5, 15.0, 610, 0, 9.0);  // no QC, no table, NBLOW 0
    UWA_SIDE_RESISTANCE(*st);
    EXPECT_EQ(st->FS_SEG(1, 10), 0.0);
    EXPECT_EQ(st->FS_SEG(2, 10), 0.0);
}
