#include <gtest/gtest.h>

#include <cmath>

#include "capacity/capacity.h"
#include "profile_fixture.h"
#include "test_util.h"

using namespace torva;

namespace {

// Uniform sand of 60 pcf with Nq = 20 under the API rule: unit end bearing
// K z with K = 1.2 ksf/ft, far below the friction-angle limit.
constexpr double K = 20 * 60.0 / 1000;
const double AT = 0.7853975f;                      // 12 in full tip, ft2
const double AANN_11 = AT * (144 - 121) / 144;// 12 x 11 in annulus, ft2

std::unique_ptr<AnalysisState> sand_pile(double id) {
    auto st = torva_test::fresh_state();
    torva_test::uniform_sand(*st, 40, 1.0, 60, 30, 20, 30);
    if (id > 0) {
        st->ID = id;
        st->ENH_ID = id;
        st->CLOSED_END = 0;
    }
    return st;
}

void expect_rel(double actual, double expected, const char* what, int i) {
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what << " at point " << i;
}

}  // namespace

TEST(Assembly, ClosedOrSolidTipTakesTheZoneAverage) {
    for (int variant = 0; variant < 2; ++variant) {
        auto st = sand_pile(0);
        if (variant == 1) st->CLOSED_END = 0;  // ID = 0 without the closed flag
        st->NOUT = 0;
        ASSEMBLE_CAPACITY(*st);
        ASSERT_EQ(st->NOUT, 31);
        // At the surface the zone is cut: integral from 0 to 1.5 OD over 3 OD.
        expect_rel(st->TIP_OUT(1), AT * K * 1.5 * 1.5 / 2 / 3, "tip", 1);
        expect_rel(st->TIP_OUT(2), AT * K * 2.5 * 2.5 / 2 / 3, "tip", 2);
        for (int i = 3; i <= 31; ++i) expect_rel(st->TIP_OUT(i), AT * K * (i - 1), "tip", i);
        for (int i = 1; i <= 31; ++i) {
            EXPECT_EQ(st->PLUG_FLAG(i, 4), 1) << i;
            EXPECT_EQ(st->PLUG_LEN(i), 0.0) << i;
        }
        EXPECT_EQ(st->SEG_LEN(7), 1.0);
    }
}

TEST(Assembly, MaximumBearingCapsTheAverageNotTheNodes) {
    // The user-specified method leaves sand nodes as they are: 100 ksf.
    auto st = sand_pile(0);
    st->METHOD = 9;
    for (int j = 1; j <= 40; ++j) st->QUNIT(1, j) = st->QUNIT(2, j) = 100;
    st->QMAX(10) = 10;  // one low segment among unlimited ones: no effect
    ASSEMBLE_CAPACITY(*st);
    expect_rel(st->TIP_OUT(10), 100 * AT, "tip", 10);
    expect_rel(st->TIP_GENERAL(10), 100 * AT, "general tip", 10);

    for (int j = 1; j <= 40; ++j) st->QMAX(j) = 50;
    ASSEMBLE_CAPACITY(*st);
    expect_rel(st->TIP_OUT(10), 50 * AT, "tip", 10);
    expect_rel(st->TIP_OUT(1), 50 * AT / 2, "tip", 1);
}

TEST(Assembly, UnpluggedOptionBearsOnTheAnnulusAlone) {
    auto st = sand_pile(11);
    st->PLUG_OPTION = 2;
    ASSEMBLE_CAPACITY(*st);
    for (int i = 1; i <= 31; ++i) {
        expect_rel(st->TIP_OUT(i), K * (i - 1) * AANN_11, "tip", i);
        EXPECT_DOUBLE_EQ(st->PLUG_LEN(i), i - 1.0) << i;
        EXPECT_EQ(st->PLUG_FLAG(i, 4), 2) << i;
    }
}

