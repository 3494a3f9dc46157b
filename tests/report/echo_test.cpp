/*
 * Tests how an analysis state is completed and echoed into the report. run_echo attaches a string
 * stream as st.REPORT, calls COMPLETE_INPUT and then WRITE_INPUT_ECHO, and splits the text into
 * lines. The tests compare those lines with slices of reference reports, or search them for
 * expected blocks and lines. States come from fixture builders, from small_pipe plus per-case
 * edits, or from input files read through read_job. Completion must run before the echo, because
 * the echo prints completed values such as the computed cross-section area and soil values
 * converted to ksf.
 */
#include "report/echo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <sstream>

#include "model/complete.h"
#include "model/input.h"
#include "model/profile.h"
#include "report/echo_fixtures.h"
#include "test_util.h"

using namespace torva;
using namespace torva_test;

namespace {

// The echo of a state as the run hands it over: completed first.
std::vector<std::string> run_echo(AnalysisState& st) {
    // The stream is local, so REPORT is pointed at it only for the completion and echo calls and
    // is reset before return; otherwise the state would keep a dangling pointer.
    std::ostringstream report;
    st.REPORT = &report;
    // Completion comes first because the echo prints what it derives. For example, small_pipe's
    // echoed area of 18.06 IN2 is 0.7854 × (12² − 11²) = 0.7854 × 23.
    COMPLETE_INPUT(st);
    WRITE_INPUT_ECHO(st);
    st.REPORT = nullptr;
    return split_lines(report.str());
}

// True when block occurs as one contiguous run of whole lines, in order. An empty block matches
// any non-empty echo, because std::search returns the start of the range.
bool has_block(const std::vector<std::string>& lines, const std::vector<std::string>& block) {
    return std::search(lines.begin(), lines.end(), block.begin(), block.end()) != lines.end();
}

// The whole echo, for failure messages.
std::string dump(const std::vector<std::string>& lines) {
    std::string out = "\n";
    // The bars around each line make leading and trailing blanks visible in a failure message.
    for (const auto& l : lines) out += "|" + l + "|\n";
    return out;
}

// Matches a whole line exactly, including its padding; a line that only contains the text does not
// match.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A small closed-ended pipe pile in two layers, English units.
void small_pipe(AnalysisState& st) {
    st.TITLE = "T";
    st.NUNIT = 1;
    english_labels(st);
    put_pile(st, 1, 12.0, 11.0, 40.0, 0.0, 1.0);
    st.EPILE = 29000000.0;
    st.CLOSED_END = 1;
    // The fourth switch selects API RP 2A. The taper line and the tension reduction factor are
    // only echoed while it is on.
    st.LT_METHOD = 4;
    set_switches(st, {0, 0, 0, 1, 0, 0, 0, 0, 0});
    // Two soil points. Tests that need other soil columns replace them with their own put_soil
    // call.
    put_soil(st, {
                     {0.0, 1, 0.8, 120.0, 32.0, 20.0, 2.0, 100.0, 0, 0, 20.0, 0, 0, 0, 0, 1, 1},
                     {50.0, 2, 1.0, 60.0, 0, 0, 1.5, 80.0, 1.0, 0.5, 2.0, 25, 0, 0, 0, 0.9, 0.8},
                 });
}

}  // namespace

// Pairs a reference report folder with the builder that reproduces its input in memory. first and
// last select the report lines that hold the echo.
struct GoldenEcho {
    const char* folder;
    void (*build)(AnalysisState&);
    int first, last;  // the echo's lines in the reference report
};

TEST(InputEcho, MatchesReferenceReports) {
    // Skips the test when the reference reports are not available.
    TORVA_SKIP_WITHOUT_REFERENCE();
    const GoldenEcho cases[] = {
        {"pipe_open_layered_en", open_pipe_layered, 22, 154},
        {"pipe_batter_tension_api_en", batter_pipe_tension, 22, 147},
        {"concrete_square_clay_si", concrete_square_si, 22, 139},
    };
    for (const auto& c : cases) {
        auto st = fresh_state();
        c.build(*st);
        const auto got = run_echo(*st);
        const auto want = golden_lines(c.folder, c.first, c.last);
        // An empty reference slice would leave nothing to compare line by line, so it stops the
        // test.
        ASSERT_FALSE(want.empty()) << c.folder;
        // Equal sizes are checked first so that got[k] stays in range in the loop below.
        ASSERT_EQ(got.size(), want.size()) << c.folder;
        // The message adds first + k, so a mismatch names its line number in the reference report.
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_EQ(got[k], want[k]) << c.folder << " line " << c.first + static_cast<int>(k);
    }
}

