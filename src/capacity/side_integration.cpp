// Integration of the unit side resistance of one method along the pile:
// node values of the segments -> values at the output points -> increment
// forces by the trapezoid rule -> cumulative and LRFD-factored side resistance.
// Shared by the API RP-2A method (with its friction limits and the tension
// reduction) and the CPT-based methods (without either).
#include <algorithm>

#include "capacity/capacity.h"
#include "model/constants.h"
#include "model/grid.h"
#include "model/segment_index.h"
#include "model/segment_walk.h"

namespace torva {

namespace {

// Default limiting unit friction of a sand segment whose maximum unit friction
// was entered as 9999, by friction angle (ksf, or kPa for SI). The SI branch is
// its own table, not a conversion of the English one.
double default_friction_limit(int nunit, double phi) {
    if (nunit == 1) {
        if (phi <= 20) return 1.0f;
        if (phi <= 25) return 1.0f + 0.4f * (phi - 20) / 5;
        if (phi <= 30) return 1.4f + 0.3f * (phi - 25) / 5;
        if (phi <= 35) return 1.7f + 0.3f * (phi - 30) / 5;
        if (phi <= 40) return 2.0f + 0.4f * (phi - 35) / 5;
        return 2.4f;
    }
    if (phi <= 20) return 47.8f;
    if (phi <= 25) return 47.8f + 19.2f * (phi - 20) / 5;
    if (phi <= 30) return 67.0f + 16.1f * (phi - 25) / 5;
    if (phi <= 35) return 83.1f + 12.4f * (phi - 30) / 5;
    if (phi <= 40) return 95.5f + 19.3f * (phi - 35) / 5;
    return 114.8f;
}

}  // namespace

void SIDE_RESISTANCE_INTEGRATION(AnalysisState& st, int slot, bool limits, bool tension) {
    // Output points along the pile: tip at penetration (j - 1) * DZ.
    const int n = OUTPUT_STEPS(st);
    const int np = n + 1;
    const int last_seg = std::min(std::max(st.NSEG, 1), MAX_SEG);

    // Vertical depth of every output point.
    st.ZOUT(1) = 0.0;
    for (int j = 1; j <= np - 1; ++j) st.ZOUT(j + 1) = static_cast<float>(j) * st.DZV;

    // Unit side resistance at the points, zero within the zero friction length.
    SegmentWalk walk(st, last_seg);
    for (int j = 1; j <= np; ++j) {
        const double z = st.ZOUT(j);
        if (z - st.ZFL <= -TOL_1E6) {
            st.FS_PT(j) = 0.0;
        } else {
            // A point below the last segment (which the depth checks exclude)
            // is extrapolated along the last segment.
            st.FS_PT(j) = SIDE_VALUE_AT(st, st.FS_SEG, z, walk);
        }
    }

    // Limiting unit friction at the points: that of the segment beginning there.
    if (limits) {
        for (int j = 1; j <= np; ++j) {
            const int s = SEGMENT_AT(st, j);
            if (st.FMAX(s) == 9999.0 && st.STYPE(s) == 1.0) st.FMAX(s) = default_friction_limit(st.NUNIT, st.PHI(s));
            st.FS_LIM(j) = st.FMAX(s);
        }
    }

    if (tension && st.LOAD_TYPE == 1)
        for (int j = 1; j <= np; ++j) st.FS_PT(j) = st.FS_PT(j) * st.TENSION_FACTOR;

    for (int j = 1; j <= np; ++j) st.FS_TZ(j) = limits ? std::min(st.FS_PT(j), st.FS_LIM(j)) : st.FS_PT(j);

    if (np < 2) {
        st.DQS(1) = 0.0;
        st.QS(1) = 0.0;
        return;
    }

    // Increment forces by the trapezoid rule; with limits the whole increment
    // is capped by the increment of the limiting friction.
    const double perimeter = st.NUNIT == 1 ? PI_5 * st.OD / 12 : PI_5 * st.OD / 1000;
    st.DQS(1) = 0.0;
    for (int j = 2; j <= np; ++j) {
        const double a = (st.FS_PT(j - 1) + st.FS_PT(j)) * st.DZ * perimeter / 2;
        if (limits) {
            const double b = (st.FS_LIM(j - 1) + st.FS_LIM(j)) * st.DZ * perimeter / 2;
            st.DQS(j) = a - b <= TOL_1E6 ? a : b;
        } else {
            st.DQS(j) = a;
        }
    }

    // Cumulative side resistance, plain and weighted by the LRFD friction factor
    // of the segment that ends at each point.
    st.QS(1) = 0.0;
    st.QS_F(1) = 0.0;
    for (int j = 2; j <= np; ++j) {
        st.QS(j) = st.QS(j - 1) + st.DQS(j);
        st.QS_F(j) = st.QS_F(j - 1) + st.DQS(j) * st.LRFD_F(SEGMENT_AT(st, j));
    }
    // The method record holds the plain or the factored sum by the LRFD switch;
    // any other switch value leaves the record untouched.
    if (st.LRFD_SWITCH == 0)
        for (int j = 2; j <= np; ++j) st.QS_REC(j, slot) = st.QS(j);
    else if (st.LRFD_SWITCH == 1)
        for (int j = 2; j <= np; ++j) st.QS_REC(j, slot) = st.QS_F(j);
    // What later steps read is always the factored sum.
    for (int j = 2; j <= np; ++j) st.QS(j) = st.QS_F(j);
}

}  // namespace torva
