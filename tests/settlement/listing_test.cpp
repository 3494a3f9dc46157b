/*
 * Tests of the t-z curve listing. TZ_LISTING writes a headed table to the report with one curve of
 * ten points for each requested depth, or a notice line for a depth outside the soil profile. It
 * writes a copy of the printed curves to the plot, led by their count. It also takes each curve's
 * soil kind and friction angle from the profile. Each test sets up the fixture pile, sets NTZ and
 * TZ_DEPTH, attaches string streams and then calls TZ_LISTING.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "pile_fixture.h"
#include "settlement/settlement.h"
#include "test_util.h"

using namespace torva;

namespace {

// The report prints this line in place of the points of an out-of-range depth; it is matched
// whole, leading spaces included.
const std::string NOT_PRINTED = "               CURVE NOT PRINTED SINCE DEPTH OUTSIDE SOIL RANGE";

// Counts only lines exactly equal to l, so a line with extra leading or trailing text is not
// counted.
int count_of(const std::vector<std::string>& lines, const std::string& l) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), l));
}

}  // namespace

TEST(TzListing, SurfaceAndDeepestDepthsAreInRangeANegativeOneIsNot) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0.5);
    st->NTZ = 3;
    st->TZ_DEPTH(1) = 0;
    st->TZ_DEPTH(2) = -1;
    st->TZ_DEPTH(3) = 60;  // the deepest soil depth
    torva_test::Outputs out;
    out.attach(*st);
    TZ_LISTING(*st);

    const auto rep = torva_test::lines_of(out.report.str());
    const std::vector<std::string> head = {
        "",
        "",
        "                *************************************************",
        "                * COMPUTE INTERNALLY-GENERATED LOAD-TRANSFER    *",
        "                * (t-z) CURVES FOR VERIFICATION                 *",
        "                *************************************************",
        "",
        "",
        "        T-Z CURVE   NO. OF   DEPTH TO CURVE   LOAD TRANSFER   PILE MOVEMENT",
        "           NO.      POINTS        FT.              PSI             IN.",
        "",
        "            1         10      0.0000E+00",
    };
    ASSERT_GE(rep.size(), head.size());
    for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(rep[i], head[i]) << i;
    // Curve numbers are the listing positions.
    EXPECT_EQ(rep[head.size() + 10], "            2         10     -0.1000E+01");
    EXPECT_EQ(rep[head.size() + 11], NOT_PRINTED);
    EXPECT_EQ(rep[head.size() + 12], "            3         10      0.6000E+02");
    // The head ends with curve 1's heading; then come its ten points, curve 2's heading and
    // notice, and curve 3's heading and ten points: 12 + 10 + 2 + 1 + 10 lines.
    EXPECT_EQ(rep.size(), head.size() + 10 + 2 + 1 + 10);
    EXPECT_EQ(count_of(rep, NOT_PRINTED), 1);

    const auto plt = torva_test::lines_of(out.plot.str());
    // Only the two printed curves reach the plot: a count line, then a heading and ten points for
    // each, 1 + 2 x 11 lines.
    ASSERT_EQ(plt.size(), 1u + 2 * 11);
    EXPECT_EQ(plt[0], "           2");
    EXPECT_EQ(plt[1], "            1         10      0.0000E+00");
    EXPECT_EQ(plt[12], "            3         10      0.6000E+02");
    // Depth 60 ft lies in clay: the curve softens to 0.9 of its peak.
    EXPECT_EQ(st->STA_KIND(3), 2);
    EXPECT_NEAR(st->TZ_T(10, 3), 0.9 * st->STA_TMAX(3), 1e-6);
    EXPECT_EQ(st->STA_KIND(1), 1);
}

TEST(TzListing, AllDepthsOutOfRangeGiveACountOfZero) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0.5);
    st->NTZ = 2;
    st->TZ_DEPTH(1) = -0.5;
    st->TZ_DEPTH(2) = 60.5;
    torva_test::Outputs out;
    out.attach(*st);
    TZ_LISTING(*st);
    // With no depth in range, the plot holds nothing but the zero count.
    EXPECT_EQ(out.plot.str(), "           0\n");
    EXPECT_EQ(count_of(torva_test::lines_of(out.report.str()), NOT_PRINTED), 2);
}

TEST(TzListing, DepthBelowEveryThickPairTakesTheNearestOne) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0.5);
    // Sand 0-20 ft, then only a clay sliver 20-20.05 ft.
    st->SOIL_Z(4) = 20.05;
    st->NTZ = 1;
    // 20.03 ft lies only in the clay sliver, so the sand pair above it decides the kind.
    st->TZ_DEPTH(1) = 20.03;
    torva_test::Outputs out;
    out.attach(*st);
    TZ_LISTING(*st);
    EXPECT_EQ(st->STA_KIND(1), 1);
    EXPECT_NEAR(st->TZ_T(10, 1), st->STA_TMAX(1), 1e-12);  // no softening
}

TEST(TzListing, UsaceSandCurveUsesTheUpperPointFrictionAngle) {
    auto st = torva_test::fresh_state();
    torva_test::simple_pile(*st, 5, 0.5);
    st->LT_METHOD = 2;
    st->NTZ = 1;
    st->TZ_DEPTH(1) = 10;
    torva_test::Outputs out;
    out.attach(*st);
    TZ_LISTING(*st);
    EXPECT_DOUBLE_EQ(st->STA_PHI(1), 30);
    const double a = 144 * st->STA_TMAX(1), z = 0.01f;
    // The stiffness grows by 1333.3 per degree above 28; at the upper sand point's 30 degrees that
    // gives 6000 + 2 x 1333.3.
    const double e = 6000 + static_cast<double>(1333.3f) * (30 - 28);
    EXPECT_DOUBLE_EQ(st->TZ_T(2, 1), z / (z / a + 1.0 / e) / 144);
}
