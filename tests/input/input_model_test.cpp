// The input object: byte-for-byte round trip of every example and reference
// analysis, edited values that read back exactly, the JSON form giving the
// same analysis, and texts the engine refuses refused with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "test_util.h"
#include "torva/analysis.h"
#include "torva/input.h"

namespace fs = std::filesystem;
using torva_test::read_file;
using torva_test::run_with_driven;

namespace {

std::vector<fs::path> all_cases() {
    std::vector<fs::path> out;
    for (const char* dir : {TORVA_EXAMPLES_DIR, TORVA_GOLDEN_DIR})
        for (const auto& e : fs::directory_iterator(dir))
            if (fs::exists(e.path() / "job.in")) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string raw_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

torva::Input read_text(const std::string& in, const std::string& cpt) {
    torva::Input x;
    std::string err;
    EXPECT_TRUE(torva::read_input(in, std::optional<std::string_view>(cpt), x, err)) << err;
    return x;
}

std::string text_of(const torva::Input& x) {
    std::string t, err;
    EXPECT_TRUE(torva::write_input_text(x, t, err)) << err;
    return t;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(InputModel, EveryExampleAndReferenceWritesBackByteForByte) {
    const auto cases = all_cases();
    ASSERT_GE(cases.size(), 8u);
    for (const fs::path& dir : cases) {
        SCOPED_TRACE(dir.string());
        const std::string in = raw_file(dir / "job.in"), cpt = raw_file(dir / "job.cpt");
        torva::Input x;
        std::string err;
        ASSERT_TRUE(torva::read_input_files((dir / "job.in").string(), (dir / "job.cpt").string(), x, err)) << err;
        std::string cpt_back;
        ASSERT_TRUE(torva::write_cpt_text(x, cpt_back, err)) << err;
        EXPECT_EQ(text_of(x), in);
        EXPECT_EQ(cpt_back, cpt);
    }
}

// The JSON form carries the values only: written back to text it gives the
// same analysis, report and plot data byte for byte.
TEST(InputModel, JsonFormGivesTheSameAnalysis) {
    for (const fs::path& dir : all_cases()) {
        SCOPED_TRACE(dir.string());
        const std::string in = raw_file(dir / "job.in"), cpt = raw_file(dir / "job.cpt");
        torva::Input from_json;
        std::string err;
        ASSERT_TRUE(torva::input_from_json(torva::input_to_json(read_text(in, cpt)), from_json, err)) << err;
        EXPECT_TRUE(from_json.source.records.empty());
        std::string cpt_back;
        ASSERT_TRUE(torva::write_cpt_text(from_json, cpt_back, err)) << err;
        const auto a = torva::run_analysis_text(in, cpt, "job.in", "job.cpt");
        const auto b = torva::run_analysis_text(text_of(from_json), cpt_back, "job.in", "job.cpt");
        EXPECT_EQ(torva_test::without_clock(a.report), torva_test::without_clock(b.report));
        EXPECT_EQ(a.plot, b.plot);
        EXPECT_EQ(a.results.result_code, b.results.result_code);
    }
}

// Values no short decimal holds, a changed count and a new title are written
// so that the engine reads them back exactly; records not touched keep their
// text.
TEST(InputModel, EditedValuesReadBackExactly) {
    struct Edit {
        const char* example;
        const char* item;
        double value;
    };
    const Edit edits[] = {{"steel_pipe_english", "TL", 0.1 + 0.2},
                          {"steel_pipe_english", "OD", 1.0 / 3.0},
                          {"steel_pipe_english", "SOIL(5, 8)", 1234.5678901234567},
                          {"steel_pipe_english", "EPILE", 2.9e-300},
                          {"steel_pipe_english", "METHOD_ON(5)", 1},
                          {"steel_pipe_english", "TZ_DEPTH(2)", 51.000000000000007},
                          {"steel_pipe_english", "NPRINT", -7},
                          {"concrete_square_si", "CPT_QC(3)", 7.0e22},
                          {"concrete_square_si", "CPT_Z(10)", 1e-17}};
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.item);
        const fs::path dir = fs::path(TORVA_EXAMPLES_DIR) / e.example;
        const std::string in = raw_file(dir / "job.in"), cpt = raw_file(dir / "job.cpt");
        torva::Input x = read_text(in, cpt);
        std::string err;
        ASSERT_TRUE(torva::set_input_value(x, e.item, e.value, err)) << err;
        std::string t = text_of(x), c;
        ASSERT_TRUE(torva::write_cpt_text(x, c, err));
        torva::Input back = read_text(t, c);
        double v = 0;
        ASSERT_TRUE(torva::get_input_value(back, e.item, v, err)) << err;
        EXPECT_TRUE(same_bits(v, e.value)) << v;
        // The titles were not touched: their lines are as in the file.
        EXPECT_EQ(t.substr(0, 100), in.substr(0, 100));
    }

    const fs::path dir = fs::path(TORVA_EXAMPLES_DIR) / "steel_pipe_english";
    const std::string in = raw_file(dir / "job.in"), cpt = raw_file(dir / "job.cpt");
    torva::Input x = read_text(in, cpt);
    x.soil_points.push_back(x.soil_points.back());
    x.soil_points.back().SOIL_Z = 120.25;
    x.TITLE = "A NEW TITLE, 72 CHARACTERS AT MOST";
    const torva::Input back = read_text(text_of(x), cpt);
    ASSERT_EQ(back.soil_points.size(), 11u);
    EXPECT_EQ(back.soil_points[10].SOIL_Z, 120.25);
    EXPECT_EQ(back.soil_points[10].SOIL, x.soil_points[9].SOIL);
    EXPECT_EQ(back.TITLE, x.TITLE);
    EXPECT_EQ(back.DESIGNER, "FOUNDATION DESIGN GROUP");
}

// Repeats, nulls, a slash, comments after the last item and CR LF line ends:
// the values are those the engine reads, the text comes back unchanged, and a
// changed record is written anew with the file's own line end.
TEST(InputModel, FreeFormatFormsAndLineEndsKept) {
    const fs::path dir = fs::path(TORVA_EXAMPLES_DIR) / "concrete_square_si";
    std::string in = raw_file(dir / "job.in");
    auto swap = [&](const std::string& from, const std::string& to) {
        const auto at = in.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        in.replace(at, from.size(), to);
    };
    swap("0.0 0.0 0.0\n", "3*0.0   enhanced end: none\n");
    swap("1 1 1 1 0 0 0 0 0\n", "1,1,,1 /\n");
    swap("0 1.0\n0 0 0\n", "0 1.0 compression\n0 0\n0\n");
    std::string crlf;
    for (char ch : in) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    const std::string cpt = raw_file(dir / "job.cpt");

    torva::Input x = read_text(crlf, cpt);
    EXPECT_EQ(x.METHOD_ON, (std::array<int32_t, 9>{1, 1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(x.LONG_PILE, 0);
    EXPECT_EQ(text_of(x), crlf);

    x.TL = 21.5;
    const std::string t = text_of(x);
    EXPECT_NE(t.find("\r\n1800.0 0.2025 450.0 0.0 32000000.0 21.5 0.5\r\n3*0.0   enhanced end: none\r\n"),
              std::string::npos)
        << t;
    // The engine reads the same analysis from both texts.
    x.TL = 20.0;
    const auto a = torva::run_analysis_text(crlf, cpt, "job.in", "job.cpt");
    const auto b = torva::run_analysis_text(text_of(x), cpt, "job.in", "job.cpt");
    EXPECT_EQ(torva_test::without_clock(a.report), torva_test::without_clock(b.report));
}

// What the engine cannot read is refused with the engine's own message;
// what cannot be written is refused before any text is made.
TEST(InputModel, RefusedTextsCarryTheEnginesMessage) {
    const fs::path dir = fs::path(TORVA_EXAMPLES_DIR) / "steel_pipe_english";
    const std::string in = raw_file(dir / "job.in");
    const std::string cases[] = {in.substr(0, in.size() / 2), "T\nD\nJ\n1 4 99 0\n", "T\nD\nJ\n1 4 x 0\n"};
    for (const std::string& bad : cases) {
        torva::Input x;
        std::string err;
        EXPECT_FALSE(torva::read_input(bad, std::nullopt, x, err, "job.in"));
        const auto run = torva::run_analysis_text(bad, "", "job.in");
        EXPECT_EQ(err, run.results.stop_message);
        EXPECT_NE(err.find("input data file job.in, record"), std::string::npos) << err;
    }
    torva::Input x = read_text(in, "0 0\n");
    std::string t, err;
    x.TITLE = "TWO\nLINES";
    EXPECT_FALSE(torva::write_input_text(x, t, err));
    EXPECT_NE(err.find("record 1"), std::string::npos);
    x.TITLE.clear();
    x.TZ_LISTING_FLAG = 0;
    EXPECT_FALSE(torva::write_input_text(x, t, err));
    double v;
    EXPECT_FALSE(torva::set_input_value(x, "NSOIL", 3, err));
    EXPECT_FALSE(torva::set_input_value(x, "PILE_TYPE", 1.5, err));
    EXPECT_FALSE(torva::get_input_value(x, "SOIL(11, 1)", v, err));
}

// A run for its results only equals the full run bit for bit (the results
// JSON carries every number in full precision), for completed and stopped
// analyses alike; without the driven capacity it is the same but for that.
TEST(ResultsOnly, EqualsTheFullRunBitForBit) {
    for (const fs::path& dir : all_cases()) {
        SCOPED_TRACE(dir.string());
        const std::string in = raw_file(dir / "job.in"), cpt = raw_file(dir / "job.cpt");
        auto full = run_with_driven(in, cpt, "job.in", "job.cpt");
        const auto bare = torva::run_analysis_results(in, cpt, "job.in", "job.cpt", true);
        EXPECT_FALSE(full.report.empty());
        EXPECT_EQ(torva::results_json(full.results), torva::results_json(bare));
        EXPECT_EQ(full.results.stop_message, bare.stop_message);

        const auto undriven = torva::run_analysis_results(in, cpt, "job.in", "job.cpt");
        for (auto& m : full.results.methods) {
            m.driven.clear();
            m.driven_largest_difference = 0;
            m.driven_reason.clear();
        }
        full.results.notes.erase(std::remove_if(full.results.notes.begin(), full.results.notes.end(),
                                                [](const std::string& n) { return n.find("driven") != std::string::npos; }),
                                 full.results.notes.end());
        EXPECT_EQ(torva::results_json(full.results), torva::results_json(undriven));
    }
}
