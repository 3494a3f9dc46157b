// Fugro-04 unit side resistance of driven piles in sand; cohesive soil
// follows the ICP-05 rule.
#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "capacity/methods.h"
#include "capacity/cpt_common.h"
#include "model/constants.h"

namespace torva {

void FUGRO_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row) {
    const double pa = CPT_PA(st);
    const double r = st.OD / 2;
    const double ratio = st.ENH_ID / st.OD;
    const double r_star = r * std::sqrt(1 - ratio * ratio);

    CPT_SIDE_LOOP(st, &AnalysisState::FS_FUGRO, row.slot, [&](int i) {
        NodePair out{};
        const double qc = CPT_SEGMENT_QC_STRESS(st, i);
        const double h = std::max(static_cast<double>(TOL_1E5), CPT_TIP_DISTANCE(st, i));
        const double r_h = h / r_star;
        const double sig[2] = {st.SIGV(1, i), st.SIGV(2, i)};
        for (int k = 1; k <= 2; ++k) {
            double tau;
            if (st.LOAD_TYPE == 1) {
                tau = 0.045f * qc * std::pow(sig[k - 1] / pa, 0.15f) * std::pow(std::max(4.0, r_h), -0.85f);
            } else {
                // Within four equivalent radii of the tip the distance term is held
                // at its value for four radii and the friction falls off linearly.
                tau = 0.08f * qc * std::pow(sig[k - 1] / pa, 0.05f) * std::pow(std::max(4.0, r_h), -0.9f);
                if (r_h <= 4) tau = tau * h / (4 * r_star);
            }
            (k == 1 ? out.top : out.bottom) = tau;
        }
        return out;
    });
}

}  // namespace torva
