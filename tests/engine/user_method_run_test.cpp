// A whole analysis with the user's unit side friction and unit end bearing,
// the GENERAL METHOD table switched on and its load transfer handed to the
// load-settlement analysis (English units).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/run.h"
#include "test_util.h"

using torva_test::read_file;
using torva_test::write_file;

using torva_test::lines_of;

namespace {

// 12 in closed-ended pile, 20 ft embedded, 1 ft increments, results every
// 5 ft (21 output points, 5 rows). Uniform clay carrying user values of
// 1000 psf unit friction and 20000 psf unit end bearing, LRFD factors 0.5 on
// friction and 0.8 on bearing. Switches: API, user-specified and ICP; the
// CPT-based methods are not requested, so ICP is neither counted nor written.
const char* kInput =
    "USER UNIT VALUES TEST\n"
    "TEST\n"
    "T-2\n"
    "1 5 2 1\n"
    "0.0 0.0 12.0 0.0 4000000.0 20.0 0.0\n"
    "0.0 0.0 0.0\n"
    "0.0 1.0 3 0.0 5 0 0\n"
    "0 0 0 1 1 0 1 0 0\n"
    "40.0 0.0\n"
    "0.0 2.0 1.0 110.0 0.0 0.0\n"
    "0.0 0.0 1000.0 500.0 1.0 20.0 0.0 1000.0 20000.0 0.5 0.8 0.0 0.0 0.0\n"
    "40.0 2.0 1.0 110.0 0.0 0.0\n"
    "0.0 0.0 1000.0 500.0 1.0 20.0 0.0 1000.0 20000.0 0.5 0.8 0.0 0.0 0.0\n"
    "0\n"
    "0 1.0\n"
    "0 0 0\n"
    "0 0\n"
    "0 0.0\n";

std::vector<double> numbers(const std::string& line) {
    std::vector<double> out;
    std::istringstream in(line);
    for (double v; in >> v;) out.push_back(v);
    return out;
}

}  // namespace

// By hand: P = 3.14159 ft, full section A = 0.7853975 ft2 (closed end).
//   skin at L: L * 0.5 * 1 ksf * P        -> 7.9, 15.7, 23.6, 31.4 at 5 .. 20 ft
//   tip: 20 ksf * A * 0.8 = 12.566        -> 12.6 at every row
//   ultimate at 20 ft: 31.416 + 12.566    -> 44.0
// The load-settlement analysis gets the unfactored tip 20 * A = 15.71 kip and
// the user friction 1 ksf = 6.944 psi as the peak of every t-z curve.
TEST(UserMethodRun, TableHandOverAndPlotBlocks) {
    torva_test::TempDir dir;
    write_file("names.dat", "2.0\na\nb\n1\njob.in\njob.out\njob.plt\njob.cpt\n");
    write_file("job.in", kInput);
    write_file("job.cpt", "1 0\n");
    auto st = torva_test::fresh_state();
    std::ostringstream console;
    st->CONSOLE = &console;
    ASSERT_EQ(torva::MAIN_RUN(*st), 0);

    const std::string report = read_file("job.out");
    const std::string table =
        "                             ******************\n"
        "                             * GENERAL METHOD *\n"
        "                             ******************\n"
        "\n"
        "             PILE       TOTAL SKIN       END       ULTIMATE\n"
        "          PENETRATION   FRICTION       BEARING     CAPACITY\n"
        "              FT.          KIP           KIP          KIP\n"
        "              0.00           0.0          12.6         12.6\n"
        "              5.00           7.9          12.6         20.4\n"
        "             10.00          15.7          12.6         28.3\n"
        "             15.00          23.6          12.6         36.1\n"
        "             20.00          31.4          12.6         44.0\n";
    const auto at = report.find(table);
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_LT(at, report.find("*  API RP-2A (2010)  *"));
    EXPECT_EQ(report.find("IMPERIAL COLLEGE"), std::string::npos);

    // Plot file: header NMETH NROWS NUNIT LT_METHOD, then NMETH blocks of NROWS
    // capacity rows, then the count of printed t-z stations.
    const auto plot = lines_of(read_file("job.plt"));
    ASSERT_GT(plot.size(), 12u);
    EXPECT_EQ(numbers(plot[0]), (std::vector<double>{2, 5, 1, 5}));
    for (int b = 0; b < 2; ++b) {
        for (int r = 0; r < 5; ++r) {
            const std::string& row = plot[1 + 5 * b + r];
            ASSERT_EQ(row.size(), 51u) << row;  // 2X,F7.2,2X,F8.1,2X,F8.1,2X,F9.1,2X,F9.3
            const auto v = numbers(row);
            ASSERT_EQ(v.size(), 5u) << row;
            EXPECT_EQ(v[0], 5.0 * r) << row;
        }
    }
    EXPECT_EQ(plot[5], "    20.00      31.4      12.6       44.0      1.000");
    EXPECT_EQ(numbers(plot[11]).size(), 1u) << plot[11];

    // Records of the user method and what the hand-over passed on.
    EXPECT_NEAR(st->QS_REC(21, 5), 20 * 0.5 * 3.14159, 1e-4);
    EXPECT_NEAR(st->TIP_REC_USER(21), 20 * 0.7853975 * 0.8, 1e-5);
    EXPECT_DOUBLE_EQ(st->FS_REC(13, 5), 1.0);
    EXPECT_NE(report.find("        0.1571E+02         0.2400E+01\n"), std::string::npos);  // last tip-curve point
    EXPECT_NE(report.find("      0.6944E+01      0.1200E+00\n"), std::string::npos);       // t-z peak
}
