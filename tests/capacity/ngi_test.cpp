#include <gtest/gtest.h>

#include <cmath>

#include "capacity/capacity.h"
#include "cpt_fixture.h"
#include "run_side.h"

using namespace torva;
using torva_test::cpt_pile;
using torva_test::expect_hand;
using torva_test::expect_rel;
using torva_test::make_clay;

namespace {

const double PA_EN = 2.0885546f;

}  // namespace

// Open pile in compression (F_tip 1, F_load 1.3), English, qc = 200 ksf,
// segment 10 from 9 to 10 ft of a 30 ft pile: z/L = 9/30 = 0.3 at both ends.
// Hand values, pa = 2.0885546 ksf:
//   bottom, sigma' = 0.6 ksf: Dr = 0.4 ln(200 / (22 sqrt(0.6 pa))) = 0.837781,
//     F_Dr = 2.1 (Dr - 0.1)^1.7, tau = pa F_Dr (sigma'/pa)^0.25 z/L 1.3 = 0.7467624 ksf
//   top, sigma' = 0.54 ksf, its own Dr = 0.858853: tau = 0.7630175 ksf
TEST(NgiSand, EnglishBothEndsFromConeResistanceInKsf) {
    auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 22, 0.06);  // open pile, compression
    for (int i = 1; i <= 40; ++i) st->QC(i) = 200000;     // psf
    torva_test::run_side(torva::NGI_SIDE_RESISTANCE, *st);
    expect_hand(st->FS_SEG(2, 10), 0.7467624, "bottom");
    expect_hand(st->FS_SEG(1, 10), 0.7630175, "top");
    EXPECT_EQ(st->FS_NGI(1, 10), st->FS_SEG(1, 10));
    EXPECT_EQ(st->FS_NGI(2, 10), st->FS_SEG(2, 10));
    // The first segment starts at the surface: z/L = 0 over the whole segment.
    // Its zero top stress is floored inside the formulas only, so nothing
    // becomes undefined and the prepared stress is left as it was.
    EXPECT_EQ(st->FS_SEG(1, 1), 0.0);
    EXPECT_EQ(st->FS_SEG(2, 1), 0.0);
    EXPECT_EQ(st->SIGV(1, 1), 0.0);
}

// qc = 1 ksf is far below 22 sqrt(sigma' pa): Dr is held at its floor
// 0.200001, F_Dr = 2.1 (0.100001)^1.7 = 0.04190122.
TEST(NgiSand, ConeBelowReferenceHoldsRelativeDensityAtItsFloor) {
    auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 22, 0.06);
    for (int i = 1; i <= 40; ++i) st->QC(i) = 1000;
    torva_test::run_side(torva::NGI_SIDE_RESISTANCE, *st);
    const double f_dr = st->FS_SEG(2, 10) / (PA_EN * std::pow(0.6 / PA_EN, 0.25) * 0.3 * 1.3);
    expect_hand(f_dr, 0.04190122);
}

TEST(NgiSand, TipAndLoadFactors) {
    struct Case {
        double enh_id;
        int closed_end, load_type;
        double factor;  // relative to an open pile in tension
    };
    const Case cases[] = {
        {0, 1, 0, 2.08},  // closed (1.6), compression (1.3)
        {0, 0, 1, 1.6},   // closed, tension
        {22, 1, 0, 1.3},  // a closed pipe with an inner tip diameter counts as open
        {22, 0, 1, 1.0},
    };
    auto base = cpt_pile(1, 40, 1.0, 30.0, 24, 22, 0.06);
    base->LOAD_TYPE = 1;
    for (int i = 1; i <= 40; ++i) base->QC(i) = 200000;
    torva_test::run_side(torva::NGI_SIDE_RESISTANCE, *base);
    for (const auto& c : cases) {
        auto st = cpt_pile(1, 40, 1.0, 30.0, 24, c.enh_id, 0.06);
        st->CLOSED_END = c.closed_end;
        st->LOAD_TYPE = c.load_type;
        for (int i = 1; i <= 40; ++i) st->QC(i) = 200000;
        torva_test::run_side(torva::NGI_SIDE_RESISTANCE, *st);
        for (int k = 1; k <= 2; ++k) expect_hand(st->FS_SEG(k, 10), base->FS_SEG(k, 10) * c.factor);
    }
}

