// The driven capacity of FHWA and of the CPT-based methods on a straight,
// vertical pile, row by row from what each segment takes from the length.
//
// What does not depend on the tip is worked out once on the final pile: where
// each output point reads the segments, the soil's part of every unit value,
// the resistance factors. A pile cut at output point k then needs, for every
// segment down to its tip zone, the values its length changes, and for every
// output point down to k the skin friction step and the plug decision: a few
// dozen operations for each segment and point, the same operations in the
// same order as the full analysis of the shortened pile (sums of unit values
// taken apart into slope and intercept differ from it in the last bits only).
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <vector>

#include "capacity/end_bearing.h"
#include "capacity/fhwa.h"
#include "capacity/methods.h"
#include "capacity/plug.h"
#include "model/state.h"
#include "torva/results.h"

namespace torva {

// Whether the piles of an analysis can be swept (`profile`: its prepared
// profile, `input`: the analysis as read): no taper (the tip's diameter would
// change with the length) and a vertical pile (the output points then stand
// on the segment tops, so that the distance from a segment to the tip depends
// only on how many points lie between them). Without an end section each
// shortened pile's is its own length, which must pass the thresholds it is
// compared with (0.001 for FHWA's displaced volume, 1e-4 for the plug) from
// the shortest pile on.
bool DRIVEN_SWEEP_APPLIES(const InputRoom& input, const GridRoom& counted, bool no_end_section);

// Swallows the text of the shortened piles and the sweeps: their notes and
// warnings are the final pile's, already given by the run itself.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// What a sweep reads, and all it reads, of the analysis: the input, the grids
// of the segment count, the values carried as read and the prepared profile
// of the pass its method runs in. Sweeps of one analysis run side by side on
// the same rooms.
struct SweepRooms {
    const InputRoom& input;
    const GridRoom& grid;
    const CarriedRoom& carried;
    const ProfileRoom& profile;
};

// Puts into `w` the rooms a sweep reads; the others are written before they
// are read (the sinks stay as they are).
void SWEEP_START(AnalysisState& w, const SweepRooms& from);

// A state of a sweep's own, `st` taken over and made of the rooms the sweep
// reads, writing nothing.
class SweepState {
public:
    SweepState(const SweepRooms& from, std::unique_ptr<AnalysisState> st);
    AnalysisState& operator*() { return *st_; }

private:
    NullBuffer none_;
    std::ostream text_{&none_};
    std::unique_ptr<AnalysisState> st_;
};

// Where the output points of the final pile read the segments; a shorter
// pile's points are the first k of them.
struct SweepPoints {
    int nout = 0, nseg = 0;
    // Side friction as the integration reads it; segment 0: zero friction length.
    std::vector<int> side_seg;
    std::vector<double> side_u;
    // Inside friction at the point and one end section above it (segment 0: none).
    std::vector<int> tip_seg, low_seg;
    std::vector<double> tip_d, low_d;
    std::vector<double> zpt, lrfd_f, lrfd_q;
    std::vector<double> seg_len, inside_len;  // SEG_LEN, ZBOT - ZTOP
    std::vector<int> reach;                   // deepest segment read by the points down to k

    // `w`: the final pile with its segment lengths, output grid and assembly
    // points (WORK.ZPT) in place.
    void build(const AnalysisState& w, bool no_end_section);
    // Where in their segments the points read: the side friction, the
    // inside friction at the point and one end section above (distance over
    // the segment's length).
    std::vector<double> side_r, tip_r, low_r;