TEST(CompleteInput, CompletesTheStateForTheAnalysis) {
    auto st = fresh_state();
    batter_pipe_tension(*st);
    // Columns 13 and 14 hold user values in psf. Completion writes them into columns 11 and 12 in
    // ksf, so 1500 becomes 1.5 and 40000 becomes 40.0.
    st->SOIL(1, 13) = 1500.0;  // user unit skin friction, psf
    st->SOIL(1, 14) = 40000.0;
    COMPLETE_INPUT(*st);
    EXPECT_EQ(st->TL, 70.0);  // the values as read keep their fields
    EXPECT_EQ(st->BATTER_DEG, 14.04);
    EXPECT_EQ(st->LBL_MODULUS, "PSI");
    // TL is 70 and the embedded length is 65, so this builder's stickup is 5.
    EXPECT_EQ(st->L_EMB, 65.0);  // embedded length TL - PSL
    // Exact equality holds because completion must use the same float constant for π. A double
    // value of π would give a different result.
    EXPECT_EQ(st->BATTER, 14.04 * 3.1415927f / 180);
    EXPECT_EQ(st->CROSS_AREA, 27.49);  // given area kept
    EXPECT_EQ(st->SOIL(1, 11), 1.5);   // user values in ksf for the profile
    EXPECT_EQ(st->SOIL(1, 12), 40.0);

    auto si = fresh_state();
    concrete_square_si(*si);
    // In SI units the modulus label is overwritten with "KPA" whatever it held before.
    si->LBL_MODULUS = "XYZ";
    si->SOIL(1, 11) = 35.0;
    COMPLETE_INPUT(*si);
    EXPECT_EQ(si->LBL_MODULUS, "KPA");
    EXPECT_EQ(si->CROSS_AREA, 0.16);      // tip area of a square pile
    // Unlike the English case, column 11 is not divided by 1000.
    EXPECT_EQ(si->SOIL(1, 11), 35.0);     // SI columns untouched

    auto other = fresh_state();
    concrete_square_si(*other);
    // A unit code of 3 is neither 1 (English) nor 2 (SI) as used elsewhere in these tests. The
    // label given is then kept and echoed as it stands.
    other->NUNIT = 3;
    other->LBL_MODULUS = "XYZ";
    // The modulus is echoed in exponent form, so 3.0e7 appears as 0.300E+08.
    EXPECT_TRUE(has_line(run_echo(*other), "          - MODULUS OF ELASTICITY     = 0.300E+08 XYZ"));
}

// Completing twice gives the state of completing once: no field read by the
// completion is one it writes.
TEST(CompleteInput, SecondCompletionChangesNothing) {
    for (auto build : {open_pipe_layered, batter_pipe_tension, concrete_square_si}) {
        auto once = fresh_state();
        build(*once);
        // Setting column 13 makes the psf-to-ksf conversion write columns 11 and 12. If completion
        // also read those columns, the second pass would scale them a second time.
        once->SOIL(1, 13) = 1500.0;
        COMPLETE_INPUT(*once);
        auto twice = fresh_state();
        build(*twice);
        twice->SOIL(1, 13) = 1500.0;
        COMPLETE_INPUT(*twice);
        COMPLETE_INPUT(*twice);
        EXPECT_EQ(twice->L_EMB, once->L_EMB);
        EXPECT_EQ(twice->BATTER, once->BATTER);
        EXPECT_EQ(twice->CROSS_AREA, once->CROSS_AREA);
        // Soil points are numbered from 1 to NSOIL.
        for (int i = 1; i <= once->NSOIL; ++i)
            for (int k : {11, 12}) EXPECT_EQ(twice->SOIL(i, k), once->SOIL(i, k)) << "point " << i << " column " << k;
    }
}

// The echo only writes: a second echo of the same state is the same text.
TEST(InputEcho, SecondEchoIsTheSameText) {
    for (auto build : {open_pipe_layered, batter_pipe_tension, concrete_square_si}) {
        auto st = fresh_state();
        build(*st);
        const auto first = run_echo(*st);
        // The second echo runs without a second completion. It gives the same text only if the
        // echo changes nothing that it reads.
        std::ostringstream again;
        st->REPORT = &again;
        WRITE_INPUT_ECHO(*st);
        EXPECT_EQ(split_lines(again.str()), first);
    }
}