TEST(Assembly, OpenPilePlugsPartWay) {
    auto st = sand_pile(11);
    ASSEMBLE_CAPACITY(*st);
    // Inside friction from the surface: SIGV tan(25 deg) on pi ID, c2 Z^2.
    const double a = std::tan((30 - 5) / static_cast<double>(57.2958f)) * 60 / 1000;
    const double c2 = a * 1.570795f * 11 / 12;
    auto unplugged = [&](double z) { return K * z * AANN_11 + c2 * z * z; };
    for (int i = 1; i <= 20; ++i) {  // down to 19 ft the plug is pushed up
        const double z = i - 1;
        expect_rel(st->TIP_OUT(i), unplugged(z), "tip", i);
        EXPECT_EQ(st->PLUG_FLAG(i, 4), 2) << i;
        EXPECT_DOUBLE_EQ(st->PLUG_LEN(i), z) << i;
    }
    // At 20 ft the pile plugs; the plug grows by the share of the step whose
    // friction is needed.
    const double p20 = AT * K * 20;
    expect_rel(st->TIP_OUT(21), p20, "tip", 21);
    EXPECT_EQ(st->PLUG_FLAG(21, 4), 1);
    const double r = p20 - c2 * 19 * 19 - K * 20 * AANN_11;
    expect_rel(st->PLUG_LEN(21), 19 + r / (c2 * (400 - 361)), "plug length", 21);
    for (int i = 22; i <= 31; ++i) {
        EXPECT_EQ(st->PLUG_FLAG(i, 4), 1) << i;
        expect_rel(st->TIP_OUT(i), AT * K * (i - 1), "tip", i);
        EXPECT_GE(st->PLUG_LEN(i), st->PLUG_LEN(i - 1)) << i;
        EXPECT_LT(st->PLUG_LEN(i) - st->PLUG_LEN(i - 1), 1.0) << i;
    }
}

TEST(Assembly, PluggedOptionTakesThePluggedValueWhilePlugLengthFollowsTheDecision) {
    auto st = sand_pile(11);
    st->PLUG_OPTION = 1;
    ASSEMBLE_CAPACITY(*st);
    for (int i = 3; i <= 31; ++i) {
        expect_rel(st->TIP_OUT(i), AT * K * (i - 1), "tip", i);
        EXPECT_EQ(st->PLUG_FLAG(i, 4), 1) << i;
    }
    EXPECT_DOUBLE_EQ(st->PLUG_LEN(20), 19.0);  // still pushed up to 19 ft
    EXPECT_LT(st->PLUG_LEN(31), 30.0);
}

TEST(Assembly, ImperialCollegePluggedValueNeverBelowAnnulus) {
    // 12 x 9 in pile on 200 ksf cone resistance: the open-tip rule gives
    // about 0.27 qc over the full tip, less than qc on the annulus.
    auto st = sand_pile(9);
    for (int j = 1; j <= 41; ++j) st->QC(j) = 200000;  // psf
    st->METHOD = 6;
    st->PLUG_OPTION = 1;
    ASSEMBLE_CAPACITY(*st);
    const double annulus = 200 * (AT * (144 - 81) / 144);
    EXPECT_LT(st->QUNIT(1, 5) * AT, annulus);
    expect_rel(st->TIP_OUT(1), annulus / 2, "tip", 1);
    for (int i = 3; i <= 31; ++i) expect_rel(st->TIP_OUT(i), annulus, "tip", i);
}

TEST(Assembly, TensionSelfWeightBuoyantBelowWaterTable) {
    // Open pipe 12 x 11 in with 5 ft stickup, water table given at the surface.
    auto st = sand_pile(11);
    st->LOAD_TYPE = 1;
    st->PSL = 5;
    st->WATER_TABLE = 0;
    ASSEMBLE_CAPACITY(*st);
    EXPECT_EQ(st->WATER_TABLE, static_cast<double>(0.1f));
    const double g = 0.49f, gw = 0.0624f, wt = 0.1f;
    const double w = g * AANN_11;
    expect_rel(st->TIP_OUT(1), 5 * w, "self weight", 1);
    for (int i = 2; i <= 31; ++i) {
        const double z = i - 1;
        expect_rel(st->TIP_OUT(i), g * AANN_11 * wt + (g - gw) * AANN_11 * (z - wt) + 5 * w, "self weight", i);
    }
    // The plug decision compares the compression values, so flags and plug
    // length match compression down to the point where the pile plugs; from
    // there the plug friction follows the self weight instead.
    auto comp = sand_pile(11);
    ASSEMBLE_CAPACITY(*comp);
    for (int i = 1; i <= 21; ++i) {
        EXPECT_EQ(st->PLUG_FLAG(i, 4), comp->PLUG_FLAG(i, 4)) << i;
        if (i <= 20) {
            EXPECT_DOUBLE_EQ(st->PLUG_LEN(i), comp->PLUG_LEN(i)) << i;
        }
    }
    EXPECT_DOUBLE_EQ(st->PLUG_LEN(21), 19.0);  // the self weight needs no plug friction
}

