/*
 * Checks the method capacity tables: WRITE_METHOD_TABLE writes a heading box, column headings and
 * one row per printed output point to the report stream, and a matching numeric row per point to
 * the plot stream, while WRITE_PLOT_HEADER writes a single count line to the plot stream. Each
 * test builds a Tables fixture, changes a few fields of its state, calls a writer for a method
 * slot and compares the captured streams whole or line by line. The fixture fills each column with
 * a multiple of the point index, so an untouched row 2 reads 20.0, 4.0 and 24.0.
 */
#include "report/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model/output.h"
#include "report/tables_fixture.h"
#include "test_util.h"

using namespace torva;
using torva_test::Tables;

namespace {

// Splits on newlines; getline yields no empty piece after a final newline, but the blank lines
// that open a table become empty strings, so indices below count from the first of them.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Pile lengths of the plot rows, i.e. of the printed output points.
std::vector<double> plot_lengths(const std::string& text) {
    std::vector<double> out;
    // The first nine characters of a plot row hold the pile length, e.g. "     1.50" gives 1.5;
    // stod throws if a row does not start with a number.
    for (const std::string& l : lines(text)) out.push_back(std::stod(l.substr(0, 9)));
    return out;
}

}  // namespace

// Heading and rows of the API table of an open pipe pile, as in the report of
// the layered-profile example.
TEST(CapacityTables, ApiTableWithPlugColumn) {
    Tables t(3);
    AnalysisState& s = *t.st;
    // Flag 2 at point 1 for slot 4 is what puts the asterisk after "2.0" in the first row; points
    // left at the fixture's 1 print without it.
    s.PLUG_FLAG(1, 4) = 2;
    // Row 2 is overwritten in QS, TIP_OUT, ULT_OUT, PLUG_LEN and FS_TZ to show these are the
    // columns slot 4 reads; rows 1 and 3 keep the fixture's multiples, e.g. 30.0, 6.0, 36.0 and
    // 0.75.
    s.QS(2) = 0.3;
    s.TIP_OUT(2) = 1.2;
    s.ULT_OUT(2) = 1.5;
    s.PLUG_LEN(2) = 1.5;
    s.FS_TZ(2) = 0.064;
    WRITE_METHOD_TABLE(s, 4);
    EXPECT_EQ(t.report.str(),
              "\n\n\n"
              "                            **********************\n"
              "                            *  API RP-2A (2010)  *\n"
              "                            **********************\n"
              "\n"
              "             PILE       TOTAL SKIN       END       ULTIMATE        PLUG\n"
              "          PENETRATION   FRICTION       BEARING     CAPACITY       LENGTH\n"
              "              FT.          KIP           KIP          KIP          FT.\n"
              "              0.00          10.0           2.0*        12.0        0.25\n"
              "              1.50           0.3           1.2          1.5        1.50\n"
              "              3.00          30.0           6.0         36.0        0.75\n");
    // The plot row leaves out the plug length and ends with FS_TZ: 0.001 and 0.003 come from the
    // fixture's 0.001 * i, 0.064 from the value set above.
    EXPECT_EQ(t.plot.str(),
              "     0.00      10.0       2.0       12.0      0.001\n"
              "     1.50       0.3       1.2        1.5      0.064\n"
              "     3.00      30.0       6.0       36.0      0.003\n");
}

