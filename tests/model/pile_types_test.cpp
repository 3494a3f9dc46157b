// The pile-type table against the pile types as the input reference describes
// them: shape, taper, displacement and material of each.
#include "model/pile_types.h"

#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

using namespace torva;

// For each pile type, this checks the shape predicates, the taper flag from the type table, full
// displacement, the unit weight and the name. A nonzero perimeter makes types 3 and 6 noncircular
// with no ID. For type 1, full displacement depends on the closed-end flag.
TEST(PileTypes, ShapeTaperDisplacementAndMaterialOfEachType) {
    struct Case {
        int type;
        double perimeter;
        int closed;
        bool noncircular, with_id, tapered, full_displacement;
        double unit_weight_english;  // kcf
        const char* name;
    };
    const Case cases[] = {
        {1, 0, 0, false, true, false, false, 0.49, "Steel pipe pile or non-tapered portion of monotube pile"},
        {1, 0, 1, false, true, false, true, 0.49, "Steel pipe pile or non-tapered portion of monotube pile"},
        {2, 0, 1, false, false, true, false, 0.05, "Timber pile"},
        {3, 0, 1, false, true, false, false, 0.15, "Precast concrete pile (Circular/Tubular)"},
        {3, 48, 1, true, false, false, false, 0.15, "Precast concrete pile (Square/Rectangular/Orthogonal)"},
        {4, 0, 1, false, false, true, true, 0.49, "Raymond step-taper pile"},
        {5, 0, 0, false, false, true, true, 0.49, "Raymond Uniform taper pile"},
        {6, 40, 0, true, false, false, false, 0.49, "H-Pile/Steel Pile"},
        {7, 0, 0, false, false, true, true, 0.49, "Tapered portion of Monotube pile"},
        {8, 0, 1, false, false, false, false, 0.49, ""},  // unknown: no shape, steel
    };
    for (const Case& c : cases) {
        auto st = torva_test::fresh_state();
        st->PILE_TYPE = c.type;
        st->PERIMETER = c.perimeter;
        st->CLOSED_END = c.closed;
        st->NUNIT = 1;
        // Each failure is labelled with the case's type, perimeter and closed-end flag.
        SCOPED_TRACE(testing::Message() << "type " << c.type << " perimeter " << c.perimeter << " closed " << c.closed);
        EXPECT_EQ(NONCIRCULAR(*st), c.noncircular);
        EXPECT_EQ(CIRCULAR_WITH_ID(*st), c.with_id);
        const PileTypeRow* row = PILE_TYPE_ROW(c.type);
        EXPECT_EQ(row != nullptr && row->tapered, c.tapered);
        EXPECT_EQ(FULL_DISPLACEMENT(*st), c.full_displacement);
        EXPECT_NEAR(PILE_UNIT_WEIGHT(*st), c.unit_weight_english, 1e-7);
        EXPECT_EQ(std::string(PILE_TYPE_NAME(*st)), c.name);
        // SI: the same material in kN/m3 (1 kcf = 157.087 kN/m3), to the figures the rules use
        st->NUNIT = 2;
        // The SI unit weight is checked to a relative tolerance of 1e-3. For example, 0.49 kcf
        // must come within about 0.077 of 76.97 kN/m3.
        EXPECT_NEAR(PILE_UNIT_WEIGHT(*st), c.unit_weight_english * 157.087, 1e-3 * c.unit_weight_english * 157.087);
    }
}
