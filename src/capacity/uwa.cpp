// UWA-05 (University of Western Australia) unit side resistance of driven
// piles in sand; cohesive soil follows the ICP-05 rule.
#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "capacity/methods.h"
#include "capacity/cpt_common.h"
#include "model/constants.h"

namespace torva {

namespace {

// The distance term (h/D)^-0.5, h/D at least 2 and h floored at 1e-5.
double distance_factor(const AnalysisState& st, double h) {
    return std::pow(std::max(std::max(static_cast<double>(TOL_1E5), h) / st.OD, 2.0), -0.5f);
}

// The segments of UWA-05, with every distance term held at *held when given.
void uwa_segments(AnalysisState& st, const MethodRow& row, const double* held) {
    const bool english = CPT_ENGLISH(st);
    const double pa = CPT_PA(st);
    const double d = st.OD;
    const double d_i = st.ENH_ID;

    // Incremental filling ratio from the inner diameter in metres, effective
    // area ratio and the radial displacement 4 × 0.02 mm.
    const double d_i_m = english ? d_i * METRES_PER_INCH : d_i * 0.001f;
    const double ifr = std::min(1.0, std::pow(d_i_m / 1.5f, 0.2f));
    const double ratio = d_i / d;
    const double a_r = 1 - ifr * (ratio * ratio);
    const double a_r_f = std::pow(a_r, 0.3f);
    const double d_r4 = english ? 0.0031496063f : 0.08f;

    CPT_SIDE_LOOP(st, &AnalysisState::FS_UWA, row.method, held, [&](int i) {
        NodePair out{};
        const double qc = CPT_SEGMENT_QC_STRESS(st, i);
        const double f = held ? *held : distance_factor(st, CPT_TIP_DISTANCE(st, i));
        const double sig_rc = 0.03f * qc * a_r_f * f;
        const double tan_d = std::tan((st.PHI(i) - 5) / DEGREES_PER_RADIAN);
        const double sig[2] = {st.SIGV(1, i), st.SIGV(2, i)};
        for (int k = 1; k <= 2; ++k) {
            const double q1 = (qc / pa) / std::sqrt(std::max(sig[k - 1] / pa, static_cast<double>(1e-7f)));
            // G grows like qc^0.25: without cone resistance it is 0, not 0/0.
            const double g = q1 > 0 ? 185 * qc / std::pow(q1, 0.75f) : 0.0;
            const double dsig = g * d_r4 / d;
            double sig_f = sig_rc + dsig;
            if (st.LOAD_TYPE == 1) sig_f = sig_f * 0.75f;
            (k == 1 ? out.top : out.bottom) = sig_f * tan_d;
        }
        return out;
    });
}

}  // namespace

void UWA_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row) {
    uwa_segments(st, row, nullptr);
    SIDE_RESISTANCE_INTEGRATION(st, row.slot, false, false);
}

const CptLengthRule UWA_LENGTH_RULE = {uwa_segments, distance_factor, ICP_CLAY_LENGTH_FACTOR, false};

}  // namespace torva