    // Node values x1, x2 of the segments read at point j as the side friction is.
    double side_at(const std::vector<double>& x1, const std::vector<double>& x2, int j) const {
        const int s = side_seg[j];
        return s == 0 ? 0.0 : x1[s] + (x2[s] - x1[s]) * side_r[j];
    }
    // The inside friction within the end section at point j, from each
    // segment's inside friction above it and within it.
    double inside_at(const std::vector<double>& above, const std::vector<double>& within, int j) const {
        if (j == 1) return 0.0;
        double v = above[tip_seg[j]] + within[tip_seg[j]] * tip_r[j];
        if (const int l = low_seg[j]) v = v - (above[l] + within[l] * low_r[j]);
        return v;
    }
};

// The plug of one row marched down its points.
class RowMarch {
public:
    explicit RowMarch(AnalysisState& w) : march_(w) {}
    // From a march that has not stepped yet, made on the pile's state.
    explicit RowMarch(const PlugMarch& start) : march_(start) {}
    // Point j with its plugged tip force and annulus force, the inside
    // friction read as SweepPoints::inside_at does.
    TORVA_INLINE void step(const SweepPoints& g, int j, double plugged, double annulus, const std::vector<double>& above,
              const std::vector<double>& within) {
        const double enh = g.inside_at(above, within, j);
        at_ = march_.step(j, plugged, annulus, j == 1 ? enh : enh - enh_prev_, g.zpt[j], j > 1 ? g.zpt[j - 1] : 0.0);
        enh_prev_ = enh;
    }
    // The driven row at the last point stepped: its skin friction given,
    // the tip factored by `lrfd_q`, the plug state and length where the
    // table carries them.
    DrivenRow row(double skin, double lrfd_q, bool plug_state, bool plug_length) const;

    // Where the march stands after a point, to go on from there in a later row.
    struct Saved {
        PlugMarch::State march;
        PlugMarch::Point at;
        double enh_prev;
    };
    Saved saved() const { return {march_.state(), at_, enh_prev_}; }
    void resume(const Saved& s) {
        march_.resume(s.march);
        at_ = s.at;
        enh_prev_ = s.enh_prev;
    }

private:
    PlugMarch march_;
    PlugMarch::Point at_{};
    double enh_prev_ = 0;
};

// How the inside friction of the plug is summed from the surface.
struct InsideFrictionSum {
    double factor = 0, cdiam = 0;  // pi/2 ENH_ID and the diameter unit
    bool zero = false;             // plug option 2: no inside friction
    void prepare(const AnalysisState& w);
    // The inside friction force of segment s per unit friction (zero with plug option 2).
    double along(const SweepPoints& g, int s) const { return zero ? 0.0 : g.inside_len[s] * factor / cdiam; }
};

// One CPT-based method (NGI-05, ICP-05, Fugro-04, UWA-05). Its unit friction,
// outside and inside the plug, is slope × factor + intercept on every segment,
// the factor (friction fatigue by the distance to the tip, or the depth ratio
// z/L) being all the length changes; the unit end bearing and the plugged tip
// force do not depend on it.
class CptDrivenSweep {
public:
    // `from`: the rooms of the final pile with the prepared profile of the
    // second pass; `scratch`: a quiet state the preparation works in, made
    // of `from` here (the sweeps prepared one after the other share one), of
    // which the rows read nothing; `no_end_section`: the input has no
    // enhanced end section, nor then has any shortened pile.
    CptDrivenSweep(const SweepRooms& from, AnalysisState& scratch, const MethodRow& row, bool no_end_section,
                   bool plug_column);

    // The driven row of the pile whose tip is output point k (k >= 2), its
    // embedded length l_emb worked out as the shortened input gives it.
    DrivenRow at(int k, double l_emb);

private:
    void fill_factors(const AnalysisState& w);

    const MethodRow& row_;
    bool plug_column_, english_, depth_ratio_ = false, plug_state_ = false;
    double (*sand_factor_)(const AnalysisState&, double) = nullptr;
    double (*clay_factor_)(const AnalysisState&, double) = nullptr;
    SweepPoints g_;
    InsideFrictionSum inside_;
    // The plug march every row starts from: the rows read nothing of the
    // state once the sweep is prepared.
    std::optional<PlugMarch> start_;

    // Per segment (1-based).
    std::vector<double> out_a1_, out_b1_, out_a2_, out_b2_;  // outside: slope and intercept, top and bottom
    std::vector<double> in_a1_, in_b1_, in_a2_, in_b2_;      // inside the plug
    std::vector<double> in_a_, in_b_;  // the segment's inside friction force: slope and intercept
    std::vector<char> sand_, plug_sand_;                     // the side rule's and the plug's soil class
    std::vector<double> ztop_;                               // top in the profile
    // Length factors by the number of points between segment and tip
    // (k - s + gap_offset_).
    std::vector<double> sand_by_gap_, clay_by_gap_;
    int gap_offset_ = 0;
    // Per output point: side friction slope and intercept, the skin step's
    // weight, where the inside friction is read in its segment (tip and one
    // end section above), the plugged tip force and the annulus force.
    std::vector<double> side_a_, side_b_, step_, qplug_, qann_;

