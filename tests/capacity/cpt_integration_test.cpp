#include <gtest/gtest.h>

#include <cmath>

#include "capacity/capacity.h"
#include "cpt_fixture.h"
#include "run_side.h"

using namespace torva;
using torva_test::cpt_pile;
using torva_test::expect_rel;
using torva_test::make_clay;

// The four methods hand their unit values to the shared integration: point
// values from the segment ends, trapezoid increments on the pile perimeter,
// the unfactored record in their own slot and the factored sum in QS.
TEST(CptIntegration, EachMethodFillsItsOwnRecordSlot) {
    struct Case {
        SideRoutine routine;
        int slot;
    };
    const Case cases[] = {{NGI_SIDE_RESISTANCE, 6}, {ICP_SIDE_RESISTANCE, 7}, {FUGRO_SIDE_RESISTANCE, 8},
                          {UWA_SIDE_RESISTANCE, 9}};
    for (const auto& c : cases) {
        auto st = cpt_pile(1, 15, 1.0, 10.0, 24, 22, 0.06);  // NOUT = 11
        for (int i = 1; i <= 15; ++i) st->QC(i) = 150000;
        for (int i = 5; i <= 7; ++i) make_clay(*st, i, 0.4, 0.2, 30, 1.5);
        for (int i = 1; i <= 15; ++i) st->LRFD_F(i) = 0.8;
        st->LRFD_SWITCH = 0;
        torva_test::run_side(c.routine, *st);

        // With DZ = DZV = segment thickness the point j >= 2 sits at the
        // bottom of segment j - 1.
        const double perimeter = 3.14159f * 24.0 / 12;
        double prev = st->FS_SEG(1, 1), sum = 0, sum_f = 0;
        EXPECT_EQ(st->FS_TZ(1), prev);
        for (int j = 2; j <= 11; ++j) {
            const double fs = st->FS_SEG(2, j - 1);
            expect_rel(st->FS_TZ(j), fs, "point value");
            const double dq = (prev + fs) * 1.0 * perimeter / 2;
            sum += dq;
            sum_f += dq * 0.8;
            expect_rel(st->QS_REC(j, c.slot), sum, "record");
            expect_rel(st->QS(j), sum_f, "factored");
            prev = fs;
        }
        EXPECT_GT(sum, 0.0);
        for (int m = 1; m <= 9; ++m) {
            if (m != c.slot) {
                EXPECT_EQ(st->QS_REC(11, m), 0.0) << "slot " << m;
            }
        }
    }
}

// A weightless sand layer (zero effective stress) with a cone resistance
// from the blow count: no method may hand an undefined value to the
// integration; where the stress is zero the sand carries no friction in
// NGI-05 and ICP-05.
TEST(CptIntegration, ZeroEffectiveStressInSandStaysFinite) {
    struct Case {
        SideRoutine routine;
        int slot;
        bool zero_at_zero_stress;
    };
    const Case cases[] = {{NGI_SIDE_RESISTANCE, 6, true}, {ICP_SIDE_RESISTANCE, 7, true},
                          {FUGRO_SIDE_RESISTANCE, 8, true}, {UWA_SIDE_RESISTANCE, 9, false}};
    for (int nunit : {1, 2}) {
        for (const auto& c : cases) {
            auto st = cpt_pile(nunit, 40, 1.0, 30.0, 24, 22, 0.06);
            for (int i = 1; i <= 40; ++i) st->NBLOW(i) = 20;
            for (int i = 1; i <= 8; ++i) st->SIGV(1, i) = st->SIGV(2, i) = 0.0;
            torva_test::run_side(c.routine, *st);
            for (int k = 1; k <= 2; ++k) {
                EXPECT_TRUE(std::isfinite(st->FS_SEG(k, 5))) << nunit << " slot " << c.slot;
                if (c.zero_at_zero_stress) {
                    EXPECT_EQ(st->FS_SEG(2, 5), 0.0) << nunit << " slot " << c.slot;
                }
            }
            EXPECT_TRUE(std::isfinite(st->QS_REC(31, c.slot))) << nunit << " slot " << c.slot;
            EXPECT_GT(st->QS_REC(31, c.slot), 0.0) << nunit << " slot " << c.slot;
        }
    }
}
