// Revised Lambda method: total skin friction at each penetration from the mean
// effective vertical stress and the mean segment strength down to the tip,
// with lambda read from the pile-soil stiffness ratio. The unit friction of
// each step is derived from the difference of successive totals.
#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "capacity/methods.h"
#include "model/constants.h"
#include "model/grid.h"
#include "model/segment_index.h"
#include "model/segment_walk.h"

namespace torva {

namespace {

// Segment strength: frictional resistance in sand, undrained strength
// otherwise, none above the zero-friction length; and the stress and strength
// integrals SA and SB over each segment.
void segment_strengths(AnalysisState& st) {
    Vec& S_SEG = st.WORK.S_SEG;
    Vec& SA = st.WORK.SA;
    Vec& SB = st.WORK.SB;
    const int nseg = st.NSEG;
    for (int j = 1; j <= nseg; ++j) {
        if (st.KLAT(j) == 0.0) st.KLAT(j) = 1.0;
        if (st.STYPE(j) - 1 <= 0)
            S_SEG(j) = st.KLAT(j) * 0.5f * (st.SIGV(1, j) + st.SIGV(2, j)) * std::tan(st.PHI(j) / DEGREES_PER_RADIAN);
        else
            S_SEG(j) = st.SU(j);
    }

    // Zero-friction length: segments whose bottom lies at or above it lose
    // their strength; a segment straddling it keeps all of it.
    double c = 0.0;
    for (int j = 1; j <= nseg; ++j) {
        c += st.SEG_LEN(j);
        if (std::fabs(st.ZFL - c) <= TOL_1E6) {
            S_SEG(j) = 0.0;
            break;
        }
        if (st.ZFL - c < -TOL_1E6) break;
        S_SEG(j) = 0.0;
    }

    for (int j = 1; j <= nseg; ++j) {
        SA(j) = st.SEG_LEN(j) * (st.SIGV(1, j) + st.SIGV(2, j)) / 2;
        SB(j) = S_SEG(j) * st.SEG_LEN(j);
    }
}

// Mean effective vertical stress and mean segment strength from the surface
// down to depth z: the integrals of the whole segments above, summed in
// order, and the part of the segment holding z.
class DepthAverages {
public:
    explicit DepthAverages(const AnalysisState& st) : st_(st), walk_(st) {}

