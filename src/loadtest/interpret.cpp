// The failure load of a static load test read from its envelope of first
// loading in five ways. Loads and movements come in one unit each; the pile's
// length and width in the unit of the movements, its A E in the unit of the
// loads.
//   Davisson (1972): the curve meets s = Q L / (A E) + x + b / 120.
//   Chin (1970), after Kondner (1963): s / Q = a + c s, Q_ult = 1 / c.
//   Decourt (1999): Q / s = a + c Q, Q_ult = -a / c where the line reaches zero.
//   Brinch Hansen (1963), 80 % criterion: sqrt(s) / Q = C1 s + C2,
//     Q_u = 1 / (2 sqrt(C1 C2)) at s_u = C2 / C1.
//   The load at a head movement of 10 % of the width, straight lines between readings.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "loadtest/units.h"
#include "torva/load_test.h"

namespace torva {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr int MIN_FIT_POINTS = 3;  // two points always lie on a line: a fit needs a third to say anything

// Loads and movements in step, index by index.
struct Curve {
    std::vector<double> q, s;
};

// The measured curve starts at rest: the origin goes first when the file's
// first reading is already loaded.
Curve from_rest(const std::vector<double>& load, const std::vector<double>& movement) {
    Curve c;
    // The origin is added when the first reading has a positive load or movement, or when there
    // are no readings. A first reading at zero load and zero movement serves as the origin itself.
    if (load.empty() || load.front() > 0 || movement.front() > 0) {
        c.q.push_back(0);
        c.s.push_back(0);
    }
    c.q.insert(c.q.end(), load.begin(), load.end());
    c.s.insert(c.s.end(), movement.begin(), movement.end());
    return c;
}

// Without a unit, the bare figure is returned.
std::string with_unit(double v, const std::string& unit) {
    return loadtest::figure(v) + (unit.empty() ? "" : " " + unit);
}

// Finds the first step where the gap between the measured movement and the elastic line plus
// offset turns from negative to non-negative. The crossing is interpolated linearly between those
// two readings.
Interpretation davisson(const Curve& c, const PileAsTested& p, const InterpretOptions& o, double qmax) {
    Interpretation it{"davisson", "Davisson offset limit", false, NaN, NaN, "", {}, 0, 0};
    if (!(p.length > 0) || !(p.head_stiffness > 0) || !(p.width > 0)) {
        it.note = "not read: the pile's length, A E and width are needed";
        return it;
    }
    // Elastic shortening per unit load. The length in movement units over A E in load units gives
    // movement per load.
    const double flex = p.length / p.head_stiffness;
    const double offset = o.davisson_offset + p.width / loadtest::WIDTH_PER_DAVISSON;
    auto gap = [&](std::size_t k) { return c.s[k] - (c.q[k] * flex + offset); };
    for (std::size_t k = 1; k < c.q.size(); ++k) {
        const double g0 = gap(k - 1), g1 = gap(k);
        // Only an upward crossing counts. A curve that starts at or above the line and stays there
        // is reported as not reached.
        if (g0 < 0 && g1 >= 0) {
            // For example, g0 = -0.2 and g1 = 0.3 give t = 0.4, so the load is q0 + 0.4 (q1 - q0).
            const double t = g0 / (g0 - g1);
            it.reached = true;
            it.load = c.q[k - 1] + t * (c.q[k] - c.q[k - 1]);
            it.movement = c.s[k - 1] + t * (c.s[k] - c.s[k - 1]);
            it.note = "the measured curve meets the line s = Q L/(A E) + " + with_unit(o.davisson_offset, o.movement_unit) +
                      " + b/120 (L = " + with_unit(p.length, o.movement_unit) + ", A E = " +
                      with_unit(p.head_stiffness, o.force_unit) + ", b = " + with_unit(p.width, o.movement_unit) + ")";
            return it;
        }
    }
    it.note = "not reached within the test: the measured curve stays below the offset line; largest load " +
              with_unit(qmax, o.force_unit);
    return it;
}

Interpretation ten_percent(const Curve& c, const PileAsTested& p, const InterpretOptions& o, double qmax) {
    Interpretation it{"ten_percent", "Load at 10 % of the width", false, NaN, NaN, "", {}, 0, 0};
    if (!(p.width > 0)) {
        it.note = "not read: the pile's width is needed";
        return it;
    }
    const double target = loadtest::TEN_PERCENT * p.width;
    for (std::size_t k = 1; k < c.s.size(); ++k) {
        if (c.s[k] >= target) {
            // The denominator is positive: every earlier movement is below the target, and the
            // first point is the origin or at most zero. For example, a target of 30 with
            // movements 25 then 35 gives t = 0.5.
            const double t = (target - c.s[k - 1]) / (c.s[k] - c.s[k - 1]);
            it.reached = true;
            it.load = c.q[k - 1] + t * (c.q[k] - c.q[k - 1]);
            it.movement = target;
            it.note = "read on the measured curve at " + with_unit(target, o.movement_unit) + " (b = " +
                      with_unit(p.width, o.movement_unit) + ")";
            return it;
        }
    }
    it.note = "not reached within the test: the largest movement " + with_unit(c.s.back(), o.movement_unit) +
              " is less than 10 % of the width (" + with_unit(target, o.movement_unit) + "); largest load " +
              with_unit(qmax, o.force_unit);
    return it;
}

}  // namespace

