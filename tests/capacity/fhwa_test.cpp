#include "capacity/fhwa.h"

#include <gtest/gtest.h>

#include <cmath>

#include "capacity/capacity.h"
#include "test_util.h"
#include "run_side.h"

using namespace torva;

namespace {

// English closed pile of 12 in (D = 1 ft), equal segments of thickness dz from
// the surface, sand of phi 30 with 100 pcf, no friction limit, LRFD factors 1,
// one soil interval from 0 to 1000 ft.
std::unique_ptr<AnalysisState> profile(int nseg, double dz, double l_emb) {
    auto st = torva_test::fresh_state();
    st->NUNIT = 1;
    st->OD = 12;
    st->ID = 0;
    st->ENH_ID = 0;
    st->ENH_LEN = 0;
    st->PILE_TYPE = 1;
    st->DZ = dz;
    st->DZV = dz;
    st->L_EMB = l_emb;
    st->NSEG = nseg;
    st->NSOIL = 2;
    st->SOIL_Z(1) = 0;
    st->SOIL_Z(2) = 1000;
    for (int j = 1; j <= nseg; ++j) {
        st->ZTOP(j) = (j - 1) * dz;
        st->ZBOT(j) = j * dz;
        st->SEG_LEN(j) = dz;
        st->STYPE(j) = 1.0;
        st->PHI(j) = 30;
        st->FMAX(j) = 9999999;
        st->LRFD_F(j) = 1.0;
        st->SIGV(1, j) = 0.1 * st->ZTOP(j);
        st->SIGV(2, j) = 0.1 * st->ZBOT(j);
    }
    return st;
}

// Clay of undrained and remolded strength su throughout, adhesion chart forced.
void make_clay(AnalysisState& st, double su, int chart) {
    for (int j = 1; j <= st.NSEG; ++j) {
        st.STYPE(j) = 2.0;
        st.SU(j) = su;
        st.SUR(j) = su;
        st.TZ_P17B(j) = chart;
    }
}

}  // namespace

TEST(FhwaCharts, DeltaRatioAtAndBetweenPoints) {
    struct Case {
        double V;
        int type;
        double want;
    } cases[] = {
        {1.0, 5, 1.053},    // uniform taper: delta exceeds phi
        {0.05, 1, 0.342},   // below the first row
        {0.08, 6, 0.727},   //
        {0.09, 6, 0.737},   // halfway between the first two rows
        {0.46, 1, 0.443},   // halfway between 0.4 and 0.52
        {2.5, 6, 0.98},     // beyond the last row
        {1.9, 7, 1.062},
    };
    for (const Case& c : cases) EXPECT_NEAR(FHWA_DELTA_RATIO(c.V, c.type), c.want, 1e-6) << c.V << " " << c.type;
}

TEST(FhwaCharts, CorrectionFactorInterpolatesInBothArguments) {
    struct Case {
        double ratio, phi, want;
    } cases[] = {
        {1.0, 30, 1.0},   {0.2, 14, 0.83},  {0.1, 10, 0.83},  {1.5, 50, 1.16},
        {0.3, 30, 0.635}, {0.4, 32, 0.66},  {0.3, 32, 0.60},  {1.4, 45, 1.16},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FHWA_CORRECTION_FACTOR(c.ratio, c.phi), c.want, 1e-6) << c.ratio << " " << c.phi;
}

TEST(FhwaCharts, KDeltaByTaperAndDisplacedVolume) {
    struct Case {
        int chart;
        double omega, V, want;
    } cases[] = {
        {25, 0, 0.1, 0.7},     {25, 0, 0.55, 0.775},  {25, -1, 0.01, 0.7},  {30, 0, 5.5, 1.3},
        {30, 0, 10, 1.45},     {35, 0.25, 1, 2.98},   {35, 0.05, 0.1, 1.31}, {40, 3, 20, 17.54},
        {40, 0.125, 1, 7.176},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FHWA_K_DELTA(c.chart, c.omega, c.V), c.want, 1e-6) << c.chart << " " << c.omega << " " << c.V;
}

