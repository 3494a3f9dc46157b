#include "engine/driven_sweep.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "capacity/capacity.h"
#include "capacity/cpt_common.h"
#include "capacity/end_bearing.h"
#include "capacity/plug.h"
#include "capacity/skin_step.h"
#include "model/constants.h"
#include "model/grid.h"
#include "model/segment_index.h"
#include "model/segment_walk.h"

namespace torva {

bool DRIVEN_SWEEP_APPLIES(const InputRoom& input, const GridRoom& counted, bool no_end_section) {
    const bool straight = !(input.TAPER_ANGLE > 0) && counted.DZV == input.DZ;
    const double shortest = input.PSL + input.DZ - 0.0000001f;  // the end section of the first row's pile
    return straight && (!no_end_section || shortest > 0.001f);
}

namespace {

// The final pile with every segment worked out and the output grid as the
// side routines leave it.
void final_pile(AnalysisState& w, int method) {
    w.SEG_SWEEP = 0;
    w.METHOD = method;
    w.NOUT = OUTPUT_POINTS(w);
    for (int j = 1; j <= w.NOUT + 1 && j <= Vec::size; ++j) w.ZOUT(j) = static_cast<float>(j - 1) * w.DZV;
}


}  // namespace

void SWEEP_START(AnalysisState& w, const SweepRooms& from) {
    static_cast<InputRoom&>(w) = from.input;
    static_cast<GridRoom&>(w) = from.grid;
    static_cast<CarriedRoom&>(w) = from.carried;
    static_cast<ProfileRoom&>(w) = from.profile;
}

SweepState::SweepState(const SweepRooms& from, std::unique_ptr<AnalysisState> st) : st_(std::move(st)) {
    SWEEP_START(*st_, from);
    static_cast<Sinks&>(*st_) = Sinks::quiet(text_);
}

// ---- where the points read the segments ------------------------------------

void SweepPoints::build(const AnalysisState& w, bool no_end_section) {
    nout = w.NOUT;
    nseg = std::min(std::max(w.NSEG, 1), MAX_SEG);
    seg_len.assign(nseg + 2, 0.0);
    inside_len.assign(nseg + 2, 0.0);
    for (int s = 1; s <= nseg; ++s) {
        seg_len[s] = w.SEG_LEN(s);
        inside_len[s] = w.ZBOT(s) - w.ZTOP(s);
    }
    for (auto* v : {&side_u, &tip_d, &low_d, &zpt, &lrfd_f, &lrfd_q}) v->assign(nout + 1, 0.0);
    for (auto* v : {&side_seg, &tip_seg, &low_seg, &reach}) v->assign(nout + 1, 0);

    SegmentWalk side_walk(w, nseg), tip_walk(w), low_walk(w);
    const double enh_len = w.ENH_LEN;
    for (int j = 1; j <= nout; ++j) {
        const double z = w.ZOUT(j);
        if (!(z - w.ZFL <= -TOL_1E6)) {
            const SidePosition p = SIDE_POSITION_AT(w, z, side_walk);
            side_seg[j] = p.segment;
            side_u[j] = p.along;
        }
        lrfd_f[j] = w.LRFD_F(SEGMENT_AT(w, j));
        lrfd_q[j] = w.LRFD_Q(SEGMENT_AT(w, j));
        zpt[j] = w.WORK.ZPT(j);
        if (j > 1) {
            tip_walk.to(zpt[j]);
            tip_seg[j] = tip_walk.segment();
            tip_d[j] = zpt[j] - tip_walk.top();
            // Without an end section no point reads one.
            if (!no_end_section && !(zpt[j] - enh_len <= TOL_1E6)) {
                low_walk.to(zpt[j] - enh_len);
                low_seg[j] = low_walk.segment();
                low_d[j] = zpt[j] - enh_len - low_walk.top();
            }
        }
        reach[j] = std::max({j > 1 ? reach[j - 1] : 1, side_seg[j], tip_seg[j], low_seg[j]});
    }
    for (auto* v : {&side_r, &tip_r, &low_r}) v->assign(nout + 1, 0.0);
    for (int j = 1; j <= nout; ++j) {
        if (side_seg[j]) side_r[j] = side_u[j] / seg_len[side_seg[j]];
        if (j > 1) tip_r[j] = tip_d[j] / seg_len[tip_seg[j]];
        if (low_seg[j]) low_r[j] = low_d[j] / seg_len[low_seg[j]];
    }
}

void InsideFrictionSum::prepare(const AnalysisState& w) {
    factor = 1.570795f * w.ENH_ID;
    cdiam = w.NUNIT < 2 ? 12.0 : 1000.0;
    zero = w.PLUG_OPTION == 2;
}

DrivenRow RowMarch::row(double skin, double lrfd_q, bool plug_state, bool plug_length) const {
    DrivenRow d;
    const double tip = at_.tip * lrfd_q;
    d.has_value = true;
    d.skin_friction = skin;
    d.end_bearing = tip;
    d.ultimate = skin + tip;
    if (plug_state) d.plug_state = at_.flag == 2 ? "coring" : "plugged";
    if (plug_length) d.plug_length = march_.length();
    return d;
}

// ---- the CPT-based methods ---------------------------------------------------

CptDrivenSweep::CptDrivenSweep(const SweepRooms& from, AnalysisState& scratch, const MethodRow& row,
                               bool no_end_section, bool plug_column)
    : row_(row), plug_column_(plug_column) {
    AnalysisState& w = scratch;
    SWEEP_START(w, from);
    english_ = CPT_ENGLISH(w);
    const CptLengthRule& rule = *CPT_LENGTH_RULE(row);
    depth_ratio_ = rule.depth_ratio;
    sand_factor_ = rule.sand_factor;
    clay_factor_ = rule.clay_factor;
    final_pile(w, row.method);
    const int nseg = std::min(std::max(w.NSEG, 1), MAX_SEG);

    // Slope and intercept of each node value in the length factor: the
    // method's own segment rule with the factor held at 1 and at 0.
    for (auto* v : {&out_a1_, &out_b1_, &out_a2_, &out_b2_, &in_a1_, &in_b1_, &in_a2_, &in_b2_, &ztop_})
        v->assign(nseg + 2, 0.0);
    sand_.assign(nseg + 2, 0);
    plug_sand_.assign(nseg + 2, 0);
    const Node& inside = w.*row.inside_friction;
    for (const double held : {1.0, 0.0}) {
        rule.segments(w, row, &held);
        const bool one = held == 1;
        for (int s = 1; s <= nseg; ++s) {
            (one ? out_a1_ : out_b1_)[s] = w.FS_SEG(1, s);
            (one ? out_a2_ : out_b2_)[s] = w.FS_SEG(2, s);
            (one ? in_a1_ : in_b1_)[s] = inside(1, s);
            (one ? in_a2_ : in_b2_)[s] = inside(2, s);
        }
    }
    for (int s = 1; s <= nseg; ++s) {
        out_a1_[s] -= out_b1_[s];
        out_a2_[s] -= out_b2_[s];
        in_a1_[s] -= in_b1_[s];
        in_a2_[s] -= in_b2_[s];
        sand_[s] = CPT_IS_SAND(w, s);
        plug_sand_[s] = w.STYPE(s) - 1 <= TOL_1E6;
        ztop_[s] = w.ZTOP(s);
    }

    // The unit end bearing, the annulus force and the plugged tip force
    // averaged about each output point do not depend on a straight pile's
    // length.
    ASSEMBLE_TIP_ZONE(w);
    g_.build(w, no_end_section);
    qplug_.assign(g_.nout + 1, 0.0);
    qann_.assign(g_.nout + 1, 0.0);
    for (int j = 1; j <= g_.nout; ++j) {
        qplug_[j] = w.WORK.QPLUG_OUT(j);
        qann_[j] = w.WORK.QANN_OUT(j);
    }
    inside_.prepare(w);
    plug_state_ = w.ID >= TOL_1E10 && w.CLOSED_END != 1 && row.plug;

    // Each segment's inside friction and each point's side friction are
    // straight lines in the factor; the geometry of both is folded in here.
    for (auto* v : {&in_a_, &in_b_, &f_, &q1_, &inc_}) v->assign(nseg + 2, 0.0);
    for (int s = 1; s <= nseg; ++s) {
        // A clay plug takes the friction at the segment's top at both ends.
        const double a2 = plug_sand_[s] ? in_a2_[s] : in_a1_[s], b2 = plug_sand_[s] ? in_b2_[s] : in_b1_[s];
        in_a_[s] = (in_a1_[s] + a2) * inside_.along(g_, s);
        in_b_[s] = (in_b1_[s] + b2) * inside_.along(g_, s);
    }
    const double perimeter = w.NUNIT == 1 ? PI_5 * w.OD / 12 : PI_5 * w.OD / 1000;
    for (auto* v : {&side_a_, &side_b_, &step_}) v->assign(g_.nout + 1, 0.0);
    for (int j = 1; j <= g_.nout; ++j) {
        side_a_[j] = g_.side_at(out_a1_, out_a2_, j);
        side_b_[j] = g_.side_at(out_b1_, out_b2_, j);
        step_[j] = w.DZ * perimeter / 2 * g_.lrfd_f[j];
    }

    fill_factors(w);
    start_.emplace(w);
}

// The length factors by the number of points between a segment and the tip.
// On a vertical pile the segment tops stand on the output grid, so the
// distance to the tip is the same for every pair with the same number of
// points between them, up to the rounding of the last bit: each is worked
// out once, for the first pair of rows and segments with that gap.
void CptDrivenSweep::fill_factors(const AnalysisState& w) {
    // The rows read the segments down to a few below their tip.
    int lo = 1;
    for (int k = 2; k <= g_.nout; ++k) lo = std::min(lo, k - g_.reach[k]);
    const int hi = g_.nout - 1;
    gap_offset_ = -lo;
    sand_by_gap_.assign(hi - lo + 1, 0.0);
    clay_by_gap_.assign(hi - lo + 1, 0.0);
    auto l_emb = [&](int k) { return (w.PSL + (k - 1) * w.DZ) - w.PSL; };  // as the shortened input gives it
    for (int gap = lo; gap <= hi; ++gap) {
        const int k = gap >= 1 ? gap + 1 : 2, s = k - gap;
        const double h = l_emb(k) - SEGMENT_TOP(w, s);
        const double h_unit = english_ ? h * 12 : h * 1000;
        if (sand_factor_) sand_by_gap_[gap + gap_offset_] = sand_factor_(w, h_unit);
        if (clay_factor_) clay_by_gap_[gap + gap_offset_] = clay_factor_(w, h_unit);
    }
}

DrivenRow CptDrivenSweep::at(int k, double l_emb) {
    if (k < 2 || k > g_.nout) return {};
    const int last = g_.reach[k];

    // The factor of every segment read, by its gap to the tip ([k - s]), and
    // the inside friction summed from the surface.
    const double* sand_f = sand_by_gap_.data() + gap_offset_ + k;
    const double* clay_f = clay_by_gap_.data() + gap_offset_ + k;
    double cum = 0;
    for (int s = 1; s <= last; ++s) {
        const double f = !sand_[s] ? clay_f[-s] : depth_ratio_ ? ztop_[s] / l_emb : sand_f[-s];
        f_[s] = f;
        q1_[s] = cum;
        inc_[s] = in_a_[s] * f + in_b_[s];
        cum = cum + inc_[s];
    }

    // Down the points: the skin friction by the trapezoid rule, each step
    // weighted by the friction factor of the segment ending there, and the
    // plug marched to the tip.
    RowMarch march(*start_);
    double qs = 0, prev = 0;
    for (int j = 1; j <= k; ++j) {
        const double cur = side_a_[j] * f_[g_.side_seg[j]] + side_b_[j];
        if (j > 1) qs = qs + (prev + cur) * step_[j];
        prev = cur;
        march.step(g_, j, qplug_[j], qann_[j], q1_, inc_);
    }
    return march.row(qs, g_.lrfd_q[k], plug_state_, plug_column_ && row_.plug);
}

// ---- FHWA ----------------------------------------------------------------------

FhwaDrivenSweep::FhwaDrivenSweep(const SweepRooms& from, std::unique_ptr<AnalysisState> own, const MethodRow& row,
                                 bool no_end_section, bool plug_column)
    : row_(row), w_(from, std::move(own)), plug_column_(plug_column) {
    AnalysisState& w = *w_;
    final_pile(w, row.method);
    const int nseg = std::min(std::max(w.NSEG, 1), MAX_SEG);
    // The opening assembly of every shortened pile starts from the inside
    // friction as read, which the state holds as made.
    ASSEMBLE_TIP_ZONE(w);
    g_.build(w, no_end_section);
    const int nout = g_.nout;
    inside_.prepare(w);
    plug_state_ = w.ID >= TOL_1E10 && w.CLOSED_END != 1 && row.plug;
    at_ = PLUG_TIP_AREA(w);
    h_ = PLUG_ZONE_HALF_WIDTH(w);

    const int n = nseg + 2;
    sand_.assign(n, 0);
    side_clay_.assign(n, 0);
    sand_tip_.assign(n, FhwaSandTip{});
    layer_of_.assign(n, 0);
    for (auto* v : {&q1_fixed_, &q2_fixed_, &qlim_, &cl_, &clay_fo_, &clay_fi_, &layer_bottom_, &a1_, &a2_, &p1_, &p2_,
                    &cq_, &fo1_row_, &fo2_row_, &fi1_row_, &fi2_row_, &qin1_})
        v->assign(n + 1, 0.0);
    double cum_l = 0;
    for (int s = 1; s <= nseg; ++s) {
        // The end bearing and the plug take a segment as sand by the same test.
        sand_[s] = w.STYPE(s) - 1 <= TOL_1E6;
        side_clay_[s] = w.STYPE(s) - 1 > 0;
        if (sand_[s]) sand_tip_[s] = FHWA_SAND_TIP(w, s);
        q1_fixed_[s] = w.QUNIT(1, s);
        q2_fixed_[s] = w.QUNIT(2, s);
        qlim_[s] = w.QMAX(s) * at_;
        cl_[s] = cum_l;
        cum_l = cum_l + qlim_[s] * w.SEG_LEN(s);
        layer_of_[s] = FHWA_LAYER_PAIR(w, s);
        layer_bottom_[s] = layer_of_[s] ? w.SOIL_Z(layer_of_[s] + 1) : std::nan("");
        if (side_clay_[s]) clay_.push_back(s);
    }
    dqin0_.assign(nout + 1, 0.0);
    for (int i = 1; i <= nout; ++i) dqin0_[i] = w.WORK.DQIN(i);

    // The zone about each point the plugged tip force is averaged over.
    up_zero_.assign(nout + 1, 0);
    for (auto* v : {&up_seg_, &low_zone_seg_}) v->assign(nout + 1, 0);
    for (auto* v : {&up_d_, &low_zone_d_}) v->assign(nout + 1, 0.0);
    SegmentWalk upper(w), lower(w);
    for (int i = 1; i <= nout; ++i) {
        const double u = g_.zpt[i] - h_;
        const double l = g_.zpt[i] + h_;
        up_zero_[i] = u < TOL_1E4;
        if (!up_zero_[i]) {
            upper.to(u);
            up_seg_[i] = upper.segment();
            up_d_[i] = u - upper.top();
        }
        lower.to(l);
        low_zone_seg_[i] = lower.segment();
        low_zone_d_[i] = l - lower.top();
        g_.reach[i] = std::max({g_.reach[i], low_zone_seg_[i], i > 1 ? g_.reach[i - 1] : 1});
    }

    // The friction of the sand segments by the plug state of their point,
    // and of the clay segments on the final pile with the loop's carry
    // entering each.
    carry_.assign(n, FhwaSegmentLoop::Carry{});
    for (int state = 0; state <= 2; ++state) {
        for (auto* v : {&fo1_[state], &fo2_[state], &fi1_[state], &fi2_[state]}) v->assign(n, 0.0);
        for (int j = 1; j <= nseg; ++j) w.PLUG_FLAG(j, row.method) = state;
        // Each plug state's segment loop starts from the values carried as read.
        static_cast<CarriedRoom&>(w) = from.carried;
        FhwaSegmentLoop loop(w, row);
        loop.use_layers(layer_of_.data());
        for (int s = 1; s <= nseg; ++s) {
            if (state == 0) carry_[s] = loop.carry();
            loop.step(s);
            fo1_[state][s] = w.WORK.FO(1, s);
            fo2_[state][s] = w.WORK.FO(2, s);
            fi1_[state][s] = w.FS_FHWA(1, s);
            fi2_[state][s] = w.FS_FHWA(2, s);
        }
        pile_ = loop.pile();
    }
    for (int s = 1; s <= nseg; ++s) {
        clay_fo_[s] = fo1_[0][s];
        clay_fi_[s] = fi1_[0][s];
    }
    flag_.assign(nout + 1, 0);
    qplug_.assign(nout + 1, 0.0);
    qann_.assign(nout + 1, 0.0);
    skin_at_.assign(nout + 1, 0.0);
    march_at_.assign(nout + 1, RowMarch::Saved{});

    // What the rows read of the segments and points, the geometry folded in.
    for (auto* v : {&sig1_, &sig2_, &along_, &inc_}) v->assign(n + 1, 0.0);
    for (int s = 1; s <= nseg; ++s) {
        sig1_[s] = w.SIGV(1, s);
        sig2_[s] = w.SIGV(2, s);
        along_[s] = inside_.along(g_, s);
        if (!sand_[s]) {  // the cohesive bearing does not depend on the length
            a1_[s] = ANNULUS_FORCE(w, q1_fixed_[s]);
            a2_[s] = ANNULUS_FORCE(w, q2_fixed_[s]);
            p1_[s] = q1_fixed_[s] * at_;
            p2_[s] = q2_fixed_[s] * at_;
        }
    }
}

DrivenRow FhwaDrivenSweep::at(int k, double l_emb) {
    if (k < 2 || k > g_.nout) return {};
    AnalysisState& w = *w_;  // the sweep's own
    const int last = g_.reach[k];

    // Unit end bearing, annulus force and plugged tip force of the segments.
    // Where L/D lies in a flat part of the alpha_t chart (up to 20, from 45
    // on), as it did for the row before, these are that row's, and so are the
    // averages about its points and its opening assembly down to its tip:
    // they are carried on from there.
    w.L_EMB = l_emb;
    const double x = FHWA_EMBEDMENT_RATIO(w);
    const int flat = x <= 20 ? 1 : x >= 45 ? 2 : 0;
    const bool carry_on = flat != 0 && flat == flat_ && k > done_k_ && opening_;
    const int prev_k = done_k_, prev_last = done_last_;
    const int from_segment = carry_on ? prev_last + 1 : 1, from_point = carry_on ? prev_k + 1 : 1;
    for (int s = from_segment; s <= last; ++s) {
        if (sand_[s]) {
            const FhwaSandTip& t = sand_tip_[s];
            const double n = t.curves.at(x) * t.nq;
            const double q1 = std::min(t.limit, n * sig1_[s]), q2 = std::min(t.limit, n * sig2_[s]);
            a1_[s] = ANNULUS_FORCE(w, q1);
            a2_[s] = ANNULUS_FORCE(w, q2);
            p1_[s] = q1 * at_;
            p2_[s] = q2 * at_;
        }
        cq_[s + 1] = cq_[s] + (p1_[s] + p2_[s]) / 2 * g_.seg_len[s];
    }

    // Down the points: the plugged tip force averaged about each, the
    // annulus force, and the opening assembly's plug states, by which the
    // sand friction is read.
    if (!carry_on) opening_.emplace(w);
    for (int i = from_point; i <= k; ++i) {
        double iqu = 0, ilu = 0;
        if (!up_zero_[i]) {
            const int s = up_seg_[i];
            iqu = PLUG_FORCE_INTEGRAL(cq_[s], p1_[s], p2_[s], g_.seg_len[s], up_d_[i]);
            ilu = cl_[s] + qlim_[s] * up_d_[i];
        }
        const int s = low_zone_seg_[i];
        const double iql = PLUG_FORCE_INTEGRAL(cq_[s], p1_[s], p2_[s], g_.seg_len[s], low_zone_d_[i]);
        const double ill = cl_[s] + qlim_[s] * low_zone_d_[i];
        qplug_[i] = PLUG_ZONE_AVERAGE(iqu, iql, ilu, ill, h_);
        const int t = g_.tip_seg[i];
        qann_[i] = i == 1 ? a1_[1] : a1_[t] + (a2_[t] - a1_[t]) * g_.tip_r[i];
        flag_[i] = opening_->step(i, qplug_[i], qann_[i], dqin0_[i], g_.zpt[i], i > 1 ? g_.zpt[i - 1] : 0.0).flag;
    }
    flat_ = flat;
    done_k_ = k;
    done_last_ = last;

    // The first clay segment of the layer that holds the tip, or of one
    // below it: its adhesion and that of the clay below it depend on the length.
    // The rows go down the pile: a clay segment whose layer ends above one
    // row's tip does so for every row after it.
    if (l_emb < clay_l_emb_) clay_next_ = 0;
    clay_l_emb_ = l_emb;
    while (clay_next_ < clay_.size() && layer_bottom_[clay_[clay_next_]] <= l_emb) ++clay_next_;
    const int first_dependent = clay_next_ < clay_.size() && clay_[clay_next_] <= last ? clay_[clay_next_] : 0;

    // Carried on from the row before, the friction of the segments above
    // its tip and above the layers either row worked out again is that
    // row's; so is everything down the points that read no other segment.
    int changed = 1;
    if (carry_on) {
        changed = prev_k + 1;  // the segments below its tip take their plug state now
        if (first_dependent) changed = std::min(changed, first_dependent);
        if (first_dependent_) changed = std::min(changed, first_dependent_);
    }
    first_dependent_ = first_dependent;
    int resume_at = carry_on ? prev_k : 0;
    while (resume_at > 0 && g_.reach[resume_at] >= changed) --resume_at;
    const int from_inside = std::min(changed, prev_last + 1);

    // The friction of the other segments: sand by its point's plug state
    // (none below the tip), clay as on the final pile above the layer that
    // holds the tip, and worked out again from there on; then the inside
    // friction summed from the surface.
    for (int s = from_inside; s <= last; ++s) {
        if (!side_clay_[s]) {
            const int state = s <= k ? flag_[s] : 0;
            const int c = state == 1 || state == 2 ? state : 0;
            fo1_row_[s] = fo1_[c][s];
            fo2_row_[s] = fo2_[c][s];
            fi1_row_[s] = fi1_[c][s];
            fi2_row_[s] = fi2_[c][s];
        } else if (!first_dependent || s < first_dependent) {
            fo1_row_[s] = fo2_row_[s] = clay_fo_[s];
            fi1_row_[s] = fi2_row_[s] = clay_fi_[s];
        }
    }
    if (first_dependent) {
        FhwaSegmentLoop loop(w, row_);
        loop.use_layers(layer_of_.data());
        loop.resume(carry_[first_dependent]);
        for (int s = first_dependent; s <= last; ++s) {
            if (side_clay_[s]) {
                loop.step(s);
                fo1_row_[s] = w.WORK.FO(1, s);
                fo2_row_[s] = w.WORK.FO(2, s);
                fi1_row_[s] = w.FS_FHWA(1, s);
                fi2_row_[s] = w.FS_FHWA(2, s);
            } else {
                // A sand segment only starts the chart choice afresh.
                FhwaSegmentLoop::Carry c = loop.carry();
                c.clay.icase = 10;
                loop.resume(c);
            }
        }
    }
    double cum = from_inside > 1 ? qin1_[from_inside - 1] + inc_[from_inside - 1] : 0.0;
    for (int s = from_inside; s <= last; ++s) {
        // A clay plug takes the friction at the segment's top at both ends.
        qin1_[s] = cum;
        inc_[s] = (fi1_row_[s] + (sand_[s] ? fi2_row_[s] : fi1_row_[s])) * along_[s];
        cum = cum + inc_[s];
    }

    // Down the points again: the skin friction step by step, capped by the
    // friction limits, and the plug with the pile's own inside friction.
    Vec& fs = w.FS_OUT_FHWA;
    const double P = PI_5 * pile_.D;
    double skin = 0;
    RowMarch march(w);
    if (resume_at > 0) {
        skin = skin_at_[resume_at];
        march.resume(march_at_[resume_at]);
    }
    for (int j = resume_at + 1; j <= k; ++j) {
        fs(j) = g_.side_at(fo1_row_, fo2_row_, j);
        if (j > 1) skin = skin + CAPPED_SKIN_STEP(w, fs, j - 1, P) * g_.lrfd_f[j];
        march.step(g_, j, qplug_[j], qann_[j], qin1_, inc_);
        skin_at_[j] = skin;
        march_at_[j] = march.saved();
    }
    return march.row(skin, g_.lrfd_q[k], plug_state_, plug_column_ && row_.plug);
}

}  // namespace torva
