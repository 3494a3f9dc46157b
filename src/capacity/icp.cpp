// ICP-05 (Imperial College) unit side resistance of driven piles, and the
// ICP-05 rule for cohesive soil shared with Fugro-04 and UWA-05.
#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "capacity/methods.h"
#include "capacity/cpt_common.h"
#include "model/constants.h"
#include "model/output.h"
#include "model/warnings.h"

namespace torva {

namespace {

// Interface friction angle of clay (degrees) against plasticity index (%).
double interface_angle_from_pi(double pi) {
    static const double PI_K[] = {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80};
    static const double DELTA_K[] = {34,    32,    29,    27,   24.5f, 22.5f, 20,   18.5f, 17,
                                     15.2f, 14.7f, 13,    12.3f, 11.5f, 10,   9.2f, 8.5f};
    constexpr int n = 17;
    if (pi <= PI_K[0]) return DELTA_K[0];
    if (pi > PI_K[n - 1]) return DELTA_K[n - 1];
    int k = 1;
    while (pi > PI_K[k]) ++k;
    return DELTA_K[k] - (PI_K[k] - pi) * (DELTA_K[k] - DELTA_K[k - 1]) / (PI_K[k] - PI_K[k - 1]);
}


// Equivalent radius of the pile, in the diameter unit.
double equivalent_radius(const AnalysisState& st) { return std::sqrt((st.OD * st.OD - st.ENH_ID * st.ENH_ID) / 4); }

// The distance term of the sand rule: (h/R*)^-0.38, h/R* at least 8.
double sand_distance_factor(const AnalysisState& st, double h) {
    return std::pow(std::max(8.0, std::max(h, static_cast<double>(TOL_1E5)) / equivalent_radius(st)), -0.38f);
}

}  // namespace

double ICP_CLAY_LENGTH_FACTOR(const AnalysisState& st, double h) {
    double h_r = h / equivalent_radius(st);
    if (h_r < 8) h_r = 8;
    return std::pow(h_r, -0.2f);
}

void ICP_COHESIVE_SIDE_RESISTANCE(AnalysisState& st, int i, int method, const double* held) {
    const double sig_b = std::max(st.SIGV(2, i), static_cast<double>(TOL_1E10));
    st.SIGV(2, i) = sig_b;
    if (st.PI(i) < 0 && !held) {
        WRITE_REPORT(st, "1X, \"ERROR - NO DATA FOUND FOR PLASTIC INDEX.\"");
        RUN_WARNING(st, "ERROR - NO DATA FOUND FOR PLASTIC INDEX.", method, CPT_SEGMENT_TOP(st, i));
    }
    const double delta = interface_angle_from_pi(st.PI(i));

    // A segment at or below the tip is not near it: no warning.
    const double h = CPT_TIP_DISTANCE(st, i);
    if (!held && h / equivalent_radius(st) < 8 && h > 0) {
        WRITE_REPORT(st, "1X, \"WARNING - h/R SHOULD BE GREATER THAN 8.\"");
        RUN_WARNING(st, "WARNING - h/R SHOULD BE GREATER THAN 8.", method, CPT_SEGMENT_TOP(st, i));
    }
    const double f_h = held ? *held : ICP_CLAY_LENGTH_FACTOR(st, h);
    // NBLOW holds the yield stress ratio for clay in these methods.
    // A clay without an undisturbed or a remolded strength is taken as
    // insensitive (sensitivity 1, no logarithm term).
    const double log_st = st.SU(i) < TOL_1E10 || st.SUR(i) < TOL_1E10 ? 0.0 : std::log10(st.SU(i) / st.SUR(i));
    double k_c = (2 - 0.625f * log_st) * std::pow(st.NBLOW(i), 0.42f) * f_h;
    // Any other undefined coefficient (a negative yield stress ratio) gives
    // the segment no side resistance.
    if (!std::isfinite(k_c)) k_c = 0.0;
    const double tan_d = std::tan(delta / DEGREES_PER_RADIAN);
    st.FS_SEG(1, i) = 0.8f * k_c * st.SIGV(1, i) * tan_d;
    st.FS_SEG(2, i) = 0.8f * k_c * sig_b * tan_d;
}

namespace {

// The segments of ICP-05, with every distance term held at *held when given.
void icp_segments(AnalysisState& st, const MethodRow& row, const double* held) {
    const bool english = CPT_ENGLISH(st);
    const double pa = CPT_PA(st);
    const double r = st.OD / 2;
    // Radial displacement of the interface, 0.02 mm.
    const double d_r = english ? 0.0007874016f : 0.02f;
    const bool open = OPEN_ENDED(st);

    CPT_SIDE_LOOP(st, &AnalysisState::FS_ICP, row.method, held, [&](int i) {
        NodePair out{};
        const double qc = CPT_SEGMENT_QC_STRESS(st, i);
        const double f_h = held ? *held : sand_distance_factor(st, CPT_TIP_DISTANCE(st, i));

        const double sig_b = st.SIGV(2, i);
        const double eta = qc / std::sqrt(pa * sig_b);
        double g = qc / (0.0203f + 0.00125f * eta - 1.216e-6f * (eta * eta));
        // Without effective stress at the segment bottom the normalised
        // cone resistance is infinite and the modulus undefined; it is
        // taken as its limit, 0, so that the segment carries no dilation.
        if (!std::isfinite(g)) g = 0.0;
        const double dsig = 2 * g * d_r / r;

        const double tan_df = std::tan((st.PHI(i) - 5) / DEGREES_PER_RADIAN);
        const double sig[2] = {st.SIGV(1, i), sig_b};
        for (int k = 1; k <= 2; ++k) {
            const double sig_rc = 0.029f * qc * std::pow(sig[k - 1] / pa, 0.13f) * f_h;
            double sig_f;
            if (st.LOAD_TYPE == 1) {
                sig_f = 0.8f * sig_rc + dsig;
                if (open) sig_f = sig_f * 0.9f;
            } else {
                sig_f = sig_rc + dsig;
            }
            (k == 1 ? out.top : out.bottom) = sig_f * tan_df;
        }
        return out;
    });
}

}  // namespace

void ICP_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row) {
    icp_segments(st, row, nullptr);
    SIDE_RESISTANCE_INTEGRATION(st, row.slot, false, false);
}

const CptLengthRule ICP_LENGTH_RULE = {icp_segments, sand_distance_factor, ICP_CLAY_LENGTH_FACTOR, false};

}  // namespace torva
