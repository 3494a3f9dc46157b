#include "capacity/skin_step.h"

#include <gtest/gtest.h>

#include "test_util.h"

using namespace torva;

// One step of 1 ft on a pile of 2 ft perimeter between points 1 and 2, whose
// segments allow 2 and 2.5 ksf: the cap of the step is (2 + 2.5) / 2 * 1 * 2 = 4.5 kips.
TEST(CappedSkinStep, TrapezoidCapAndHeldFriction) {
    struct Case {
        const char* what;
        double f1, f2;
        int load_type;
        double tension_factor;
        double step, f2_after;
    } cases[] = {
        {"under the cap: (1 + 3) / 2 * 2", 1.0, 3.0, 0, 1.0, 4.0, 2.5},
        {"over the cap", 3.0, 3.0, 0, 1.0, 4.5, 2.5},
        {"tension factor on the lower point first", 1.0, 3.0, 1, 0.5, 2.5, 1.5},
        {"tension factor only under tension", 1.0, 3.0, 0, 0.5, 4.0, 2.5},
    };
    for (const Case& c : cases) {
        auto st = torva_test::fresh_state();
        st->NSEG = 2;
        st->FMAX(1) = 2.0;
        st->FMAX(2) = 2.5;
        st->DZ = 1.0;
        st->LOAD_TYPE = c.load_type;
        st->TENSION_FACTOR = c.tension_factor;
        Vec fs;
        fs(1) = c.f1;
        fs(2) = c.f2;
        EXPECT_DOUBLE_EQ(CAPPED_SKIN_STEP(*st, fs, 1, 2.0), c.step) << c.what;
        EXPECT_DOUBLE_EQ(fs(2), c.f2_after) << c.what;
        EXPECT_DOUBLE_EQ(fs(1), c.f1) << c.what;
    }
}