    void at(double z, double& sig_bar, double& s_bar) {
        const AnalysisState& st = st_;
        const Vec& S_SEG = st.WORK.S_SEG;
        if (z - st.SEG_LEN(1) <= TOL_1E6) {
            const double sz = st.SIGV(1, 1) + (st.SIGV(2, 1) - st.SIGV(1, 1)) * z / st.SEG_LEN(1);
            sig_bar = (sz + st.SIGV(1, 1)) / 2;
            s_bar = S_SEG(1);
            return;
        }
        walk_.to(z, [this] { sum_sa_ = sum_sb_ = 0.0; },
                 [this](int s) {
                     sum_sa_ += st_.WORK.SA(s);
                     sum_sb_ += st_.WORK.SB(s);
                 });
        const int k = walk_.segment();
        const double d = z - (walk_.bottom() - st.SEG_LEN(k));
        const double sz = st.SIGV(1, k) + (st.SIGV(2, k) - st.SIGV(1, k)) * d / st.SEG_LEN(k);
        sig_bar = (sum_sa_ + (sz + st.SIGV(1, k)) / 2 * d) / z;
        s_bar = (sum_sb_ + S_SEG(k) * d) / z;
    }

private:
    const AnalysisState& st_;
    SegmentWalk walk_;
    double sum_sa_ = 0.0, sum_sb_ = 0.0;
};

// Lambda at depth z from the stiffness ratio of the pile (area A in in2 or
// mm2) in the soil above; 0 where the soil above has no strength.
double lambda_at(const AnalysisState& st, bool english, double A, double z, double sig_bar, double s_bar) {
    // Stiffness ratio: pi D z^2 (s/0.1 in) / (A E) in one consistent unit set.
    double mu;
    if (english)
        mu = (PI_5 * 1000.0f) * st.OD * (z * z) * s_bar / (A * 0.1f * st.EPILE);
    else
        mu = (PI_5 * 1000000.0f) * st.OD * (z * z) * s_bar / (A * CM_PER_INCH * st.EPILE);

    double lambda = 0.0;
    if (mu != 0.0) {
        if (s_bar / sig_bar < 0.4f)
            lambda = 0.178f - 0.016f * std::log(mu);
        else
            lambda = 0.232f - 0.032f * std::log(mu);
        lambda = std::max(static_cast<double>(0.14f), lambda);
    }
    return lambda;
}

// LRFD factoring of the totals with the factor of the lower point of each step.
void lrfd_factoring(AnalysisState& st, const MethodRow& row, int nout) {
    st.QS_F(1) = st.LRFD_F(SEGMENT_AT(st, 1)) * st.SKIN_LAMBDA(1);
    for (int i = 2; i <= nout; ++i)
        st.QS_F(i) = st.QS_F(i - 1) + (st.SKIN_LAMBDA(i) - st.SKIN_LAMBDA(i - 1)) * st.LRFD_F(SEGMENT_AT(st, i));
    for (int i = 1; i <= nout; ++i) st.SKIN_LAMBDA(i) = st.QS_F(i);

    if (st.LRFD_SWITCH == 1)
        for (int i = 1; i <= nout; ++i) st.QS_REC(i, row.slot) = st.SKIN_LAMBDA(i);
}

}  // namespace

void LAMBDA_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row) {
    // The friction limit at each output point, a working array of one call.
    Vec& FLIM = st.WORK.FLIM;
    // English units when NUNIT = 1; every other value is worked in SI.
    const bool english = ENGLISH(st);

    segment_strengths(st);

    const int nout = OUTPUT_POINTS(st);
    st.ZOUT(1) = 0.0;
    for (int i = 1; i <= nout; ++i) {
        FLIM(i) = FRICTION_LIMIT_AT(st, i);
        st.ZOUT(i + 1) = static_cast<float>(i) * st.DZV;
    }
    st.SKIN_LAMBDA(1) = 0.0;

    const double P = english ? PI_5 * st.OD / 12 : PI_5 * st.OD / 1000;
    const double tf = st.TENSION_FACTOR;
    const bool tension = st.LOAD_TYPE == 1;

    // Pile area of the stiffness ratio, in in2 or mm2.
    double A = QUARTER_PI_7 * (st.OD * st.OD - st.ENH_ID * st.ENH_ID);
    if (st.TIP_AREA > TOL_1E4) A = english ? st.TIP_AREA * 144 : st.TIP_AREA * 1000000;

    // Under tension the running total is kept unfactored and the tension factor
    // is applied to each stored total. Carrying the already factored total into
    // the next step would apply the factor once more at every step cut by the
    // friction limit, so the total would shrink with penetration.
    double run_total = 0.0;  // unfactored running total
    double f_prev = 0.0;     // unfactored unit friction of the previous step

    DepthAverages averages(st);
    for (int i = 1; i <= nout; ++i) {
        const double z = st.ZOUT(i);

        // Averages of stress and strength down to z.
        double sig_bar, s_bar;
        averages.at(z, sig_bar, s_bar);
        const double lambda = lambda_at(st, english, A, z, sig_bar, s_bar);

        const double Q = (2 * s_bar + sig_bar) * P * z * lambda;

        // Unit friction of the step ending at point i.
        double f;
        if (i == 1) {
            f = (Q / P) / st.DZ;
        } else {
            const double before = tension ? run_total : st.SKIN_LAMBDA(i - 1);
            f = ((Q - before) / P) / st.DZ;
            if (f < 1e-7f) f = tension ? f_prev : st.FS_OUT_LAMBDA(i - 1);
        }
        f = std::min(f, FLIM(i));

        if (!tension) {
            const double T = i == 1 ? st.DZ * P * f : st.SKIN_LAMBDA(i - 1) + st.DZ * P * f;
            st.SKIN_LAMBDA(i) = T;
            st.QS_REC(i, row.slot) = T;
            st.FS_OUT_LAMBDA(i) = f;
        } else {
            run_total = i == 1 ? st.DZ * P * f : run_total + st.DZ * P * f;
            f_prev = f;
            st.SKIN_LAMBDA(i) = tf * run_total;
            st.QS_REC(i, row.slot) = st.SKIN_LAMBDA(i);
            if (i == 1) {
                st.FS_OUT_LAMBDA(1) = (st.SKIN_LAMBDA(1) / P) / st.DZ;
            } else {
                const double fo = ((st.SKIN_LAMBDA(i) - st.SKIN_LAMBDA(i - 1)) / P) / st.DZ;
                st.FS_OUT_LAMBDA(i) = fo < 1e-7f ? st.FS_OUT_LAMBDA(i - 1) : fo;
            }
        }
        st.ZOUT(i + 1) = static_cast<float>(i) * st.DZV;
    }

    lrfd_factoring(st, row, nout);
}

}  // namespace torva
