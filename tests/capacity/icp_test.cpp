#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "capacity/capacity.h"
#include "cpt_fixture.h"

using namespace torva;
using torva_test::cpt_pile;
using torva_test::expect_rel;
using torva_test::make_clay;
using torva_test::w;

namespace {

const double PA_EN = 2.0885546f;
const char* WARNING = " WARNING - h/R SHOULD BE GREATER THAN 8.\n";
const char* PI_ERROR = " ERROR - NO DATA FOUND FOR PLASTIC INDEX.\n";

int count(const std::string& text, const std::string& line) {
    int n = 0;
    for (auto p = text.find(line); p != std::string::npos; p = text.find(line, p + 1)) ++n;
    return n;
}

// Sand, English units: unit side resistance at one end of a segment whose
// top is h inches above the tip.
double icp_sand(double qc, double sig, double sig_b, double h, double od, double enh_id, bool tension, bool open,
                double phi) {
    const double r = od / 2, r_star = std::sqrt((od * od - enh_id * enh_id) / 4);
    const double h_r = std::max(8.0, h / r_star);
    const double eta = qc / std::sqrt(PA_EN * sig_b);
    const double g = qc / (0.0203f + 0.00125f * eta - 1.216e-6f * (eta * eta));
    const double dsig = 2 * g * w(0.0007874016f) / r;
    const double sig_rc = 0.029f * qc * std::pow(sig / PA_EN, 0.13f) * std::pow(h_r, -0.38f);
    double sig_f = tension ? 0.8f * sig_rc + dsig : sig_rc + dsig;
    if (tension && open) sig_f = sig_f * 0.9f;
    return sig_f * std::tan((phi - 5) / 57.2958f);
}

// Clay: unit side resistance at the bottom of a segment with stress sig_b.
double icp_clay(double su, double sur, double ysr, double h_r, double sig_b, double delta) {
    const double k_c = (2 - 0.625f * std::log10(su / sur)) * std::pow(ysr, 0.42f) * std::pow(h_r, -0.2f);
    return 0.8f * k_c * sig_b * std::tan(delta / 57.2958f);
}

}  // namespace

TEST(IcpSand, EquivalentRadiusLoadAndTipCondition) {
    struct Case {
        double enh_id;
        int load_type;
    };
    // Closed (R* = R), open, each in compression and tension.
    const Case cases[] = {{0, 0}, {22, 0}, {0, 1}, {22, 1}};
    for (const auto& c : cases) {
        auto st = cpt_pile(1, 40, 1.0, 30.0, 24, c.enh_id, 0.06);
        st->LOAD_TYPE = c.load_type;
        st->QC(10) = 200000;  // psf
        st->QC(29) = 200000;
        ICP_SIDE_RESISTANCE(*st);
        const bool tension = c.load_type == 1, open = c.enh_id > 0;
        // Segment 10: 21 ft above the tip; segment 29: within 8 R* of it.
        expect_rel(st->FS_SEG(1, 10), icp_sand(200, 0.54, 0.6, 21 * 12, 24, c.enh_id, tension, open, 35), "top");
        expect_rel(st->FS_SEG(2, 10), icp_sand(200, 0.6, 0.6, 21 * 12, 24, c.enh_id, tension, open, 35), "bottom");
        expect_rel(st->FS_SEG(2, 29), icp_sand(200, 1.74, 1.74, 12, 24, c.enh_id, tension, open, 35), "near tip");
        EXPECT_EQ(st->FS_ICP(1, 10), st->FS_SEG(1, 10));
        EXPECT_EQ(st->FS_ICP(2, 29), st->FS_SEG(2, 29));
    }
}

