#include "engine/driven_cpt.h"

#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "capacity/cpt_common.h"
#include "capacity/plug.h"
#include "model/constants.h"
#include "model/grid.h"
#include "model/segment_index.h"
#include "model/segment_walk.h"

namespace torva {

bool CPT_SWEEP_APPLIES(const AnalysisState& p) { return !(p.TAPER_ANGLE > 0) && p.DZV == p.DZ; }

CptDrivenSweep::CptDrivenSweep(AnalysisState& w, const MethodRow& row, bool no_end_section, bool plug_column)
    : row_(row), plug_column_(plug_column), english_(CPT_ENGLISH(w)), scratch_(&w) {
    const CptLengthRule& rule = *CPT_LENGTH_RULE(row);
    depth_ratio_ = rule.depth_ratio;
    sand_factor_ = rule.sand_factor;
    clay_factor_ = rule.clay_factor;
    state_ = &w;

    // The final pile, every segment worked out, the output grid as the
    // methods read it.
    w.SEG_SWEEP = 0;
    w.METHOD = row.method;
    w.NOUT = OUTPUT_POINTS(w);
    nout_ = w.NOUT;
    nseg_ = std::min(std::max(w.NSEG, 1), MAX_SEG);
    for (int j = 1; j <= nout_ + 1 && j <= Vec::size; ++j) w.ZOUT(j) = static_cast<float>(j - 1) * w.DZV;

    // Slope and intercept of each node value in the length factor: the
    // method's own segment rule with the factor held at 1 and at 0.
    const int n = nseg_ + 1;
    for (auto* v : {&out_a1_, &out_b1_, &out_a2_, &out_b2_, &in_a1_, &in_b1_, &in_a2_, &in_b2_, &top_, &ztop_,
                    &seg_len_, &inside_len_, &fs1_, &fs2_, &qin1_, &qin2_})
        v->assign(n + 1, 0.0);
    sand_.assign(n + 1, 0);
    plug_sand_.assign(n + 1, 0);
    const Node& inside = w.*row.inside_friction;
    for (const double held : {1.0, 0.0}) {
        rule.segments(w, row, &held);
        for (int s = 1; s <= nseg_; ++s) {
            (held == 1 ? out_a1_ : out_b1_)[s] = w.FS_SEG(1, s);
            (held == 1 ? out_a2_ : out_b2_)[s] = w.FS_SEG(2, s);
            (held == 1 ? in_a1_ : in_b1_)[s] = inside(1, s);
            (held == 1 ? in_a2_ : in_b2_)[s] = inside(2, s);
        }
    }
    for (int s = 1; s <= nseg_; ++s) {
        out_a1_[s] -= out_b1_[s];
        out_a2_[s] -= out_b2_[s];
        in_a1_[s] -= in_b1_[s];
        in_a2_[s] -= in_b2_[s];
        sand_[s] = CPT_IS_SAND(w, s);
        plug_sand_[s] = w.STYPE(s) - 1 <= TOL_1E6;
        top_[s] = SEGMENT_TOP(w, s);
        ztop_[s] = w.ZTOP(s);
        inside_len_[s] = w.ZBOT(s) - w.ZTOP(s);
    }

    // The tip zone: unit end bearing, annulus force and the plugged tip force
    // averaged about each output point do not depend on the length of a
    // straight pile.
    ASSEMBLE_TIP_ZONE(w);
    for (int s = 1; s <= nseg_; ++s) seg_len_[s] = w.SEG_LEN(s);
    for (auto* v : {&side_u_, &lrfd_f_, &lrfd_q_, &tip_d_, &low_d_, &qplug_, &qann_, &zpt_})
        v->assign(nout_ + 1, 0.0);
    for (auto* v : {&side_seg_, &tip_seg_, &low_seg_, &reach_}) v->assign(nout_ + 1, 0);

    // Where each output point reads the segments: the side friction as the
    // integration reads it, the inside friction as the assembly does.
    SegmentWalk side_walk(w, nseg_), tip_walk(w), low_walk(w);
    const double enh_len = w.ENH_LEN;
    int reach = 1;
    for (int j = 1; j <= nout_; ++j) {
        const double z = w.ZOUT(j);
        if (!(z - w.ZFL <= -TOL_1E6)) {
            if (z - w.SEG_LEN(1) <= TOL_1E6) {
                side_seg_[j] = 1;
                side_u_[j] = z;
            } else {
                side_walk.to(z);
                side_seg_[j] = side_walk.segment();
                side_u_[j] = z - side_walk.bottom() + w.SEG_LEN(side_walk.segment());
            }
        }
        lrfd_f_[j] = w.LRFD_F(SEGMENT_AT(w, j));
        lrfd_q_[j] = w.LRFD_Q(SEGMENT_AT(w, j));
        zpt_[j] = w.WORK.ZPT(j);
        qplug_[j] = w.WORK.QPLUG_OUT(j);
        qann_[j] = w.WORK.QANN_OUT(j);
        if (j > 1) {
            tip_walk.to(zpt_[j]);
            tip_seg_[j] = tip_walk.segment();
            tip_d_[j] = zpt_[j] - tip_walk.top();
            if (!no_end_section && !(zpt_[j] - enh_len <= TOL_1E6)) {
                low_walk.to(zpt_[j] - enh_len);
                low_seg_[j] = low_walk.segment();
                low_d_[j] = zpt_[j] - enh_len - low_walk.top();
            }
        }
        reach = std::max({reach, side_seg_[j], tip_seg_[j], low_seg_[j]});
        reach_[j] = reach;
    }

    perimeter_ = w.NUNIT == 1 ? PI_5 * w.OD / 12 : PI_5 * w.OD / 1000;
    dz_ = w.DZ;
    inside_factor_ = 1.570795f * w.ENH_ID;
    cdiam_ = w.NUNIT < 2 ? 12.0 : 1000.0;
    inside_zero_ = w.PLUG_OPTION == 2;
    plug_state_ = w.ID >= TOL_1E10 && w.CLOSED_END != 1 && row.plug;

    gap_offset_ = nseg_ + 1;
    sand_by_gap_.assign(nout_ + gap_offset_ + 2, std::nan(""));
    clay_by_gap_.assign(nout_ + gap_offset_ + 2, std::nan(""));
}

// The length factor of segment s on the pile whose tip is output point k. On
// a vertical pile the segment tops stand on the output grid, so the distance
// to the tip is the same for every pair with the same number of points
// between them, up to the rounding of the last bit; each is worked out once.
double CptDrivenSweep::factor(int s, int k, double l_emb) {
    if (sand_[s] && depth_ratio_) return ztop_[s] / l_emb;
    auto rule = sand_[s] ? sand_factor_ : clay_factor_;
    if (!rule) return 0.0;
    double& f = (sand_[s] ? sand_by_gap_ : clay_by_gap_)[k - s + gap_offset_];
    if (std::isnan(f)) {
        const double h = l_emb - top_[s];
        f = rule(*state_, english_ ? h * 12 : h * 1000);
    }
    return f;
}

DrivenRow CptDrivenSweep::at(int k, double l_emb) {
    DrivenRow d;
    if (k < 2 || k > nout_) return d;
    const int last = reach_[k];

    // Unit friction of every segment read, and the inside friction summed
    // from the surface.
    double cum = 0;
    for (int s = 1; s <= last; ++s) {
        const double f = factor(s, k, l_emb);
        fs1_[s] = out_a1_[s] * f + out_b1_[s];
        fs2_[s] = out_a2_[s] * f + out_b2_[s];
        const double in1 = in_a1_[s] * f + in_b1_[s];
        // A clay plug takes the friction at the segment's top at both ends.
        const double in2 = plug_sand_[s] ? in_a2_[s] * f + in_b2_[s] : in1;
        qin1_[s] = cum;
        cum = cum + (in1 + in2) * inside_len_[s] * inside_factor_ / cdiam_;
        qin2_[s] = cum;
    }
    if (inside_zero_)
        for (int s = 1; s <= last; ++s) qin1_[s] = qin2_[s] = 0;

    // Skin friction: the trapezoid rule between the output points, each
    // step weighted by the friction factor of the segment ending there.
    auto side_at = [&](int j) {
        const int s = side_seg_[j];
        return s == 0 ? 0.0 : fs1_[s] + (fs2_[s] - fs1_[s]) / seg_len_[s] * side_u_[j];
    };
    double qs = 0, prev = side_at(1);
    for (int j = 2; j <= k; ++j) {
        const double cur = side_at(j);
        qs = qs + (prev + cur) * dz_ * perimeter_ / 2 * lrfd_f_[j];
        prev = cur;
    }

    // The plug marched down to the tip.
    auto inside_at = [&](int s, double dd) { return qin1_[s] + (qin2_[s] - qin1_[s]) * dd / seg_len_[s]; };
    PlugMarch march(*scratch_);
    double enh_prev = 0;
    PlugMarch::Point p{};
    for (int i = 1; i <= k; ++i) {
        double enh = 0;
        if (i == 1) {
            enh = qin1_[1];
        } else {
            enh = inside_at(tip_seg_[i], tip_d_[i]);
            if (low_seg_[i]) enh = enh - inside_at(low_seg_[i], low_d_[i]);
        }
        const double dqin = i == 1 ? enh : enh - enh_prev;
        enh_prev = enh;
        p = march.step(i, qplug_[i], qann_[i], dqin, zpt_[i], i > 1 ? zpt_[i - 1] : 0.0);
    }

    const double tip = p.tip * lrfd_q_[k];
    d.has_value = true;
    d.skin_friction = qs;
    d.end_bearing = tip;
    d.ultimate = qs + tip;
    if (plug_state_) d.plug_state = p.flag == 2 ? "coring" : "plugged";
    if (plug_column_ && row_.plug) d.plug_length = march.length();
    return d;
}

}  // namespace torva
