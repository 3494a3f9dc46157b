// Load-distribution and load-settlement section: notes, t-z and tip curves,
// the assumed-tip-movement solver and the load-versus-settlement table.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "model/constants.h"
#include "model/grid.h"
#include "model/finite.h"
#include "model/input.h"
#include "model/output.h"
#include "model/warnings.h"
#include "settlement/curves.h"
#include "settlement/settlement.h"

namespace torva {

namespace {

// The midpoint movement of a segment is a fixed-point iteration; a very soft or
// very long segment may not settle. After this many iterations the last
// estimate is taken (and a note goes to the run's error stream once per
// analysis).
constexpr int MAX_MIDPOINT_ITER = 1000;

// Axial stiffness table along the pile (distance from the pile head).
void build_stiffness(AnalysisState& st, double ltot) {
    const bool eng = ENGLISH(st);
    if (st.AREA_MODE < 2) {
        double a;
        if (st.CROSS_AREA > TOL_1E5)
            a = st.CROSS_AREA;
        else if (st.TIP_AREA > TOL_1E5)
            a = eng ? st.TIP_AREA * 144 : st.TIP_AREA;  // back to square inches
        else
            a = QUARTER_PI_4 * (st.OD * st.OD - st.ID * st.ID);
        st.NA = 2;
        st.AE_DIST(1) = 0.0;
        st.AE_DIST(2) = ltot;
        st.AE_VAL(1) = st.EPILE * a;
        st.AE_VAL(2) = st.EPILE * a;
        return;
    }
    // An area table without rows leaves the pile without stiffness.
    if (st.AREA_ROWS < 1) throw RunStop{"the cross-section area table has no rows"};
    st.NA = st.AREA_ROWS;
    for (int k = 1; k <= st.NA; ++k) {
        st.AE_DIST(k) = eng ? st.AREA_DIST(k) * 12 : st.AREA_DIST(k);
        st.AE_VAL(k) = st.EPILE * st.AREA_VAL(k);
    }
}

// Stiffness at distance x from the pile head, linear between table entries.
// Outside the table (or with a single entry) the nearest entry's value holds.
double stiffness_at(const AnalysisState& st, double x) {
    return LOOKUP_FORWARD(st.AE_DIST.a, st.AE_VAL.a, std::max(st.NA, 1), x);
}

// Transfer of curve c at movement w; flat beyond the last point.
double read_curve(const AnalysisState& st, int c, double w) {
    const int n = st.STA_NPTS(c);
    for (int k = 1; k <= n; ++k) {
        if (st.TZ_Z(k, c) > w) {
            if (k == 1) return st.TZ_T(1, c);
            const double z1 = st.TZ_Z(k - 1, c), z2 = st.TZ_Z(k, c);
            const double t1 = st.TZ_T(k - 1, c), t2 = st.TZ_T(k, c);
            return t1 + (t2 - t1) * (w - z1) / (z2 - z1);
        }
    }
    return st.TZ_T(n, c);
}

// Unit load transfer at movement w and vertical depth y below the pile head,
// from the solver stations 1 .. m, where `found` is the first station deeper
// than y (0: none). Above the first station the transfer tapers linearly to
// zero at the pile head.
double transfer_at(const AnalysisState& st, int m, double w, double y, int found) {
    if (found == 0) return read_curve(st, m > 1 ? m - 1 : 1, w);
    const int c = found;
    if (c == 1) {
        const double t2 = read_curve(st, 1, w);
        return t2 * y / st.STA_DEPTH(1);
    }
    if (y == st.STA_DEPTH(c - 1)) return read_curve(st, c - 1, w);
    const double d1 = st.STA_DEPTH(c - 1), d2 = st.STA_DEPTH(c);
    const double t1 = read_curve(st, c - 1, w), t2 = read_curve(st, c, w);
    return t1 + (t2 - t1) * (y - d1) / (d2 - d1);
}

// Tip load at tip movement w from the tip curve; beyond its last point the
// last load holds.
double tip_load(const AnalysisState& st, double w) {
    for (int k = 2; k <= 10; ++k) {
        if (st.QW_W(k) >= w) {
            const double w1 = st.QW_W(k - 1), w2 = st.QW_W(k);
            return st.QW_Q(k - 1) + (st.QW_Q(k) - st.QW_Q(k - 1)) * (w - w1) / (w2 - w1);
        }
    }
    return st.QW_Q(10);
}

}  // namespace

int station_below_scan(const AnalysisState& st, int m, double y) {
    for (int c = 1; c <= m - 1; ++c)
        if (st.STA_DEPTH(c) > y) return c;
    return 0;
}

// The order is checked rather than assumed: it costs one pass over the
// stations, and the state is open to any caller.
StationCursor::StationCursor(const AnalysisState& st, int m) : st_(st), m_(m), at_(std::max(m - 1, 1)) {
    for (int c = 1; c < m - 1; ++c)
        if (!(st.STA_DEPTH(c) <= st.STA_DEPTH(c + 1))) ordered_ = false;
}

int StationCursor::below(double y) {
    const int last = m_ - 1;
    if (!ordered_ || last < 1) return station_below_scan(st_, m_, y);
    int c = at_;
    if (st_.STA_DEPTH(c) > y) {
        while (c > 1 && st_.STA_DEPTH(c - 1) > y) --c;
        at_ = c;
        return c;
    }
    while (c < last) {
        ++c;
        if (st_.STA_DEPTH(c) > y) {
            at_ = c;
            return c;
        }
    }
    at_ = last;
    return 0;
}

void WRITE_TZ_CURVE(AnalysisState& st, int number, int c, double depth, bool to_report, bool to_plot,
                    TzCurve* captured, bool listed) {
    const char* head = "8X, I5, I11, E16.4";
    const char* point = "40X, E17.4, E16.4";
    if (to_report) WRITE_REPORT(st, head, {number, st.STA_NPTS(c), depth});
    if (to_plot) WRITE_PLOT(st, head, {number, st.STA_NPTS(c), depth});
    for (int k = 1; k <= st.STA_NPTS(c); ++k) {
        REQUIRE_FINITE({{"load transfer", st.TZ_T(k, c)}, {"pile movement", st.TZ_Z(k, c)}}, [&] {
            if (listed) return "of point " + std::to_string(k) + " of listed t-z curve " + std::to_string(number);
            return "of point " + std::to_string(k) + " of t-z curve " + std::to_string(number) + " (depth " +
                   place_text(depth, st.LBL_LEN) + ")";
        });
        if (captured) captured->points.push_back({st.TZ_T(k, c), st.TZ_Z(k, c)});
        if (to_report) WRITE_REPORT(st, point, {st.TZ_T(k, c), st.TZ_Z(k, c)});
        if (to_plot) WRITE_PLOT(st, point, {st.TZ_T(k, c), st.TZ_Z(k, c)});
    }
}

TipMovementSolve SOLVE_TIP_MOVEMENT(const AnalysisState& st, const SolvePile& pile, double tip_w, double tip_q) {
    TipMovementSolve out;
    const double h = pile.h, hv = pile.hv;
    const bool tapered = pile.tan_taper != 0.0;
    const double sa_uniform = PI_4 * pile.od * h;
    double p_bot = tip_q;
    double w_bot = tip_w;
    double p_top = p_bot, w_top = w_bot;
    out.segments.reserve(pile.m);
    StationCursor stations(st, pile.m);
    for (int seg = 1; seg <= pile.m; ++seg) {
        const double x = pile.ltot - h / 2 - (seg - 1) * h;
        const double y = pile.lv - hv / 2 - (seg - 1) * hv;
        const double ae = stiffness_at(st, x);
        // Side area from the diameter at the segment midpoint of a tapered pile.
        const double sa = tapered ? PI_4 * (pile.od - 2 * x * pile.tan_taper) * h : sa_uniform;
        const int found = stations.below(y);
        double w_m = w_bot;
        double p_mid = p_bot, w_new = w_bot;
        for (int iter = 1;; ++iter) {
            double t = transfer_at(st, pile.m, w_m, y, found);
            if (x < pile.zfl) t = 0.0;  // zero-friction length below the pile head
            const double f = sa * t;
            p_top = p_bot + f;
            p_mid = p_bot + f / 2;
            w_top = w_bot + h * p_mid / ae;
            w_new = w_bot + (p_bot + p_mid) / 2 * (h / 2) / ae;
            if (!(std::fabs(w_new - w_m) > TOL_1E4)) break;
            if (iter >= MAX_MIDPOINT_ITER) {
                if (out.unsettled_segment == 0) out.unsettled_segment = seg;
                break;
            }
            w_m = w_new;
        }
        out.segments.push_back({x, p_mid, w_new});
        p_bot = p_top;
        w_bot = w_top;
    }
    out.top_load = p_top;
    out.top_movement = w_top;
    return out;
}

void LOAD_SETTLEMENT_SOLVE(AnalysisState& st, int print_curves) {
    const bool eng = ENGLISH(st);
    const double s = STICKUP_WORKING(st);

    // Printed t-z curves (the stickup triple is not listed).
    const int nc = PRINTED_STATIONS(st);
    const int first = st.PSL > TOL_1E6 ? 4 : 1;
    if (print_curves == 1) {
        WRITE_REPORT(st, "8X, \"T-Z CURVE   NO. OF   DEPTH TO CURVE   LOAD \", \"TRANSFER   PILE MOVEMENT\"");
        WRITE_REPORT(st, "11X, \"NO.\", 6X, \"POINTS\", 8X, A3, 14X, A3, 13X, A3, /",
                     {eng ? "FT." : "M. ", eng ? "PSI" : "KPA", eng ? "IN." : "M. "});
        WRITE_PLOT_LIST(st, {nc - first + 1});
        // Depth below ground: English inches / 12 less the stickup in feet.
        const double sv = st.PSL * std::cos(st.BATTER);
        for (int c = first; c <= nc; ++c) {
            const double depth = eng ? st.STA_DEPTH(c) / 12 - sv : st.STA_DEPTH(c) - s;
            TzCurve* captured = nullptr;
            if (st.RESULTS) {
                st.RESULTS->tz_curves.push_back({c - first + 1, depth, true, {}});
                captured = &st.RESULTS->tz_curves.back();
            }
            WRITE_TZ_CURVE(st, c - first + 1, c, depth, true, true, captured);
        }
    }

    // The solver stations replace the printed ones.
    const int m = SOLVER_STATIONS(st);

    QW_CURVE(st);
    WRITE_REPORT(st, "/, /, /, 8X, \"TIP   LOAD\", 8X, \"TIP MOVEMENT\", /, 12X, A3, 15X, A3, /",
                 {eng ? "KIP" : "KN.", eng ? "IN." : "M. "});
    for (int k = 1; k <= 10; ++k) {
        const double q = eng ? st.QW_Q(k) / 1000 : st.QW_Q(k);
        REQUIRE_FINITE({{"tip load", q}, {"tip movement", st.QW_W(k)}},
                       [&] { return "of point " + std::to_string(k) + " of the tip load against tip movement curve"; });
        WRITE_REPORT(st, "E18.4, E19.4", {q, st.QW_W(k)});
        WRITE_PLOT(st, "E18.4, E19.4", {q, st.QW_W(k)});
        if (st.RESULTS) st.RESULTS->tip_curve.push_back({q, st.QW_W(k)});
    }
    WRITE_PLOT_LIST(st, {13});

    // Pile discretisation: m segments, segment 1 at the tip.
    SolvePile pile;
    pile.m = m;
    pile.ltot = eng ? (st.PSL + st.L_EMB) * 12 : st.PSL + st.L_EMB;
    pile.lv = std::cos(st.BATTER) * pile.ltot;
    pile.h = pile.ltot / m;
    pile.hv = pile.lv / m;
    pile.od = st.OD;
    pile.tan_taper = st.TAPER_ANGLE > 0 ? std::tan(RADIANS_PER_DEGREE * st.TAPER_ANGLE) : 0.0;
    pile.zfl = eng ? st.ZFL * 12 : st.ZFL;
    build_stiffness(st, pile.ltot);
    // A load test's Davisson line takes the stiffness at the head.
    if (st.RESULTS) st.RESULTS->head_stiffness = eng ? stiffness_at(st, 0.0) / 1000 : stiffness_at(st, 0.0);

    const double tip_w_in[13] = {0.0001f, 0.001f, 0.005f, 0.01f, 0.02f, 0.05f, 0.08f,
                                 0.1f,    0.2f,   0.5f,   0.8f,  1.0,   2.0};
    bool warned = false;
    for (int i = 1; i <= 13; ++i) {
        st.TIP_W(i) = eng ? tip_w_in[i - 1] : tip_w_in[i - 1] / INCHES_PER_METRE;
        st.TIP_Q(i) = tip_load(st, st.TIP_W(i));
        const TipMovementSolve solved = SOLVE_TIP_MOVEMENT(st, pile, st.TIP_W(i), st.TIP_Q(i));
        LoadDistribution* captured = nullptr;
        if (st.RESULTS) {
            st.RESULTS->load_distribution.push_back({st.TIP_W(i), {}});
            captured = &st.RESULTS->load_distribution.back();
        }
        for (std::size_t g_at = 0; g_at < solved.segments.size(); ++g_at) {
            const SolvedSegment& g = solved.segments[g_at];
            if (static_cast<int>(g_at) + 1 == solved.unsettled_segment && !warned) {
                RUN_NOTE(st, "load-settlement midpoint iteration did not settle in " +
                                 std::to_string(MAX_MIDPOINT_ITER) + " steps; the last estimate is used");
                warned = true;
            }
            const double distance = eng ? g.x / 12 : g.x;
            const double load = eng ? g.load / 1000 : g.load;
            REQUIRE_FINITE({{"axial load", g.load}, {"pile movement", g.movement}}, [&] {
                return "of the load distribution at " + place_text(distance, eng ? "FT." : "M.") +
                       " from the pile head, for tip movement " + std::to_string(i);
            });
            WRITE_PLOT(st, "3X, E10.3, 3X, E10.3, 3X, E10.3", {distance, load, g.movement});
            if (captured) captured->segments.push_back({distance, load, g.movement});
        }
        st.TOP_Q(i) = solved.top_load;
        st.TOP_W(i) = solved.top_movement;
    }
}

void LOAD_SETTLEMENT_SECTION(AnalysisState& st) {
    // The section works in lb/in/psi or kN/m/kPa: SI diameters go to metres
    // here and stay so for the rest of the run.
    if (st.NUNIT != 1) {
        st.OD = st.OD / 1000;
        st.ID = st.ID / 1000;
    }
    SET_LABELS(st);  // the unit labels are set again for this section
    const bool eng = ENGLISH(st);

    WRITE_REPORT(st,
                 "/, /, 12X, \"NOTES:\", /, 12X, \"- AN ASTERISK IS PLACED IN THE END-BEARING COLUMN\", /, 12X, "
                 "\"  IF THE TIP RESISTANCE IS CONTROLLED BY THE FRICTION\", /, 12X, "
                 "\"  OF SOIL PLUG INSIDE AN OPEN-ENDED PIPE PILE.\", /");
    if (st.LOAD_TYPE == 1)
        WRITE_REPORT(st, "/, 12X, \"- A NEGATIVE SELF-WEIGHT VALUE IS DUE TO THE\", /, 12X, \"  BOUYANCY EFFECT.\", /");
    WRITE_REPORT(st,
                 "/, /, 16X, 49(\"*\"), /, 16X, \"* COMPUTE LOAD-DISTRIBUTION AND LOAD-SETTLEMENT *\", /, 16X, "
                 "\"* CURVES FOR AXIAL LOADING                      *\", /, 16X, 49(\"*\"), /, /");

    LOAD_SETTLEMENT_SOLVE(st, 1);

    WRITE_REPORT(st, "/, /, /, 22X, \"LOAD VERSUS SETTLEMENT CURVE\", /, 22X, 28(\"*\")");
    WRITE_REPORT(st, "/, /, /, 8X, \"TOP  LOAD     TOP MOVEMENT       TIP  LOAD \", 5X, \"TIP MOVEMENT\"");
    WRITE_REPORT(st, "11X, A3, 13X, A3, 14X, A3, 12X, A3",
                 {eng ? "KIP" : "KN.", eng ? "IN." : "M. ", eng ? "KIP" : "KN.", eng ? "IN." : "M. "});
    for (int i = 1; i <= 13; ++i) {
        const double tq = eng ? st.TOP_Q(i) / 1000 : st.TOP_Q(i);
        const double pq = eng ? st.TIP_Q(i) / 1000 : st.TIP_Q(i);
        REQUIRE_FINITE({{"top load", tq}, {"top movement", st.TOP_W(i)}, {"tip load", pq}, {"tip movement", st.TIP_W(i)}},
                       [&] { return "of row " + std::to_string(i) + " of the load versus settlement curve"; });
        WRITE_REPORT(st, "E17.4, 3E16.4", {tq, st.TOP_W(i), pq, st.TIP_W(i)});
        WRITE_PLOT(st, "E17.4, 3E16.4", {tq, st.TOP_W(i), pq, st.TIP_W(i)});
        if (st.RESULTS) st.RESULTS->load_settlement.push_back({tq, st.TOP_W(i), pq, st.TIP_W(i)});
    }
}

}  // namespace torva
