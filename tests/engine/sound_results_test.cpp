// Whole analyses on plausible inputs where the per-segment values, the cone
// resistance below the tip and the bearing factor could lead the results
// astray: each is checked against a variant of the same pile whose answer is
// known (a metamorphic pair) and scanned for values that are not numbers.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run.h"
#include "test_util.h"

namespace fs = std::filesystem;
using torva_test::read_file;
using torva_test::write_file;

using torva_test::lines_of;

namespace {

struct Outcome {
    int result = -1;
    std::string report, plot;
};

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Runs names.dat, job.in and job.cpt in a private directory.
Outcome run(const std::string& names, const std::string& input, const std::string& cpt) {
    torva_test::TempDir dir;
    write_file("names.dat", names);
    write_file("job.in", input);
    write_file("job.cpt", cpt);
    auto st = torva_test::fresh_state();
    std::ostringstream console;
    st->CONSOLE = &console;
    testing::internal::CaptureStderr();
    Outcome o;
    o.result = torva::MAIN_RUN(*st);
    testing::internal::GetCapturedStderr();
    o.report = read_file("job.out");
    o.plot = read_file("job.plt");
    return o;
}

Outcome run_folder(const fs::path& src) {
    return run(read_file(src / "names.dat"), read_file(src / "job.in"), read_file(src / "job.cpt"));
}

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// True when "nan" or "inf" stands in the line as a word of its own (any case).
bool has_non_number(const std::string& line) {
    std::string low = line;
    for (auto& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"nan", "inf", "infinity"}) {
        const std::string w = word;
        for (auto p = low.find(w); p != std::string::npos; p = low.find(w, p + 1)) {
            const bool before = p == 0 || !is_letter(low[p - 1]);
            const bool after = p + w.size() == low.size() || !is_letter(low[p + w.size()]);
            if (before && after) return true;
        }
    }
    return false;
}

// True when a field of two or more asterisks stands among numbers: a heading
// frame is stars alone, an overflowed field is stars in a row of numbers.
bool has_starred_field(const std::string& line) {
    if (line.find_first_of("0123456789") == std::string::npos) return false;
    std::istringstream in(line);
    std::string t;
    while (in >> t)
        if (t.size() >= 2 && t.find_first_not_of('*') == std::string::npos) return true;
    return false;
}

// Empty when the text holds no "nan"/"inf" token and no numeric field
// filled with asterisks; else the first offending line.
std::string unsound_line(const std::string& text) {
    for (const auto& l : lines_of(text))
        if (has_non_number(l) || has_starred_field(l)) return l;
    return {};
}

void expect_sound(const Outcome& o, const std::string& what) {
    EXPECT_EQ(unsound_line(o.report), "") << what << " report";
    EXPECT_EQ(unsound_line(o.plot), "") << what << " plot";
}

