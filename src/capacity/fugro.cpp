// Fugro-04 unit side resistance of driven piles in sand; cohesive soil
// follows the ICP-05 rule.
#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "model/segment_index.h"
#include "capacity/cpt_common.h"

namespace torva {

void FUGRO_SIDE_RESISTANCE(AnalysisState& st) {
    const double pa = CPT_PA(st);
    const double r = st.OD / 2;
    const double ratio = st.ENH_ID / st.OD;
    const double r_star = r * std::sqrt(1 - ratio * ratio);

    for (int i = 1; i <= SWEPT_SEGMENTS(st); ++i) {
        if (!CPT_IS_SAND(st, i)) {
            ICP_COHESIVE_SIDE_RESISTANCE(st, i);
        } else {
            const double qc = CPT_SEGMENT_QC_STRESS(st, i);
            const double h = std::max(static_cast<double>(1e-5f), CPT_TIP_DISTANCE(st, i));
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
                st.FS_SEG(k, i) = tau;
            }
        }
        st.FS_FUGRO(1, i) = st.FS_SEG(1, i);
        st.FS_FUGRO(2, i) = st.FS_SEG(2, i);
    }
    SIDE_RESISTANCE_INTEGRATION(st, 8, false, false);
}

}  // namespace torva
