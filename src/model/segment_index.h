// Reading per-segment values where the index is an output point or a segment
// beyond the output grid.
#pragma once

#include <algorithm>

#include "model/state.h"

namespace torva {

// The segment whose value an output point j reads: the segment with the same
// index, and the last segment for points below it. A battered pile has more
// output points (along the pile) than segments (along the vertical), so the
// deepest points have no segment of their own.
inline int SEGMENT_AT(const AnalysisState& st, int j) { return std::max(1, std::min(j, st.NSEG)); }

// The segments the method routines and the assembly work out, from the top:
// all of them, or, for a shortened pile of the driven capacity, those down to
// just below the deepest depth its last output point reads (SEG_SWEEP). What
// a segment's values are depends only on the segments above it.
inline int SWEPT_SEGMENTS(const AnalysisState& st) {
    return st.SEG_SWEEP > 0 && st.SEG_SWEEP < st.NSEG ? st.SEG_SWEEP : st.NSEG;
}

// Maximum unit side friction at output point j: that of its segment.
inline double FRICTION_LIMIT_AT(const AnalysisState& st, int j) { return st.FMAX(SEGMENT_AT(st, j)); }

// Depth of the top of segment j as the output grid gives it: ZOUT(j) where
// the grid has been written (j <= NOUT + 1), below that the grid's own rule
// continued, (j - 1) DZV with the factor in single precision.
inline double SEGMENT_TOP(const AnalysisState& st, int j) {
    if (j <= st.NOUT + 1) return st.ZOUT(j);
    return static_cast<float>(j - 1) * st.DZV;
}

}  // namespace torva