TEST(Assembly, TensionPlugNeverGrowsMoreThanTheStep) {
    // Plugged from the start (no end bearing at all), and a heavy stickup:
    // the self weight exceeds the inside friction of the first step.
    auto st = sand_pile(11);
    st->METHOD = 9;  // sand nodes keep the zero end bearing
    st->LOAD_TYPE = 1;
    st->PSL = 100;
    ASSEMBLE_CAPACITY(*st);
    EXPECT_EQ(st->PLUG_FLAG(2, 9), 1);
    EXPECT_DOUBLE_EQ(st->PLUG_LEN(2), 1.0);
    for (int i = 2; i <= 31; ++i) {
        EXPECT_TRUE(std::isfinite(st->PLUG_LEN(i))) << i;
        EXPECT_LE(st->PLUG_LEN(i) - st->PLUG_LEN(i - 1), 1.0) << i;
    }
}

TEST(Assembly, TensionClosedPipeDisplacesTheFullSection) {
    struct Case {
        double cross_area, water_table;
        bool full;
    };
    for (const Case c : {Case{10, 0.5, true}, Case{0, 0.5, false}, Case{10, 12, true}}) {
        auto st = sand_pile(0);
        st->LOAD_TYPE = 1;
        st->CROSS_AREA = c.cross_area;
        st->WATER_TABLE = c.water_table;
        ASSEMBLE_CAPACITY(*st);
        const double wt = c.water_table < 1 ? static_cast<double>(0.1f) : c.water_table;
        EXPECT_EQ(st->WATER_TABLE, wt);
        const double g = 0.49f, gw = 0.0624f;
        const double a = c.cross_area > 0 ? c.cross_area / 144 : AT;
        for (int i = 1; i <= 31; ++i) {
            const double z = i - 1;
            double expected = g * a * z;
            if (z > wt) expected = c.full ? g * a * z - gw * AT * (z - wt) : g * a * wt + (g - gw) * a * (z - wt);
            expect_rel(st->TIP_OUT(i), expected, "self weight", i);
            EXPECT_EQ(st->PLUG_FLAG(i, 4), 1) << i;
        }
    }
}

TEST(Assembly, CohesiveStressFlooredAndStoredBack) {
    auto st = sand_pile(11);
    torva_test::make_clay(*st, 1, 40, 1.0);
    for (int j = 1; j <= 40; ++j) st->SIGV(1, j) = st->SIGV(2, j) = 0;
    ASSEMBLE_CAPACITY(*st);
    for (int j = 1; j <= 40; ++j) {
        EXPECT_EQ(st->SIGV(2, j), static_cast<double>(1e-10f)) << j;
        EXPECT_EQ(st->SIGV(1, j), 0.0) << j;
    }
    // psi = 1e10: alpha = 0.5 / psi^0.25 on the remolded strength 0.5 ksf.
    const double psi = 1.0 / static_cast<double>(1e-10f);
    const double f = 0.5f / std::pow(psi, 0.25f) * 0.5;
    const double qin30 = 2 * f * 30 * (1.570795f * 11) / 12;
    expect_rel(st->TIP_OUT(31), 9 * AANN_11 + qin30, "tip", 31);
}

TEST(Assembly, MethodCopiesOfTipAndPlugLength) {
    struct Case {
        int method;
        Vec AnalysisState::*tip;
        Vec AnalysisState::*plug;  // nullptr: no copy
    };
    const Case cases[] = {{1, &AnalysisState::TIP_FHWA, &AnalysisState::PLUG_LEN_FHWA},
                          {2, &AnalysisState::TIP_USACE, &AnalysisState::PLUG_LEN_USACE},
                          {9, &AnalysisState::TIP_GENERAL, nullptr}};
    for (const auto& c : cases) {
        auto st = sand_pile(11);
        st->PLUG_OPTION = 2;
        st->METHOD = c.method;
        for (const auto& o : cases) {
            (st.get()->*o.tip)(5) = -1;
            if (o.plug) (st.get()->*o.plug)(5) = -1;
        }
        ASSEMBLE_CAPACITY(*st);
        for (const auto& o : cases) {
            const bool own = o.method == c.method;
            EXPECT_EQ((st.get()->*o.tip)(5), own ? st->TIP_OUT(5) : -1.0) << c.method << " " << o.method;
            if (o.plug) {
                EXPECT_EQ((st.get()->*o.plug)(5), own ? 4.0 : -1.0) << c.method << " " << o.method;
            }
        }
        EXPECT_EQ(st->PLUG_FLAG(5, c.method), 2);
    }
}