// Uplift on a battered pile, as in the report of the battered example: depth
// column, self weight in place of end bearing, no plug column.
TEST(CapacityTables, TensionBatteredUsace) {
    Tables t(2);
    AnalysisState& s = *t.st;
    s.LOAD_TYPE = 1;
    // The depth column is the length times cos of the batter: 2.5 * cos(atan 0.25) = 2.5 /
    // sqrt(1.0625) ≈ 2.425, printed 2.43.
    s.BATTER = std::atan(0.25);
    s.ZOUT(2) = 2.5;
    s.QS(2) = 7.5;
    s.TIP_USACE(2) = 0.7;
    s.ULT_USACE(2) = 8.2;
    s.FS_PT(2) = 0.621;
    // With no plug column in this table, flag 2 at point 2 adds no asterisk to the 0.7.
    s.PLUG_FLAG(2, 2) = 2;
    WRITE_METHOD_TABLE(s, 2);
    EXPECT_EQ(t.report.str(),
              "\n\n\n"
              "                            **********************\n"
              "                            * ARMY CORPS METHOD  *\n"
              "                            **********************\n"
              "\n"
              "          PILE LENGTH      DEPTH      TOTAL SKIN       SELF      ULTIMATE\n"
              "          BELOW GND.    BELOW GND.    FRICTION        WEIGHT     CAPACITY\n"
              "              FT.          FT.          KIP           KIP          KIP\n"
              "              0.00         0.00          10.0           2.0         12.0\n"
              "              2.50         2.43           7.5           0.7          8.2\n");
    // The plot row carries the length along the pile, not the depth.
    EXPECT_EQ(lines(t.plot.str()).at(1), "     2.50       7.5       0.7        8.2      0.621");
}

TEST(CapacityTables, HeadingAndRowOfEachVariant) {
    // slot is the method number handed to the writer, load 1 means tension, batter is the angle
    // giving the depth column, and row2 is the expected report row of point 2.
    struct Case {
        const char* what;
        int slot, load, closed, plug_option;
        double batter, id;
        std::vector<std::string> columns;  // three column-heading lines
        std::string row2;
    } cases[] = {
        {"P, closed end", 4, 0, 1, 0, 0.0, 22.0,
         {"             PILE       TOTAL SKIN       END       ULTIMATE",
          "          PENETRATION   FRICTION       BEARING     CAPACITY",
          "              FT.          KIP           KIP          KIP"},
         "              1.50          20.0           4.0         24.0"},
        {"P, plugged by option", 1, 0, 0, 1, 0.0, 22.0,
         {"             PILE       TOTAL SKIN       END       ULTIMATE",
          "          PENETRATION   FRICTION       BEARING     CAPACITY",
          "              FT.          KIP           KIP          KIP"},
         "              1.50          20.0           4.0         24.0"},
        {"P, solid section", 3, 0, 0, 0, 0.0, 0.0,
         {"             PILE       TOTAL SKIN       END       ULTIMATE",
          "          PENETRATION   FRICTION       BEARING     CAPACITY",
          "              FT.          KIP           KIP          KIP"},
         "              1.50          20.0           4.0         24.0"},
        {"LD", 9, 0, 1, 0, 0.5, 22.0,
         {"          PILE LENGTH      DEPTH      TOTAL SKIN       END       ULTIMATE",
          "          BELOW GND.    BELOW GND.    FRICTION       BEARING     CAPACITY",
          "              FT.          FT.          KIP           KIP          KIP"},
         "              1.50         1.32          20.0           4.0         24.0"},
        {"LD user", 5, 0, 0, 0, 0.5, 22.0,
         {"          PILE LENGTH      DEPTH      TOTAL SKIN       END       ULTIMATE",
          "          BELOW GND.    BELOW GND.    FRICTION        BEARING    CAPACITY",
          "              FT.          FT.          KIP           KIP          KIP"},
         "              1.50         1.32          20.0           4.0         24.0"},
        {"P user, never a plug column", 5, 0, 0, 0, 0.0, 22.0,
         {"             PILE       TOTAL SKIN       END       ULTIMATE",
          "          PENETRATION   FRICTION       BEARING     CAPACITY",
          "              FT.          KIP           KIP          KIP"},
         "              1.50          20.0           4.0         24.0"},
        {"LD-PLUG", 7, 0, 0, 0, 0.5, 22.0,
         {"          PILE LENGTH      DEPTH      TOTAL SKIN       END       ULTIMATE        PLUG",
          "          BELOW GND.    BELOW GND.    FRICTION       BEARING     CAPACITY       LENGTH",
          "              FT.          FT.          KIP           KIP          KIP          FT."},
         "              1.50         1.32          20.0           4.0*        24.0        0.50"},
        {"P-PLUG", 8, 0, 0, 0, 0.0, 22.0,
         {"             PILE       TOTAL SKIN       END       ULTIMATE        PLUG",
          "          PENETRATION   FRICTION       BEARING     CAPACITY       LENGTH",
          "              FT.          KIP           KIP          KIP          FT."},
         "              1.50          20.0           4.0*        24.0        0.50"},
        {"T-P, open pile", 6, 1, 0, 0, 0.0, 22.0,
         {"             PILE       TOTAL SKIN       SELF      ULTIMATE",
          "          PENETRATION   FRICTION        WEIGHT     CAPACITY",
          "              FT.          KIP           KIP          KIP"},
         "              1.50          20.0           4.0         24.0"},
        {"T-LD user", 5, 1, 0, 0, 0.5, 22.0,
         {"          PILE LENGTH      DEPTH      TOTAL SKIN       SELF      ULTIMATE",
          "          BELOW GND.    BELOW GND.    FRICTION        WEIGHT     CAPACITY",
          "              FT.          FT.          KIP           KIP          KIP"},
         "              1.50         1.32          20.0           4.0         24.0"},
    };
    // Each case gets its own fixture so one case's settings never reach the next.
    for (const Case& c : cases) {
        Tables t(2);
        AnalysisState& s = *t.st;
        s.LOAD_TYPE = c.load;
        s.CLOSED_END = c.closed;
        s.PLUG_OPTION = c.plug_option;
        s.BATTER = c.batter;
        s.ID = c.id;
        // Every slot is flagged at point 2, so an asterisk in row2 shows which variants print the
        // flag.
        for (int m = 1; m <= 9; ++m) s.PLUG_FLAG(2, m) = 2;  // shown only in the PLUG variants
        WRITE_METHOD_TABLE(s, c.slot);
        const auto l = lines(t.report.str());
        // Twelve lines: three blank, the three-line box, a blank, three column headings and two
        // rows; a batter of 0.5 gives a depth of 1.5 * cos 0.5 ≈ 1.316, printed 1.32.
        ASSERT_EQ(l.size(), 12u) << c.what;
        EXPECT_EQ(l[7], c.columns[0]) << c.what;
        EXPECT_EQ(l[8], c.columns[1]) << c.what;
        EXPECT_EQ(l[9], c.columns[2]) << c.what;
        EXPECT_EQ(l[11], c.row2) << c.what;
    }
}