TEST(CompleteInput, ComputedCrossSectionArea) {
    struct Case {
        int type, nunit, area_mode;
        double od, id, perimeter, tip_area, expect;
    };
    // Area mode 0 computes the area. For example, the first case gives 0.7854 × (576 − 529) ≈
    // 36.91 in². SI diameters in mm are turned into m² by the two divisions by 1000. A zero ID
    // gives a solid section. A pile with a perimeter, and the H-pile, take the tip area given in
    // ft² times 144. Modes 1 and −1 keep the given 5.5.
    const Case cases[] = {
        {1, 1, 0, 24.0, 23.0, 0, 0, 0.7854f * (24.0 * 24.0 - 23.0 * 23.0)},
        {3, 2, 0, 500.0, 300.0, 0, 0, 0.7854f * (500.0 * 500.0 - 300.0 * 300.0) / 1000 / 1000},
        {2, 1, 0, 14.0, 0, 0, 0, 0.7854f * (14.0 * 14.0)},            // solid section
        {5, 2, 0, 400.0, 0, 0, 0, 0.7854f * (400.0 * 400.0) / 1000 / 1000},
        {6, 1, 0, 14.0, 0, 0, 15.5 / 144, 15.5},                    // H-pile: tip area in in2
        {3, 1, 0, 24.0, 0, 96.0, 576.0 / 144, 576.0},
        {1, 1, 1, 24.0, 23.0, 0, 0, 5.5},                           // given area kept
        {1, 1, -1, 24.0, 23.0, 0, 0, 5.5},
    };
    for (const auto& c : cases) {
        auto st = fresh_state();
        small_pipe(*st);
        st->PILE_TYPE = c.type;
        st->NUNIT = c.nunit;
        st->AREA_MODE = c.area_mode;
        st->OD_INPUT = c.od;
        // A given perimeter replaces OD with the equivalent diameter perimeter / 3.1416, so 96
        // gives about 30.56. OD_INPUT keeps the diameter as given.
        st->OD = c.perimeter > 0 ? c.perimeter / 3.1416f : c.od;
        st->ID = c.id;
        st->PERIMETER = c.perimeter;
        st->TIP_AREA = c.tip_area;
        // Presetting 5.5 shows both outcomes: computing cases must overwrite it, and the keeping
        // modes must leave it.
        st->CROSS_AREA = 5.5;
        COMPLETE_INPUT(*st);
        // DOUBLE_EQ allows a few ulps of difference, because the expected value may be rounded in
        // a different order than the value under test.
        EXPECT_DOUBLE_EQ(st->CROSS_AREA, c.expect) << "type " << c.type << " area mode " << c.area_mode;
    }
}

TEST(InputEcho, AreaTableAlongThePile) {
    auto st = fresh_state();
    small_pipe(*st);
    // Mode 2 takes a table of areas by distance along the pile. The echo lists the rows instead of
    // a single area line.
    st->AREA_MODE = 2;
    st->AREA_ROWS = 2;
    st->AREA_DIST(1) = 0.0;
    st->AREA_VAL(1) = 36.91;
    st->AREA_DIST(2) = 40.0;
    st->AREA_VAL(2) = 20.5;
    st->CROSS_AREA = 7.0;
    const auto lines = run_echo(*st);
    EXPECT_TRUE(has_block(lines, {"          - MODULUS OF ELASTICITY     = 0.290E+08 PSI",
                                  "          - CROSS SECTION AREA ALONG PILE LENGTH",
                                  "           DIST.,FT.           AREA,IN2",
                                  "                0.00               36.91",
                                  "               40.00               20.50",
                                  "", ""}))
        << dump(lines);
    // Completion leaves CROSS_AREA alone in table mode.
    EXPECT_EQ(st->CROSS_AREA, 7.0);
}

