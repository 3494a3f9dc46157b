#include <gtest/gtest.h>

#include "capacity/cpt_common.h"
#include "cpt_fixture.h"

using namespace torva;
using torva_test::cpt_pile;

TEST(CptCommon, ConeResistanceSourcesAndUnits) {
    struct Case {
        int nunit;
        double qc_field, nblow;
        int ncpt;
        double top;        // segment top depth
        double raw, stress;  // expected before and after the unit conversion
    };
    // CPT table: 2 ft -> 100000, 4 ft -> 200000 (psf or kPa as the run reads it).
    const Case cases[] = {
        {1, 150000, 20, 2, 3.0, 150000, 150}, // QC wins over the table; psf -> ksf
        {1, 0, 20, 2, 3.0, 150000, 150},      // interpolated at the segment top
        {1, 0, 20, 2, 0.0, 100000, 100},      // table starts below the top: first row
        {1, 0, 20, 2, 9.0, 200000, 200},      // below the last row: last row
        {2, 0, 20, 2, 2.5, 125000, 125000},   // SI values are not converted
        {1, 0, 20, 0, 3.0, 56 * 2.0885546f, 56 * 2.0885546f},  // 2.8 pa N, already ksf
        {2, 0, 20, 0, 3.0, 5600, 5600},
        {1, 0.5e-5f, 20, 0, 3.0, 56 * 2.0885546f, 56 * 2.0885546f},  // QC below 1e-5 is not given
    };
    for (const auto& c : cases) {
        auto st = cpt_pile(c.nunit, 20, 1.0, 10.0, 24, 0, 0.06);
        st->NCPT = c.ncpt;
        st->CPT_Z(1) = 2;
        st->CPT_QC(1) = 100000;
        st->CPT_Z(2) = 4;
        st->CPT_QC(2) = 200000;
        st->QC(5) = c.qc_field;
        st->NBLOW(5) = c.nblow;
        st->ZOUT(5) = c.top;
        EXPECT_NEAR(CPT_SEGMENT_QC(*st, 5), c.raw, 1e-6 * c.raw) << c.nunit << " " << c.top;
        EXPECT_NEAR(CPT_SEGMENT_QC_STRESS(*st, 5), c.stress, 1e-6 * c.stress) << c.nunit << " " << c.top;
    }
}

TEST(CptCommon, BlowCountFallbackUsesTheDoubleConstants) {
    auto st = cpt_pile(1, 5, 1.0, 4.0, 24, 0, 0.06);
    st->NBLOW(2) = 20;
    EXPECT_EQ(CPT_SEGMENT_QC_STRESS(*st, 2), 5.847952838489789 * 20);
    st->NUNIT = 2;
    EXPECT_EQ(CPT_SEGMENT_QC_STRESS(*st, 2), 279.9999952316284 * 20);
}

TEST(CptCommon, SegmentTopIsReadFromTheOutputGridAsLeft) {
    auto st = cpt_pile(1, 30, 0.5, 5.0, 24, 0, 0.06);  // NOUT = 11
    st->ZOUT(12) = 5.5;  // left by the previous integration, one point past the tip
    st->ZOUT(25) = 0.0;  // never written in this run
    EXPECT_DOUBLE_EQ(CPT_SEGMENT_TOP(*st, 11), 5.0);
    EXPECT_DOUBLE_EQ(CPT_SEGMENT_TOP(*st, 12), 5.5);
    EXPECT_DOUBLE_EQ(CPT_TIP_DISTANCE(*st, 12), -6.0);  // inches
    // Below the written grid the grid continues: 24 segments of 0.5 ft, 7 ft below the tip.
    EXPECT_DOUBLE_EQ(CPT_SEGMENT_TOP(*st, 25), 12.0);
    EXPECT_DOUBLE_EQ(CPT_TIP_DISTANCE(*st, 25), -84.0);
}

TEST(CptCommon, OpenEndedFollowsTheTipDiameterNotTheClosedFlag) {
    auto st = cpt_pile(1, 5, 1.0, 4.0, 24, 0, 0.06);
    st->CLOSED_END = 1;
    st->ENH_ID = 20;  // an internal diameter was entered
    EXPECT_TRUE(OPEN_ENDED(*st));
    st->CLOSED_END = 0;
    st->ENH_ID = 1e-6;
    EXPECT_FALSE(OPEN_ENDED(*st));
}

TEST(CptCommon, SoilClassThresholdDependsOnUnits) {
    auto st = cpt_pile(1, 5, 1.0, 4.0, 24, 0, 0.06);
    st->STYPE(1) = 1.0 + 1e-7;
    EXPECT_FALSE(CPT_IS_SAND(*st, 1));
    st->NUNIT = 2;
    EXPECT_TRUE(CPT_IS_SAND(*st, 1));
    st->STYPE(1) = 3.0;  // silt is cohesive
    EXPECT_FALSE(CPT_IS_SAND(*st, 1));
}
