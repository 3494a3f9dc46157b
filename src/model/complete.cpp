#include "model/complete.h"

#include "model/constants.h"
#include "model/pile_types.h"

namespace torva {

void COMPLETE_INPUT(AnalysisState& st) {
    if (st.NUNIT == 1)
        st.LBL_MODULUS = "PSI";
    else if (st.NUNIT == 2)
        st.LBL_MODULUS = "KPA";

    if (st.AREA_MODE == 0) {
        // Cross-section area from the dimensions as given.
        if (NONCIRCULAR(st)) {
            // noncircular: the tip area as given (the reader keeps square feet in English units)
            st.CROSS_AREA = st.NUNIT == 1 ? st.TIP_AREA * 144 : st.TIP_AREA;
        } else {
            const double od = st.OD_INPUT;
            double area = CIRCULAR_WITH_ID(st) ? QUARTER_PI_4 * (od * od - st.ID * st.ID) : QUARTER_PI_4 * (od * od);
            if (st.NUNIT != 1) area = area / 1000 / 1000;  // mm2 to m2
            st.CROSS_AREA = area;
        }
    }

    st.L_EMB = st.TL - st.PSL;
    st.BATTER = st.BATTER_DEG * PI_7 / 180;

    for (int i = 1; i <= st.NSOIL; ++i) {
        if (st.NUNIT == 1) {
            st.SOIL(i, COL_PLASTICITY) = st.SOIL(i, COL_USER_SIDE) / 1000;
            st.SOIL(i, COL_CONE) = st.SOIL(i, COL_USER_BEARING) / 1000;
        }
        // The CPT-based methods read plasticity index and cone resistance as given.
        if (st.CPT_METHODS > 0) {
            st.SOIL(i, COL_PLASTICITY) = st.SOIL_PI_RAW(i);
            st.SOIL(i, COL_CONE) = st.SOIL_QC_RAW(i);
        }
    }
}

}  // namespace torva