TEST(FhwaCharts, AdhesionBlendsCurvesByPenetrationRatio) {
    auto st = torva_test::fresh_state();
    st->NUNIT = 1;
    struct Case {
        int icase;
        double su, R, want;
    } cases[] = {
        {1, 2.0, 5, 1.0},     {1, 2.0, 15, 0.975},  {1, 2.0, 30, 0.815},  {1, 2.0, 50, 0.68},
        {2, 0.25, 5, 0.6095}, {2, 1.0, 15, 0.572},  {2, 1.0, 25, 0.746},  {3, 2.0, 25, 0.794},
        {3, 6.0, 50, 0.299},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(FHWA_ADHESION(*st, c.icase, c.su, c.R), c.want, 1e-6) << c.icase << " " << c.su << " " << c.R;
        EXPECT_NEAR(st->FHWA_ALPHA, c.want, 1e-6);
    }
    // Another chart number leaves the last factor in force.
    EXPECT_NEAR(FHWA_ADHESION(*st, 4, 1.0, 5), 0.299, 1e-6);
    // SI strengths are read in ksf.
    st->NUNIT = 2;
    EXPECT_NEAR(FHWA_ADHESION(*st, 1, 2.0 * 47.88, 15), 0.975, 1e-6);
}

TEST(Fhwa, NoChartAtSurfaceOrInShortProfileUsesLastAlpha) {
    // Two segments: no chart is chosen, both use the factor left by the last lookup.
    auto st = profile(2, 1.0, 1.0);
    make_clay(*st, 1.0, 0);
    st->FHWA_ALPHA = 0.3;
    torva_test::run_side(torva::FHWA_SIDE_RESISTANCE, *st);
    EXPECT_DOUBLE_EQ(st->FS_FHWA(1, 1), 0.3);
    EXPECT_DOUBLE_EQ(st->FS_FHWA(2, 2), 0.3);
    EXPECT_EQ(st->METHOD, 1);

    // Three segments: the first still has no soil above, the second picks the
    // chart from the strength of the first (stiff above: chart 3, soft: chart 2).
    for (double su_above : {1.0, 0.5}) {
        auto s3 = profile(3, 1.0, 2.0);
        make_clay(*s3, 1.0, 0);
        s3->SU(1) = su_above;
        s3->SOIL_Z(2) = 10;
        s3->FHWA_ALPHA = 0.0;
        torva_test::run_side(torva::FHWA_SIDE_RESISTANCE, *s3);
        EXPECT_DOUBLE_EQ(s3->FS_FHWA(1, 1), 0.0);
        const double alpha = su_above >= 0.8 ? 0.923 : 0.398;  // R = 2 < 10, su = 1
        EXPECT_NEAR(s3->FS_FHWA(1, 2), alpha, 1e-6) << su_above;
        EXPECT_NEAR(s3->FS_FHWA(1, 3), alpha, 1e-6) << su_above;
    }
}

TEST(Fhwa, ColumnSeventeenSelectsAChartOnlyWhenItHoldsOneTwoOrThree) {
    // Three clay segments of su = 1 ksf under stiff clay (su 1 ksf above): the
    // soil above picks chart 3, alpha 0.923 at R < 10; chart 2 reads 0.398.
    // The column also holds the tip movement at failure; SI values were
    // divided by 1000 on reading.
    struct Case {
        int nunit;
        double col17, alpha;
    } cases[] = {
        {1, 0.5, 0.923},        // a tip movement of 0.5 in: no chart
        {1, 2.5, 0.923},        // not a chart number
        {1, 2.0000005, 0.398},  // within 1e-6 of 2
        {1, 2.0, 0.398},
        {2, 0.002, 0.398},      // 2 as written in SI
        {2, 0.0005, 0.923},     // 0.5 mm as written
        {2, 2.0, 0.923},        // 2000 as written
    };
    for (const auto& c : cases) {
        auto st = profile(3, 1.0, 2.0);
        const double su = c.nunit == 1 ? 1.0 : 47.88f;  // 1 ksf
        make_clay(*st, su, 0);
        st->NUNIT = c.nunit;
        if (c.nunit == 2) st->OD = 304.8;  // 1 ft in mm
        st->SOIL_Z(2) = 10;
        for (int j = 2; j <= 3; ++j) st->TZ_P17B(j) = c.col17;
        st->FHWA_ALPHA = 0.0;
        torva_test::run_side(torva::FHWA_SIDE_RESISTANCE, *st);
        for (int j = 2; j <= 3; ++j)
            EXPECT_NEAR(st->FS_FHWA(1, j) / su, c.alpha, 1e-6) << c.nunit << " " << c.col17 << " " << j;
    }
}

