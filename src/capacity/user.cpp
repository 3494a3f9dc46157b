// User-specified load transfer: the user's unit side friction and unit end
// bearing, interpolated to the segments, summed along the pile into the skin
// friction and the tip resistance at every output point. No soil model, no
// zero friction length, no friction limit and no tension factor apply.
#include "capacity/capacity.h"
#include "model/constants.h"
#include "model/grid.h"
#include "model/segment_index.h"
#include "model/segment_walk.h"

namespace torva {

// Its records are made at the hand-over, so the row is not needed here.
void USER_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& /*row*/) {
    // Unit system 1 is English; every other code is taken as SI here.
    const bool english = ENGLISH(st);
    const double D = english ? st.OD / 12 : st.OD / 1000;
    const double P = PI_5 * D;
    const int nout = OUTPUT_POINTS(st);

    // Tip area: the steel annulus when the pile is taken as unplugged, the
    // full section otherwise; a given tip area (noncircular pile) wins.
    double A;
    if (st.PLUG_OPTION == 2)
        A = QUARTER_PI_7 * (st.OD * st.OD - st.ENH_ID * st.ENH_ID) / (english ? 144.0 : 1000000.0);
    else
        A = QUARTER_PI_7 * (D * D);
    if (st.TIP_AREA > TOL_1E4) A = st.TIP_AREA;

    // Ground surface.
    st.ZOUT(1) = 0.0;
    st.ZOUT(2) = st.DZV;
    st.TIP_GENERAL(1) = st.USER_Q(1) * A;
    st.SKIN_GENERAL(1) = 0.0;

    SegmentWalk walk(st);
    for (int j = 2; j <= nout; ++j) {
        const double z = st.ZOUT(j);
        // Segment that ends at (or just below) z: the step between points j-1 and j.
        walk.to(z);
        const int u = walk.segment();
        st.TIP_GENERAL(j) = st.USER_Q(u) * A;
        st.SKIN_GENERAL(j) = st.SKIN_GENERAL(j - 1) + st.LRFD_F(SEGMENT_AT(st, j)) * st.DZ * P * st.USER_F(u);
        st.ZOUT(j + 1) = static_cast<float>(j) * st.DZV;
    }
}

}  // namespace torva
