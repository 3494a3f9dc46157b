/*
 * Tests READ_INPUT_FILE and READ_CPT_FILE, which fill an AnalysisState from an input data file and
 * a CPT file, and SET_LABELS, which picks the unit labels. Deck builds a small valid input with
 * two soil points, one string per record, and each test replaces one string to change one thing.
 * The checks cover unit conversions, defaults, values reset by a fresh read, and RunStop messages
 * on a single line that name the file, record and item. The last test runs every reference case
 * through this sequence: read both files, set the labels, COMPLETE_INPUT, DEPTH_CHECKS, then
 * SEGMENT_COUNT and PREPARE_PROFILE.
 */
#include "model/input.h"

#include "model/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/complete.h"
#include "test_util.h"

using namespace torva;

namespace {

// A small input data file: two soil points, pieces replaceable per test.
struct Deck {
    // Record 4: the unit system (1 English, 2 SI, 3 otherwise in these tests), then NPRINT, then
    // NSOIL. NSOIL values of 1 and 81 are rejected, and 2 is read.
    std::string rec4 = "1 5 2 0";
    // Record 5: perimeter and tip area are 0 for a circular pile. The fourth value, 23, becomes
    // ENH_ID when there is no enhanced section, and the sixth value is TL.
    std::string rec5 = "0.0 0.0 24.0 23.0 29000000.0 60.0 0.0";
    // Record 6: enhanced-section length, enhanced-section ID and batter angle in degrees. All zero
    // means there is no enhanced section.
    std::string rec6 = "0.0 0.0 0.0";
    // Record 7: the second value is DZ, which must be above 0.
    std::string rec7 = "0.0 0.5 1 0.0 4 0 0";
    // Records 10a and 10b of point 1. 10a is the depth followed by SOIL(i,1..5): type 1 and a unit
    // weight of 115 pcf. 10b fills SOIL(i,6) onward, where 0 limits become 9999999 and the fourth
    // value, 25, is the blow count.
    std::string p1a = "0.0 1.0 0.8 115.0 30.0 20.0";
    std::string p1b = "0.0 0.0 0.0 25.0 3.0 0.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0";
    // Point 2 is clay at 80 ft, with 70 pcf, which is below 75 and so sets the water table. Its
    // 10b stresses are in psf.
    std::string p2a = "80.0 2.0 1.0 70.0 0.0 0.0";
    std::string p2b = "2000.0 3000.0 800.0 400.0 2.0 25.0 41000.0 1500.0 40000.0 1.0 1.0 5.0 6.0 0.8";
    // Record 11: the T-z listing flag. When it is 1, a count and that many depths follow (see
    // TzListingFlag).
    std::string rec11 = "0";
    // Records 12 to 15: load type and tension factor, a line of three zeros, the area-row count
    // with its rows, and the critical-depth option.
    std::string rest = "0 1.0\n0 0 0\n0 0\n0 0.0\n";

    // The two fixed lines between record 7 and the soil points are records 8 and 9.
    std::string text() const {
        return "TITLE\nDESIGNER\nJOB\n" + rec4 + "\n" + rec5 + "\n" + rec6 + "\n" + rec7 +
               "\n1 1 1 1 0 0 0 0 0\n100.0 0.0\n" + p1a + "\n" + p1b + "\n" + p2a + "\n" + p2b + "\n" + rec11 +
               "\n" + rest;
    }
};

// The name passed to READ_INPUT_FILE begins each stop message.
void read(AnalysisState& st, const std::string& text) {
    std::istringstream in(text);
    READ_INPUT_FILE(st, in, "input data file job.in");
}

// This returns "" when reading succeeds, so a case that does not stop fails its find check.
std::string stop_message(const std::string& text) {
    auto st = torva_test::fresh_state();
    try {
        read(*st, text);
    } catch (const RunStop& s) {
        return s.message;
    }
    return "";
}

}  // namespace

