// USACE (Army Corps) side resistance: unit side friction on the segments from
// a lateral pressure coefficient and an interface friction angle in sand, an
// adhesion factor in clay, both in silt; then the unit friction at the output
// points and the total skin friction against penetration.
#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "capacity/methods.h"
#include "capacity/skin_step.h"
#include "model/constants.h"
#include "model/grid.h"
#include "model/segment_index.h"
#include "model/segment_walk.h"

namespace torva {

namespace {

// Interface friction angle (degrees) between pile and sand, by pile material.
double interface_angle(int pile_type, double phi) {
    switch (pile_type) {
        case 1: return 0.75f * phi;               // steel pipe
        case 2: return 0.9f * phi;                // timber
        case 3: return 0.95f * phi;               // precast concrete
        case 4: case 5: case 7: return 0.75f * phi;  // tapered piles
        case 6: return (phi + 0.75f * phi) / 2;   // H-pile: mean of phi and 0.75 phi
        default: return phi - 5;
    }
}

// Adhesion factor from the undrained shear strength (ksf or kPa).
double adhesion_factor(int nunit, double su) {
    if (nunit == 1) {
        if (su <= 0.5f) return 1.0f;
        if (su <= 1.5f) return 1 - (su - 0.5f) * 0.5f;
        return 0.5f;
    }
    if (su <= 24) return 1.0f;
    if (su <= 72) return 1 - ((su - 24) / 48) * 0.5f;
    return 0.5f;
}

// Whether API, the one method of the second group, is switched on.
bool api_on(const AnalysisState& st) {
    for (const MethodRow& r : METHODS())
        if (r.group == MethodGroup::SECOND) return st.METHOD_ON(r.slot) == 1;
    return false;
}

}  // namespace

void USACE_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row) {
    // Unit system 1 is English; every other code is taken as SI here.
    const bool english = ENGLISH(st);
    const double D = english ? st.OD / 12 : st.OD / 1000;
    const double P = PI_5 * D;

    // The critical depth by stress is found again on every call.
    if (st.CRIT_DEPTH_OPTION == 1) st.CRIT_DEPTH = 0.0;
    // Default lateral pressure coefficient: 0.6 in tension, 1.25 in compression.
    const double Kd = st.LOAD_TYPE == 1 ? 0.6f : 1.25f;
    const double sigv_limit = english ? 3.5f : 168.0f;
    // With API on, the default coefficient replaces the given one everywhere.
    const bool api = api_on(st);

    for (int j = 1; j <= st.NSEG; ++j) {
        const bool silt = st.STYPE(j) == 3.0;
        double f1 = 0.0, f2 = 0.0;

        // Frictional part (sand, and silt).
        if (silt || st.STYPE(j) - 1 <= TOL_1E6) {
            const double delta = interface_angle(st.PILE_TYPE, st.PHI(j));
            double K = st.KLAT(j);
            if (api || st.KLAT(j) == 0.0) K = Kd;
            const double t = std::tan(delta / DEGREES_PER_RADIAN);
            // A batter correction of the form f*cos(a) + SIGV_CRIT*tan(delta)*sin(a)
            // was foreseen for battered piles, but with the angle taken as 0 it
            // leaves f unchanged; batter is therefore ignored here.
            f1 = K * st.SIGV_CRIT(1, j) * t;
            f2 = K * st.SIGV_CRIT(2, j) * t;
            st.FS_SEG(1, j) = f1;
            st.FS_USACE(1, j) = f1;
            if (!silt) {
                st.FS_SEG(2, j) = f2;
                st.FS_USACE(2, j) = f2;
            }
            if (st.CRIT_DEPTH_OPTION == 1 && st.SIGV(2, j) > sigv_limit && st.CRIT_DEPTH < TOL_1E5)
                st.CRIT_DEPTH = st.ZBOT(j);
        }

        // Adhesion part (clay, and silt on top of its frictional part).
        if (st.STYPE(j) - 1 > TOL_1E6) {
            const double alpha = adhesion_factor(st.NUNIT, st.SU(j));
            if (silt) {
                st.FS_SEG(1, j) = alpha * st.SU(j) + f1;
                st.FS_SEG(2, j) = alpha * st.SU(j) + f2;
            } else {
                st.FS_SEG(1, j) = alpha * st.SU(j);
                st.FS_SEG(2, j) = alpha * st.SU(j);
            }
            // Inside the soil plug the remolded strength governs, adhesion only.
            st.FS_USACE(1, j) = alpha * st.SUR(j);
            st.FS_USACE(2, j) = alpha * st.SUR(j);
        }
    }

    // Unit friction at the output points (vertical depth (i-1)*DZV).
    const int nout = OUTPUT_POINTS(st);
    st.ZOUT(1) = 0.0;
    SegmentWalk walk(st);
    for (int i = 1; i <= nout; ++i) {
        const double z = st.ZOUT(i);
        if (z - st.ZFL <= -TOL_1E6) {
            st.FS_PT(i) = 0.0;  // within the zero friction length
        } else {
            st.FS_PT(i) = SIDE_VALUE_AT(st, st.FS_SEG, z, walk);
        }
        st.ZOUT(i + 1) = static_cast<float>(i) * st.DZV;
    }

    // Total skin friction by the trapezoid rule, with the tension factor, the
    // maximum unit friction of the segment starting at each point and the
    // LRFD friction factor of the lower point of each step.
    st.DQS(1) = 0.0;
    st.QS(1) = 0.0;
    st.QS_F(1) = 0.0;
    for (int i = 1; i <= nout - 1; ++i) {
        st.DQS(i + 1) = CAPPED_SKIN_STEP(st, st.FS_PT, i, P);
        st.QS(i + 1) = st.QS(i) + st.DQS(i + 1);
        st.QS_F(i + 1) = st.QS_F(i) + st.DQS(i + 1) * st.LRFD_F(SEGMENT_AT(st, i + 1));
        // Record for the load transfer: unfactored or factored by the switch;
        // any other switch value leaves the record as it was.
        if (st.LRFD_SWITCH == 0) st.QS_REC(i + 1, row.slot) = st.QS(i + 1);
        if (st.LRFD_SWITCH == 1) st.QS_REC(i + 1, row.slot) = st.QS_F(i + 1);
    }
    // The printed skin friction carries the LRFD friction factors.
    for (int i = 2; i <= nout; ++i) st.QS(i) = st.QS_F(i);
}

}  // namespace torva
