// Small hand-built profiles for the end-bearing and assembly tests.
#pragma once

#include "model/state.h"

namespace torva_test {

// English units, nseg segments of dz ft of uniform sand (unit weight gamma
// pcf, friction angle phi, bearing factor nq, K = 1, no limits), a vertical
// closed 12 in pile embedded l_emb ft, METHOD 4, compression.
inline void uniform_sand(torva::AnalysisState& st, int nseg, double dz, double gamma, double phi, double nq,
                         double l_emb) {
    st.NUNIT = 1;
    st.NSEG = nseg;
    st.DZ = dz;
    st.DZV = dz;
    for (int j = 1; j <= nseg; ++j) {
        st.ZTOP(j) = (j - 1) * dz;
        st.ZBOT(j) = j * dz;
        st.STYPE(j) = 1.0;
        st.PHI(j) = phi;
        st.NQ(j) = nq;
        st.KLAT(j) = 1.0;
        st.FMAX(j) = 9999999.0;
        st.QMAX(j) = 9999999.0;
        st.GAMMA(j) = gamma;
        st.SIGV(1, j) = gamma * st.ZTOP(j) / 1000;
        st.SIGV(2, j) = gamma * st.ZBOT(j) / 1000;
        st.SIGV_CRIT(1, j) = st.SIGV(1, j);
        st.SIGV_CRIT(2, j) = st.SIGV(2, j);
        st.ZOUT(j) = (j - 1) * dz;
    }
    st.OD = 12.0;
    st.ID = 0.0;
    st.ENH_ID = 0.0;
    st.L_EMB = l_emb;
    st.ENH_LEN = l_emb - 1e-7;
    st.PILE_TYPE = 1;
    st.CLOSED_END = 1;
    st.PLUG_OPTION = 0;
    st.LOAD_TYPE = 0;
    st.METHOD = 4;
}

// Turns segments first..last into clay with undrained strength su (ksf or kPa).
inline void make_clay(torva::AnalysisState& st, int first, int last, double su) {
    for (int j = first; j <= last; ++j) {
        st.STYPE(j) = 2.0;
        st.SU(j) = su;
        st.SUR(j) = su / 2;
    }
}

}  // namespace torva_test