TEST(NgiSand, TimberAndConcreteGetMaterialFactorInBothUnitSystems) {
    for (int nunit : {1, 2}) {
        for (int type : {2, 3}) {
            auto plain = cpt_pile(nunit, 40, 1.0, 30.0, 24, 0, 0.06);
            auto other = cpt_pile(nunit, 40, 1.0, 30.0, 24, 0, 0.06);
            other->PILE_TYPE = type;
            for (int i = 1; i <= 40; ++i) plain->QC(i) = other->QC(i) = 200000;
            torva_test::run_side(torva::NGI_SIDE_RESISTANCE, *plain);
            torva_test::run_side(torva::NGI_SIDE_RESISTANCE, *other);
            expect_hand(other->FS_SEG(1, 10), plain->FS_SEG(1, 10) * 1.2);
            expect_hand(other->FS_SEG(2, 10), plain->FS_SEG(2, 10) * 1.2);
        }
    }
}

// Closed pile in compression (1.6 x 1.3 = 2.08), SI, segment 10 from 4.5 to
// 5 m of a 15 m pile (z/L = 0.3), qc = 1000 kPa below the reference at the
// bottom, 22 sqrt(45 x 100) = 1475.805 kPa: qc is raised to 1.01 times it,
// 1490.563 kPa, and kept for the top. Hand values, pa = 100 kPa:
//   bottom, sigma' = 45: Dr = 0.4 ln 1.01 below the floor 0.20001:
//     tau = 100 x 2.1 x 0.10001^1.7 x 0.45^0.25 x 0.3 x 2.08 = 2.141809 kPa
//   top, sigma' = 5: Dr = 0.4 ln(1490.563 / (22 sqrt 500)) = 0.443425,
//     tau = 100 x 2.1 x 0.343425^1.7 x 0.05^0.25 x 0.3 x 2.08 = 10.07072 kPa
TEST(NgiSand, SiRaisedConeResistanceCarriesToTheSegmentTop) {
    auto st = cpt_pile(2, 40, 0.5, 15.0, 610, 0, 9.0);  // closed, compression
    st->SIGV(1, 10) = 5.0;
    st->SIGV(2, 10) = 45.0;
    st->QC(10) = 1000;  // kPa, below qn at the bottom
    torva_test::run_side(torva::NGI_SIDE_RESISTANCE, *st);
    expect_hand(st->FS_SEG(2, 10), 2.141809, "bottom at the floor");
    expect_hand(st->FS_SEG(1, 10), 10.07072, "top with the raised qc");
}

// The floor of 1e-8 ksf on the surface stress belongs to NGI's side rule
// alone. The methods run after it read the stress as prepared, 0 at the
// ground surface: Fugro-04 and ICP-05 give the values they give when run
// alone (Fugro's tau grows with a power of the stress: no friction at the
// surface, where the floor would give 0.29 ksf), and NGI's own end bearing has no bearing at the surface node
// (Dr = 0.4 ln(qc / 0) is unbounded, 0.8 qc / (1 + Dr^2) = 0).
TEST(NgiSand, EnglishSurfaceStressFloorStaysInsideTheSideRule) {
    const auto pile = [] {
        auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 0, 0.06);  // closed, compression
        for (int i = 1; i <= 40; ++i) st->QC(i) = 200000;     // psf
        return st;
    };
    const SideRoutine after[] = {FUGRO_SIDE_RESISTANCE, ICP_SIDE_RESISTANCE};
    for (auto method : after) {
        auto alone = pile(), st = pile();
        torva_test::run_side(method, *alone);
        torva_test::run_side(torva::NGI_SIDE_RESISTANCE, *st);
        torva_test::run_side(method, *st);
        if (method == FUGRO_SIDE_RESISTANCE) {
            EXPECT_EQ(st->FS_SEG(1, 1), 0.0);
        }
        for (int i = 1; i <= 40; ++i) {
            EXPECT_EQ(st->FS_SEG(1, i), alone->FS_SEG(1, i)) << i;
            EXPECT_EQ(st->FS_SEG(2, i), alone->FS_SEG(2, i)) << i;
        }
    }
    auto st = pile();
    torva_test::run_side(torva::NGI_SIDE_RESISTANCE, *st);
    st->METHOD = 5;
    UNIT_END_BEARING(*st);
    EXPECT_EQ(st->QUNIT(1, 1), 0.0);
    // Below the surface: 0.8 qc / (1 + Dr^2) with Dr = 0.4 ln(200 / (22
    // sqrt(2.1168 x 0.06))) = 1.295611 at the bottom of segment 1: 59.73252 ksf.
    expect_hand(st->QUNIT(2, 1), 59.73252, "bottom of segment 1");
}

