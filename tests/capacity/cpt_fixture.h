// A small pile-in-layered-soil state for the tests of the CPT-based methods.
#pragma once

#include <cmath>
#include <memory>

#include "test_util.h"

namespace torva_test {

// nseg segments of thickness dz from the surface, all sand (phi 35) with the
// effective vertical stress growing by k per unit depth; the output grid of
// the run in ZOUT; pile of embedded length l_emb, diameter od and inner tip
// diameter enh_id (0 = closed).
inline std::unique_ptr<torva::AnalysisState> cpt_pile(int nunit, int nseg, double dz, double l_emb, double od,
                                                      double enh_id, double k) {
    auto st = fresh_state();
    st->NUNIT = nunit;
    st->NSEG = nseg;
    st->DZ = dz;
    st->DZV = dz;
    st->L_EMB = l_emb;
    st->OD = od;
    st->ENH_ID = enh_id;
    st->PILE_TYPE = 1;
    st->LOAD_TYPE = 0;
    st->NOUT = static_cast<int>(l_emb / dz + 1e-6f) + 1;
    for (int j = 1; j <= nseg; ++j) {
        st->ZTOP(j) = (j - 1) * dz;
        st->ZBOT(j) = j * dz;
        st->SEG_LEN(j) = dz;
        st->STYPE(j) = 1.0;
        st->PHI(j) = 35.0;
        st->LRFD_F(j) = 1.0;
        st->LRFD_Q(j) = 1.0;
        st->SIGV(1, j) = k * st->ZTOP(j);
        st->SIGV(2, j) = k * st->ZBOT(j);
    }
    for (int j = 1; j <= st->NOUT; ++j) st->ZOUT(j) = (j - 1) * dz;
    return st;
}

// Makes segment i cohesive with the given strengths, plasticity index and
// yield stress ratio (held in NBLOW).
inline void make_clay(torva::AnalysisState& st, int i, double su, double sur, double pi, double ysr) {
    st.STYPE(i) = 2.0;
    st.SU(i) = su;
    st.SUR(i) = sur;
    st.PI(i) = pi;
    st.NBLOW(i) = ysr;
}

// A single-precision literal widened, so that products of two literals are
// formed in double as the engine forms them.
inline double w(float x) { return x; }

inline void expect_rel(double actual, double expected, const char* what = "") {
    EXPECT_NEAR(actual, expected, 1e-12 * std::fabs(expected) + 1e-300) << what;
}

// Agreement with a value worked by hand from the published equations with
// exact decimals: the rules' single-precision constants (57.2958 for 180/pi,
// 2.0885546 ksf for one atmosphere) move a result by less than 1e-6; a wrong
// coefficient, exponent or branch moves it by far more than 1e-5.
inline void expect_hand(double actual, double hand, const char* what = "") {
    EXPECT_NEAR(actual, hand, 1e-5 * std::fabs(hand)) << what;
}

}  // namespace torva_test