// k is the indent of the box and n its width, which equals the length of the title line, e.g. 22
// for "*  API RP-2A (2010)  *".
TEST(CapacityTables, HeadingBoxOfEveryMethod) {
    struct Case {
        int slot, k, n;
        const char* title;
    } cases[] = {
        {1, 28, 22, "*  FED. HWY. METHOD  *"},
        {2, 28, 22, "* ARMY CORPS METHOD  *"},
        {3, 28, 22, "*  LAMBDA 2 METHOD   *"},
        {4, 28, 22, "*  API RP-2A (2010)  *"},
        {5, 29, 18, "* GENERAL METHOD *"},
        {6, 10, 52, "*  NORWEIGIAN GEOTECHNICAL INSTITUTE (NGI) METHOD  *"},
        {7, 20, 35, "*  IMPERIAL COLLEGE (MTD) METHOD  *"},
        {8, 20, 35, "*    FUGRO 2004 (FUGRO) METHOD    *"},
        {9, 13, 45, "*  UNIV. OF WESTERN AUSTRALIA (UWA) METHOD  *"},
    };
    for (const Case& c : cases) {
        Tables t(1);
        WRITE_METHOD_TABLE(*t.st, c.slot);
        const auto l = lines(t.report.str());
        ASSERT_GE(l.size(), 7u);
        const std::string stars = std::string(c.k, ' ') + std::string(c.n, '*');
        // Joining the three lines and expecting an empty string checks all three are blank at
        // once.
        EXPECT_EQ(l[0] + l[1] + l[2], "") << c.slot;
        EXPECT_EQ(l[3], stars) << c.slot;
        EXPECT_EQ(l[4], std::string(c.k, ' ') + c.title) << c.slot;
        EXPECT_EQ(l[5], stars) << c.slot;
        EXPECT_EQ(l[6], "") << c.slot;
    }
}