// su = 0.125 ksf, sigma' = 0.5 ksf: psi = 0.25, the lower end of the
// interpolated range, where alpha = alpha_1 = 0.32 (PI - 10)^0.3 = 0.32 x
// 20^0.3 = 0.7860659. Lower bound 0.06 sigma' (PI - 12)^0.33 = 0.03 x 18^0.33
// = 0.07786839 ksf. Open pile: F_o = 0.8 + 0.2 sqrt 0.25 = 0.9.
//   closed: tau = 0.7860659 x 0.125 = 0.09825824 ksf
//   open:   tau = 0.9 x 0.09825824 = 0.08843242 ksf
// Plug friction from su_r = 0.05 ksf: alpha su_r F_o < 0.0393, so the lower
// bound 0.07786839 ksf governs in each case.
TEST(NgiClay, PsiQuarterWithPlasticityIndex30) {
    struct Case {
        int nunit;
        double enh_id, tau;
    };
    const Case cases[] = {
        {1, 0, 0.09825824},   // closed
        {1, 22, 0.08843242},  // open, English
        {2, 22, 0.08843242},  // open, SI: the same factor
    };
    for (const auto& c : cases) {
        auto st = cpt_pile(c.nunit, 40, 1.0, 30.0, 24, c.enh_id, 0.06);
        make_clay(*st, 10, 0.125, 0.05, 30, 1);
        st->SIGV(2, 10) = 0.5;  // psi = 0.25 exactly
        torva_test::run_side(torva::NGI_SIDE_RESISTANCE, *st);
        expect_hand(st->FS_SEG(1, 10), c.tau);
        expect_hand(st->FS_SEG(2, 10), c.tau);
        expect_hand(st->FS_NGI(1, 10), 0.07786839);
    }
}

