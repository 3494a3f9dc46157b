#include <gtest/gtest.h>

#include <cmath>

#include "capacity/capacity.h"
#include "cpt_fixture.h"

using namespace torva;
using torva_test::cpt_pile;
using torva_test::expect_rel;
using torva_test::make_clay;
using torva_test::w;

namespace {

const double PA_EN = 2.0885546f;

// Sand: unit side resistance at one end from cone resistance qc (ksf or kPa)
// and stress sig, with the Dr floor of the unit system.
double ngi_sand(double pa, double qc, double sig, double z_l, double factors, double dr_floor) {
    double dr = 0.4f * std::log(qc / (22 * std::sqrt(sig * pa)));
    if (dr < dr_floor) dr = dr_floor;
    const double f_dr = 2.1f * std::pow(dr - 0.1f, 1.7f);
    return pa * f_dr * std::pow(sig / pa, 0.25f) * z_l * factors;
}

}  // namespace

TEST(NgiSand, EnglishBothEndsFromConeResistanceInKsf) {
    auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 22, 0.06);  // open pile, compression
    for (int i = 1; i <= 40; ++i) st->QC(i) = 200000;     // psf
    NGI_SIDE_RESISTANCE(*st);
    const double z_l = 9.0 / 30.0;  // top of segment 10, used at both ends
    expect_rel(st->FS_SEG(2, 10), ngi_sand(PA_EN, 200, 0.6, z_l, 1.3f, 0.200001f), "bottom");
    expect_rel(st->FS_SEG(1, 10), ngi_sand(PA_EN, 200, 0.54, z_l, 1.3f, 0.200001f), "top");
    EXPECT_EQ(st->FS_NGI(1, 10), st->FS_SEG(1, 10));
    EXPECT_EQ(st->FS_NGI(2, 10), st->FS_SEG(2, 10));
    // The first segment starts at the surface: z/L = 0 over the whole segment,
    // and its zero top stress is floored so that nothing becomes undefined.
    EXPECT_EQ(st->FS_SEG(1, 1), 0.0);
    EXPECT_EQ(st->FS_SEG(2, 1), 0.0);
    EXPECT_EQ(st->SIGV(1, 1), static_cast<double>(1e-8f));
}

TEST(NgiSand, ConeBelowReferenceHoldsRelativeDensityAtItsFloor) {
    auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 22, 0.06);
    for (int i = 1; i <= 40; ++i) st->QC(i) = 1000;  // 1 ksf, far below 22 sqrt(sigma pa)
    NGI_SIDE_RESISTANCE(*st);
    const double z_l = 9.0 / 30.0;
    const double f_dr = st->FS_SEG(2, 10) / (PA_EN * std::pow(0.6 / PA_EN, 0.25f) * z_l * 1.3f);
    EXPECT_NEAR(f_dr, 0.042, 0.0005);
    expect_rel(f_dr, 2.1f * std::pow(w(0.200001f) - 0.1f, 1.7f));
}

TEST(NgiSand, TipAndLoadFactors) {
    struct Case {
        double enh_id;
        int closed_end, load_type;
        double factor;  // relative to an open pile in tension
    };
    const Case cases[] = {
        {0, 1, 0, w(1.6f) * w(1.3f)},  // closed, compression: 2.08
        {0, 0, 1, 1.6f},         // closed, tension
        {22, 1, 0, 1.3f},        // a closed pipe with an inner tip diameter counts as open
        {22, 0, 1, 1.0},
    };
    auto base = cpt_pile(1, 40, 1.0, 30.0, 24, 22, 0.06);
    base->LOAD_TYPE = 1;
    for (int i = 1; i <= 40; ++i) base->QC(i) = 200000;
    NGI_SIDE_RESISTANCE(*base);
    for (const auto& c : cases) {
        auto st = cpt_pile(1, 40, 1.0, 30.0, 24, c.enh_id, 0.06);
        st->CLOSED_END = c.closed_end;
        st->LOAD_TYPE = c.load_type;
        for (int i = 1; i <= 40; ++i) st->QC(i) = 200000;
        NGI_SIDE_RESISTANCE(*st);
        for (int k = 1; k <= 2; ++k) expect_rel(st->FS_SEG(k, 10), base->FS_SEG(k, 10) * c.factor);
    }
    EXPECT_NEAR(w(1.6f) * w(1.3f), 2.08, 1e-6);
}

TEST(NgiSand, TimberAndConcreteGetMaterialFactorInBothUnitSystems) {
    for (int nunit : {1, 2}) {
        for (int type : {2, 3}) {
            auto plain = cpt_pile(nunit, 40, 1.0, 30.0, 24, 0, 0.06);
            auto other = cpt_pile(nunit, 40, 1.0, 30.0, 24, 0, 0.06);
            other->PILE_TYPE = type;
            for (int i = 1; i <= 40; ++i) plain->QC(i) = other->QC(i) = 200000;
            NGI_SIDE_RESISTANCE(*plain);
            NGI_SIDE_RESISTANCE(*other);
            expect_rel(other->FS_SEG(1, 10), plain->FS_SEG(1, 10) * 1.2f);
            expect_rel(other->FS_SEG(2, 10), plain->FS_SEG(2, 10) * 1.2f);
        }
    }
}

