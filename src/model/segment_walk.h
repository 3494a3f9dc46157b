// The walk down the segments to a vertical depth, shared by every routine
// that reads segment values at an output point or at a depth of its own.
#pragma once

#include <limits>

#include "model/constants.h"
#include "model/state.h"

namespace torva {

// Finds the segment holding depth z: the first segment whose bottom, summed
// segment by segment from the surface, lies no more than 1e-6 above z; the
// last segment when none does (a depth below the profile, which the depth
// checks keep out of every analysis).
//
// The walk remembers where it stopped. For a depth at or below the previous
// one it goes on from there; the bottoms are summed in the same order as from
// the surface, so it stops where a walk from the surface would. A shallower
// depth starts again at the surface.
class SegmentWalk {
public:
    explicit SegmentWalk(const AnalysisState& st) : SegmentWalk(st, st.NSEG) {}
    // A walk that stops at segment `last` at the deepest.
    SegmentWalk(const AnalysisState& st, int last) : st_(st), last_(last) {}

    void to(double z) {
        to(z, [] {}, [](int) {});
    }

    // The same walk with the caller's running sums: restart() before a walk
    // from the surface, passed(s) for every segment s the walk moves below.
    template <class Restart, class Passed>
    void to(double z, Restart&& restart, Passed&& passed) {
        if (!(z >= last_z_)) {
            s_ = 1;
            top_ = 0;
            bottom_ = st_.SEG_LEN(1);
            restart();
        }
        last_z_ = z;
        while (z - bottom_ > TOL_1E6 && s_ < last_) {
            passed(s_);
            ++s_;
            top_ = bottom_;
            bottom_ = bottom_ + st_.SEG_LEN(s_);
        }
    }

    int segment() const { return s_; }
    double top() const { return top_; }        // depth of the segment's top, summed from the surface
    double bottom() const { return bottom_; }  // depth of the segment's bottom, summed from the surface

private:
    const AnalysisState& st_;
    int last_;
    int s_ = 1;
    double top_ = 0, bottom_ = 0;
    double last_z_ = std::numeric_limits<double>::infinity();
};

// Node array X at depth z, linear within the segment holding z, as the side
// friction of the segments is read at the output points: the slope times the
// distance into the segment, which is z itself in the top segment and is
// measured back from the segment's bottom below it.
struct SidePosition {
    int segment;
    double along;  // distance into the segment, as the side friction measures it
};
inline SidePosition SIDE_POSITION_AT(const AnalysisState& st, double z, SegmentWalk& walk) {
    if (z - st.SEG_LEN(1) <= TOL_1E6) return {1, z};
    walk.to(z);
    const int k = walk.segment();
    return {k, z - walk.bottom() + st.SEG_LEN(k)};
}
inline double SIDE_VALUE_AT(const AnalysisState& st, const Node& X, double z, SegmentWalk& walk) {
    const SidePosition p = SIDE_POSITION_AT(st, z, walk);
    const int k = p.segment;
    return X(1, k) + (X(2, k) - X(1, k)) / st.SEG_LEN(k) * p.along;
}

}  // namespace torva