TEST(Fhwa, LayerThicknessCountedForEverySegmentNearTheLayerBottom) {
    // Sand to 10 ft, clay 10-20 ft and 20-30 ft, sand below; DZ 0.5 ft, D = 1 ft.
    // The ratio R = (SUMTHK - z_top + z_bot)/D; each layer thickness enters
    // SUMTHK twice (segments ending 0.5 ft and 0 ft above the layer bottom).
    // The same pile in SI gives the same ratios: the window is 0.28956 m, and
    // the segment bottoms, summed from 0.1524 m steps as the profile does,
    // land a hair past 3.048, 6.096 and 9.144 m yet still end their layer.
    for (const bool si : {false, true}) {
        const double L = si ? 0.3048 : 1.0;
        const double su = si ? 2 * 47.88f : 2.0;  // 2 ksf in the chart
        auto st = profile(80, 0.5, 35.0);
        if (si) {
            st->NUNIT = 2;
            st->OD = 304.8;
            st->DZ = st->DZV = 0.1524;
            st->L_EMB = 35 * L;
            for (int j = 1; j <= st->NSEG; ++j) {
                st->ZTOP(j) = j == 1 ? 0.0 : st->ZBOT(j - 1);
                st->ZBOT(j) = st->ZTOP(j) + st->DZV;
                st->SEG_LEN(j) = st->DZV;
            }
        }
        const double z[] = {0, 10, 10, 20, 20, 30, 30, 40};
        st->NSOIL = 8;
        for (int u = 1; u <= 8; ++u) st->SOIL_Z(u) = z[u - 1] * L;
        for (int j = 21; j <= 60; ++j) {  // segments ending 10.5 to 30 ft
            st->STYPE(j) = 2.0;
            st->SU(j) = su;
            st->SUR(j) = su;
        }
        torva_test::run_side(torva::FHWA_SIDE_RESISTANCE, *st);
        // Sand above: chart 1 at su = 2 ksf gives 1.0 (R <= 10), 0.95 (R = 20),
        // 0.815 (R = 30), 0.68 (R >= 40).
        struct Case {
            double zbot, alpha;
        } cases[] = {{10.5, 1.0}, {19.0, 1.0}, {19.5, 0.95}, {20.0, 0.815},
                     {20.5, 0.815}, {29.0, 0.815}, {29.5, 0.68}, {30.0, 0.68}};
        for (const Case& c : cases) {
            const int j = static_cast<int>(c.zbot / 0.5);
            EXPECT_NEAR(st->FS_FHWA(1, j), su * c.alpha, 1e-6 * su) << (si ? "SI " : "English ") << c.zbot;
        }
    }
}

TEST(Fhwa, CohesionlessSegmentByDisplacedVolume) {
    // f = sigma * C_F(ratio, phi) * sin(phi * ratio) * K_delta at the segment bottom.
    struct Case {
        int type;
        double tip_area;
        int plug_flag;
        double enh_len;
        double phi;
        double V;      // displaced volume the routine must use
        double kd;     // K_delta read from the charts
    } cases[] = {
        {5, 1.0, 0, 0, 30, 1.0, 1.15},                       // uniform taper at V = 1: delta/phi 1.053
        {1, 0.1, 0, 0, 27.5, 0.1, 0.775},                    // halfway between the 25 and 30 charts
        {1, 0.1, 0, 0, 20, 0.1, 0.7},                        // below 25: the 25 chart
        {1, 0.1, 0, 0, 45, 0.1, 1.7},                        // 40 and above: the 40 chart
        {1, 0.0, 1, 0, 30, 0.7853975f, 1.15 - (1 - 0.7853975f) * 0.3 / 0.9},  // plugged: full section
        {1, 0.0, 0, 20, 30, 0.7854f, 1.15 - (1 - 0.7854f) * 0.3 / 0.9},       // closed end section
    };
    for (const Case& c : cases) {
        auto st = profile(4, 1.0, 3.0);
        st->PILE_TYPE = c.type;
        st->TIP_AREA = c.tip_area;
        st->ENH_LEN = c.enh_len;
        st->ID = 11;
        st->ENH_ID = c.enh_len > 0 ? 0 : 11;
        for (int j = 1; j <= 4; ++j) {
            st->PHI(j) = c.phi;
            st->PLUG_FLAG(j, 1) = c.plug_flag;
        }
        torva_test::run_side(torva::FHWA_SIDE_RESISTANCE, *st);
        const double ratio = FHWA_DELTA_RATIO(c.V, c.type);
        const double want = 0.3 * FHWA_CORRECTION_FACTOR(ratio, c.phi) * std::sin(c.phi * ratio / 57.2958) * c.kd;
        EXPECT_NEAR(st->FS_FHWA(2, 3), want, 1e-6 * want) << c.type << " " << c.phi;
        EXPECT_NEAR(st->FS_FHWA(1, 3), want * 2 / 3, 1e-6 * want) << c.type << " " << c.phi;
    }
    EXPECT_NEAR(FHWA_DELTA_RATIO(1.0, 5), 1.053, 1e-6);
}