TEST(NgiSand, SiRaisedConeResistanceCarriesToTheSegmentTop) {
    auto st = cpt_pile(2, 40, 0.5, 15.0, 610, 0, 9.0);  // closed, compression
    st->SIGV(1, 10) = 5.0;
    st->SIGV(2, 10) = 45.0;
    st->QC(10) = 1000;  // kPa, below qn at the bottom
    NGI_SIDE_RESISTANCE(*st);
    const double z_l = 4.5 / 15.0, factors = w(1.6f) * w(1.3f);
    const double qn_bot = 22 * std::sqrt(45.0 * 100);
    const double qc = 1.01f * qn_bot;
    expect_rel(st->FS_SEG(2, 10), ngi_sand(100, qc, 45.0, z_l, factors, 0.20001f), "bottom at the floor");
    expect_rel(st->FS_SEG(1, 10), ngi_sand(100, qc, 5.0, z_l, factors, 0.20001f), "top with the raised qc");
    EXPECT_GT(0.4f * std::log(qc / (22 * std::sqrt(5.0 * 100))), 0.4);  // well above the floor
}

TEST(NgiClay, PsiQuarterWithPlasticityIndex30) {
    struct Case {
        int nunit;
        double enh_id, f_o;
    };
    const Case cases[] = {
        {1, 0, 1.0},                              // closed
        {1, 22, 0.8f + 0.2f * std::sqrt(0.25)},   // open, English: 0.9
        {2, 22, 0.8f + 0.2f * std::sqrt(0.25)},   // open, SI: the same factor
    };
    for (const auto& c : cases) {
        auto st = cpt_pile(c.nunit, 40, 1.0, 30.0, 24, c.enh_id, 0.06);
        make_clay(*st, 10, 0.125, 0.05, 30, 1);
        st->SIGV(2, 10) = 0.5;  // psi = 0.25 exactly
        NGI_SIDE_RESISTANCE(*st);
        const double alpha_1 = 0.32f * std::pow(20.0, 0.3f);
        const double alpha_2 = 0.5f / std::pow(0.25, 0.3f);
        EXPECT_NEAR(alpha_1, 0.786, 5e-4);
        EXPECT_NEAR(alpha_2, 0.758, 5e-4);
        const double f_min = 0.06f * 0.5 * std::pow(18.0, 0.33f);
        const double f = std::max(f_min, c.f_o * alpha_1 * 0.125);
        expect_rel(st->FS_SEG(1, 10), f);
        expect_rel(st->FS_SEG(2, 10), f);
        expect_rel(st->FS_NGI(1, 10), std::max(f_min, c.f_o * alpha_1 * 0.05));
    }
}

TEST(NgiClay, PlugFrictionCarriesTheLastAdhesionAndLowerBound) {
    auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 0, 0.06);  // closed: F_o = 1
    make_clay(*st, 5, 0.05, 0.02, 40, 1);    // psi = 0.05/0.3 < 0.25, before any alpha
    make_clay(*st, 10, 0.3, 0.1, 40, 1);     // 0.25 <= psi = 0.5 <= 1
    make_clay(*st, 11, 0.05, 0.04, 5, 1);    // psi < 0.25, PI raised to 10.000001
    make_clay(*st, 12, 2.0, 0.5, 40, 1);     // psi > 1
    make_clay(*st, 13, 0.3, 0.1, 40, 1);
    st->SIGV(2, 13) = 0.0;                   // floored to 1e-10: psi > 1
    NGI_SIDE_RESISTANCE(*st);

    // First clay segment: no adhesion factor or lower bound yet.
    expect_rel(st->FS_SEG(1, 5), 0.08f * 0.3 * std::pow(40 - 10.0, 0.3f));
    EXPECT_EQ(st->FS_NGI(1, 5), 0.0);

    const double f_min = 0.06f * 0.6 * std::pow(40 - 12.0, 0.33f);
    const double a1 = 0.32f * std::pow(40 - 10.0, 0.3f), a2 = 0.5f / std::pow(0.5, 0.3f);
    const double alpha = a1 + (0.5 - 0.25f) * (a2 - a1) / 0.75f;
    expect_rel(st->FS_SEG(2, 10), std::max(f_min, alpha * 0.3));

    expect_rel(st->FS_SEG(2, 11), 0.08f * 0.66 * std::pow(static_cast<double>(10.000001f) - 10, 0.3f));
    expect_rel(st->FS_NGI(2, 11), std::max(f_min, alpha * 0.04));

    const double alpha_12 = 0.5f / std::pow(2.0 / 0.72, 0.3f);
    expect_rel(st->FS_SEG(2, 12), alpha_12 * 2.0);
    expect_rel(st->FS_NGI(2, 12), std::max(f_min, alpha_12 * 0.5));

    EXPECT_EQ(st->SIGV(2, 13), static_cast<double>(1e-10f));
    const double alpha_13 = 0.5f / std::pow(0.3 / static_cast<double>(1e-10f), 0.3f);
    expect_rel(st->FS_SEG(1, 13), alpha_13 * 0.3);
    expect_rel(st->FS_NGI(1, 13), std::max(f_min, alpha_13 * 0.1));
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
    NGI_SIDE_RESISTANCE(*en);
    NGI_SIDE_RESISTANCE(*si);
    EXPECT_NEAR(en->FS_SEG(2, 10), 0.439771, 1e-6);
    EXPECT_NEAR(en->FS_NGI(2, 10), 0.175908, 1e-6);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_NEAR(si->FS_SEG(k, 10), en->FS_SEG(k, 10) * 47.88, 1e-9 * si->FS_SEG(k, 10));
        EXPECT_NEAR(si->FS_NGI(k, 10), en->FS_NGI(k, 10) * 47.88, 1e-9 * si->FS_NGI(k, 10));
    }
}