// The printed points are 1, every NPRINT-th point after it, and the last point if the grid misses
// it: 8 points by 3 gives 1, 4, 7, 8, while 7 by 3 ends on 7 and prints it once.
TEST(CapacityTables, PrintedRows) {
    struct Case {
        int nout, nprint;
        std::vector<int> printed;
    } cases[] = {
        {5, 1, {1, 2, 3, 4, 5}},
        {5, 5, {1, 5}},          // NPRINT >= NOUT: first and last
        {5, 9, {1, 5}},
        {7, 3, {1, 4, 7}},       // last point on the grid: printed once
        {8, 3, {1, 4, 7, 8}},
        {1, 3, {1}},
        {4, 0, {1, 2, 3, 4}},    // an interval below 1 counts as 1
    };
    // Slots 4 and 5 pick their rows by separate rules, so each case is run through both and must
    // give the same rows.
    for (int slot : {4, 5}) {  // the counter rule and the user method's own rule
        for (const Case& c : cases) {
            Tables t(c.nout, c.nprint);
            WRITE_METHOD_TABLE(*t.st, slot);
            std::vector<double> expect;
            // The fixture places point i at (i - 1) * 1.5, so the expected lengths identify the
            // printed points.
            for (int i : c.printed) expect.push_back((i - 1) * 1.5);
            EXPECT_EQ(plot_lengths(t.plot.str()), expect) << slot << ": " << c.nout << "/" << c.nprint;
            // one report row per plot row, after 10 heading lines
            EXPECT_EQ(lines(t.report.str()).size(), 10 + c.printed.size()) << slot;
        }
    }
}

TEST(CapacityTables, TooWideValuesPrintAsterisks) {
    Tables t(2);
    AnalysisState& s = *t.st;
    s.CLOSED_END = 1;
    s.ZOUT(2) = 12345.0;
    // Each value too wide for its column prints as asterisks filling that column, in the report
    // and the plot row alike.
    s.QS(2) = 1.0e6;
    s.TIP_OUT(2) = -123456.7;
    s.ULT_OUT(2) = 1.0e7;
    WRITE_METHOD_TABLE(s, 4);
    EXPECT_EQ(lines(t.report.str()).back(), "           *******      ********      ********    *********");
    // The last plot column is FS_TZ at point 2, the fixture's 0.002, which still fits and prints
    // normally.
    EXPECT_EQ(lines(t.plot.str()).back(), "  *******  ********  ********  *********      0.002");
}

TEST(PlotHeader, CountsTheAnnouncedBlocks) {
    struct Case {
        std::vector<int> on;
        int cpt, nmeth;
    } cases[] = {
        {{1, 1, 1, 1, 0, 0, 0, 0, 0}, 0, 4},
        {{0, 1, 0, 1, 1, 1, 1, 1, 1}, 0, 3},  // CPT-based switches need the CPT methods
        {{0, 1, 0, 1, 1, 1, 0, 1, 1}, 1, 6},
        {{0, 0, 0, 0, 0, 1, 1, 1, 1}, 2, 0},
    };
    // Case two turns on switches 2, 4 and 5 to 9 but with CPT_METHODS 0 expects a count of 3, so
    // switches 6 to 9 are counted only together with the CPT methods.
    for (const Case& c : cases) {
        Tables t(1);
        AnalysisState& s = *t.st;
        for (int k = 1; k <= 9; ++k) s.METHOD_ON(k) = c.on[k - 1];
        s.CPT_METHODS = c.cpt;
        s.NROWS = 55;
        s.NUNIT = 2;
        s.LT_METHOD = 4;
        WRITE_PLOT_HEADER(s);
        std::istringstream in(t.plot.str());
        int v[4] = {};
        in >> v[0] >> v[1] >> v[2] >> v[3];
        // The header's fields come in this order: the method count, NROWS, NUNIT and LT_METHOD.
        EXPECT_EQ(v[0], c.nmeth);
        EXPECT_EQ(v[1], 55);
        EXPECT_EQ(v[2], 2);
        EXPECT_EQ(v[3], 4);
        const std::string text = t.plot.str();
        // A single newline shows the whole header is one line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    }
}