// Pile type, end condition, property variants and the lines that depend on them.
TEST(InputEcho, PileVariants) {
    struct Case {
        const char* what;
        std::function<void(AnalysisState&)> setup;
        std::vector<std::string> block;
        std::vector<std::string> absent;
    };
    // These prefixes start the enhanced-end-section lines and the plug heading. Cases list them as
    // absent lines to show that a whole block is left out.
    const std::string enh1 = "          - LENGTH OF ENHANCED ";
    const std::string plug = "          PLUGGED/UNPLUGGED CONDITIONS : ";
    // Each case edits small_pipe, which is closed-ended with API selected. In the first case the
    // plug text follows PLUG_OPTION 2 even though the pile is closed-ended, and the enhanced
    // section defaults to the full 40 ft with the pile's 11 in ID. Timber and the unknown type 9
    // are echoed as solid sections, 0.7854 × 144 = 113.10 IN2, with no ID line.
    const Case cases[] = {
        {"closed steel pipe keeps end section and plug lines",
         [](AnalysisState& st) { st.PLUG_OPTION = 2; },
         {"          Steel pipe pile or non-tapered portion of monotube pile", "          - Close-Ended Pile", "", "",
          "          DATA FOR AXIAL STIFFNESS : ", "",
          "          - MODULUS OF ELASTICITY     = 0.290E+08 PSI",
          "          - CROSS SECTION AREA        =     18.06 IN2", "", "",
          "          CIRCULAR PILE PROPERTIES : ",
          "          - OUTSIDE DIAMETER, OD      =     12.00 IN.",
          "          - INTERNAL DIAMETER, ID     =     11.00 IN.",
          "          - TOTAL PILE LENGTH, TL     =     40.00 FT.",
          "          - BATTER ANGLE              =      0.00 DEG",
          "          - PILE STICKUP LENGTH, PSL  =      0.00 FT.",
          "          - ZERO FRICTION LENGTH, ZFL =      0.00 FT.",
          "          - INCREMENT OF PILE LENGTH",
          "            USED IN COMPUTATION       =      1.00 FT.",
          "          - LENGTH OF ENHANCED ",
          "            END SECTION               =     40.00 FT.",
          "          - INTERNAL DIAMETER OF ",
          "            ENHANCED END SECTION      =     11.00 IN.", "", "", plug,
          "          Unplugged for open-ended pile"},
         {}},
        {"end section as long as the embedded pile is not shown",
         [](AnalysisState& st) {
             st.PSL = 2.0;
             // 38 equals TL − PSL = 40 − 2, the embedded length. An end section of that length is
             // left out of the echo, while the plug lines still appear.
             st.ENH_LEN = 38.0;
             st.PLUG_OPTION = 1;
         },
         {"            USED IN COMPUTATION       =      1.00 FT.", "", "", plug,
          "          Plugged for open-ended pile"},
         {enh1}},
        {"unknown plug option and end condition write nothing",
         [](AnalysisState& st) {
             st.PLUG_OPTION = 7;
             // Neither value matches a known choice, so neither the end-condition line nor the
             // plug heading is written; only the blank lines around them remain.
             st.CLOSED_END = 4;
         },
         {"          Steel pipe pile or non-tapered portion of monotube pile", "", "",
          "          DATA FOR AXIAL STIFFNESS : "},
         {plug}},
        {"closed circular precast pile has neither end section nor plug",
         [](AnalysisState& st) { st.PILE_TYPE = 3; },
         {"          Precast concrete pile (Circular/Tubular)", "          - Close-Ended Pile"},
         {enh1, plug}},
        {"open circular precast pile gets both",
         [](AnalysisState& st) {
             st.PILE_TYPE = 3;
             st.CLOSED_END = 0;
         },
         {"          - Open-Ended Pile"},
         {}},
        {"H-pile is noncircular even without a perimeter",
         [](AnalysisState& st) {
             st.PILE_TYPE = 6;
             st.OD_INPUT = st.OD = 0.0;
             st.ID = 0.0;
             // The tip area is given in ft², so 15.5/144 is echoed as 15.50 IN2.
             st.TIP_AREA = 15.5 / 144;
         },
         {"          H-Pile/Steel Pile", "", "", "          DATA FOR AXIAL STIFFNESS : ", "",
          "          - MODULUS OF ELASTICITY     = 0.290E+08 PSI",
          "          - CROSS SECTION AREA        =     15.50 IN2", "", "",
          "          NONCIRCULAR PILE PROPERTIES : ",
          "          - TOTAL PILE LENGTH, TL     =     40.00 FT.",
          "          - BATTER ANGLE              =      0.00 DEG",
          "          - PILE STICKUP LENGTH, PSL  =      0.00 FT.",
          "          - ZERO FRICTION LENGTH, ZFL =      0.00 FT.",
          "          - PERIMETER OF PILE         =      0.00 IN.",
          "          - TIP AREA OF PILE          =     15.50 IN2",
          "          - INCREMENT OF PILE LENGTH",
          "            USED IN COMPUTATION       =      1.00 FT.", "", "", "",
          "          SOIL INFORMATIONS :"},
         {enh1, plug, "          - Close-Ended Pile"}},
        {"timber pile with taper under API",
         [](AnalysisState& st) {
             st.PILE_TYPE = 2;
             st.TAPER_ANGLE = 0.6;
             st.ZFL = 3.0;
             st.BATTER_DEG = 5.0;
         },
         {"          Timber pile", "          Angle of taper for a tapered pile  (degrees) =      0.60", "", "",
          "          DATA FOR AXIAL STIFFNESS : ", "",
          "          - MODULUS OF ELASTICITY     = 0.290E+08 PSI",
          "          - CROSS SECTION AREA        =    113.10 IN2", "", "",
          "          CIRCULAR PILE PROPERTIES : ",
          "          - OUTSIDE DIAMETER, OD      =     12.00 IN.",
          "          - TOTAL PILE LENGTH, TL     =     40.00 FT.",
          "          - BATTER ANGLE              =      5.00 DEG",
          "          - PILE STICKUP LENGTH, PSL  =      0.00 FT.",
          "          - ZERO FRICTION LENGTH, ZFL =      3.00 FT.",
          "          - INCREMENT OF PILE LENGTH",
          "            USED IN COMPUTATION       =      1.00 FT.", "", "", ""},
         {enh1, plug, "          - INTERNAL DIAMETER, ID     =     11.00 IN."}},
        {"taper line needs API selected",
         [](AnalysisState& st) {
             st.PILE_TYPE = 5;
             st.TAPER_ANGLE = 0.6;
             // API is switched off while LT_METHOD stays 4. The taper line follows the switch, not
             // the load-transfer method.
             st.METHOD_ON(4) = 0;
         },
         {"          Raymond Uniform taper pile", "", ""},
         {"          Angle of taper for a tapered pile  (degrees) =      0.60"}},
        {"noncircular pile echoes the diameter as given, not the equivalent one",
         [](AnalysisState& st) {
             st.PERIMETER = 40.0;
             // OD holds the equivalent diameter of a 40 in perimeter, while the echo still prints
             // OD_INPUT's 12.00.
             st.OD = 40.0 / 3.1416f;
             st.ID = 0.0;
         },
         {"          - OUTSIDE DIAMETER, OD      =     12.00 IN.",
          "          - INTERNAL DIAMETER, ID     =      0.00 IN."},
         {}},
        {"unknown pile type",
         [](AnalysisState& st) { st.PILE_TYPE = 9; },
         {"          PILE TYPE : ", "", "", "", "          DATA FOR AXIAL STIFFNESS : ", "",
          "          - MODULUS OF ELASTICITY     = 0.290E+08 PSI",
          "          - CROSS SECTION AREA        =    113.10 IN2", "", "",
          "          CIRCULAR PILE PROPERTIES : ",
          "          - OUTSIDE DIAMETER, OD      =     12.00 IN.",
          "          - TOTAL PILE LENGTH, TL     =     40.00 FT."},
         {enh1, plug}},
    };
    // Every case starts from a fresh small_pipe, so edits from one case never carry into the next.
    for (const auto& c : cases) {
        auto st = fresh_state();
        small_pipe(*st);
        c.setup(*st);
        const auto lines = run_echo(*st);
        EXPECT_TRUE(has_block(lines, c.block)) << c.what << dump(lines);
        for (const auto& a : c.absent) EXPECT_FALSE(has_line(lines, a)) << c.what << ": " << a;
    }
}