TEST(InputReader, EnglishSoilConversionsAndDefaults) {
    auto st = torva_test::fresh_state();
    read(*st, Deck{}.text());
    // TITLE is padded with blanks to 72 characters.
    EXPECT_EQ(st->TITLE, "TITLE" + std::string(67, ' '));
    EXPECT_EQ(st->NSOIL, 2);
    EXPECT_DOUBLE_EQ(st->TL, 60.0);
    EXPECT_EQ(st->L_EMB, 0.0);  // the embedded length is formed once the input is complete
    // sand point: the blow count moves from column 9 to column 10
    EXPECT_DOUBLE_EQ(st->SOIL(1, 9), 0.0);
    EXPECT_DOUBLE_EQ(st->SOIL(1, 10), 25.0);
    // zero limits mean no limit
    EXPECT_DOUBLE_EQ(st->SOIL(1, 6), 9999999.0);
    EXPECT_DOUBLE_EQ(st->SOIL(1, 7), 9999999.0);
    EXPECT_EQ(st->FMAX_SET(1), 1);
    EXPECT_EQ(st->QMAX_SET(1), 1);
    // clay point: psf to ksf, user values into columns 11 and 12, raw values kept
    EXPECT_EQ(st->FMAX_SET(2), 0);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 6), 2.0);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 7), 3.0);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 8), 0.8);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 9), 0.4);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 10), 2.0);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 11), 1.5);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 12), 40.0);
    EXPECT_DOUBLE_EQ(st->SOIL_PI_RAW(2), 25.0);
    EXPECT_DOUBLE_EQ(st->SOIL_QC_RAW(2), 41000.0);
    // Column 17 is not converted in English units, unlike SI, which divides it by 1000.
    EXPECT_DOUBLE_EQ(st->SOIL(2, 17), 5.0);  // not converted in English units
    // no enhanced end section
    EXPECT_DOUBLE_EQ(st->ENH_LEN, 60.0 - static_cast<double>(0.0000001f));
    EXPECT_DOUBLE_EQ(st->ENH_ID, 23.0);
    // first point below 75 pcf sets the water table
    EXPECT_DOUBLE_EQ(st->WATER_TABLE, 80.0);
}

// The first point is light, at 70 pcf and depth 0, so the water table is 0. The light third point
// at 90 ft, added after p2b, is ignored.
TEST(InputReader, WaterTableFromFirstLightPointOnly) {
    Deck d;
    d.rec4 = "1 5 3 0";
    d.p1a = "0.0 1.0 0.8 70.0 30.0 20.0";
    d.p2b += "\n90.0 2.0 1.0 60.0 0.0 0.0\n0 0 0 0 0 0 0 0 0 0 0 0 0 0";
    auto st = torva_test::fresh_state();
    read(*st, d.text());
    EXPECT_DOUBLE_EQ(st->WATER_TABLE, 0.0);
}

// In SI, stresses keep their kPa values, columns 11 and 12 keep the raw values, and columns 17 and
// 18 are divided by 1000, so 5 becomes 0.005.
TEST(InputReader, SiKeepsStressesAndConvertsMovements) {
    Deck d;
    d.rec4 = "2 5 2 0";
    d.p2a = "80.0 2.0 1.0 11.0 0.0 0.0";
    auto st = torva_test::fresh_state();
    read(*st, d.text());
    EXPECT_DOUBLE_EQ(st->SOIL(2, 6), 2000.0);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 9), 400.0);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 11), 25.0);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 12), 41000.0);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 17), 0.005);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 18), 0.006);
    EXPECT_DOUBLE_EQ(st->WATER_TABLE, 80.0);
}

// Unit system 3 converts nothing and keeps the default water table of 99999. SET_LABELS gives SI
// labels and leaves LBL_MODULUS as it was set. Switching to NUNIT 1 then gives the English labels.
TEST(InputReader, UnknownUnitSystemConvertsNothingAndLabelsAreSi) {
    Deck d;
    d.rec4 = "3 5 2 0";
    auto st = torva_test::fresh_state();
    st->LBL_MODULUS = "XYZ";
    read(*st, d.text());
    SET_LABELS(*st);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 6), 2000.0);
    EXPECT_DOUBLE_EQ(st->SOIL(2, 17), 5.0);
    EXPECT_DOUBLE_EQ(st->WATER_TABLE, 99999.0);
    EXPECT_EQ(st->LBL_LEN, "M. ");
    EXPECT_EQ(st->LBL_DIAM, "MM.");
    EXPECT_EQ(st->LBL_FORCE, "KN.");
    EXPECT_EQ(st->LBL_STRESS, "KPA");
    EXPECT_EQ(st->LBL_UWT, "KN/CM");
    EXPECT_EQ(st->LBL_AREA, "M2 ");
    EXPECT_EQ(st->LBL_MODULUS, "XYZ");
    st->NUNIT = 1;
    SET_LABELS(*st);
    EXPECT_EQ(st->LBL_LEN + st->LBL_DIAM + st->LBL_FORCE + st->LBL_STRESS + st->LBL_UWT + st->LBL_AREA,
              "FT.IN.KIPKSFLB/CFIN2");
}