// Closed pile (F_o = 1), bottom stress 0.06 ksf per ft. Hand values:
//   seg 5, su 0.05, sigma' 0.3: psi < 0.25: tau = 0.08 sigma' (PI - 10)^0.3
//     = 0.024 x 30^0.3 = 0.06658059; no alpha or lower bound yet: plug 0
//   seg 10, su 0.3, sigma' 0.6, PI 40: psi = 0.5: alpha_1 = 0.32 x 30^0.3,
//     alpha_2 = 0.5 / 0.5^0.3, alpha = alpha_1 + (0.5 - 0.25)(alpha_2 -
//     alpha_1)/0.75 = 0.7970182; lower bound 0.036 x 28^0.33 = 0.1081097;
//     tau = max(0.1081097, 0.7970182 x 0.3) = 0.2391055
//   seg 11, su 0.05, sigma' 0.66, PI 5 raised to the floor 10.000001 (in
//     single precision 10 + 2^-20): tau = 0.0528 x (2^-20)^0.3 = 0.0528 / 64
//     = 0.000825; plug: max(0.1081097, 0.7970182 x 0.04) = 0.1081097
//   seg 12, su 2, sigma' 0.72: psi = 2.7778 > 1: alpha = 0.5 / 2.7778^0.3
//     = 0.3680110, tau = 0.7360219; plug max(0.1081097, 0.1840055) = 0.1840055
//   seg 13, sigma' 0 floored to 1e-10: alpha = 0.5 / (0.3e10)^0.3,
//     tau = 0.3 alpha = 0.0002152558; plug: the carried lower bound 0.1081097
TEST(NgiClay, PlugFrictionCarriesTheLastAdhesionAndLowerBound) {
    auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 0, 0.06);  // closed: F_o = 1
    make_clay(*st, 5, 0.05, 0.02, 40, 1);    // psi = 0.05/0.3 < 0.25, before any alpha
    make_clay(*st, 10, 0.3, 0.1, 40, 1);     // 0.25 <= psi = 0.5 <= 1
    make_clay(*st, 11, 0.05, 0.04, 5, 1);    // psi < 0.25, PI raised to 10.000001
    make_clay(*st, 12, 2.0, 0.5, 40, 1);     // psi > 1
    make_clay(*st, 13, 0.3, 0.1, 40, 1);
    st->SIGV(2, 13) = 0.0;                   // floored to 1e-10: psi > 1
    torva_test::run_side(torva::NGI_SIDE_RESISTANCE, *st);

    expect_hand(st->FS_SEG(1, 5), 0.06658059, "seg 5");
    EXPECT_EQ(st->FS_NGI(1, 5), 0.0);
    expect_hand(st->FS_SEG(2, 10), 0.2391055, "seg 10");
    expect_hand(st->FS_SEG(2, 11), 0.000825, "seg 11");
    expect_hand(st->FS_NGI(2, 11), 0.1081097, "seg 11 plug");
    expect_hand(st->FS_SEG(2, 12), 0.7360219, "seg 12");
    expect_hand(st->FS_NGI(2, 12), 0.1840055, "seg 12 plug");
    EXPECT_EQ(st->SIGV(2, 13), static_cast<double>(1e-10f));
    expect_hand(st->FS_SEG(1, 13), 0.0002152558, "seg 13");
    expect_hand(st->FS_NGI(1, 13), 0.1081097, "seg 13 plug");
}

// The same open-ended pile in clay, once in English and once in SI units,
// carries the same unit friction after conversion (1 ksf = 47.88 kPa). Hand
// value: su = 1 ksf, sigma' = 0.5 ksf, psi = 2 > 1: alpha = 0.5 / 2^0.3 =
// 0.5 / 1.231144 = 0.406126; F_o = 0.8 + 0.2 sqrt 2 = 1.082843; f = 1.082843
// * 0.406126 * 1 = 0.439771 ksf; plug friction from su_r = 0.4 ksf:
// 0.175908 ksf.
TEST(NgiClay, OpenEndedFactorInBothUnitSystems) {
    auto en = cpt_pile(1, 40, 1.0, 30.0, 24, 22, 0.06);
    auto si = cpt_pile(2, 40, 1.0, 30.0, 609.6, 558.8, 0.06 * 47.88);
    make_clay(*en, 10, 1.0, 0.4, 30, 1);
    make_clay(*si, 10, 47.88, 0.4 * 47.88, 30, 1);
    en->SIGV(2, 10) = 0.5;
    si->SIGV(2, 10) = 0.5 * 47.88;
    torva_test::run_side(torva::NGI_SIDE_RESISTANCE, *en);
    torva_test::run_side(torva::NGI_SIDE_RESISTANCE, *si);
    EXPECT_NEAR(en->FS_SEG(2, 10), 0.439771, 1e-6);
    EXPECT_NEAR(en->FS_NGI(2, 10), 0.175908, 1e-6);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_NEAR(si->FS_SEG(k, 10), en->FS_SEG(k, 10) * 47.88, 1e-9 * si->FS_SEG(k, 10));
        EXPECT_NEAR(si->FS_NGI(k, 10), en->FS_NGI(k, 10) * 47.88, 1e-9 * si->FS_NGI(k, 10));
    }
}