    // Work arrays of one row: factor, inside friction above and within each segment.
    std::vector<double> f_, q1_, inc_;
};

// FHWA. The length enters its end bearing in sand (alpha_t by L/D) and so the
// plugged tip force and the plug states of the opening assembly, which choose
// the displaced volume of each sand segment's friction; and its adhesion in
// clay (the penetration ratio into the layer that holds the tip). The sand
// friction is worked out once per plug state, the clay friction once for the
// final pile; a shorter pile works out again only the clay segments of the
// layer its tip stands in, from where the segment loop stood above them.
class FhwaDrivenSweep {
public:
    // `from`: the rooms of the final pile with the prepared profile of the
    // first pass; `own`: the state the sweep takes over and works in, made
    // of `from` here. The opening assembly and the segment loop of every
    // shortened pile start from the values carried as read (the inside
    // friction FS_FHWA, the last adhesion factor FHWA_ALPHA).
    FhwaDrivenSweep(const SweepRooms& from, std::unique_ptr<AnalysisState> own, const MethodRow& row,
                    bool no_end_section, bool plug_column);

    DrivenRow at(int k, double l_emb);

private:
    const MethodRow& row_;
    SweepState w_;  // the rows work out the adhesion of the layer holding the tip on it
    bool plug_column_, plug_state_ = false;
    SweepPoints g_;
    InsideFrictionSum inside_;
    FhwaPile pile_{};
    double at_ = 0, h_ = 0;

    // Per segment.
    std::vector<char> sand_, side_clay_;  // sand to the end bearing and the plug; clay to the side rule
    std::vector<FhwaSandTip> sand_tip_;
    std::vector<double> q1_fixed_, q2_fixed_;  // unit end bearing of cohesive segments
    std::vector<double> qlim_, cl_;            // limit of the plugged tip force, its integral above each segment
    std::vector<double> fo1_[3], fo2_[3], fi1_[3], fi2_[3];  // sand friction by plug state 0, 1, 2 (outside, inside)
    std::vector<double> clay_fo_, clay_fi_;                  // clay friction of the final pile
    std::vector<int> layer_of_;                              // the layer holding the segment's bottom (0: none)
    std::vector<double> layer_bottom_;                       // NaN where no layer holds the segment's bottom
    std::vector<int> clay_;                                  // the clay segments, from the top
    std::size_t clay_next_ = 0;                              // the first whose layer ends below the last row's tip
    double clay_l_emb_ = 0;                                  // the last row's embedded length
    std::vector<FhwaSegmentLoop::Carry> carry_;              // the segment loop's carry entering each segment
    // Per output point.
    std::vector<double> dqin0_;  // inside friction of the opening assembly
    std::vector<char> up_zero_;
    std::vector<int> up_seg_, low_zone_seg_;
    std::vector<double> up_d_, low_zone_d_;

    // Per segment: the stresses and the inside friction force per unit friction.
    std::vector<double> sig1_, sig2_, along_;

    // Work arrays of one row; the annulus and plugged tip forces of cohesive
    // segments stay as prepared.
    std::vector<double> a1_, a2_, p1_, p2_, cq_, fo1_row_, fo2_row_, fi1_row_, fi2_row_, qin1_, inc_, qplug_, qann_;
    std::vector<int> flag_;
    // What the last row left: the flat part of the alpha_t chart its L/D lay
    // in (0: none), its tip, the deepest segment it read, its opening march.
    int flat_ = 0, done_k_ = 0, done_last_ = 0;
    std::optional<PlugMarch> opening_;
    // And down its points: the skin friction and the march after each, and
    // the first segment it worked out again for the layer holding its tip.
    std::vector<double> skin_at_;
    std::vector<RowMarch::Saved> march_at_;
    int first_dependent_ = 0;
};

}  // namespace torva
