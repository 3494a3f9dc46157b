#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "capacity/capacity.h"
#include "cpt_fixture.h"
#include "run_side.h"

using namespace torva;
using torva_test::cpt_pile;
using torva_test::expect_hand;
using torva_test::make_clay;

namespace {

const char* WARNING = " WARNING - h/R SHOULD BE GREATER THAN 8.\n";
const char* PI_ERROR = " ERROR - NO DATA FOUND FOR PLASTIC INDEX.\n";

int count(const std::string& text, const std::string& line) {
    int n = 0;
    for (auto p = text.find(line); p != std::string::npos; p = text.find(line, p + 1)) ++n;
    return n;
}

}  // namespace

// English, qc = 200 ksf, phi 35 (delta_f = 30 deg), 24 in pile of 30 ft,
// pa = 2.0885546 ksf, radial displacement 0.02 mm = 0.02/25.4 in. Hand
// values from
//   R* = sqrt((OD^2 - ID_tip^2)/4), h/R* at least 8,
//   sigma'_rc = 0.029 qc (sigma'/pa)^0.13 (h/R*)^-0.38,
//   eta = qc / sqrt(pa sigma'_bottom), G = qc / (0.0203 + 0.00125 eta - 1.216e-6 eta^2),
//   d sigma'_rd = 2 G dr / R,
//   compression: tau = (sigma'_rc + d sigma'_rd) tan 30,
//   tension: tau = (0.8 sigma'_rc + d sigma'_rd) tan 30, times 0.9 for an open pile.
// Segment 10 (top 9 ft, 21 ft = 252 in above the tip; sigma' 0.54 / 0.6 ksf)
// and the bottom of segment 29 (1 ft above the tip: h/R* held at 8; sigma'
// 1.74 ksf).
TEST(IcpSand, EquivalentRadiusLoadAndTipCondition) {
    struct Case {
        double enh_id;
        int load_type;
        double top10, bottom10, near_tip;
    };
    const Case cases[] = {
        {0, 0, 0.9571797, 0.9693599, 1.593594},   // closed, compression: R* = R = 12 in
        {22, 0, 0.6972840, 0.7058799, 1.593594},  // open: R* = 4.795832 in
        {0, 1, 0.7805413, 0.7902854, 1.296828},   // closed, tension
        {22, 1, 0.5153622, 0.5215513, 1.167145},  // open, tension
    };
    for (const auto& c : cases) {
        auto st = cpt_pile(1, 40, 1.0, 30.0, 24, c.enh_id, 0.06);
        st->LOAD_TYPE = c.load_type;
        st->QC(10) = 200000;  // psf
        st->QC(29) = 200000;
        torva_test::run_side(torva::ICP_SIDE_RESISTANCE, *st);
        expect_hand(st->FS_SEG(1, 10), c.top10, "top");
        expect_hand(st->FS_SEG(2, 10), c.bottom10, "bottom");
        expect_hand(st->FS_SEG(2, 29), c.near_tip, "near tip");
        EXPECT_EQ(st->FS_ICP(1, 10), st->FS_SEG(1, 10));
        EXPECT_EQ(st->FS_ICP(2, 29), st->FS_SEG(2, 29));
    }
}