// A nonzero perimeter makes the pile noncircular. OD becomes the perimeter divided by a float
// 3.1416 (48 gives about 15.279), ID becomes 0, and a tip area of 144 in2 becomes 1 ft2. BATTER
// stays 0 until COMPLETE_INPUT.
TEST(InputReader, NoncircularPileAndEnhancedSection) {
    Deck d;
    d.rec5 = "48.0 144.0 24.0 23.0 29000000.0 60.0 0.0";
    d.rec6 = "10.0 20.0 5.0";
    auto st = torva_test::fresh_state();
    read(*st, d.text());
    EXPECT_DOUBLE_EQ(st->OD, 48.0 / static_cast<double>(3.1416f));
    EXPECT_NEAR(st->OD, 15.279, 5e-4);
    EXPECT_DOUBLE_EQ(st->ID, 0.0);
    EXPECT_DOUBLE_EQ(st->TIP_AREA, 1.0);  // in2 to ft2
    EXPECT_DOUBLE_EQ(st->ENH_LEN, 10.0);
    EXPECT_DOUBLE_EQ(st->ENH_ID, 20.0);
    EXPECT_DOUBLE_EQ(st->BATTER_DEG, 5.0);
    EXPECT_EQ(st->BATTER, 0.0);  // radians are formed once the input is complete
}

TEST(InputReader, TzListingFlag) {
    auto st = torva_test::fresh_state();
    st->NTZ = 7;  // left by an earlier run
    read(*st, Deck{}.text());
    // A flag of 0 resets NTZ to 0, even though the state held 7 from before.
    EXPECT_EQ(st->NTZ, 0);
    EXPECT_EQ(st->LOAD_TYPE, 0);

    Deck d;
    d.rec11 = "1\n2\n10.0\n20.5";
    d.rest = "1 0.8\n0 0 0\n2 2\n0.0 100.0\n60.0, 80.0\n1 0.0\n";
    // The same state is read again. The second area row "60.0, 80.0" shows that a comma separates
    // items here too.
    read(*st, d.text());
    EXPECT_EQ(st->NTZ, 2);
    EXPECT_DOUBLE_EQ(st->TZ_DEPTH(2), 20.5);
    EXPECT_EQ(st->LOAD_TYPE, 1);
    EXPECT_DOUBLE_EQ(st->TENSION_FACTOR, 0.8);
    EXPECT_EQ(st->AREA_ROWS, 2);
    EXPECT_DOUBLE_EQ(st->AREA_VAL(2), 80.0);
    EXPECT_EQ(st->CRIT_DEPTH_OPTION, 1);
}

TEST(InputReader, NprintBelowOneIsEveryPoint) {
    Deck d;
    d.rec4 = "1 0 2 0";
    auto st = torva_test::fresh_state();
    read(*st, d.text());
    EXPECT_EQ(st->NPRINT, 1);
}

// Each case changes one Deck string. Besides naming the record and item, the message must be a
// single line. Out-of-range counts such as NSOIL, NTZ and AREA_ROWS, and a DZ that is not
// positive, stop the read. So does the data ending inside the area rows, and so does an unreadable
// or NaN soil value, which is named by point and column.
TEST(InputReader, BadInputStopsWithFileRecordAndItem) {
    struct Case {
        std::string text;
        std::string expect;
    };
    std::vector<Case> cases;
    // This builds a default Deck, applies one edit to it and returns the file text.
    auto with = [](auto edit) {
        Deck d;
        edit(d);
        return d.text();
    };
    cases.push_back({with([](Deck& d) { d.rec4 = "1 5 1 0"; }), "input data file job.in, record 4, item NSOIL"});
    cases.push_back({with([](Deck& d) { d.rec4 = "1 5 81 0"; }), "input data file job.in, record 4, item NSOIL"});
    cases.push_back({with([](Deck& d) { d.rec7 = "0.0 0.0 1 0.0 4 0 0"; }), "record 7, item DZ"});
    cases.push_back({with([](Deck& d) { d.rec7 = "0.0 -0.5 1 0.0 4 0 0"; }), "record 7, item DZ"});
    cases.push_back({with([](Deck& d) { d.rec11 = "1\n101"; }), "record 11a, item NTZ"});
    cases.push_back({with([](Deck& d) { d.rec11 = "1\n-1"; }), "record 11a, item NTZ"});
    cases.push_back({with([](Deck& d) { d.rest = "0 1.0\n0 0 0\n101 0\n"; }), "record 14, item AREA_ROWS"});
    cases.push_back({with([](Deck& d) { d.rest = "0 1.0\n0 0 0\n-1 0\n"; }), "record 14, item AREA_ROWS"});
    cases.push_back({with([](Deck& d) { d.rest = "0 1.0\n0 0 0\n2 2\n1.0 2.0\n"; }),
                     "record 14a row 2, item AREA_DIST(2)"});
    cases.push_back({with([](Deck& d) { d.p2b = "1 2 3 x"; }), "record 10b of soil point 2, item SOIL(2, 9)"});
    cases.push_back({with([](Deck& d) { d.p1a = "0.0 1.0 0.8 nan 30.0 20.0"; }),
                     "record 10a of soil point 1, item SOIL(1, 3)"});
    for (const auto& c : cases) {
        std::string msg = stop_message(c.text);
        EXPECT_NE(msg.find(c.expect), std::string::npos) << "got: " << msg;
        EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
    }
}

