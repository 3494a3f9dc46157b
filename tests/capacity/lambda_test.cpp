#include <gtest/gtest.h>

#include <cmath>

#include "capacity/capacity.h"
#include "test_util.h"
#include "run_side.h"

using namespace torva;

namespace {

// English pipe pile OD 12 in, ENH_ID 11 in, EPILE 29e6 psi, 50 ft embedded,
// DZ 1 ft, 60 segments of clay of strength su, effective stress growing by
// gamma ksf per ft from sigma0 at the surface, no friction limit, LRFD factors 1.
std::unique_ptr<AnalysisState> clay_profile(double su, double gamma, double sigma0 = 0.0) {
    auto st = torva_test::fresh_state();
    st->NUNIT = 1;
    st->OD = 12;
    st->ENH_ID = 11;
    st->EPILE = 29000000.0;
    st->DZ = 1.0;
    st->DZV = 1.0;
    st->L_EMB = 50.0;
    st->NSEG = 60;
    for (int j = 1; j <= st->NSEG; ++j) {
        st->STYPE(j) = 2.0;
        st->SU(j) = su;
        st->KLAT(j) = 1.0;
        st->SEG_LEN(j) = 1.0;
        st->SIGV(1, j) = sigma0 + gamma * (j - 1);
        st->SIGV(2, j) = sigma0 + gamma * j;
        st->FMAX(j) = 9999999;
        st->LRFD_F(j) = 1.0;
    }
    return st;
}

const double P = 3.14159f * 12 / 12;

// lambda recovered from the total at the tip, z = 50 ft (point 51).
double lambda_at_tip(const AnalysisState& st, double s_bar, double sig_bar) {
    return st.SKIN_LAMBDA(51) / ((2 * s_bar + sig_bar) * P * 50);
}

}  // namespace

TEST(Lambda, WorkedExampleAndLambdaRules) {
    // A = 18.06 in2; mu = 3141.59 * 12 * 50^2 * s / (A * 0.1 * E).
    // The profiles keep s/sigma on one side of 0.4 at every depth, so that the
    // total at the tip is the lambda total of that depth.
    struct Case {
        const char* what;
        double su, gamma, sigma0, epile;
        double s_bar, sig_bar, lambda;
    } cases[] = {
        {"s/sigma 0.5, mu 1.799", 1.0, 0.08, 0.0, 29e6, 1.0, 2.0, 0.2132},
        {"s/sigma 1/3: first formula", 1.0, 0.02, 2.5, 29e6, 1.0, 3.0, 0.1686},
        {"s/sigma exactly 0.4 lies below the single-precision 0.4", 1.25, 0.0, 3.125, 29e6, 1.25, 3.125, 0.1650},
        {"floor 0.14 with mu near 180", 1.0, 0.08, 0.0, 29e4, 1.0, 2.0, 0.14},
        {"floor 0.14 under the first formula", 1.0, 0.02, 2.5, 29e3, 1.0, 3.0, 0.14},
    };
    for (const Case& c : cases) {
        auto st = clay_profile(c.su, c.gamma, c.sigma0);
        st->EPILE = c.epile;
        torva_test::run_side(torva::LAMBDA_SIDE_RESISTANCE, *st);
        EXPECT_NEAR(lambda_at_tip(*st, c.s_bar, c.sig_bar), c.lambda, 1e-4) << c.what;
        EXPECT_EQ(st->SKIN_LAMBDA(1), 0.0) << c.what;
        EXPECT_EQ(st->FS_OUT_LAMBDA(1), 0.0) << c.what;
        EXPECT_EQ(st->QS_REC(51, 3), st->SKIN_LAMBDA(51)) << c.what;
    }
    auto st = clay_profile(1.0, 0.08);
    torva_test::run_side(torva::LAMBDA_SIDE_RESISTANCE, *st);
    EXPECT_NEAR(st->SKIN_LAMBDA(51), 134.0, 0.05);
    EXPECT_DOUBLE_EQ(st->ZOUT(51), 50.0);
    // The unit friction of a step is its share of the total.
    EXPECT_NEAR(st->FS_OUT_LAMBDA(51), (st->SKIN_LAMBDA(51) - st->SKIN_LAMBDA(50)) / P, 1e-9);
}

TEST(Lambda, ZeroLateralCoefficientIsStoredAsOne) {
    auto zero = clay_profile(1.0, 0.08);
    auto one = clay_profile(1.0, 0.08);
    for (auto* st : {zero.get(), one.get()}) {
        for (int j = 1; j <= st->NSEG; ++j) {
            st->STYPE(j) = 1.0;
            st->PHI(j) = 30;
        }
    }
    for (int j = 1; j <= zero->NSEG; ++j) zero->KLAT(j) = 0.0;
    torva_test::run_side(torva::LAMBDA_SIDE_RESISTANCE, *zero);
    torva_test::run_side(torva::LAMBDA_SIDE_RESISTANCE, *one);
    EXPECT_EQ(zero->KLAT(7), 1.0);
    EXPECT_GT(one->SKIN_LAMBDA(51), 0.0);
    for (int i = 1; i <= 51; ++i) EXPECT_EQ(zero->SKIN_LAMBDA(i), one->SKIN_LAMBDA(i)) << i;
}

