// Small steps every part of the run shares: the unit system, the output grid,
// the table lookup and the print interval.
#pragma once

#include "model/constants.h"
#include "model/state.h"

namespace torva {

// English units (feet, kips) rather than SI.
inline bool ENGLISH(const AnalysisState& st) { return st.NUNIT == 1; }

// A length in increments DZ, nudged up so that a whole number of increments
// computed a little short still counts in full.
inline double GRID_RATIO(const AnalysisState& st, double length) { return length / st.DZ + TOL_1E6; }

// Increments of the embedded length, and the output points (one more).
inline int OUTPUT_STEPS(const AnalysisState& st) { return static_cast<int>(GRID_RATIO(st, st.L_EMB)); }
inline int OUTPUT_POINTS(const AnalysisState& st) { return OUTPUT_STEPS(st) + 1; }

// Where x lies among the n ascending points xs: 0 at or below xs[0], n
// beyond xs[n - 1], otherwise the first r with x <= xs[r].
template <class T>
int BRACKET(const T* xs, int n, double x) {
    if (x <= xs[0]) return 0;
    for (int r = 1; r < n; ++r)
        if (x <= xs[r]) return r;
    return n;
}

// Piecewise-linear lookup over the n ascending points xs: the first value at
// or below xs[0], the last beyond xs[n - 1], otherwise interpolated back from
// the first point at or above x (in double precision).
template <class T>
double LOOKUP(const T* xs, const T* ys, int n, double x) {
    const int r = BRACKET(xs, n, x);
    if (r == 0 || r == n) return ys[r == 0 ? 0 : n - 1];
    const double xr = xs[r], xq = xs[r - 1], yr = ys[r], yq = ys[r - 1];
    return yr - (xr - x) * (yr - yq) / (xr - xq);
}

// The same lookup interpolated forward from the point below x, the form of
// the blow-count curves and the pile's stiffness table.
template <class T>
double LOOKUP_FORWARD(const T* xs, const T* ys, int n, double x) {
    const int r = BRACKET(xs, n, x);
    if (r == 0 || r == n) return ys[r == 0 ? 0 : n - 1];
    const double xr = xs[r], xq = xs[r - 1], yr = ys[r], yq = ys[r - 1];
    return yq + (yr - yq) * (x - xq) / (xr - xq);
}

// The output interval; below 1 it prints every point.
inline int PRINT_INTERVAL(int nprint) { return nprint < 1 ? 1 : nprint; }

// Calls f(i) for the output points a capacity table prints, in order: points
// 1, 1 + NPRINT, 1 + 2 NPRINT, ... and then the last point NOUT when it is off
// that grid.
template <class F>
void FOR_PRINTED_POINTS(const AnalysisState& st, F f) {
    const int nprint = PRINT_INTERVAL(st.NPRINT);
    int last = 0;
    for (int i = 1; i <= st.NOUT; i += nprint) {
        last = i;
        f(i);
        if (st.NOUT - i < nprint) break;  // the next step would pass NOUT (and must not overflow)
    }
    if (last < st.NOUT) f(st.NOUT);
}

}  // namespace torva