TEST(InputEcho, MethodAndLoadingOptions) {
    struct Case {
        const char* what;
        std::function<void(AnalysisState&)> setup;
        std::vector<std::string> block;
    };
    // The switches select methods in the listing order FHWA, USACE, Revised Lambda, API, User,
    // NGI, ICP/MTD, FUGRO, UWA. LRFD_SWITCH 1 prints "Reduced" and 0 prints "Unfactored".
    // CRIT_DEPTH_OPTION 0, 1 and 2 print the density, the 3,500 psf and the user-depth texts;
    // other values print none. LONG_PILE and DRAINED add lines under USACE and ICP/MTD.
    const Case cases[] = {
        {"factored side resistance, user method for the load transfer, every method listed",
         [](AnalysisState& st) {
             st.LT_METHOD = 5;
             st.LRFD_SWITCH = 1;
             set_switches(st, {1, 1, 1, 1, 1, 1, 1, 1, 1});
             st.CRIT_DEPTH_OPTION = 1;
             st.LONG_PILE = 1;
             st.DRAINED = 1;
         },
         {"          METHOD FOR UNIT LOAD TRANSFERS : ", "",
          "          - Load-transfer Units specified by User",
          "            Reduced Unit Side Friction and Unit Side Resistance are used.", "", "", "",
          "          COMPUTATION METHOD(S) FOR PILE CAPACITY : ", "",
          "          - FHWA (Federal Highway Administration)",
          "          - USACE (U.S. Army Corps of Engineers)",
          "            # Critical Depth Method for Sand:",
          "              At Effective Stress Reaching 3,500 psf (185 kPa)",
          "            Use Long Pile Option",
          "          - Revised Lambda",
          "          - API RP 2A (American Petroleum Institute)",
          "          - Load-transfer Units specified by User",
          "          - NGI (Norwegian Geotechnical Institute)",
          "          - ICP/MTD (Imperial College of London)",
          "            # Use Drained Condition for Clay",
          "          - FUGRO (Offshore Driven Piles in Sand)",
          "          - UWA (University of Western Australia)", "", "",
          "          TYPE OF LOADING : ", "          - COMPRESSION  "}},
        {"user critical depth, undrained clay, load-transfer method out of range",
         [](AnalysisState& st) {
             // A load-transfer method of 0 prints no method line, only the factoring line.
             st.LT_METHOD = 0;
             set_switches(st, {0, 1, 0, 0, 0, 0, 1, 0, 0});
             st.CRIT_DEPTH_OPTION = 2;
             st.CRIT_DEPTH = 22.5;
         },
         {"          METHOD FOR UNIT LOAD TRANSFERS : ", "",
          "            Unfactored Unit Side Friction and Unit Side Resistance are used.", "", "", "",
          "          COMPUTATION METHOD(S) FOR PILE CAPACITY : ", "",
          "          - USACE (U.S. Army Corps of Engineers)",
          "            # Critical Depth Method for Sand:",
          "              At User-Specified Critical Depth =     22.50 FT.",
          "          - ICP/MTD (Imperial College of London)",
          "            # Use Undrained Condition for Clay", "", "", "          TYPE OF LOADING : "}},
        {"critical depth from the density",
         [](AnalysisState& st) {
             set_switches(st, {0, 1, 0, 0, 0, 0, 0, 0, 0});
             st.CRIT_DEPTH_OPTION = 0;
         },
         {"          - USACE (U.S. Army Corps of Engineers)", "            # Critical Depth Method for Sand:",
          "              10 to 20 Pile Diameter based on the Density", "", "", "          TYPE OF LOADING : "}},
        {"unknown critical-depth option writes no option lines",
         [](AnalysisState& st) {
             set_switches(st, {0, 1, 0, 0, 0, 0, 0, 0, 0});
             st.CRIT_DEPTH_OPTION = 5;
         },
         {"          - USACE (U.S. Army Corps of Engineers)", "", "", "          TYPE OF LOADING : "}},
        {"tension without API shows no reduction factor",
         [](AnalysisState& st) {
             // Only FHWA is on, so the tension factor of 0.7 is not echoed.
             set_switches(st, {1, 0, 0, 0, 0, 0, 0, 0, 0});
             st.LOAD_TYPE = 1;
             st.TENSION_FACTOR = 0.7;
         },
         {"          TYPE OF LOADING : ", "          - TENSION  ", "", "", "          PILE TYPE : "}},
        {"tension with API shows it",
         [](AnalysisState& st) {
             // small_pipe keeps API on, so the factor is printed.
             st.LOAD_TYPE = 1;
             st.TENSION_FACTOR = 0.7;
         },
         {"          - TENSION  ", "            REDUCTION FACTOR FOR TENSION LOADING =      0.70", "", "",
          "          PILE TYPE : "}},
    };
    for (const auto& c : cases) {
        auto st = fresh_state();
        small_pipe(*st);
        c.setup(*st);
        EXPECT_TRUE(has_block(run_echo(*st), c.block)) << c.what;
    }
}

