// The load-test file: units, the envelope of first loading, and a catalogue
// of bad files, each refused naming its file, line and column.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "torva/load_test.h"

namespace {

const std::string GOOD =
    "name,TP-1\n"
    "date,2024-05-03\n"
    "Load (kN),Head movement (mm),Toe movement (mm)\n"
    "0,0,0\n"
    "300,1.8,0.1\n"
    "600,3.6,0.3\n"
    "300,2.9,\n"      // unloading
    "0,1.1,0.1\n"
    "600,3.9,0.3\n"   // reloading to the earlier largest load: still the loop
    "900,6.6,0.9\n"   // first loading again
    "900,7.0,1.0\n"   // the load held
    "1200,11.5,2.2\n";

}  // namespace

// Loops are left out, a held load counts with its last movement, and the
// note says so.
TEST(LoadTestReader, EnvelopeOfFirstLoading) {
    const torva::LoadTestRead r = torva::read_load_test(GOOD, "tp1.csv");
    ASSERT_TRUE(r.ok) << r.error;
    const torva::LoadTest& t = r.test;
    EXPECT_EQ(t.name, "TP-1");
    EXPECT_EQ(t.date, "2024-05-03");
    EXPECT_TRUE(t.has_toe);
    EXPECT_EQ(t.readings.size(), 9u);
    EXPECT_EQ(t.load, (std::vector<double>{0, 300, 600, 900, 1200}));
    EXPECT_EQ(t.movement, (std::vector<double>{0, 1.8, 3.6, 7.0, 11.5}));
    EXPECT_EQ(t.line, (std::vector<int>{4, 5, 6, 11, 12}));
    EXPECT_EQ(t.loop_rows, 3);
    EXPECT_TRUE(std::isnan(t.readings[3].toe_movement));
    EXPECT_FALSE(t.readings[6].first_loading);  // the reading before the hold ended
    EXPECT_NE(t.note.find("3 readings of unload-reload loops left out: the envelope of first loading is used"),
              std::string::npos)
        << t.note;
}

// Each unit of load and movement to kN and mm: one reading of 2 units.
TEST(LoadTestReader, UnitsToKilonewtonsAndMillimetres) {
    struct Case {
        const char *load_unit, *movement_unit;
        double kn, mm;
    } cases[] = {
        {"kN", "mm", 2, 2},
        {"MN", "in", 2000, 50.8f},
        {"kip", "in", 2 * 4.448222f, 2 * 25.4f},
        {"ton", "mm", 2 * 8.896443f, 2},  // the short ton of 2,000 lb
        {"tf", "mm", 2 * 9.80665f, 2},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("Load (") + c.load_unit + "); Head movement [" + c.movement_unit +
                                 "]\n0;0\n1;1\n2;2\n3;3\n4;4\n";
        const torva::LoadTestRead r = torva::read_load_test(text, "u.csv");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_DOUBLE_EQ(r.test.load[2], c.kn) << c.load_unit;
        EXPECT_DOUBLE_EQ(r.test.movement[2], c.mm) << c.movement_unit;
    }
}

// Bad files: the message names file, line and column and says why.
TEST(LoadTestReader, BadFilesRefusedWithFileLineAndColumn) {
    const std::string head = "Load (kN),Head movement (mm)\n";
    struct Case {
        const char* name;
        std::string text;
        std::string where, why;
    } cases[] = {
        {"missing_load_unit", "Load,Head movement (mm)\n0,0\n", "bad.csv, line 1, column 1",
         "no unit for the load"},
        {"missing_movement_unit", "Load (kN),Head movement\n0,0\n", "bad.csv, line 1, column 11",
         "no unit for the head movement"},
        {"unknown_unit", "Load (lbf),Head movement (mm)\n", "line 1, column 1", "'lbf' is not known"},
        {"no_movement_column", "Load (kN),Time (min)\n", "bad.csv, line 1:", "no head movement column"},
        {"nan_load", head + "0,0\nNaN,1.2\n", "bad.csv, line 3, column 1", "'NaN' is not a number"},
        {"nan_movement", head + "0,0\n100,nan\n", "bad.csv, line 3, column 5", "'nan' is not a number"},
        {"empty_movement", head + "0,0\n100,\n", "bad.csv, line 3, column 5", "no head movement in this row"},
        {"negative_load", head + "0,0\n-100,1\n", "line 3, column 1", "negative"},
        {"backwards_on_first_loading", head + "0,0\n100,1.0\n200,0.8\n", "bad.csv, line 4, column 5",
         "goes backwards on first loading"},
        {"backwards_while_held", head + "0,0\n100,1.0\n100,0.9\n", "line 4, column 5", "goes backwards"},
        {"too_few_points_for_a_fit", head + "0,0\n100,1\n200,2\n300,4\n", "bad.csv, line 5, column 1",
         "too few points for a fit: 2"},
        {"no_readings", head, "bad.csv, line 1:", "no readings"},
        {"overflowing_load", "Load (MN),Head movement (mm)\n0,0\n1e308,1\n", "line 3, column 1", "too large"},
        {"empty", "", "bad.csv:", "no header"},
    };
    for (const Case& c : cases) {
        const torva::LoadTestRead r = torva::read_load_test(c.text, "bad.csv");
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.error.find(c.where), std::string::npos) << c.name << ": " << r.error;
        EXPECT_NE(r.error.find(c.why), std::string::npos) << c.name << ": " << r.error;
    }
}

// The same readings written as spreadsheets write them: a byte-order mark,
// CR LF line ends, ';' with a decimal comma, a tab, quoted fields, comments.
TEST(LoadTestReader, SpellingsOfOneFileReadAlike) {
    const std::string plain = "Load (kN),Head movement (mm)\n0,0\n300,1.8\n600,3.6\n900,6.6\n1200,11.5\n";
    const std::string spellings[] = {
        "\xEF\xBB\xBFLoad (kN),Head movement (mm)\r\n0,0\r\n300,1.8\r\n600,3.6\r\n900,6.6\r\n1200,11.5\r\n",
        "Load [kN];Head movement [mm]\n0;0\n300;1,8\n600;3,6\n900;6,6\n1200;11,5\n",
        "Load (kN)\tHead movement (mm)\n0\t0\n300\t1.8\n600\t3.6\n900\t6.6\n1200\t11.5\n",
        "# a comment\n\"Load (kN)\",\"Head movement (mm)\"\n0,0\n\n300,1.8\n600,3.6\n# hold\n900,6.6\n1200,11.5\n",
    };
    const torva::LoadTestRead a = torva::read_load_test(plain, "a.csv");
    ASSERT_TRUE(a.ok) << a.error;
    for (const std::string& text : spellings) {
        const torva::LoadTestRead b = torva::read_load_test(text, "b.csv");
        ASSERT_TRUE(b.ok) << b.error;
        EXPECT_EQ(b.test.load, a.test.load);
        EXPECT_EQ(b.test.movement, a.test.movement);
    }
}