// Clay: tau = 0.8 K_c sigma' tan delta with K_c = (2 - 0.625 log10(su/su_r))
// YSR^0.42 (h/R*)^-0.2, h/R* at least 8. su 1, su_r 0.5, YSR 2, PI 30 (delta
// 20 deg), closed 24 in pile (R* = 12 in): K_c = (2 - 0.625 log10 2) 2^0.42
// 8^-0.2 = 1.811856 x 1.337928 x 0.659754 = 1.599331; tau = 0.8 K_c sigma'
// tan 20:
//   segment 23 (top 22 ft, h/R* = 8): sigma' 1.38: 0.6426482 ksf
//   segment 24 (h/R* = 7, held at 8): sigma' 1.44: 0.6705894 ksf
//   segment 25: bottom 1.5: 0.6985306 ksf; top 1.44: 0.6705894 ksf
TEST(IcpClay, WarningWithinEightRadiiOfTheTipAndEightUsed) {
    auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 0, 0.06);  // closed: R* = R = 12 in
    for (int i = 20; i <= 25; ++i) make_clay(*st, i, 1.0, 0.5, 30, 2);
    std::ostringstream report;
    st->REPORT = &report;
    torva_test::run_side(torva::ICP_SIDE_RESISTANCE, *st);
    // Tops at 22 ft (h/R* = 8, no warning), 23 and 24 ft (warning each).
    EXPECT_EQ(report.str(), std::string(WARNING) + WARNING);
    expect_hand(st->FS_SEG(2, 23), 0.6426482);
    expect_hand(st->FS_SEG(2, 24), 0.6705894);
    expect_hand(st->FS_SEG(2, 25), 0.6985306);
    expect_hand(st->FS_SEG(1, 25), 0.6705894);  // top uses the top stress
    EXPECT_EQ(st->FS_ICP(1, 25), st->FS_SEG(1, 25));
}

// The interface angle of clay is read from the published chart against the
// plasticity index (34 deg at 0, 30.5 between 29 at 10 and 32 at 5, 14.95
// between 15.2 at 45 and 14.7 at 50, 8.5 from 80 on). Segment 5 (top 4 ft,
// h/R* = 26), sigma' 0.3 ksf, su 1, su_r 0.5, YSR 2:
// tau = 0.8 x (2 - 0.625 log10 2) 2^0.42 26^-0.2 x 0.3 tan delta.
TEST(IcpClay, InterfaceAngleFromPlasticityIndex) {
    struct Case {
        double pi, tau;
        int errors;
    };
    const Case cases[] = {
        {7.5, 0.1786164, 0},  // 30.5 deg
        {100, 0.04531810, 0}, // 8.5 deg
        {80, 0.04531810, 0},
        {0, 0.2045316, 0},    // 34 deg
        {47.5, 0.08096682, 0},  // 14.95 deg
        {-1, 0.2045316, 1},   // no data: 34 deg and a message
    };
    for (const auto& c : cases) {
        auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 0, 0.06);
        make_clay(*st, 5, 1.0, 0.5, c.pi, 2);
        std::ostringstream report;
        st->REPORT = &report;
        torva_test::run_side(torva::ICP_SIDE_RESISTANCE, *st);
        expect_hand(st->FS_SEG(2, 5), c.tau, "PI");
        EXPECT_EQ(count(report.str(), PI_ERROR), c.errors) << c.pi;
    }
}

// Normally consolidated (YSR 1) insensitive (su = su_r) clay, SI: K_c =
// 2 (h/R*)^-0.2 with h/R* = 13000 / 305 = 42.62295: K_c = 0.9442811; PI 20
// (delta 24.5 deg), sigma' 22.5 kPa: tau = 0.8 x 0.9442811 x 22.5 x tan 24.5
// = 7.746006 kPa.
TEST(IcpClay, NormallyConsolidatedUnsensitiveClay) {
    auto st = cpt_pile(2, 40, 0.5, 15.0, 610, 0, 9.0);
    make_clay(*st, 5, 40, 40, 20, 1);  // YSR 1, su = sur
    st->SIGV(2, 7) = 0;
    make_clay(*st, 7, 40, 40, 20, 1);
    torva_test::run_side(torva::ICP_SIDE_RESISTANCE, *st);
    expect_hand(st->FS_SEG(2, 5), 7.746006);
    // A zero bottom stress is floored and stored back.
    EXPECT_EQ(st->SIGV(2, 7), static_cast<double>(1e-10f));
}