// Replaces line n (1-based) of the text.
std::string with_line(const std::string& text, int n, const std::string& line) {
    auto l = lines_of(text);
    l.at(n - 1) = line;
    return join(l);
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (auto p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
    return s;
}

// Bearing factor (the 11th value of a soil record's second line) of the soil
// points from record index `first` (0-based) on.
std::string with_bearing_factor(const std::string& input, int first, const std::string& factor) {
    auto l = lines_of(input);
    int k = 0;
    for (auto& line : l) {
        std::istringstream in(line);
        std::vector<std::string> v;
        std::string t;
        while (in >> t) v.push_back(t);
        if (v.size() != 14) continue;
        if (k++ < first) continue;
        v[10] = factor;
        line.clear();
        for (const auto& x : v) line += (line.empty() ? "" : " ") + x;
    }
    return join(l);
}

// End bearing printed in every capacity table on the row that starts with
// the given penetration; the tip is the third column of a vertical pile's
// table and the fourth of a battered one (after the depth).
std::vector<double> tips_at(const std::string& report, const std::string& penetration, bool battered) {
    std::vector<double> out;
    for (const auto& l : lines_of(report.substr(0, report.find("T-Z CURVE   NO. OF")))) {
        std::istringstream in(l);
        std::vector<std::string> v;
        std::string t;
        while (in >> t) v.push_back(t);
        if (v.size() < 4 || v[0] != penetration) continue;
        out.push_back(std::stod(v[battered ? 3 : 2]));
    }
    return out;
}

// The part of the run that follows from the hand-over to the load-settlement
// analysis: the report from the t-z curves on and the plot file after the
// capacity rows.
std::string settlement_part(const Outcome& o) {
    const auto p = o.report.find("T-Z CURVE   NO. OF");
    const std::string rep = p == std::string::npos ? "<none>" : o.report.substr(p);
    auto pl = lines_of(o.plot);
    std::istringstream head(pl.empty() ? "" : pl[0]);
    int nmeth = 0, nrows = 0;
    head >> nmeth >> nrows;
    const std::size_t skip = 1 + static_cast<std::size_t>(nmeth) * nrows;
    std::vector<std::string> rest(pl.begin() + std::min(skip, pl.size()), pl.end());
    return rep + "\n--- plot ---\n" + join(rest);
}

const fs::path kLayered = fs::path(TORVA_GOLDEN_DIR) / "pipe_open_layered_en";

// The layered open pipe, 117 ft long at a 15 degree batter, soil to 117.2 ft:
// 234 segments of 0.5 ft against 235 output points along the pile.
std::string battered_input() {
    std::string in = read_file(kLayered / "job.in");
    in = with_line(in, 5, "0.0 0.0 24.0 23.0 29000000.0 117.0 0.0");
    in = with_line(in, 6, "0.0 0.0 15.0");
    in = with_line(in, 9, "117.2 0.0");
    return replace_all(in, "\n100.0 2.0", "\n117.2 2.0");
}

TEST(SoundResults, BatteredPileWithMoreOutputPointsThanSegmentsBearsAtItsTip) {
    TORVA_SKIP_WITHOUT_REFERENCE();
    const std::string names = read_file(kLayered / "names.dat");
    const std::string cpt = read_file(kLayered / "job.cpt");
    const std::string input = battered_input();
    const Outcome full = run(names, input, cpt);
    ASSERT_EQ(full.result, 0);
    expect_sound(full, "battered pile");
    EXPECT_NE(full.report.find("LOAD VERSUS SETTLEMENT CURVE"), std::string::npos);

    const auto tips = tips_at(full.report, "117.00", true);
    ASSERT_EQ(tips.size(), 4u);  // FHWA, USACE, Revised Lambda, API
    for (double t : tips) EXPECT_GT(t, 0.0);

    // Halving the bearing factor of the clay the tip stands in halves the
    // printed tip at the tip and leaves the load-settlement analysis, which
    // works with the unfactored tip, as it was.
    const Outcome half = run(names, with_bearing_factor(input, 8, "0.5"), cpt);
    ASSERT_EQ(half.result, 0);
    const auto half_tips = tips_at(half.report, "117.00", true);
    ASSERT_EQ(half_tips.size(), 4u);
    for (std::size_t k = 0; k < tips.size(); ++k) EXPECT_NEAR(half_tips[k], tips[k] / 2, 0.051) << k;
    EXPECT_EQ(settlement_part(half), settlement_part(full));
}

TEST(SoundResults, VerticalPileResultsDoNotDependOnSegmentsBelowTheOutputGrid) {
    TORVA_SKIP_WITHOUT_REFERENCE();
    // The reference pile has more segments than output points: the files stay
    // as they were.
    const Outcome o = run_folder(kLayered);
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(o.plot, read_file(kLayered / "job.plt"));
}

// A 1 m closed-ended pipe 20 m into sand: cone resistance 4 MPa to 10 m and
// 16 MPa below, the profile down to 30 m (60 segments, 41 output points).
// CPT-based methods on, ICP load transfer.
std::string cone_input(const std::string& q_upper, const std::string& q_lower, const std::string& lower_type,
                       const std::string& lower_strength) {
    return "CLOSED PIPE IN LAYERED SOIL, CONE RESISTANCE\n"
           "TEST\n"
           "QC-1\n"
           "2 4 4 0\n"
           "0.0 0.0 1000.0 0.0 200000000.0 20.0 0.0\n"
           "0.0 0.0 0.0\n"
           "0.0 0.5 1 0.0 7 1 0\n"
           "1 1 1 1 0 1 1 1 1\n"
           "30.0 0.0\n"
           "0.0 1.0 0.8 9.5 30.0 20.0\n"
           "81.3 4800.0 0.0 15.0 0.0 0.0 " + q_upper + " 0.0 0.0 1.0 1.0 0.0 0.0 0.0\n"
           "10.0 1.0 0.8 9.5 30.0 20.0\n"
           "81.3 4800.0 0.0 20.0 0.0 0.0 " + q_upper + " 0.0 0.0 1.0 1.0 0.0 0.0 0.0\n"
           "10.0 " + lower_type + " 0.8 10.0 35.0 40.0\n"
           "95.7 9600.0 " + lower_strength + " 35.0 0.0 " + q_lower + " 0.0 0.0 1.0 1.0 0.0 0.0 0.0\n"
           "30.0 " + lower_type + " 0.8 10.0 35.0 40.0\n"
           "95.7 9600.0 " + lower_strength + " 45.0 0.0 " + q_lower + " 0.0 0.0 1.0 1.0 0.0 0.0 0.0\n"
           "0\n"
           "0 1.0\n"
           "1 0 0\n"
           "0 0\n"
           "0 0.0\n";
}

const char* kConeNames = "2.0\nC:\\TEST\\\nSI units\n2\njob.in\njob.out\njob.plt\njob.cpt\n";

TEST(SoundResults, ConeResistanceFromTheCptFileEqualsTheSameGivenWithTheSoil) {
    // The same cone resistance given per soil point and as a CPT table (a
    // step at 10 m between two segment tops) must give the same capacities,
    // t-z curves and load-settlement curve: the tip zone reaches below the
    // deepest output point.
    const Outcome soil = run(kConeNames, cone_input("4000.0", "16000.0", "1.0", "0.0 0.0"), "0 0\n");
    const Outcome cpt = run(kConeNames, cone_input("0.0", "0.0", "1.0", "0.0 0.0"),
                            "1 4\n  0.00  4000.0\n  9.99  4000.0\n 10.00 16000.0\n 30.00 16000.0\n");
    ASSERT_EQ(soil.result, 0);
    ASSERT_EQ(cpt.result, 0);
    expect_sound(cpt, "cone resistance from the CPT file");
    EXPECT_EQ(cpt.plot, soil.plot);
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

TEST(SoundResults, HrWarningOnlyForClaySegmentsAboveTheTip) {
    // Clay below 10 m. R* is the 0.5 m radius of the closed section, so
    // h/R < 8 for the segment tops 16.5 .. 19.5 m (h = 3.5 .. 0.5 m): seven
    // segments, warned once by each of ICP-05, Fugro-04 and UWA-05. The tops at
    // and below the 20 m tip are not near it and are not warned.
    const Outcome o = run(kConeNames, cone_input("4000.0", "1500.0", "2.0", "100.0 50.0"), "0 0\n");
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(count_of(o.report, "WARNING - h/R SHOULD BE GREATER THAN 8."), 3u * 7u);
}

class ZeroBearingFactor : public testing::TestWithParam<int> {};

TEST_P(ZeroBearingFactor, HandsTheUnfactoredTipToTheLoadSettlementAnalysis) {
    TORVA_SKIP_WITHOUT_REFERENCE();
    // The layered pipe with the load transfer of one method; a bearing factor
    // of 0 in the deepest layer prints no tip at the tip, and the
    // load-settlement analysis is that of the unfactored pile.
    const std::string names = read_file(kLayered / "names.dat");
    const std::string cpt = read_file(kLayered / "job.cpt");
    const std::string input =
        with_line(read_file(kLayered / "job.in"), 7, "0.0 0.5 1 0.0 " + std::to_string(GetParam()) + " 0 0");
    const Outcome plain = run(names, input, cpt);
    const Outcome zero = run(names, with_bearing_factor(input, 8, "0.0"), cpt);
    ASSERT_EQ(plain.result, 0);
    ASSERT_EQ(zero.result, 0);
    expect_sound(zero, "zero bearing factor");
    const auto tips = tips_at(zero.report, "80.00", false);
    EXPECT_EQ(tips.size(), 4u);
    for (double t : tips) EXPECT_EQ(t, 0.0);
    EXPECT_EQ(settlement_part(zero), settlement_part(plain));
}

INSTANTIATE_TEST_SUITE_P(LoadTransferMethod, ZeroBearingFactor, testing::Values(1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& info) { return "method" + std::to_string(info.param); });

TEST(SoundResults, ExamplesAndReferenceAnalysesWriteOnlyNumbers) {
    TORVA_SKIP_WITHOUT_REFERENCE();
    std::vector<fs::path> folders;
    for (const fs::path& root : {fs::path(TORVA_EXAMPLES_DIR), fs::path(TORVA_GOLDEN_DIR)})
        for (const auto& e : fs::directory_iterator(root))
            if (e.is_directory() && fs::exists(e.path() / "job.in")) folders.push_back(e.path());
    ASSERT_GE(folders.size(), 8u);
    for (const auto& f : folders) {
        const Outcome o = run_folder(f);
        expect_sound(o, f.filename().string());
    }
}

TEST(SoundResults, ScanFindsNotANumberAndOverflowedFields) {
    // The scan itself: tokens and starred fields, not words or heading frames.
    EXPECT_NE(unsound_line("      0.1E+01   NaN   0.2E+01\n"), "");
    EXPECT_NE(unsound_line("   -inf\n"), "");
    EXPECT_NE(unsound_line("   117.00   ********   71.7\n"), "");
    EXPECT_EQ(unsound_line("   ****************************\n   *  INFORMATION  *\n"), "");
    EXPECT_EQ(unsound_line("   INFINITE SOIL  FINAL  NANOSECOND\n   478.5*   689.1\n"), "");
}

}  // namespace