TEST(IcpClay, WarningWithinEightRadiiOfTheTipAndEightUsed) {
    auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 0, 0.06);  // closed: R* = R = 12 in
    for (int i = 20; i <= 25; ++i) make_clay(*st, i, 1.0, 0.5, 30, 2);
    std::ostringstream report;
    st->REPORT = &report;
    ICP_SIDE_RESISTANCE(*st);
    // Tops at 22 ft (h/R* = 8, no warning), 23 and 24 ft (warning each).
    EXPECT_EQ(report.str(), std::string(WARNING) + WARNING);
    expect_rel(st->FS_SEG(2, 23), icp_clay(1.0, 0.5, 2, 96.0 / 12, 1.38, 20));
    expect_rel(st->FS_SEG(2, 24), icp_clay(1.0, 0.5, 2, 8, 1.44, 20));
    expect_rel(st->FS_SEG(2, 25), icp_clay(1.0, 0.5, 2, 8, 1.5, 20));
    expect_rel(st->FS_SEG(1, 25), icp_clay(1.0, 0.5, 2, 8, 1.44, 20));  // top uses the top stress
    EXPECT_EQ(st->FS_ICP(1, 25), st->FS_SEG(1, 25));
}

TEST(IcpClay, InterfaceAngleFromPlasticityIndex) {
    struct Case {
        double pi, delta;
        int errors;
    };
    const Case cases[] = {{7.5, 30.5, 0}, {100, w(8.5f), 0}, {80, w(8.5f), 0}, {0, 34, 0},
                          {47.5, w(14.7f) - (50 - 47.5) * (w(14.7f) - w(15.2f)) / 5, 0}, {-1, 34, 1}};
    for (const auto& c : cases) {
        auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 0, 0.06);
        make_clay(*st, 5, 1.0, 0.5, c.pi, 2);
        std::ostringstream report;
        st->REPORT = &report;
        ICP_SIDE_RESISTANCE(*st);
        expect_rel(st->FS_SEG(2, 5), icp_clay(1.0, 0.5, 2, 26 * 12.0 / 12, 0.3, c.delta), "PI");
        EXPECT_EQ(count(report.str(), PI_ERROR), c.errors) << c.pi;
    }
}

TEST(IcpClay, NormallyConsolidatedUnsensitiveClay) {
    auto st = cpt_pile(2, 40, 0.5, 15.0, 610, 0, 9.0);
    make_clay(*st, 5, 40, 40, 20, 1);  // YSR 1, su = sur
    st->SIGV(2, 7) = 0;
    make_clay(*st, 7, 40, 40, 20, 1);
    ICP_SIDE_RESISTANCE(*st);
    const double h_r = (15.0 - 2.0) * 1000 / 305;
    const double k_c = 2 * std::pow(h_r, -0.2f);
    expect_rel(st->FS_SEG(2, 5) / (0.8f * 22.5 * std::tan(w(24.5f) / 57.2958f)), k_c);
    // A zero bottom stress is floored and stored back.
    EXPECT_EQ(st->SIGV(2, 7), static_cast<double>(1e-10f));
}

TEST(CptClay, FugroAndUwaShareTheIcpRuleAndItsMessages) {
    std::string reports[3];
    double fs[3][2];
    void (*routines[3])(AnalysisState&) = {ICP_SIDE_RESISTANCE, FUGRO_SIDE_RESISTANCE, UWA_SIDE_RESISTANCE};
    for (int m = 0; m < 3; ++m) {
        auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 22, 0.06);
        make_clay(*st, 12, 1.0, 0.4, -5, 1.5);
        make_clay(*st, 29, 1.0, 0.4, 35, 1.5);
        std::ostringstream report;
        st->REPORT = &report;
        routines[m](*st);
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
    void (*routines[3])(AnalysisState&) = {ICP_SIDE_RESISTANCE, FUGRO_SIDE_RESISTANCE, UWA_SIDE_RESISTANCE};
    const int slots[3] = {7, 8, 9};
    for (const auto& c : cases) {
        for (int m = 0; m < 3; ++m) {
            auto run = [&](double su, double sur) {
                auto st = cpt_pile(1, 40, 1.0, 30.0, 24, 22, 0.06);
                for (int i = 1; i <= 40; ++i) st->QC(i) = 150000;
                make_clay(*st, 1, su, sur, 30, c.ysr);  // zero stress at its top
                make_clay(*st, 12, su, sur, 30, c.ysr);
                make_clay(*st, 13, 1.0, 0.5, 30, 1.5);  // a regular clay below
                routines[m](*st);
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