TEST(Fhwa, ZeroFrictionLengthStartsFromZeroFriction) {
    auto st = profile(20, 1.0, 10.0);
    make_clay(*st, 0.5, 1);  // chart 1 at 0.5 ksf: alpha 1, unit friction 0.5
    st->ZFL = 5.0;
    torva_test::run_side(torva::FHWA_SIDE_RESISTANCE, *st);
    const double P = 3.14159f * 1.0;
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(st->FS_OUT_FHWA(i), 0.0) << i;
        EXPECT_EQ(st->SKIN_FHWA(i), 0.0) << i;
    }
    EXPECT_DOUBLE_EQ(st->FS_OUT_FHWA(6), 0.5);  // exactly at ZFL: friction
    EXPECT_DOUBLE_EQ(st->SKIN_FHWA(6), 0.5 * 0.5 * P);
    EXPECT_DOUBLE_EQ(st->SKIN_FHWA(11), 0.5 * 0.5 * P + 5 * 0.5 * P);
    EXPECT_DOUBLE_EQ(st->ZOUT(11), 10.0);
}

TEST(Fhwa, TensionFactorAppliedBeforeTheLimit) {
    const double P = 3.14159f * 1.0;
    struct Case {
        double fmax, printed;
    } cases[] = {{0.3, 0.25}, {0.2, 0.2}};
    for (const Case& c : cases) {
        auto st = profile(20, 1.0, 10.0);
        make_clay(*st, 0.5, 1);
        st->LOAD_TYPE = 1;
        st->TENSION_FACTOR = 0.5;
        for (int j = 1; j <= 20; ++j) st->FMAX(j) = c.fmax;
        torva_test::run_side(torva::FHWA_SIDE_RESISTANCE, *st);
        EXPECT_DOUBLE_EQ(st->FS_OUT_FHWA(1), 0.5);  // the head point is neither factored nor limited
        for (int i = 2; i <= 11; ++i) EXPECT_DOUBLE_EQ(st->FS_OUT_FHWA(i), c.printed) << i;
        // Increments after the first are (printed + printed) * DZ/2 * P.
        EXPECT_NEAR(st->SKIN_FHWA(11) - st->SKIN_FHWA(2), 9 * c.printed * P, 1e-12) << c.fmax;
    }
}

TEST(Fhwa, SkinCarriesLrfdFactorWhateverTheSwitch) {
    const double P = 3.14159f * 1.0;
    struct Case {
        double lrfd;
        int sw;
        double skin, rec;  // at the tip, per 10 * 0.5 * P
    } cases[] = {{1.0, 0, 1.0, 1.0}, {1.0, 1, 1.0, 1.0}, {0.5, 0, 0.5, 1.0}, {0.5, 1, 0.5, 0.5}};
    for (const Case& c : cases) {
        auto st = profile(20, 1.0, 10.0);
        make_clay(*st, 0.5, 1);
        st->LRFD_SWITCH = c.sw;
        for (int j = 1; j <= 20; ++j) st->LRFD_F(j) = c.lrfd;
        torva_test::run_side(torva::FHWA_SIDE_RESISTANCE, *st);
        EXPECT_NEAR(st->SKIN_FHWA(11), c.skin * 10 * 0.5 * P, 1e-12) << c.lrfd << " " << c.sw;
        EXPECT_NEAR(st->QS_REC(11, 1), c.rec * 10 * 0.5 * P, 1e-12) << c.lrfd << " " << c.sw;
        EXPECT_EQ(st->QS_REC(1, 1), 0.0);
    }
}
