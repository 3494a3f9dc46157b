// UWA-05 (University of Western Australia) unit side resistance of driven
// piles in sand; cohesive soil follows the ICP-05 rule.
#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "capacity/methods.h"
#include "capacity/cpt_common.h"
#include "model/constants.h"

namespace torva {

void UWA_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row) {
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

    CPT_SIDE_LOOP(st, &AnalysisState::FS_UWA, row.slot, [&](int i) {
        NodePair out{};
        const double qc = CPT_SEGMENT_QC_STRESS(st, i);
        const double h = std::max(static_cast<double>(TOL_1E5), CPT_TIP_DISTANCE(st, i));
        const double h_d = std::max(h / d, 2.0);
        const double sig_rc = 0.03f * qc * a_r_f * std::pow(h_d, -0.5f);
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

}  // namespace torva