TEST(Assembly, ConeMethodsPutTheOpenAnnulusOnTheConeBelowEachNode) {
    // Cone resistance rising 10 ksf per segment; unplugged, the tip is the
    // annulus on the cone value of the segment below each node, whatever the
    // method's own end bearing is.
    for (int m : {5, 7, 8}) {
        auto st = sand_pile(11);
        for (int j = 1; j <= 41; ++j) st->QC(j) = 10000.0 * j;  // psf
        st->METHOD = m;
        st->PLUG_OPTION = 2;
        ASSEMBLE_CAPACITY(*st);
        for (int i : {1, 2, 11, 31}) expect_rel(st->TIP_OUT(i), 10.0 * i * AANN_11, "tip", i);
    }
    // The API rule keeps its own bearing on the annulus.
    auto st = sand_pile(11);
    for (int j = 1; j <= 41; ++j) st->QC(j) = 10000.0 * j;
    st->PLUG_OPTION = 2;
    ASSEMBLE_CAPACITY(*st);
    expect_rel(st->TIP_OUT(11), K * 10 * AANN_11, "tip", 11);
}

TEST(Assembly, GivenTipAreaAndTaperedTip) {
    struct Case {
        double tip_area, taper_angle, psl;
        double area;  // plugged tip area, ft2
    };
    const double dt = 1 - 2 * (5 + 30) * std::tan(static_cast<double>(0.01745f) * 0.25);  // tip of a 0.25 deg taper
    const Case cases[] = {{0, 0, 0, AT}, {0.5, 0, 0, 0.5}, {0.5, 0.25f, 5, 0.5}, {0, 0.25f, 5, AT * dt * dt}};
    for (const auto& c : cases) {
        auto st = sand_pile(0);
        st->TIP_AREA = c.tip_area;
        st->TAPER_ANGLE = c.taper_angle;
        st->PSL = c.psl;
        ASSEMBLE_CAPACITY(*st);
        // The zone stays 1.5 outside diameters (1.5 ft) on either side.
        expect_rel(st->TIP_OUT(2), c.area * K * 2.5 * 2.5 / 2 / 3, "tip", 2);
        expect_rel(st->TIP_OUT(21), c.area * K * 20, "tip", 21);
    }
    // Unplugged, a given tip area is also the annulus area.
    auto st = sand_pile(11);
    st->TIP_AREA = 0.5;
    st->PLUG_OPTION = 2;
    ASSEMBLE_CAPACITY(*st);
    expect_rel(st->TIP_OUT(21), 0.5 * K * 20, "tip", 21);
}

TEST(Assembly, OpenEndSectionWithoutOpeningCountsAsPlugged) {
    // Open pipe whose enhanced end section is closed: no inside friction, and
    // where the annulus (the full tip) governs the flag is still 1.
    auto st = sand_pile(11);
    st->ENH_ID = 0;
    st->ENH_LEN = 5;
    ASSEMBLE_CAPACITY(*st);
    for (int i = 3; i <= 31; ++i) {
        expect_rel(st->TIP_OUT(i), AT * K * (i - 1), "tip", i);
        EXPECT_EQ(st->PLUG_FLAG(i, 4), 1) << i;
    }
}

TEST(Assembly, TensionSelfWeightByPileMaterialAndUnits) {
    // Solid section in dry ground (water table deeper than the pile), no stickup.
    struct Case {
        int nunit, pile_type;
        double od, gamma, area;
    };
    const Case cases[] = {
        {1, 2, 12, 0.05f, AT},
        {1, 3, 12, 0.15f, AT},
        {1, 6, 12, 0.49f, AT},
        {2, 2, 1000, 7.8543506f, AT},
        {2, 3, 1000, 23.563051f, AT},
        {2, 1, 1000, 76.97263f, AT},
    };
    for (const auto& c : cases) {
        auto st = sand_pile(0);
        st->NUNIT = c.nunit;
        st->OD = c.od;
        st->PILE_TYPE = c.pile_type;
        st->LOAD_TYPE = 1;
        st->WATER_TABLE = 100;
        ASSEMBLE_CAPACITY(*st);
        for (int i : {2, 31}) expect_rel(st->TIP_OUT(i), c.gamma * c.area * (i - 1), "self weight", i);
    }
    // A given cross-section area: in in2 with English units, in m2 with SI.
    for (int nunit : {1, 2}) {
        auto st = sand_pile(0);
        st->NUNIT = nunit;
        st->CLOSED_END = 0;  // solid, not a closed pipe: no full displacement
        st->CROSS_AREA = nunit == 1 ? 72 : 0.5;
        st->LOAD_TYPE = 1;
        st->WATER_TABLE = 100;
        ASSEMBLE_CAPACITY(*st);
        const double g = nunit == 1 ? 0.49f : 76.97263f;
        expect_rel(st->TIP_OUT(31), g * 0.5 * 30, "self weight", 31);
    }
}