TEST(CptReader, RowsStoredAsReadAndCountChecked) {
    auto st = torva_test::fresh_state();
    // Record 1 holds NCPT as its second value. Each row can be separated by a comma or split
    // across lines, as with "3.0\n3500".
    std::istringstream in("0 3\n1.0 1000\n2.0, 2000.5\n3.0\n3500\n");
    READ_CPT_FILE(*st, in, "CPT data file job.cpt");
    EXPECT_EQ(st->NCPT, 3);
    EXPECT_DOUBLE_EQ(st->CPT_QC(2), 2000.5);
    EXPECT_DOUBLE_EQ(st->CPT_Z(3), 3.0);
    EXPECT_DOUBLE_EQ(st->CPT_QC(3), 3500.0);

    // NCPT values of 1001 and -1 are rejected. Declaring 5 rows and giving 4 stops at the depth of
    // row 5. These cases reuse st.
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"0 1001\n", "CPT data file job.cpt, record 1, item NCPT"},
        {"0 -1\n", "CPT data file job.cpt, record 1, item NCPT"},
        {"0 5\n1 2\n2 3\n3 4\n4 5\n", "CPT data file job.cpt, record 1a row 5, item CPT_Z(5)"},
    };
    for (const auto& c : cases) {
        std::istringstream bad(c.text);
        try {
            READ_CPT_FILE(*st, bad, "CPT data file job.cpt");
            ADD_FAILURE() << c.text;
        } catch (const RunStop& s) {
            EXPECT_NE(s.message.find(c.expect), std::string::npos) << s.message;
        }
    }
}

// Each subdirectory of TORVA_GOLDEN_DIR holds a job.in and a job.cpt, and exactly 7 such
// directories are expected. Only stop_shallow_profile_en should stop in DEPTH_CHECKS, and the
// later steps are skipped for it.
TEST(InputReader, ReferenceInputsRead) {
    const std::filesystem::path dir = TORVA_GOLDEN_DIR;
    ASSERT_TRUE(std::filesystem::exists(dir)) << "no reference outputs";
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (!e.is_directory()) continue;
        auto st = torva_test::fresh_state();
        std::ifstream in(e.path() / "job.in"), cpt(e.path() / "job.cpt");
        EXPECT_NO_THROW(READ_INPUT_FILE(*st, in, "input data file")) << e.path();
        EXPECT_NO_THROW(READ_CPT_FILE(*st, cpt, "CPT data file")) << e.path();
        SET_LABELS(*st);
        std::ostringstream report, console;
        // The report and console are sent to local streams, so stop text from DEPTH_CHECKS is
        // caught here rather than written out.
        st->REPORT = &report;
        st->CONSOLE = &console;
        const bool shallow = e.path().filename() == "stop_shallow_profile_en";
        // COMPLETE_INPUT forms the derived values, such as the embedded length and the batter in
        // radians, before the depth checks use them.
        COMPLETE_INPUT(*st);
        EXPECT_EQ(torva_test::stops_in_report([&] { DEPTH_CHECKS(*st); }), shallow) << e.path();
        if (!shallow) {
            EXPECT_NO_THROW(SEGMENT_COUNT(*st)) << e.path();
            EXPECT_NO_THROW(PREPARE_PROFILE(*st)) << e.path();
        }
        ++n;
    }
    EXPECT_EQ(n, 7);
}
