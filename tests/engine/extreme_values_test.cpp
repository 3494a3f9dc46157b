// Whole runs on extreme values that the fuzz targets found to reach undefined
// behaviour: each must end in bounded time with result 0 or 1, a message for
// every stop, and no value in the files that is not a number, infinite, or too
// wide for its field.
#include <gtest/gtest.h>

#include <regex>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run.h"
#include "torva/analysis.h"
#include "test_util.h"

using namespace torva;
using torva_test::read_file;
using torva_test::TempDir;
using torva_test::write_file;

namespace {

// A small clay profile that every step can analyse (40 ft, 1 ft increments,
// output interval 5).
const char* kLines[] = {
    "SMALL CLAY TEST",
    "TEST",
    "T-1",
    "1 5 2 1",
    "0.0 0.0 12.0 0.0 4000000.0 20.0 0.0",
    "0.0 0.0 0.0",
    "0.0 1.0 3 0.0 4 0 0",
    "0 0 0 1 0 0 0 0 0",
    "40.0 0.0",
    "0.0 2.0 1.0 110.0 0.0 0.0",
    "0.0 0.0 1000.0 500.0 1.0 20.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0",
    "40.0 2.0 1.0 110.0 0.0 0.0",
    "0.0 0.0 1000.0 500.0 1.0 20.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0",
    "0",
    "0 1.0",
    "0 0 0",
    "0 0",
    "0 0.0",
};

// The input `base` (the small clay profile when empty) with line `line`
// (1-based; 0: none) replaced by `text`.
std::string input_with(int line, const std::string& text, const std::string& base = "") {
    std::string all;
    if (base.empty())
        for (const char* l : kLines) all += std::string(l) + "\n";
    else
        all = base;
    std::istringstream in(all);
    std::string s, l;
    for (int n = 1; std::getline(in, l); ++n) s += (n == line ? text : l) + "\n";
    return s;
}

// The first line of the report or plot data file that shows a value that is
// not a number or is too wide for its field, empty when there is none: NaN,
// Inf or Infinity in any case and with any sign, not inside a word (the
// report's "INFORMATION"), or a result field filled with asterisks: two or
// more in a row on a line that holds anything else (a line of asterisks alone
// is a rule of a box or under a heading; every result row holds a number that
// always fits, and a single asterisk marks an end bearing). The input echo is
// not scanned for asterisks: an input value too wide for its field is echoed
// that way; too_wide allows result fields of asterisks too.
std::string non_number(const std::string& report, const std::string& plot, bool too_wide = false) {
    static const std::regex word(R"((^|[^A-Za-z])[+-]?(nan|inf|infinity)([^A-Za-z]|$))", std::regex::icase);
    static const std::regex rule(R"(^ *\*+ *\r?$)");
    std::vector<std::string> lines = torva_test::lines_of(report);
    const std::size_t plot_from = lines.size();
    for (const std::string& l : torva_test::lines_of(plot)) lines.push_back(l);
    bool results = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (std::regex_search(lines[i], word)) return lines[i];
        results = results || i >= plot_from || lines[i].find("* COMPUTATION RESULT *") != std::string::npos;
        if (results && !too_wide && lines[i].find("**") != std::string::npos &&
            !std::regex_match(lines[i], rule)) return lines[i];
    }
    return "";
}

}  // namespace

TEST(ExtremeValues, RunsEndWithoutUndefinedBehaviour) {
    struct Case {
        const char* base;  // a reference analysis, or the small clay profile
        int line;
        const char* text;
        int result;  // -1: 0 or 1
        // A finite result too wide for its field, printed as asterisks, is
        // the true answer to this input.
        bool too_wide = false;
    } cases[] = {
        // The small clay profile as it stands: every result fits its field.
        {"", 0, "", 0},
        // An output interval near the largest integer: the row count wrapped
        // round, and so did the row count of the user-specified table; such an
        // interval is now refused with a message.
        {"", 4, "1 2147483647 2 1", 1},
        {"user_general_tension_si", 4, "2 2147483647 6 0", 1},
        // A soil type code far outside every set: its conversion to an integer.
        {"", 10, "0.0 1e30 1.0 110.0 0.0 0.0", -1},
        {"", 12, "40.0 -1e30 1.0 110.0 0.0 0.0", -1},
        // A side-resistance chart choice beyond any integer.
        // (The value stands in the LRFD factor on unit end bearing: the end
        // bearing of about 1e30 kip fills its fields with asterisks.)
        {"", 11, "0.0 0.0 1000.0 500.0 1.0 20.0 0.0 0.0 0.0 1.0 1e30 0.0 0.0 0.0", -1, true},
    };
    TORVA_SKIP_WITHOUT_REFERENCE();
    for (const auto& c : cases) {
        const std::string base =
            *c.base ? read_file(std::string(TORVA_GOLDEN_DIR) + "/" + c.base + "/job.in") : std::string();
        TempDir dir;
        write_file("names.dat", "2.0\na\nb\n1\njob.in\njob.out\njob.plt\njob.cpt\n");
        write_file("job.in", input_with(c.line, c.text, base));
        write_file("job.cpt", "1 0\n");
        auto st = torva_test::fresh_state();
        std::ostringstream console;
        st->CONSOLE = &console;
        testing::internal::CaptureStderr();
        const int32_t result = MAIN_RUN(*st);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.result >= 0) {
            EXPECT_EQ(result, c.result) << c.text;
        }
        EXPECT_TRUE(result == 0 || result == 1) << c.text;
        if (result == 1) {
            EXPECT_NE(err, "") << c.text;
        }
        EXPECT_EQ(non_number(read_file("job.out"), read_file("job.plt"), c.too_wide), "") << c.text;
    }
}

