// Fugro-04 unit side resistance of driven piles in sand; cohesive soil
// follows the ICP-05 rule.
#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "capacity/methods.h"
#include "capacity/cpt_common.h"
#include "model/constants.h"

namespace torva {

namespace {

double equivalent_radius(const AnalysisState& st) {
    const double ratio = st.ENH_ID / st.OD;
    return st.OD / 2 * std::sqrt(1 - ratio * ratio);
}

// Distance to the tip over the equivalent radius, h floored at 1e-5.
double distance_ratio(const AnalysisState& st, double h) {
    return std::max(static_cast<double>(TOL_1E5), h) / equivalent_radius(st);
}

// The distance term (R*/h)^0.85 in tension, (R*/h)^0.9 in compression, h at
// least four radii.
double distance_term(const AnalysisState& st, double r_h) {
    return std::pow(std::max(4.0, r_h), st.LOAD_TYPE == 1 ? -0.85f : -0.9f);
}

// Within four equivalent radii of the tip the distance term is held at its
// value for four radii and, in compression, the friction falls off linearly.
bool falls_off(const AnalysisState& st, double r_h) { return st.LOAD_TYPE != 1 && r_h <= 4; }

// The whole length factor of a sand segment: the distance term and the
// fall-off near the tip.
double sand_length_factor(const AnalysisState& st, double h) {
    const double r_h = distance_ratio(st, h);
    const double f = distance_term(st, r_h);
    return falls_off(st, r_h) ? f * (std::max(static_cast<double>(TOL_1E5), h) / (4 * equivalent_radius(st))) : f;
}

// The segments of Fugro-04, with every length factor held at *held when given.
void fugro_segments(AnalysisState& st, const MethodRow& row, const double* held) {
    const double pa = CPT_PA(st);
    const double r_star = equivalent_radius(st);

    CPT_SIDE_LOOP(st, &AnalysisState::FS_FUGRO, row.method, held, [&](int i) {
        NodePair out{};
        const double qc = CPT_SEGMENT_QC_STRESS(st, i);
        const double h = std::max(static_cast<double>(TOL_1E5), CPT_TIP_DISTANCE(st, i));
        const double r_h = h / r_star;
        const double f = held ? *held : distance_term(st, r_h);
        const double sig[2] = {st.SIGV(1, i), st.SIGV(2, i)};
        for (int k = 1; k <= 2; ++k) {
            double tau;
            if (st.LOAD_TYPE == 1) {
                tau = 0.045f * qc * std::pow(sig[k - 1] / pa, 0.15f) * f;
            } else {
                tau = 0.08f * qc * std::pow(sig[k - 1] / pa, 0.05f) * f;
                if (!held && falls_off(st, r_h)) tau = tau * h / (4 * r_star);
            }
            (k == 1 ? out.top : out.bottom) = tau;
        }
        return out;
    });
}

}  // namespace

void FUGRO_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row) {
    fugro_segments(st, row, nullptr);
    SIDE_RESISTANCE_INTEGRATION(st, row.slot, false, false);
}

const CptLengthRule FUGRO_LENGTH_RULE = {fugro_segments, sand_length_factor, ICP_CLAY_LENGTH_FACTOR, false};

}  // namespace torva
