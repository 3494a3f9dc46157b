// Capacity against penetration: tip resistance of the current method at every
// output point, the soil-plug decision of open-ended pipe piles with the plug
// length, and the self weight of the pile under tension.
#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "model/segment_index.h"
#include "capacity/end_bearing.h"
#include "capacity/methods.h"
#include "capacity/plug.h"
#include "model/constants.h"
#include "model/grid.h"
#include "model/pile_types.h"
#include "model/segment_walk.h"

namespace torva {

namespace {

// Node array X at depth z, linear within the segment that holds z: the
// difference times the distance below the segment's top, over its length.
double node_at(const AnalysisState& st, const Node& X, double z, SegmentWalk& walk) {
    walk.to(z);
    const int s = walk.segment();
    return X(1, s) + (X(2, s) - X(1, s)) * (z - walk.top()) / st.SEG_LEN(s);
}

// Integrals of the plugged tip force and of its limit from the surface down
// to depth z: the whole segments above, summed in order, and the part of the
// segment holding z.
class IntegralWalk {
public:
    explicit IntegralWalk(const AnalysisState& st) : st_(st), walk_(st) {}

    void to(double z, double& iq, double& il) {
        const Node& QPLUG = st_.WORK.QPLUG;
        const Vec& QLIM = st_.WORK.QLIM;
        walk_.to(
            z, [this] { sum_q_ = sum_l_ = 0; },
            [this](int s) {
                sum_q_ = sum_q_ + st_.WORK.QPLUG_INT(s);
                sum_l_ = sum_l_ + st_.WORK.QLIM_INT(s);
            });
        const int s = walk_.segment();
        const double d = z - walk_.top();
        iq = PLUG_FORCE_INTEGRAL(sum_q_, QPLUG(1, s), QPLUG(2, s), st_.SEG_LEN(s), d);
        il = sum_l_ + QLIM(s) * d;
    }

private:
    const AnalysisState& st_;
    SegmentWalk walk_;
    double sum_q_ = 0, sum_l_ = 0;
};

// Annulus tip force at the nodes.
void annulus_force(AnalysisState& st, const MethodRow& row) {
    Node& QANN = st.WORK.QANN;
    const int nseg = SWEPT_SEGMENTS(st);
    // Annulus tip force at the nodes. With an open tip the CPT-based methods
    // put the steel annulus on the cone resistance of the segment below the node.
    const double per_blow = TIP_QC_PER_BLOW(st);
    for (int n = 1; n <= 2 * nseg; ++n) {
        const int j = (n + 1) / 2;
        const int k = n - 2 * (j - 1);
        double q = st.QUNIT(k, j);
        if (row.annulus_on_cone && st.ENH_ID > TOL_1E4) {
            const int s = n / 2 + 1;
            q = SEGMENT_QC_STRESS(st, s, per_blow);
        }
        QANN(k, j) = ANNULUS_FORCE(st, q);
    }
}

// Inside friction of the soil plug at the nodes.
void plug_inside_friction(AnalysisState& st, const MethodRow& row) {
    Node& FIN = st.WORK.FIN;
    Node& QIN = st.WORK.QIN;
    const int nseg = SWEPT_SEGMENTS(st);
    const int nu = st.NUNIT;
    // Inside friction of the soil plug, accumulated from the surface.
    const Node* fs = row.inside_friction ? &(st.*row.inside_friction) : nullptr;
    const double cdiam = nu < 2 ? 12.0 : 1000.0;
    QIN(1, 1) = 0;
    for (int j = 1; j <= nseg; ++j) {
        // A method with its own unit friction takes it for the plug; the
        // built-in rule is worked out only for the others.
        if (st.STYPE(j) - 1 <= TOL_1E6) {
            if (fs) {
                FIN(1, j) = (*fs)(1, j);
                FIN(2, j) = (*fs)(2, j);
            } else {
                const double delta = (st.PHI(j) - 5) / DEGREES_PER_RADIAN;
                const double t = st.KLAT(j) * std::tan(delta);
                FIN(1, j) = std::min(st.FMAX(j), st.SIGV(1, j) * t);
                FIN(2, j) = std::min(st.FMAX(j), st.SIGV(2, j) * t);
            }
        } else {
            st.SIGV(2, j) = std::max(static_cast<double>(TOL_1E10), st.SIGV(2, j));
            double f;
            if (fs) {
                f = (*fs)(1, j);
            } else {
                const double psi = std::max(static_cast<double>(TOL_1E10), st.SU(j) / st.SIGV(2, j));
                double alpha = psi <= 1 ? 0.5f / std::sqrt(psi) : 0.5f / std::pow(psi, 0.25f);
                alpha = std::min(1.0, alpha);
                f = alpha * st.SUR(j);
            }
            FIN(1, j) = FIN(2, j) = f;
        }
        QIN(2, j) = QIN(1, j) + (FIN(1, j) + FIN(2, j)) * (st.ZBOT(j) - st.ZTOP(j)) * (1.570795f * st.ENH_ID) / cdiam;
        if (j < MAX_SEG) QIN(1, j + 1) = QIN(2, j);
    }
    if (st.PLUG_OPTION == 2) QIN.fill(0.0);
}

// The output points and the inside friction and annulus force there.
void output_points(AnalysisState& st) {
    const Node& QANN = st.WORK.QANN;
    const Node& QIN = st.WORK.QIN;
    Vec& ZPT = st.WORK.ZPT;
    Vec& QIN_OUT = st.WORK.QIN_OUT;
    Vec& QIN_LOW = st.WORK.QIN_LOW;
    Vec& QIN_ENH = st.WORK.QIN_ENH;
    Vec& DQIN = st.WORK.DQIN;
    Vec& QANN_OUT = st.WORK.QANN_OUT;
    Vec& PLUG_FRIC = st.WORK.PLUG_FRIC;
    // Output points: vertical depth of the tip at each penetration.
    st.NOUT = OUTPUT_POINTS(st);
    const int nout = st.NOUT;
    for (int i = 1; i <= nout; ++i) ZPT(i) = static_cast<float>(i - 1) * st.DZV;

    // Inside friction, its part within the enhanced end section and the
    // annulus force at the output points.
    QIN_OUT(1) = QIN(1, 1);
    QIN_LOW(1) = 0;
    QANN_OUT(1) = QANN(1, 1);
    SegmentWalk at_tip(st), at_low(st);
    for (int i = 2; i <= nout; ++i) {
        QIN_OUT(i) = node_at(st, QIN, ZPT(i), at_tip);
        QIN_LOW(i) = ZPT(i) - st.ENH_LEN <= TOL_1E6 ? 0.0 : node_at(st, QIN, ZPT(i) - st.ENH_LEN, at_low);
        QANN_OUT(i) = node_at(st, QANN, ZPT(i), at_tip);
    }
    for (int i = 1; i <= nout; ++i) QIN_ENH(i) = QIN_OUT(i) - QIN_LOW(i);
    DQIN(1) = QIN_ENH(1);
    for (int i = 2; i <= nout; ++i) DQIN(i) = QIN_ENH(i) - QIN_ENH(i - 1);
    for (int i = 1; i <= nout; ++i) {
        PLUG_FRIC(i) = 0;
        st.PLUG_LEN(i) = 0;
    }
}

// The plugged tip force averaged about each output point.
void plug_average(AnalysisState& st, const MethodRow& row) {
    const Node& QANN = st.WORK.QANN;
    Node& QPLUG = st.WORK.QPLUG;
    Vec& QLIM = st.WORK.QLIM;
    Vec& QLIM_INT = st.WORK.QLIM_INT;
    Vec& QPLUG_INT = st.WORK.QPLUG_INT;
    const Vec& ZPT = st.WORK.ZPT;
    Vec& QPLUG_OUT = st.WORK.QPLUG_OUT;
    const int nseg = SWEPT_SEGMENTS(st);
    const int nout = st.NOUT;
    // Plugged tip resistance averaged over 1.5 diameters above and below the
    // tip, capped by the maximum unit bearing.
    const double at = PLUG_TIP_AREA(st);
    for (int j = 1; j <= nseg; ++j) {
        QLIM(j) = st.QMAX(j) * at;
        QLIM_INT(j) = QLIM(j) * st.SEG_LEN(j);
        for (int k = 1; k <= 2; ++k) {
            QPLUG(k, j) = st.QUNIT(k, j) * at;
            // The cone-based open-tip rule of ICP never bears less plugged
            // than on the annulus alone.
            if (row.plug_at_least_annulus) QPLUG(k, j) = std::max(QPLUG(k, j), QANN(k, j));
        }
        QPLUG_INT(j) = (QPLUG(1, j) + QPLUG(2, j)) / 2 * st.SEG_LEN(j);
    }
    const double h = PLUG_ZONE_HALF_WIDTH(st);
    IntegralWalk upper(st), lower(st);
    for (int i = 1; i <= nout; ++i) {
        const double u = ZPT(i) - h;
        const double l = ZPT(i) + h;
        double iqu = 0, ilu = 0, iql, ill;
        // Cut at the ground surface; the divisor stays the full zone width.
        if (!(u < TOL_1E4)) upper.to(u, iqu, ilu);
        lower.to(l, iql, ill);
        QPLUG_OUT(i) = PLUG_ZONE_AVERAGE(iqu, iql, ilu, ill, h);
    }
}

// Tip value and plug behaviour at each output point.
void plug_decision(AnalysisState& st, const MethodRow& row) {
    const Vec& ZPT = st.WORK.ZPT;
    const Vec& DQIN = st.WORK.DQIN;
    const Vec& QANN_OUT = st.WORK.QANN_OUT;
    Vec& QPLUG_OUT = st.WORK.QPLUG_OUT;
    Vec& PLUG_FRIC = st.WORK.PLUG_FRIC;
    const int m = row.method;
    PlugMarch march(st);
    for (int i = 1; i <= st.NOUT; ++i) {
        const PlugMarch::Point at = march.step(i, QPLUG_OUT(i), QANN_OUT(i), DQIN(i), ZPT(i), i > 1 ? ZPT(i - 1) : 0.0);
        if (at.tip_is_weight) QPLUG_OUT(i) = at.tip;
        PLUG_FRIC(i) = march.friction();
        st.PLUG_LEN(i) = march.length();
        st.TIP_OUT(i) = at.tip;
        if (row.tip_copy) (st.*row.tip_copy)(i) = at.tip;
        st.PLUG_FLAG(i, m) = at.flag;
        // Closed piles copy their zero plug length too.
        if (row.plug_len_copy) (st.*row.plug_len_copy)(i) = st.PLUG_LEN(i);
    }
}

}  // namespace

double PLUG_TIP_AREA(const AnalysisState& st) {
    double dt = st.NUNIT < 2 ? st.OD / 12 : st.OD / 1000;
    if (st.TAPER_ANGLE > 0) dt = dt - 2 * (st.PSL + st.L_EMB) * std::tan(RADIANS_PER_DEGREE * st.TAPER_ANGLE);
    return st.TIP_AREA > TOL_1E4 ? st.TIP_AREA : QUARTER_PI_7 * (dt * dt);
}

double PLUG_ZONE_HALF_WIDTH(const AnalysisState& st) {
    return st.NUNIT < 2 ? 1.5f * st.OD / 12 : 1.5f * st.OD / 1000;
}

void ASSEMBLE_TIP_ZONE(AnalysisState& st) {
    const MethodRow& row = *METHOD_ROW(st.METHOD);
    for (int j = 1; j <= SWEPT_SEGMENTS(st); ++j) st.SEG_LEN(j) = st.ZBOT(j) - st.ZTOP(j);
    UNIT_END_BEARING(st);
    annulus_force(st, row);
    plug_inside_friction(st, row);
    output_points(st);
    plug_average(st, row);
}

void ASSEMBLE_CAPACITY(AnalysisState& st) {
    ASSEMBLE_TIP_ZONE(st);
    plug_decision(st, *METHOD_ROW(st.METHOD));
}

}  // namespace torva