TEST(CptClay, FugroAndUwaShareTheIcpRuleAndItsMessages) {
    std::string reports[3];
    double fs[3][2];
    SideRoutine routines[3] = {ICP_SIDE_RESISTANCE, FUGRO_SIDE_RESISTANCE, UWA_SIDE_RESISTANCE};
    for (int m = 0; m < 3; ++m) {
        auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 22, 0.06);
        make_clay(*st, 12, 1.0, 0.4, -5, 1.5);
        make_clay(*st, 29, 1.0, 0.4, 35, 1.5);
        std::ostringstream report;
        st->REPORT = &report;
        torva_test::run_side(routines[m], *st);
        reports[m] = report.str();
        fs[m][0] = st->FS_SEG(2, 12);
        fs[m][1] = st->FS_SEG(2, 29);
        EXPECT_EQ(count(reports[m], PI_ERROR), 1);
        EXPECT_EQ(count(reports[m], WARNING), 1);
    }
    for (int m = 1; m < 3; ++m) {
        EXPECT_EQ(reports[m], reports[0]);
        EXPECT_EQ(fs[m][0], fs[0][0]);
        EXPECT_EQ(fs[m][1], fs[0][1]);
    }
}

// Without a remolded (or an undisturbed) strength the clay is taken as
// insensitive: the segment carries what the same clay with su = sur carries,
// in the three methods that share the rule, and the cumulative side
// resistance stays a number. Hand value for segment 12 (top 11 ft, 19 ft =
// 228 in above the tip; open 24/22 in pile, R* = sqrt((576 - 484)/4) =
// 4.7958 in, h/R* = 47.541; YSR 1.5; PI 30 -> delta 20; bottom stress
// 0.06 * 12 = 0.72 ksf): K_c = 2 * 1.5^0.42 * 47.541^-0.2 = 2 * 1.18565 *
// 0.46194 = 1.09540; tau = 0.8 * 1.09540 * 0.72 * tan 20 = 0.229648 ksf.
TEST(CptClay, MissingStrengthIsTakenAsInsensitiveClay) {
    struct Case {
        double su, sur, ysr;
    };
    const Case cases[] = {{1.0, 0.0, 1.5}, {1.0, 0.0, 0.0}, {0.0, 0.5, 1.5}, {0.0, 0.0, 1.5}};
    SideRoutine routines[3] = {ICP_SIDE_RESISTANCE, FUGRO_SIDE_RESISTANCE, UWA_SIDE_RESISTANCE};
    const int slots[3] = {7, 8, 9};
    for (const auto& c : cases) {
        for (int m = 0; m < 3; ++m) {
            auto run = [&](double su, double sur) {
                auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 22, 0.06);
                for (int i = 1; i <= 40; ++i) st->QC(i) = 150000;
                make_clay(*st, 1, su, sur, 30, c.ysr);  // zero stress at its top
                make_clay(*st, 12, su, sur, 30, c.ysr);
                make_clay(*st, 13, 1.0, 0.5, 30, 1.5);  // a regular clay below
                torva_test::run_side(routines[m], *st);
                return st;
            };
            auto st = run(c.su, c.sur);
            auto insensitive = run(0.7, 0.7);
            for (int i : {1, 12})
                for (int k = 1; k <= 2; ++k)
                    EXPECT_EQ(st->FS_SEG(k, i), insensitive->FS_SEG(k, i)) << c.su << " " << c.sur << " m" << m;
            if (c.ysr > 0) EXPECT_NEAR(st->FS_SEG(2, 12), 0.229648, 1e-6) << c.su << " " << c.sur << " m" << m;
            else EXPECT_EQ(st->FS_SEG(2, 12), 0.0);
            EXPECT_GT(st->FS_SEG(2, 13), 0.0);
            EXPECT_TRUE(std::isfinite(st->QS_REC(31, slots[m])));
            EXPECT_GT(st->QS_REC(31, slots[m]), 0.0);
        }
    }
}
