// The least-squares line and the five interpretations of a static load test,
// against curves whose failure loads are known by construction or by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "torva/load_test.h"

namespace {

using torva::Interpretation;
using torva::Interpretations;

const Interpretation& item(const Interpretations& in, const std::string& key) {
    for (const auto& it : in.items)
        if (it.key == key) return it;
    static const Interpretation none;
    ADD_FAILURE() << "no interpretation " << key;
    return none;
}

torva::InterpretOptions options(double offset = 3.81, int first = 0, int last = 0) {
    torva::InterpretOptions o;
    o.davisson_offset = offset;
    o.fit_first = first;
    o.fit_last = last;
    o.force_unit = "kN";
    o.movement_unit = "mm";
    return o;
}

}  // namespace

// Hand-worked lines: exact points, and four points with scatter
// (x 1 2 3 4, y 2 3 5 6: slope 1.4, intercept 0.5, r2 0.98).
TEST(LoadTestFit, LeastSquaresLineOfHandWorkedPoints) {
    struct Case {
        std::vector<double> x, y;
        bool ok;
        double slope, intercept, r2;
    } cases[] = {
        {{1, 2, 3}, {5, 7, 9}, true, 2, 3, 1},
        {{1, 2, 3, 4}, {2, 3, 5, 6}, true, 1.4, 0.5, 0.98},
        {{2, 2, 2}, {1, 2, 3}, false, 0, 0, 0},  // no spread in x: no line
        {{1}, {1}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const torva::LineFit f = torva::fit_line(c.x, c.y);
        EXPECT_EQ(f.ok, c.ok);
        if (!c.ok) continue;
        EXPECT_NEAR(f.slope, c.slope, 1e-12);
        EXPECT_NEAR(f.intercept, c.intercept, 1e-12);
        EXPECT_NEAR(f.r2, c.r2, 1e-12);
    }
}

// An exact hyperbola Q = s / (a + c s), a = 0.002 mm/kN, c = 1/2000 1/kN:
// Chin's line s/Q = a + c s is exact, so is Decourt's Q/s = 1/a - (c/a) Q;
// both give the asymptote 2,000 kN. The Davisson line of a pile with
// L/(A E) = 0.005 mm/kN, x = 3.81 mm and b = 600 mm (b/120 = 5 mm) is
// s = 0.005 Q + 8.81; it meets the straight segment from (1,600 kN, 16 mm) to
// (1,666.67 kN, 20 mm), s = 16 + 0.06 (Q - 1,600), at 0.055 Q = 88.81:
// Q = 1,614.7273 kN, s = 16.883636 mm.
TEST(LoadTestInterpret, ExactHyperbola) {
    const double a = 0.002, c = 1.0 / 2000;
    std::vector<double> q, s;
    for (double x : {2.0, 4.0, 6.0, 8.0, 10.0, 12.0, 16.0, 20.0}) {
        s.push_back(x);
        q.push_back(x / (a + c * x));
    }
    const torva::PileAsTested pile{20000, 4e6, 600};
    const Interpretations in = torva::interpret_load_test(q, s, pile, options());
    ASSERT_TRUE(in.ok) << in.error;
    EXPECT_NEAR(item(in, "chin").load, 2000, 1e-7);
    EXPECT_NEAR(item(in, "decourt").load, 2000, 1e-7);
    EXPECT_NEAR(item(in, "chin").fit.intercept, a, 1e-12);
    const Interpretation& d = item(in, "davisson");
    ASSERT_TRUE(d.reached);
    EXPECT_NEAR(d.load, 88.81 / 0.055, 1e-7);
    EXPECT_NEAR(d.movement, 0.005 * (88.81 / 0.055) + 8.81, 1e-9);
    // 10 % of 600 mm is beyond the test: not reached, the largest load named.
    const Interpretation& t = item(in, "ten_percent");
    EXPECT_FALSE(t.reached);
    EXPECT_TRUE(std::isnan(t.load));
    EXPECT_NE(t.note.find("not reached within the test"), std::string::npos) << t.note;
    EXPECT_NE(t.note.find("1666.7 kN"), std::string::npos) << t.note;
}

// Points made from sqrt(s)/Q = C1 s + C2 with C1 = 2e-4, C2 = 4e-3: the fit
// recovers both, Q_u = 1/(2 sqrt(8e-7)) = 559.01699 kN at s_u = C2/C1 = 20 mm.
TEST(LoadTestInterpret, BrinchHansenRecoversItsCurve) {
    const double c1 = 2e-4, c2 = 4e-3;
    std::vector<double> q, s;
    for (int i = 1; i <= 10; ++i) {
        s.push_back(2.0 * i);
        q.push_back(std::sqrt(2.0 * i) / (c1 * 2.0 * i + c2));
    }
    const Interpretations in = torva::interpret_load_test(q, s, {20000, 4e6, 600}, options(3.81, 1, 10));
    ASSERT_TRUE(in.ok) << in.error;
    const Interpretation& h = item(in, "hansen_80");
    ASSERT_TRUE(h.reached);
    EXPECT_NEAR(h.fit.slope, c1, 1e-15);
    EXPECT_NEAR(h.fit.intercept, c2, 1e-14);
    EXPECT_NEAR(h.load, 559.01699437, 1e-6);
    EXPECT_NEAR(h.movement, 20, 1e-9);
}

// A published regression: the first five points left out, Chin's slope is
// 0.00043958 1/kN and Q_ult 2,274.9 kN. The test never reaches 10 % of a
// 300 mm width (30 mm): that interpretation is not reached.
TEST(LoadTestInterpret, PublishedChinRegression) {
    const std::vector<double> q = {0, 100, 200, 300, 400, 501, 601, 701, 801, 901, 1001, 1101};
    const std::vector<double> s = {0, 0.82, 1.34, 1.82, 2.33, 2.97, 3.59, 4.44, 5.45, 6.59, 8.02, 9.61};
    const Interpretations in = torva::interpret_load_test(q, s, {15000, 2e6, 300}, options(3.81, 6, 12));
    ASSERT_TRUE(in.ok) << in.error;
    const Interpretation& chin = item(in, "chin");
    EXPECT_NEAR(chin.fit.slope, 0.00043958, 5e-9);
    EXPECT_NEAR(chin.load, 2274.9, 0.05);
    EXPECT_EQ(chin.fit.n, 7);
    EXPECT_FALSE(item(in, "ten_percent").reached);
    EXPECT_NE(item(in, "ten_percent").note.find("largest load 1101 kN"), std::string::npos);
}

// Points chosen for the fits that the envelope does not have, or too few.
TEST(LoadTestInterpret, RefusesFitPointsItCannotUse) {
    const std::vector<double> q = {0, 100, 200, 300, 400};
    const std::vector<double> s = {0, 1, 2, 3, 5};
    struct Case {
        int first, last;
        const char* words;
    } cases[] = {{0, 9, "not within the 5 points"}, {4, 2, "not within"}, {1, 3, "too few points for a fit: 2"}};
    for (const Case& c : cases) {
        const Interpretations in = torva::interpret_load_test(q, s, {1, 1, 1}, options(3.81, c.first, c.last));
        EXPECT_FALSE(in.ok);
        EXPECT_NE(in.error.find(c.words), std::string::npos) << in.error;
        // Decourt's or Hansen's own points are held to the same rules.
        torva::InterpretOptions d = options(), h = options();
        d.decourt_first = h.hansen_first = c.first;
        d.decourt_last = h.hansen_last = c.last;
        const Interpretations a = torva::interpret_load_test(q, s, {1, 1, 1}, d);
        const Interpretations b = torva::interpret_load_test(q, s, {1, 1, 1}, h);
        EXPECT_NE(a.error.find("(Decourt)"), std::string::npos) << a.error;
        EXPECT_NE(b.error.find("(Brinch Hansen)"), std::string::npos) << b.error;
    }
}

// Decourt and Hansen fit Chin's points unless given their own: on the
// published regression, their own points 6 to 12 give what Chin's 6 to 12
// give them, and other points give other values while Chin's is unchanged.
TEST(LoadTestInterpret, DecourtAndHansenPointsOfTheirOwn) {
    const std::vector<double> q = {0, 100, 200, 300, 400, 501, 601, 701, 801, 901, 1001, 1101};
    const std::vector<double> s = {0, 0.82, 1.34, 1.82, 2.33, 2.97, 3.59, 4.44, 5.45, 6.59, 8.02, 9.61};
    const Interpretations shared = torva::interpret_load_test(q, s, {15000, 2e6, 300}, options(3.81, 6, 12));
    torva::InterpretOptions own = options();
    own.decourt_first = own.hansen_first = 6;
    own.decourt_last = own.hansen_last = 12;
    const Interpretations same = torva::interpret_load_test(q, s, {15000, 2e6, 300}, own);
    ASSERT_TRUE(shared.ok && same.ok);
    for (const char* key : {"decourt", "hansen_80"}) {
        EXPECT_EQ(item(same, key).fit.slope, item(shared, key).fit.slope) << key;
        EXPECT_EQ(item(same, key).fit.intercept, item(shared, key).fit.intercept) << key;
        EXPECT_EQ(item(same, key).fit_first, 6) << key;
    }
    EXPECT_NE(item(same, "chin").fit.slope, item(shared, "chin").fit.slope);  // Chin keeps its default points
    own.decourt_first = own.hansen_first = 2;
    const Interpretations other = torva::interpret_load_test(q, s, {15000, 2e6, 300}, own);
    ASSERT_TRUE(other.ok) << other.error;
    EXPECT_NE(item(other, "decourt").fit.slope, item(shared, "decourt").fit.slope);
    EXPECT_NE(item(other, "hansen_80").fit.slope, item(shared, "hansen_80").fit.slope);
    EXPECT_EQ(item(other, "chin").fit.slope, item(same, "chin").fit.slope);
}