TEST(InputEcho, SoilTablesWithCptColumnsAndCarriedSoilType) {
    auto st = fresh_state();
    small_pipe(*st);
    // With CPT methods on, columns 11 and 12 are kept as read rather than converted.
    st->CPT_METHODS = 1;
    // A soil type code of 7 prints a blank name. A code of 0 repeats the previous point's name, so
    // the third row shows SILT. NO_LIMIT is echoed as 0.10E+08 with an asterisk, and that brings
    // the footnote.
    put_soil(*st, {
                      {0.0, 7, 0.8, 120.0, 32.0, 20.0, 2.0, 100.0, 0, 0, 20.0, 0, 0, 1500, 40000, 1, 1},
                      {10.0, 3, 0.9, 110.0, 28.0, 12.0, 1.8, 90.0, 0.4, 0.2, 1.2, 12, 85000, 0, 0, 1, 1},
                      {25.0, 0, 1.0, 60.0, 0, 0, NO_LIMIT, 80.0, 1.0, 0.5, 2.0, 25, 150000, 0, 0, 0.9, 0.8},
                  });
    const auto lines = run_echo(*st);
    EXPECT_TRUE(has_block(lines, {
                                     "            FT.                        LB/CF",
                                     "             0.00             0.80       120.00        32.00     20.00",
                                     "            10.00   SILT      0.90       110.00        28.00     12.00",
                                     "            25.00   SILT      1.00        60.00         0.00      0.00",
                                 }));
    // The first row's 1500 and 40000 psf from columns 13 and 14 are echoed as 1.50 and 40.00 KSF.
    EXPECT_TRUE(has_block(lines, {
                                     "            KSF       KSF        KSF       KSF               KSF       KSF",
                                     "          0.20E+01  0.10E+03        0.00      0.00  20.00       1.50     40.00",
                                     "          0.18E+01  0.90E+02        0.40      0.20   1.20       0.00      0.00",
                                     "          0.10E+08* 0.80E+02        1.00      0.50   2.00       0.00      0.00",
                                     "",
                                     "          * MAXIMUM UNIT FRICTION AND/OR MAXIMUM UNIT BEARING ",
                                 }));
    // Qc is echoed in ksf, so 85000 becomes 0.850E+02. The line with only "1" that ends the block
    // follows the last table.
    EXPECT_TRUE(has_block(lines, {
                                     "            FT.",
                                     "             0.00    1.000       1.000",
                                     "            10.00    1.000       1.000",
                                     "            25.00    0.900       0.800",
                                     "",
                                     "",
                                     "          " + std::string(53, ' '),
                                     "",
                                     "                  PLASTIC    YIELD      Qc                             ",
                                     "                   INDEX    STRESS     FROM                            ",
                                     "           DEPTH     PI      RATIO     CPT                             ",
                                     "            FT.      %                 KSF",
                                     "             0.00   0.00    20.00    0.000E+00",
                                     "            10.00  12.00     1.20    0.850E+02",
                                     "            25.00  25.00     2.00    0.150E+03",
                                     "",
                                     "",
                                     "",
                                     "1",
                                 }));
    // Columns 11 and 12 are put back as read for the CPT-based methods (COMPLETE_INPUT).
    EXPECT_EQ(st->SOIL(1, 11), 0.0);
    // These are the first row's zeros as given. They are not its 1500 and 40000 psf, which
    // completion would convert into these columns without CPT methods.
    EXPECT_EQ(st->SOIL(1, 12), 0.0);
    EXPECT_EQ(st->SOIL(3, 11), 25.0);
    EXPECT_EQ(st->SOIL(3, 12), 150000.0);
}

