// Side resistance by the API RP-2A (2010) rules: beta method in sand with the
// limiting unit friction by the soil-pile friction angle, alpha method in clay.
#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "capacity/methods.h"
#include "model/constants.h"

namespace torva {

namespace {

// Limiting unit friction (ksf) against the soil-pile friction angle delta
// (degrees), linear between the rows, held at the end rows.
double sand_friction_limit(double delta) {
    static const double D[5] = {15, 20, 25, 30, 35};
    static const double F[5] = {1.0f, 1.4f, 1.7f, 2.0f, 2.4f};
    if (delta <= D[0]) return F[0];
    if (delta > D[4]) return F[4];
    int k = 1;
    while (delta > D[k]) ++k;
    return F[k] - (D[k] - delta) * (F[k] - F[k - 1]) / (D[k] - D[k - 1]);
}

}  // namespace

void API_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row) {
    // English codes are compared exactly, SI codes with a small tolerance.
    const double sand_tol = st.NUNIT == 1 ? 0.0 : static_cast<double>(TOL_1E6);
    for (int i = 1; i <= st.NSEG; ++i) {
        if (st.STYPE(i) - 1 <= sand_tol) {
            const double delta = st.PHI(i) - 5;
            const double beta = st.KLAT(i) * std::tan(delta / DEGREES_PER_RADIAN);
            const double f1 = beta * st.SIGV(1, i);
            const double f2 = beta * st.SIGV(2, i);
            // The SI limit is the interpolated ksf value converted to kPa.
            double flim = sand_friction_limit(delta);
            if (st.NUNIT != 1) flim = flim * KPA_PER_KSF_3;
            st.FS_SEG(1, i) = std::min(f1, flim);
            st.FS_SEG(2, i) = std::min(f2, flim);
        } else {
            // Cohesive (silt included): both ends from the stress at the bottom.
            const double sig = std::max(st.SIGV(2, i), static_cast<double>(TOL_1E10));
            st.SIGV(2, i) = sig;
            const double psi = std::max(st.SU(i) / sig, static_cast<double>(TOL_1E10));
            double alpha = psi <= 1 ? 0.5f * std::pow(psi, -0.5) : 0.5f * std::pow(psi, -0.25);
            alpha = std::min(alpha, 1.0);
            st.FS_SEG(1, i) = alpha * st.SU(i);
            st.FS_SEG(2, i) = alpha * st.SU(i);
        }
    }
    SIDE_RESISTANCE_INTEGRATION(st, row.slot, true, true);
}

}  // namespace torva