TEST(Lambda, TotalNeverDecreases) {
    // Strong clay near the surface over very weak clay: the lambda total falls
    // with depth, and each such step carries on the previous unit friction.
    auto st = clay_profile(0.01, 0.02);
    for (int j = 1; j <= 10; ++j) st->SU(j) = 5.0;
    torva_test::run_side(torva::LAMBDA_SIDE_RESISTANCE, *st);
    int carried = 0;
    for (int i = 2; i <= 51; ++i) {
        EXPECT_GE(st->SKIN_LAMBDA(i), st->SKIN_LAMBDA(i - 1)) << i;
        if (i > 12 && st->FS_OUT_LAMBDA(i) == st->FS_OUT_LAMBDA(i - 1)) ++carried;
    }
    EXPECT_GT(carried, 0);
}

TEST(Lambda, ZeroFrictionLengthClearsWholeSegments) {
    // ZFL at a segment bottom clears the segments above it; a segment that
    // straddles ZFL keeps its full strength.
    auto at = clay_profile(1.0, 0.08);
    auto straddle = clay_profile(1.0, 0.08);
    at->ZFL = 5.0;
    straddle->ZFL = 5.5;
    torva_test::run_side(torva::LAMBDA_SIDE_RESISTANCE, *at);
    torva_test::run_side(torva::LAMBDA_SIDE_RESISTANCE, *straddle);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(at->SKIN_LAMBDA(i), 0.0) << i;  // z = 0..5
    EXPECT_GT(at->SKIN_LAMBDA(7), 0.0);
    for (int i = 1; i <= 51; ++i) EXPECT_EQ(at->SKIN_LAMBDA(i), straddle->SKIN_LAMBDA(i)) << i;
}

TEST(Lambda, TensionScalesEveryTotal) {
    // Uncut steps, and steps all cut by the friction limit: the tension totals
    // are the compression totals times the factor, never compounded.
    for (double fmax : {9999999.0, 0.3}) {
        auto comp = clay_profile(1.0, 0.08);
        auto tens = clay_profile(1.0, 0.08);
        for (auto* st : {comp.get(), tens.get()})
            for (int j = 1; j <= st->NSEG; ++j) st->FMAX(j) = fmax;
        tens->LOAD_TYPE = 1;
        tens->TENSION_FACTOR = 0.7;
        torva_test::run_side(torva::LAMBDA_SIDE_RESISTANCE, *comp);
        torva_test::run_side(torva::LAMBDA_SIDE_RESISTANCE, *tens);
        for (int i = 2; i <= 51; ++i) {
            EXPECT_NEAR(tens->SKIN_LAMBDA(i), 0.7 * comp->SKIN_LAMBDA(i), 1e-9 * comp->SKIN_LAMBDA(i)) << fmax << " " << i;
            EXPECT_NEAR(tens->FS_OUT_LAMBDA(i), 0.7 * comp->FS_OUT_LAMBDA(i), 1e-9) << fmax << " " << i;
            EXPECT_GE(tens->SKIN_LAMBDA(i), tens->SKIN_LAMBDA(i - 1));
        }
        if (fmax < 1) {
            EXPECT_NEAR(comp->FS_OUT_LAMBDA(30), 0.3, 1e-12);
        }
    }
}

TEST(Lambda, LrfdFactorsAndRecordSwitch) {
    struct Case {
        double lrfd;
        int sw;
        double skin, rec;  // relative to the unfactored total
    } cases[] = {{1.0, 0, 1.0, 1.0}, {1.0, 1, 1.0, 1.0}, {0.5, 0, 0.5, 1.0}, {0.5, 1, 0.5, 0.5}};
    auto ref = clay_profile(1.0, 0.08);
    torva_test::run_side(torva::LAMBDA_SIDE_RESISTANCE, *ref);
    const double total = ref->SKIN_LAMBDA(51);
    for (const Case& c : cases) {
        auto st = clay_profile(1.0, 0.08);
        st->LRFD_SWITCH = c.sw;
        for (int j = 1; j <= st->NSEG; ++j) st->LRFD_F(j) = c.lrfd;
        torva_test::run_side(torva::LAMBDA_SIDE_RESISTANCE, *st);
        EXPECT_NEAR(st->SKIN_LAMBDA(51), c.skin * total, 1e-9) << c.lrfd << " " << c.sw;
        EXPECT_NEAR(st->QS_REC(51, 3), c.rec * total, 1e-9) << c.lrfd << " " << c.sw;
        EXPECT_NEAR(st->FS_OUT_LAMBDA(51), ref->FS_OUT_LAMBDA(51), 1e-12);  // unit friction is not factored
    }
}