TEST(InputEcho, NoSoilPointsWritesHeadingsOnly) {
    auto st = fresh_state();
    small_pipe(*st);
    // With no soil points, every table keeps its headings and blank separators but has no rows.
    st->NSOIL = 0;
    st->CPT_METHODS = 1;
    const auto lines = run_echo(*st);
    EXPECT_TRUE(has_block(lines, {"            FT.                        LB/CF", "", "", "",
                                  "          MAXIMUM   MAXIMUM   UNDISTURB  REMOLDED "}));
    EXPECT_TRUE(has_block(lines, {"            KSF       KSF        KSF       KSF               KSF       KSF", "", "",
                                  "", "                   LRFD FACTOR  LRFD FACTOR    "}));
    EXPECT_TRUE(has_block(lines, {"            FT.      %                 KSF", "", "", "", "1"}));
    // No row carries NO_LIMIT, so the footnote is not written.
    EXPECT_FALSE(has_line(lines, "          * MAXIMUM UNIT FRICTION AND/OR MAXIMUM UNIT BEARING "));
}

namespace {

// Reads an input data file and its CPT file as the run does, up to the echo.
// The outside diameter as given is taken from record 5 by hand until the
// reader keeps it.
bool read_job(AnalysisState& st, const std::filesystem::path& folder, double od_as_given) {
    // The reading order is input file, labels, then CPT file. SET_LABELS runs between the two
    // reads.
    std::ifstream in(folder / "job.in"), cpt(folder / "job.cpt");
    READ_INPUT_FILE(st, in, "input data file job.in");
    SET_LABELS(st);
    READ_CPT_FILE(st, cpt, "CPT data file job.cpt");
    // The outside diameter is only filled in when the reader left OD_INPUT at zero.
    if (st.OD_INPUT == 0) st.OD_INPUT = od_as_given;
    // Returns true unless stops_in_report reports a stop during DEPTH_CHECKS.
    return !torva_test::stops_in_report([&] { DEPTH_CHECKS(st); });
}

}  // namespace

