// Hand-built analysis states for the load-settlement tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "model/state.h"
#include "test_util.h"

namespace torva_test {

// English open pipe, 12 in OD, 11 in ID, 40 ft embedded, no stickup, vertical.
// Soil: sand 0-20 ft (friction angle 30 to 32), clay 20-60 ft, given as
// top/bottom pairs. Output points every foot with a uniform unit side
// resistance fs (ksf) and a tip capacity of 100 kip; API load transfer.
inline void simple_pile(torva::AnalysisState& st, int nrows, double fs) {
    st.NUNIT = 1;
    st.OD = 12;
    st.ID = 11;
    st.EPILE = 29e6;
    st.PSL = 0;
    st.L_EMB = 40;
    st.BATTER = 0;
    st.ZFL = 0;
    st.DZ = 1;
    st.AREA_MODE = 0;
    st.CROSS_AREA = 0.7854f * (144 - 121);
    st.TIP_AREA = 0;
    st.LT_METHOD = 4;
    st.LOAD_TYPE = 0;
    st.NSEG = 60;  // the soil profile in 1 ft segments
    st.NOUT = 41;
    for (int j = 1; j <= st.NOUT; ++j) {
        st.ZOUT(j) = j - 1;
        st.FS_TZ(j) = fs;
        st.TZ_PARM17(j) = 0;
    }
    st.TIP_OUT(st.NOUT) = 100;
    st.NROWS = nrows;
    st.NSOIL = 4;
    const double z[4] = {0, 20, 20, 60};
    const double code[4] = {1, 1, 2, 2};
    const double phi[4] = {30, 32, 0, 0};
    for (int i = 1; i <= 4; ++i) {
        st.SOIL_Z(i) = z[i - 1];
        st.SOIL(i, 1) = code[i - 1];
        st.SOIL(i, 4) = phi[i - 1];
        st.SOIL(i, 17) = st.SOIL(i, 18) = st.SOIL(i, 19) = 0;
    }
    st.NTZ = 0;
}

// Report and plot data file of a state, as strings.
struct Outputs {
    std::ostringstream report, plot;
    void attach(torva::AnalysisState& st) {
        st.REPORT = &report;
        st.PLOT = &plot;
    }
};

}  // namespace torva_test