// Builds the items in a fixed order: Davisson, Chin-Kondner, Decourt, Brinch Hansen, then 10 %.
// compare_load_test stores one ratio per item in that order, and the JSON writer pairs ratios with
// items by position.
Interpretations interpret_load_test(const std::vector<double>& load, const std::vector<double>& movement,
                                    const PileAsTested& pile, const InterpretOptions& o) {
    Interpretations out;
    // Readings beyond the shorter of the two lists are ignored.
    const int n = static_cast<int>(std::min(load.size(), movement.size()));
    if (n == 0) {
        out.error = "the test has no readings";
        return out;
    }
    const double qmax = *std::max_element(load.begin(), load.begin() + n);

    // The points of each hyperbolic fit: chosen, or those above a third of
    // the largest load; Decourt and Hansen take Chin's unless given their own.
    struct Points {
        int first = 0, last = 0;
        std::vector<double> q, s;
    };
    // Point numbers count from 1. A range of 0 to 0 means automatic. The automatic range runs from
    // the first load above a third of the largest to the last reading. For loads 100, 300, 600,
    // 900, the third is 300, so points 3 to 4 are chosen, and that range then fails for having
    // only two points.
    auto choose = [&](int first, int last, const char* which, Points& p) {
        if (first == 0 && last == 0) {
            // If no load exceeds a third, which can happen only when qmax is not positive, first
            // becomes n + 1. The range is then empty and fails the count below.
            first = n + 1;
            for (int i = 1; i <= n; ++i)
                if (load[i - 1] > qmax / 3) {
                    first = i;
                    break;
                }
            last = n;
        } else {
            // A zero at one end means the start or the end of first loading, not the automatic
            // third.
            if (first == 0) first = 1;
            if (last == 0) last = n;
            if (first < 1 || last > n || first > last) {
                out.error = std::string("the points chosen for the fit (") + which + "), " + std::to_string(first) + " to " +
                            std::to_string(last) + ", are not within the " + std::to_string(n) +
                            " points of first loading";
                return false;
            }
        }
        // s/Q, Q/s and sqrt(s)/Q need a load and a movement.
        p.first = first;
        p.last = last;
        // Inside the range, readings without a positive load and movement are skipped, so the
        // points counted can be fewer than the range holds.
        for (int i = first; i <= last; ++i)
            if (load[i - 1] > 0 && movement[i - 1] > 0) {
                p.q.push_back(load[i - 1]);
                p.s.push_back(movement[i - 1]);
            }
        if (static_cast<int>(p.q.size()) < MIN_FIT_POINTS) {
            out.error = "too few points for a fit: " + std::to_string(p.q.size()) + " loaded points among points " +
                        std::to_string(first) + " to " + std::to_string(last) + " of first loading (" + which +
                        "), at least " + std::to_string(MIN_FIT_POINTS) + " are needed";
            return false;
        }
        return true;
    };
    // Any non-zero end gives the method its own range. Its other end then falls back to 1 or n,
    // not to Chin's range.
    const bool own_decourt = o.decourt_first != 0 || o.decourt_last != 0;
    const bool own_hansen = o.hansen_first != 0 || o.hansen_last != 0;
    Points chin_points, decourt_points, hansen_points;
    // The first failing range has already set out.error. The result then has ok false and no
    // items.
    if (!choose(o.fit_first, o.fit_last, "Chin-Kondner", chin_points) ||
        !choose(own_decourt ? o.decourt_first : o.fit_first, own_decourt ? o.decourt_last : o.fit_last, "Decourt",
                decourt_points) ||
        !choose(own_hansen ? o.hansen_first : o.fit_first, own_hansen ? o.hansen_last : o.fit_last, "Brinch Hansen",
                hansen_points))
        return out;
    const std::string F = o.force_unit, M = o.movement_unit;
    auto over = [](const Points& p) {
        return "least squares over points " + std::to_string(p.first) + " to " + std::to_string(p.last) +
               " of first loading";
    };

    const Curve c = from_rest(std::vector<double>(load.begin(), load.begin() + n),
                              std::vector<double>(movement.begin(), movement.begin() + n));
    out.items.push_back(davisson(c, pile, o, qmax));

    {
        const auto& [first, last, q, s] = chin_points;
        std::vector<double> y(q.size());
        Interpretation it{"chin", "Chin-Kondner", false, NaN, NaN, "", {}, first, last};
        // Regresses s/Q on s. The slope c gives the asymptote 1/c.
        for (std::size_t i = 0; i < q.size(); ++i) y[i] = s[i] / q[i];
        it.fit = fit_line(s, y);
        if (it.fit.ok && it.fit.slope > 0) {
            it.reached = true;
            it.load = 1 / it.fit.slope;
            it.note = "asymptote of s/Q = a + c s, 1/c; " + over(chin_points);
        } else {
            it.note = "no asymptote: s/Q does not rise with s over points " + std::to_string(first) + " to " +
                      std::to_string(last);
        }
        out.items.push_back(it);
    }
    {
        const auto& [first, last, q, s] = decourt_points;
        std::vector<double> y(q.size());
        Interpretation it{"decourt", "Decourt", false, NaN, NaN, "", {}, first, last};
        // Regresses Q/s on Q. A negative slope means the stiffness falls, and the line reaches
        // zero at -a/c. For example, a = 50 and c = -0.1 give 500.
        for (std::size_t i = 0; i < q.size(); ++i) y[i] = q[i] / s[i];
        it.fit = fit_line(q, y);
        if (it.fit.ok && it.fit.slope < 0) {
            it.reached = true;
            it.load = -it.fit.intercept / it.fit.slope;
            it.note = "where Q/s = a + c Q reaches zero, -a/c; " + over(decourt_points);
        } else {
            it.note = "no zero crossing: Q/s does not fall with Q over points " + std::to_string(first) + " to " +
                      std::to_string(last);
        }
        out.items.push_back(it);
    }
    {
        const auto& [first, last, q, s] = hansen_points;
        std::vector<double> y(q.size());
        Interpretation it{"hansen_80", "Brinch Hansen 80 %", false, NaN, NaN, "", {}, first, last};
        // Regresses sqrt(s)/Q on s. With C1 = 0.0001 and C2 = 0.01, Q_u = 1/(2 × 0.001) = 500 at
        // s_u = 100.
        for (std::size_t i = 0; i < q.size(); ++i) y[i] = std::sqrt(s[i]) / q[i];
        it.fit = fit_line(s, y);
        const double c1 = it.fit.slope, c2 = it.fit.intercept;
        // Both constants must be positive for the square root and for a positive s_u.
        if (it.fit.ok && c1 > 0 && c2 > 0) {
            it.reached = true;
            it.load = 1 / (2 * std::sqrt(c1 * c2));
            it.movement = c2 / c1;
            it.note = "sqrt(s)/Q = C1 s + C2, Q_u = 1/(2 sqrt(C1 C2)) at s_u = C2/C1; " + over(hansen_points);
            // s_u is compared with the last movement of the curve.
            if (it.movement > c.s.back())
                it.note += "; s_u is beyond the largest movement of the test (" + with_unit(c.s.back(), M) + ")";
        } else {
            it.note = "not defined: C1 and C2 of sqrt(s)/Q = C1 s + C2 must both be positive over points " +
                      std::to_string(first) + " to " + std::to_string(last);
        }
        out.items.push_back(it);
    }
    out.items.push_back(ten_percent(c, pile, o, qmax));
    // Only the two asymptotic fits are flagged when they exceed the largest load tested.
    for (Interpretation& it : out.items)
        if ((it.key == "chin" || it.key == "decourt") && it.reached && it.load > qmax)
            it.note += "; beyond the largest load of the test (" + with_unit(qmax, F) + ")";
    out.ok = true;
    return out;
}

}  // namespace torva