// These are the same folders and report lines as in MatchesReferenceReports. States read from the
// files must echo the same text as the states built in memory.
TEST(InputEcho, OfReferenceInputFilesAsRead) {
    TORVA_SKIP_WITHOUT_REFERENCE();
    const struct {
        const char* folder;
        double od;
        int first, last;
    } cases[] = {
        {"pipe_open_layered_en", 24.0, 22, 154},
        {"pipe_batter_tension_api_en", 18.0, 22, 147},
        {"concrete_square_clay_si", 400.0, 22, 139},
    };
    for (const auto& c : cases) {
        auto st = fresh_state();
        std::ostringstream console;
        // Console output goes to a local stream instead of the process console.
        st->CONSOLE = &console;
        ASSERT_TRUE(read_job(*st, std::filesystem::path(TORVA_GOLDEN_DIR) / c.folder, c.od)) << c.folder;
        EXPECT_EQ(run_echo(*st), golden_lines(c.folder, c.first, c.last)) << c.folder;
    }
}

// The example analyses read, pass the depth checks, stay within the segment
// limit and are echoed with the choices they were written for.
TEST(InputEcho, ExampleInputSets) {
    const struct {
        const char* folder;
        double od;
        int ncpt, nseg;
        std::vector<std::string> block;
    } cases[] = {
        {"steel_pipe_english", 30.0, 0, 230,
         {"          CIRCULAR PILE PROPERTIES : ", "          - OUTSIDE DIAMETER, OD      =     30.00 IN.",
          "          - INTERNAL DIAMETER, ID     =     28.00 IN.",
          "          - TOTAL PILE LENGTH, TL     =     95.00 FT."}},
        {"concrete_square_si", 450.0, 10, 120,
         {"          NONCIRCULAR PILE PROPERTIES : ", "          - TOTAL PILE LENGTH, TL     =     20.00 M. ",
          "          - BATTER ANGLE              =      0.00 DEG",
          "          - PILE STICKUP LENGTH, PSL  =      0.50 M. ",
          "          - ZERO FRICTION LENGTH, ZFL =      0.00 M. ",
          "          - PERIMETER OF PILE         =   1800.00 MM.",
          "          - TIP AREA OF PILE          =      0.20 M2 "}},
    };
    for (const auto& c : cases) {
        auto st = fresh_state();
        std::ostringstream console;
        st->CONSOLE = &console;
        ASSERT_TRUE(read_job(*st, std::filesystem::path(TORVA_EXAMPLES_DIR) / c.folder, c.od)) << c.folder;
        const auto lines = run_echo(*st);
        // Only the SI example has CPT data, 10 points. Both examples use the API method for load
        // transfer and list it among the capacity methods.
        EXPECT_EQ(st->NCPT, c.ncpt) << c.folder;
        EXPECT_EQ(st->LT_METHOD, 4) << c.folder;
        EXPECT_EQ(st->METHOD_ON(4), 1) << c.folder;
        EXPECT_TRUE(has_line(lines, "          - API RP 2A (American Petroleum Institute)")) << c.folder;
        EXPECT_TRUE(has_block(lines, c.block)) << c.folder << dump(lines);
        // run_echo left REPORT null, so a fresh stream is attached before SEGMENT_COUNT runs.
        std::ostringstream report;
        st->REPORT = &report;
        EXPECT_NO_THROW(SEGMENT_COUNT(*st)) << c.folder;
        EXPECT_EQ(st->NSEG, c.nseg) << c.folder;
    }
}