TEST(ExtremeValues, OutputIntervalBeyondThePileGivesTheTopAndTheTip) {
    TempDir dir;
    write_file("names.dat", "2.0\na\nb\n1\njob.in\njob.out\njob.plt\njob.cpt\n");
    write_file("job.in", input_with(4, "1 1000000 2 1"));  // the largest interval accepted
    write_file("job.cpt", "1 0\n");
    auto st = torva_test::fresh_state();
    std::ostringstream console;
    st->CONSOLE = &console;
    ASSERT_EQ(MAIN_RUN(*st), 0);
    EXPECT_EQ(st->NROWS, 2);
}

namespace {

// Whether every number of the result tables is finite.
bool all_finite(const torva::Results& r) {
    bool ok = true;
    auto f = [&](double v) { ok = ok && std::isfinite(v); };
    for (const auto& m : r.methods)
        for (const auto& row : m.rows)
            for (double v : {row.penetration, row.depth, row.skin_friction, row.end_bearing, row.ultimate,
                             row.unit_side_friction, row.plug_length})
                f(v);
    for (const auto& row : r.load_settlement)
        for (double v : {row.top_load, row.top_movement, row.tip_load, row.tip_movement}) f(v);
    for (const auto& d : r.load_distribution)
        for (const auto& s : d.segments)
            for (double v : {s.distance, s.load, s.movement}) f(v);
    for (const auto* curves : {&r.tz_curves, &r.tz_listing})
        for (const auto& c : *curves)
            for (const auto& p : c.points) f(p.load), f(p.movement);
    for (const auto& p : r.tip_curve) f(p.load), f(p.movement);
    return ok;
}

}  // namespace

// Values near the largest number, in every kind of soil column and in the
// pile: a run either completes with every number finite in its report, plot
// data and results, or stops with result 1 naming the quantity that is not.
TEST(ExtremeValues, NoResultIsInfiniteOrNaNWithResultZero) {
    struct Case {
        int line;  // of the small clay profile
        const char* text;
    } cases[] = {
        {10, "0.0 2.0 1.0 1e308 0.0 0.0"},                                      // unit weight
        {10, "0.0 1.0 0.8 1e308 30.0 20.0"},                                    // of sand
        {10, "0.0 2.0 -1e308 110.0 0.0 0.0"},                                   // K
        {11, "0.0 0.0 1e308 500.0 1.0 20.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0"},  // strength
        {11, "0.0 0.0 1000.0 500.0 1.0 20.0 0.0 1e308 1e308 1.0 1.0 0.0 0.0 0.0"},  // user unit values
        {12, "40.0 1.0 0.8 110.0 1e308 1e308"},                                 // sand: phi, Nq
        {5, "0.0 0.0 1e300 0.0 4000000.0 20.0 0.0"},                            // diameter
    };
    for (const auto& c : cases) {
        const torva::TextRun r = torva::run_analysis_text(input_with(c.line, c.text), "");
        if (r.results.result_code == 0) {
            for (const std::string* text : {&r.report, &r.plot})
                for (const char* bad : {"NaN", "Inf", "nan", "inf"}) EXPECT_EQ(text->find(bad), std::string::npos) << c.text;
            EXPECT_TRUE(all_finite(r.results)) << c.text;
        } else {
            EXPECT_EQ(r.results.result_code, 1) << c.text;
            EXPECT_NE(r.results.stop_message.find("the "), std::string::npos) << c.text;
        }
    }
    // A sand's unit weight near the largest number cannot give a finite end bearing: the stop names
    // the quantity, the table and the row.
    const std::string example = read_file(std::string(TORVA_EXAMPLES_DIR) + "/steel_pipe_english/job.in");
    const torva::TextRun r = torva::run_analysis_text(input_with(10, "0.0 1.0 0.8 1e308 30.0 20.0", example), "");
    EXPECT_EQ(r.results.result_code, 1);
    EXPECT_NE(r.results.stop_message.find("is not a finite number"), std::string::npos) << r.results.stop_message;
    EXPECT_NE(r.results.stop_message.find("output point"), std::string::npos) << r.results.stop_message;
    EXPECT_NE(r.report.find("ERROR - the "), std::string::npos);
}
