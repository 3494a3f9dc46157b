// The driven capacity of the CPT-based methods on a straight, vertical pile,
// row by row from what each segment's unit friction takes from the length.
#pragma once

#include <vector>

#include "capacity/methods.h"
#include "model/state.h"
#include "torva/results.h"

namespace torva {

// Whether the piles of an analysis (its prepared profile) can be swept this way: no taper (the tip's
// diameter would change with the length) and a vertical pile (the output
// points then stand on the segment tops, so that the distance from a segment
// to the tip depends only on how many points lie between them).
bool CPT_SWEEP_APPLIES(const AnalysisState& profile);

// One CPT-based method's driven capacity at every output point.
//
// What does not depend on the tip is worked out once, from the prepared
// profile of the second pass: the slope and intercept of every segment's unit
// friction (outside and inside the plug) in the method's length factor, the
// unit end bearing and its average about each output point, the annulus force
// and where each output point reads the segments. A pile cut at output point
// k then needs only, for every segment above its tip, the length factor, the
// unit friction and the inside friction summed from the surface, and, for
// every output point down to k, the skin friction step and the plug decision:
// a few dozen operations for each segment and point, the same operations in
// the same order as the full analysis of the shortened pile.
class CptDrivenSweep {
public:
    // `scratch` is a copy of the prepared profile of the second pass of the
    // final pile (it is overwritten); `no_end_section` tells whether the
    // input has an enhanced end section (without one, each shortened pile has
    // none either).
    CptDrivenSweep(AnalysisState& scratch, const MethodRow& row, bool no_end_section, bool plug_column);

    // The driven row of the pile whose tip is output point k (k >= 2), its
    // embedded length l_emb worked out as the shortened input gives it.
    DrivenRow at(int k, double l_emb);

private:
    double factor(int s, int k, double l_emb);

    const MethodRow& row_;
    bool plug_column_;
    bool english_;
    int nseg_ = 0, nout_ = 0;
    bool depth_ratio_ = false;
    double (*sand_factor_)(const AnalysisState&, double) = nullptr;
    double (*clay_factor_)(const AnalysisState&, double) = nullptr;
    const AnalysisState* state_ = nullptr;  // the scratch state, for the factor rules

    // Per segment (1-based; index 0 unused).
    std::vector<double> out_a1_, out_b1_, out_a2_, out_b2_;  // outside friction: slope, intercept at top and bottom
    std::vector<double> in_a1_, in_b1_, in_a2_, in_b2_;      // inside friction of the plug
    std::vector<char> sand_, plug_sand_;                     // side rule's and plug rule's soil class
    std::vector<double> top_, ztop_, seg_len_, inside_len_;  // grid top, profile top, length, ZBOT - ZTOP
    // Length factors by the number of points between a segment and the tip
    // (k - s + offset), filled as they are first needed.
    std::vector<double> sand_by_gap_, clay_by_gap_;
    int gap_offset_ = 0;

    // Per output point (1-based).
    std::vector<int> side_seg_;       // segment the side friction is read from; 0: zero friction length
    std::vector<double> side_u_;      // distance into it as the side rule measures it
    std::vector<double> lrfd_f_, lrfd_q_;
    std::vector<int> tip_seg_, low_seg_;  // segments of the inside friction at the point and one end section above; 0: none
    std::vector<double> tip_d_, low_d_;
    std::vector<double> qplug_, qann_, zpt_;
    std::vector<int> reach_;  // deepest segment read by the points down to k

    double perimeter_ = 0, dz_ = 0, inside_factor_ = 0, cdiam_ = 0;
    bool inside_zero_ = false;  // plug option 2: no inside friction
    bool plug_state_ = false;   // the rows carry a plug state
    AnalysisState* scratch_;

    // Work arrays of one row.
    std::vector<double> fs1_, fs2_, qin1_, qin2_;
};

}  // namespace torva
