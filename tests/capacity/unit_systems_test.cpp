// The FHWA, USACE and Revised Lambda side resistances give the same pile in SI
// as in English units: the SI branches convert displaced volume, areas,
// strengths and the stiffness ratio back to the English charts and rules.
#include <gtest/gtest.h>

#include "capacity/capacity.h"
#include "capacity/fhwa.h"
#include "test_util.h"
#include "run_side.h"

using namespace torva;

namespace {

constexpr double FT = 0.3048;    // m per ft
constexpr double IN = 25.4;      // mm per in
constexpr double KSF = 47.8803;  // kPa per ksf
constexpr double KIP = 4.44822;  // kN per kip

struct Pile {
    double id, enh_len, enh_id, taper;
};

// A 24 in pile, 40 ft embedded in sand (phi 33) to 20 ft over clay of 2 ksf,
// segments and steps of 1 ft, stresses 0.06 ksf per ft; given in either unit set.
std::unique_ptr<AnalysisState> profile(bool si, const Pile& p) {
    const double L = si ? FT : 1.0, S = si ? KSF : 1.0, D = si ? IN : 1.0;
    auto st = torva_test::fresh_state();
    st->NUNIT = si ? 2 : 1;
    st->OD = 24 * D;
    st->ID = p.id * D;
    st->ENH_LEN = p.enh_len * L;
    st->ENH_ID = p.enh_id * D;
    st->TAPER_ANGLE = p.taper;
    st->PILE_TYPE = 1;
    st->EPILE = si ? 29000000.0 * 6.894757 : 29000000.0;  // psi or kPa
    st->DZ = st->DZV = L;
    st->L_EMB = 40 * L;
    st->NSEG = 60;
    st->NSOIL = 4;
    const double z[] = {0, 20, 20, 60};
    for (int u = 1; u <= 4; ++u) st->SOIL_Z(u) = z[u - 1] * L;
    for (int j = 1; j <= st->NSEG; ++j) {
        st->ZTOP(j) = (j - 1) * L;
        st->ZBOT(j) = j * L;
        st->SEG_LEN(j) = L;
        st->STYPE(j) = j > 20 ? 2.0 : 1.0;
        st->PHI(j) = 33;
        st->KLAT(j) = 0.8;
        st->SU(j) = 2.0 * S;
        st->SUR(j) = 1.0 * S;
        st->FMAX(j) = 9999999;
        st->LRFD_F(j) = 1.0;
        st->SIGV(1, j) = st->SIGV_CRIT(1, j) = 0.06 * (j - 1) * S;
        st->SIGV(2, j) = st->SIGV_CRIT(2, j) = 0.06 * j * S;
    }
    return st;
}

}  // namespace

TEST(UnitSystems, SiSideResistanceMatchesEnglish) {
    const Pile piles[] = {
        {22, 0, 22, 0.0},  // open pipe: steel section as displaced volume
        {22, 5, 0, 0.0},   // closed end section
        {22, 5, 0, 0.3},   // closed end section of a tapered pile
    };
    for (const Pile& p : piles) {
        auto en = profile(false, p), si = profile(true, p);
        torva_test::run_side(torva::FHWA_SIDE_RESISTANCE, *en);
        torva_test::run_side(torva::FHWA_SIDE_RESISTANCE, *si);
        torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *en);
        torva_test::run_side(torva::USACE_SIDE_RESISTANCE, *si);
        auto en3 = profile(false, p), si3 = profile(true, p);
        torva_test::run_side(torva::LAMBDA_SIDE_RESISTANCE, *en3);
        torva_test::run_side(torva::LAMBDA_SIDE_RESISTANCE, *si3);
        for (int i : {6, 16, 21, 30, 41}) {
            SCOPED_TRACE(testing::Message() << p.enh_len << " " << p.taper << " point " << i);
            // The unit constants of the rules (0.0929 ft2, 47.88 kPa) are rounded.
            const double tol = 2e-4;
            EXPECT_NEAR(si->FS_OUT_FHWA(i) / KSF, en->FS_OUT_FHWA(i), tol * en->FS_OUT_FHWA(i));
            EXPECT_NEAR(si->SKIN_FHWA(i) / KIP, en->SKIN_FHWA(i), tol * en->SKIN_FHWA(i));
            EXPECT_NEAR(si->QS(i) / KIP, en->QS(i), tol * en->QS(i));
            EXPECT_NEAR(si3->SKIN_LAMBDA(i) / KIP, en3->SKIN_LAMBDA(i), tol * en3->SKIN_LAMBDA(i));
        }
        EXPECT_GT(en->SKIN_FHWA(41), 0.0);
    }
}
