// The results API: the same files as ITORVA(2), results equal to the printed
// tables, analyses on eight threads at once equal to single runs, and the
// input check naming the record and item of each problem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/run.h"
#include "test_util.h"
#include "torva/analysis.h"

namespace fs = std::filesystem;
using torva_test::read_file;
using torva_test::write_file;

namespace {

struct Case {
    fs::path dir;  // holds job.in and job.cpt
    std::string name;
};

std::vector<Case> all_cases() {
    std::vector<Case> out;
    for (const char* root : {TORVA_EXAMPLES_DIR, TORVA_GOLDEN_DIR})
        for (const auto& e : fs::directory_iterator(root))
            if (e.is_directory() && fs::exists(e.path() / "job.in"))
                out.push_back({e.path(), e.path().filename().string()});
    std::sort(out.begin(), out.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    return out;
}

// The report without the lines that differ between any two runs (the
// directory of the files and the clock) and the version line, which a
// control file may name (the results API reads none).
std::string without_path_and_date(const std::string& report) {
    std::istringstream in(report);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("Path to file locations") == std::string::npos && line.find("Date:") == std::string::npos &&
            line.find("TORVA for Windows, Version") == std::string::npos)
            out += line + "\n";
    return out;
}

void copy_case(const Case& c, const fs::path& to) {
    fs::create_directories(to);
    for (const char* f : {"names.dat", "job.in", "job.cpt"})
        if (fs::exists(c.dir / f)) fs::copy_file(c.dir / f, to / f, fs::copy_options::overwrite_existing);
}

torva::Results run_in(const fs::path& dir) {
    return torva::run_analysis((dir / "job.in").string(), (dir / "job.cpt").string(), (dir / "job.out").string(),
                               (dir / "job.plt").string());
}

// The JSON document of a run in `dir`, with that directory's name taken out
// (a stop message names the input file).
std::string json_in(const fs::path& dir) {
    std::string text = torva::results_json(run_in(dir));
    // The folder as the JSON text spells it: a Windows path's backslashes doubled.
    const std::string quoted = nlohmann::json(dir.string()).dump();
    const std::string name = quoted.substr(1, quoted.size() - 2);
    for (auto p = text.find(name); p != std::string::npos; p = text.find(name, p)) text.replace(p, name.size(), "");
    return text;
}

std::vector<std::string> tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> t;
    std::string s;
    while (in >> s) t.push_back(s);
    return t;
}

bool numeric(const std::string& s) {
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return end != s.c_str() && (*end == '\0' || (*end == '*' && end[1] == '\0'));
}

// The ULTIMATE CAPACITY column of the table titled `title`, as printed.
std::vector<std::string> printed_ultimates(const std::string& report, const std::string& title, bool battered) {
    std::vector<std::string> out;
    std::istringstream in(report);
    std::string line;
    bool inside = false, rows = false;
    while (std::getline(in, line)) {
        if (!inside) {
            // The title line of the table's heading box.
            inside = line.find(title) != std::string::npos && line.find('*') != std::string::npos;
            continue;
        }
        const auto t = tokens(line);
        const bool row = !t.empty() && numeric(t[0]) && t.size() >= 4;
        if (row) {
            rows = true;
            out.push_back(t[battered ? 4 : 3]);
        } else if (rows) {
            break;
        }
    }
    return out;
}

std::string f1(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

TEST(AnalysisApi, WritesTheSameFilesAsTheEntryPointAndCapturesEveryTable) {
    const auto cases = all_cases();
    ASSERT_GE(cases.size(), 8u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        torva_test::TempDir tmp;
        copy_case(c, "entry");
        copy_case(c, "api");
        {
            auto st = torva_test::fresh_state();
            std::ostringstream console, errors;
            st->CONSOLE = &console;
            st->ERRORS = &errors;
            fs::current_path(tmp.path() / "entry");
            torva::MAIN_RUN(*st);
            fs::current_path(tmp.path() / "api");
        }
        const torva::Results r = torva::run_analysis("job.in", "job.cpt", "job.out", "job.plt");
        fs::current_path(tmp.path());
        const std::string report = read_file("api/job.out");
        EXPECT_EQ(without_path_and_date(report), without_path_and_date(read_file("entry/job.out")));
        EXPECT_EQ(read_file("api/job.plt"), read_file("entry/job.plt"));

        if (r.result_code != 0) {
            EXPECT_FALSE(r.stop_message.empty());
            EXPECT_TRUE(r.methods.empty());
            continue;
        }
        EXPECT_TRUE(r.stop_message.empty()) << r.stop_message;
        ASSERT_FALSE(r.methods.empty());
        // Every ultimate capacity of the JSON document, printed as the report
        // prints it, is the report's number.
        const auto doc = nlohmann::json::parse(torva::results_json(r));
        for (const auto& m : doc["methods"]) {
            const auto printed = printed_ultimates(report, m["name"].get<std::string>(), m["battered"].get<bool>());
            ASSERT_EQ(printed.size(), m["rows"].size()) << m["name"];
            for (std::size_t i = 0; i < printed.size(); ++i)
                EXPECT_EQ(f1(m["rows"][i]["ultimate"].get<double>()), printed[i]) << m["name"] << " row " << i;
        }
        EXPECT_EQ(doc["load_settlement"].size(), 13u);
        EXPECT_EQ(doc["load_distribution"].size(), 13u);
        EXPECT_EQ(doc["tip_curve"].size(), 10u);
        for (const auto& d : doc["load_distribution"]) EXPECT_FALSE(d["segments"].empty());
        // Every tip movement sees the same pile segments.
        for (const auto& d : r.load_distribution)
            EXPECT_EQ(d.segments.size(), r.load_distribution[0].segments.size());
        for (const auto& [field, unit] : doc["units"].items()) EXPECT_FALSE(unit.get<std::string>().empty()) << field;
    }
}

TEST(AnalysisApi, EightThreadsAtOnceGiveTheSingleRunsFiles) {
    const auto cases = all_cases();
    torva_test::TempDir tmp;
    std::vector<std::string> single_json, single_report, single_plot;
    for (const Case& c : cases) {
        const fs::path d = tmp.path() / "single" / c.name;
        copy_case(c, d);
        single_json.push_back(json_in(d));
        single_report.push_back(without_path_and_date(read_file(d / "job.out")));
        single_plot.push_back(read_file(d / "job.plt"));
    }
    constexpr int kThreads = 8;
    std::vector<std::vector<std::string>> json(kThreads, std::vector<std::string>(cases.size()));
    for (int t = 0; t < kThreads; ++t)
        for (const Case& c : cases) copy_case(c, tmp.path() / ("t" + std::to_string(t)) / c.name);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread starts at a different case, so different analyses overlap.
            for (std::size_t k = 0; k < cases.size(); ++k) {
                const std::size_t i = (k + t) % cases.size();
                json[t][i] = json_in(tmp.path() / ("t" + std::to_string(t)) / cases[i].name);
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t)
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const fs::path d = tmp.path() / ("t" + std::to_string(t)) / cases[i].name;
            EXPECT_EQ(json[t][i], single_json[i]) << cases[i].name << " thread " << t;
            EXPECT_EQ(without_path_and_date(read_file(d / "job.out")), single_report[i]) << cases[i].name;
            EXPECT_EQ(read_file(d / "job.plt"), single_plot[i]) << cases[i].name;
        }
}

TEST(AnalysisApi, RunFromTextEqualsRunFromFiles) {
    const Case c{fs::path(TORVA_EXAMPLES_DIR) / "concrete_square_si", "concrete_square_si"};
    torva_test::TempDir tmp;
    copy_case(c, tmp.path());
    const torva::Results files = torva::run_analysis("job.in", "job.cpt", "job.out", "job.plt");
    const torva::TextRun text = torva::run_analysis_text(read_file("job.in"), read_file("job.cpt"), "job.in", "job.cpt");
    EXPECT_EQ(text.results.result_code, 0);
    EXPECT_EQ(torva::results_json(text.results), torva::results_json(files));
    EXPECT_EQ(without_path_and_date(text.report), without_path_and_date(read_file("job.out")));
    EXPECT_EQ(text.plot, read_file("job.plt"));
    EXPECT_FALSE(fs::exists("job.out.tmp"));
}

TEST(AnalysisApi, AnEmptyCptNameMeansAnEmptyTable) {
    // The English example selects no CPT-based method: its CPT rows change nothing.
    torva_test::TempDir tmp;
    copy_case({fs::path(TORVA_EXAMPLES_DIR) / "steel_pipe_english", ""}, tmp.path());
    const torva::Results with = torva::run_analysis("job.in", "job.cpt", "a.out", "a.plt");
    const torva::Results without = torva::run_analysis("job.in", "", "b.out", "b.plt");
    EXPECT_EQ(without.result_code, 0) << without.stop_message;
    EXPECT_EQ(torva::results_json(without), torva::results_json(with));
}

TEST(AnalysisApi, AStoppedRunReportsItsMessageAndCode) {
    torva_test::TempDir tmp;
    const torva::Results r = torva::run_analysis("missing.in", "", "job.out", "job.plt");
    EXPECT_EQ(r.result_code, 1);
    EXPECT_NE(r.stop_message.find("missing.in"), std::string::npos) << r.stop_message;
}

// ---- the input check ---------------------------------------------------------

namespace {

std::string example_input() { return read_file(fs::path(TORVA_EXAMPLES_DIR) / "steel_pipe_english" / "job.in"); }

std::string replace_line(const std::string& text, int line_no, const std::string& with) {
    std::istringstream in(text);
    std::string line, out;
    for (int n = 1; std::getline(in, line); ++n) out += (n == line_no ? with : line) + "\n";
    return out;
}

}  // namespace

TEST(CheckInput, TheExamplesCanBeAnalysed) {
    for (const char* ex : {"steel_pipe_english", "concrete_square_si"}) {
        const fs::path d = fs::path(TORVA_EXAMPLES_DIR) / ex;
        const torva::CheckResult c = torva::check_input((d / "job.in").string(), (d / "job.cpt").string());
        EXPECT_TRUE(c.ok) << ex << (c.problems.empty() ? "" : c.problems[0].message);
        EXPECT_NE(c.summary.find("Soil data points"), std::string::npos);
        // Codes are named in words, the code of the input file beside them.
        const bool si = std::string(ex) == "concrete_square_si";
        EXPECT_NE(c.summary.find(si ? "  Precast concrete pile (Square/Rectangular/Orthogonal) (pile type 3),"
                                    : "  Steel pipe pile or non-tapered portion of monotube pile (pile type 1),"),
                  std::string::npos)
            << c.summary;
        EXPECT_NE(c.summary.find("load-settlement analysis API RP-2A (4)\n"), std::string::npos)
            << c.summary;
        // The soil columns are headed by name and unit, the shared column of
        // a clay's remolded strength and a sand's blow count by both units.
        EXPECT_NE(c.summary.find(si ? "[kPa or blows]" : "[psf or blows]"), std::string::npos) << c.summary;
        EXPECT_NE(c.summary.find("  tz chart   tz peak  tz resid\n"), std::string::npos) << c.summary;
        // The SI example gives soil column 12 at depths its CPT table also
        // covers: told once, naming the points. Both give K in sand with USACE
        // and API RP-2A on, where USACE takes its own K: told once. Nothing else.
        int usace = 0, column12 = 0;
        for (const auto& w : c.warnings) {
            if (w.method == "usace" && w.item == "column 2") {
                ++usace;
                continue;
            }
            ++column12;
            EXPECT_TRUE(std::string(ex) == "concrete_square_si" &&
                        w.message.find("soil column 12 is used, the CPT table is not") != std::string::npos)
                << w.message;
            EXPECT_EQ(w.record, "record 10b of soil points 2, 3, 4, 5, 6 and 7");
        }
        EXPECT_EQ(usace, 1) << ex;
        EXPECT_EQ(column12, std::string(ex) == "concrete_square_si" ? 1 : 0) << ex;
    }
}

TEST(CheckInput, EachMalformedInputNamesItsRecordAndItem) {
    struct Bad {
        const char* what;
        int line;
        const char* text;
        const char* record;
        const char* item;
    };
    const Bad cases[] = {
        {"soil count out of range", 4, "1 4 1 0", "record 4", "NSOIL"},
        {"unreadable real", 5, "0.0 0.0 thirty 28.0 29000000.0 95.0 0.0", "record 5", "OD"},
        {"zero increment", 7, "0.0 0.0 1 0.0 4 0 0", "record 7", "DZ"},
        {"too many listing depths", 31, "101", "record 11a", "NTZ"},
        {"profile too shallow", 9, "20.0 0.0", "record 9", "PROFILE_DEPTH"},
    };
    torva_test::TempDir tmp;
    for (const Bad& b : cases) {
        write_file("bad.in", replace_line(example_input(), b.line, b.text));
        const torva::CheckResult c = torva::check_input("bad.in", "");
        EXPECT_FALSE(c.ok) << b.what;
        ASSERT_FALSE(c.problems.empty()) << b.what;
        EXPECT_EQ(c.problems[0].record, b.record) << b.what << ": " << c.problems[0].message;
        EXPECT_EQ(c.problems[0].item, b.item) << b.what << ": " << c.problems[0].message;
        EXPECT_NE(c.problems[0].message.find(b.item), std::string::npos) << b.what;
    }
}

TEST(CheckInput, ProblemsOfBothFilesAreAllListed) {
    torva_test::TempDir tmp;
    write_file("bad.in", replace_line(example_input(), 5, "0.0 0.0 30.0 x 29000000.0 95.0 0.0"));
    write_file("bad.cpt", "1 2\n1.0 800.0\n");  // the second row is missing
    const torva::CheckResult c = torva::check_input("bad.in", "bad.cpt");
    ASSERT_EQ(c.problems.size(), 2u);
    EXPECT_EQ(c.problems[0].item, "ID");
    EXPECT_NE(c.problems[1].file.find("bad.cpt"), std::string::npos);
    EXPECT_EQ(c.problems[1].record, "record 1a row 2");
}

// A value the run refuses is a problem of the check, never only a warning.
TEST(CheckInput, ValuesTheRunRefusesAreProblemsNotWarnings) {
    struct Odd {
        int line;
        const char* text;
        const char* item;
    };
    const Odd cases[] = {
        {35, "2 1.0", "LOAD_TYPE"},
        {14, "5.0 1.0 0.8 60.0 31.0 20.0", "SOIL_Z(3)"},  // soil point 3 above point 2
    };
    torva_test::TempDir tmp;
    for (const Odd& o : cases) {
        write_file("odd.in", replace_line(example_input(), o.line, o.text));
        const torva::CheckResult c = torva::check_input("odd.in", "");
        EXPECT_FALSE(c.ok) << o.item;
        ASSERT_EQ(c.problems.size(), 1u) << o.item;
        EXPECT_EQ(c.problems[0].item, o.item);
        EXPECT_TRUE(c.warnings.empty()) << c.warnings[0].message;
    }
}

// Every problem is listed, not only the first the run would meet.
TEST(CheckInput, EveryRefusalIsListed) {
    torva_test::TempDir tmp;
    std::string text = replace_line(example_input(), 4, "3 4 10 2");  // NUNIT and CLOSED_END
    text = replace_line(text, 35, "1 -1.0");                           // TENSION_FACTOR under tension
    write_file("odd.in", text);
    write_file("odd.cpt", "1 1\n10.0 -5.0\n");
    const torva::CheckResult c = torva::check_input("odd.in", "odd.cpt");
    std::vector<std::string> items;
    for (const auto& p : c.problems) items.push_back(p.item);
    EXPECT_EQ(items, (std::vector<std::string>{"NUNIT", "CLOSED_END", "TENSION_FACTOR", "CPT_QC(1)"}));
}

// A UTF-8 byte-order mark before the first line of either file changes
// nothing: the same title and the same capacities as without it.
TEST(Reading, AByteOrderMarkIsSkipped) {
    const std::string cpt = "1 2\n1.0 800.0\n30.0 9000.0\n";
    const std::string bom = "\xEF\xBB\xBF";
    const fs::path si = fs::path(TORVA_EXAMPLES_DIR) / "concrete_square_si";
    const std::string input = read_file(si / "job.in");
    const torva::TextRun plain = torva::run_analysis_text(input, cpt);
    const torva::TextRun marked = torva::run_analysis_text(bom + input, bom + cpt);
    ASSERT_EQ(plain.results.result_code, 0) << plain.results.stop_message;
    ASSERT_EQ(marked.results.result_code, 0) << marked.results.stop_message;
    EXPECT_EQ(marked.results.title, plain.results.title);
    EXPECT_EQ(torva::results_json(marked.results), torva::results_json(plain.results));
}

// A decimal comma and CPT rows beyond their count read as always, and the
// check warns about both, naming record and line.
TEST(CheckInput, MisalignedRecordsAreWarnedNamingRecordAndLine) {
    torva_test::TempDir tmp;
    const std::string line23 = "2000.0 100000.0 0.0 28,5 0.0 0.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0";
    write_file("odd.in", replace_line(example_input(), 23, line23));
    write_file("odd.cpt", "1 2\n10.0 100000.0\n130.0 200000.0\n140.0 200000.0\n");
    torva::CheckResult c = torva::check_input("odd.in", "odd.cpt");
    EXPECT_TRUE(c.ok);
    std::erase_if(c.warnings, [](const torva::Problem& w) { return !w.method.empty(); });
    ASSERT_EQ(c.warnings.size(), 2u);
    EXPECT_EQ(c.warnings[0].record, "record 10b of soil point 7");
    EXPECT_NE(c.warnings[0].message.find("odd.in, line 23:"), std::string::npos) << c.warnings[0].message;
    EXPECT_NE(c.warnings[1].file.find("odd.cpt"), std::string::npos);
    EXPECT_NE(c.warnings[1].message.find("line 4: the file holds 1 row after the 2 rows counted"), std::string::npos)
        << c.warnings[1].message;
}

// A CPT data file that is given but empty is refused from text as from files,
// with the same message; no file at all is an empty table.
TEST(AnalysisApi, AnEmptyCptFileGivenAsTextIsRefusedAsFromFiles) {
    torva_test::TempDir tmp;
    write_file("job.in", example_input());
    write_file("job.cpt", "");
    const torva::Results files = torva::run_analysis("job.in", "job.cpt", "job.out", "job.plt");
    const torva::TextRun text = torva::run_analysis_text(example_input(), "", "job.in", "job.cpt", "", "", true);
    const torva::TextRun none = torva::run_analysis_text(example_input(), "", "job.in", "job.cpt");
    EXPECT_EQ(files.result_code, 1);
    EXPECT_EQ(text.results.result_code, 1);
    EXPECT_EQ(text.results.stop_message, files.stop_message);
    EXPECT_EQ(none.results.result_code, 0) << none.results.stop_message;
}

// The results document is written as it is walked, not printed from a tree:
// read back and printed by the JSON library with the same settings, it gives
// the same bytes (members in the order of their keys, the same indent, the
// same numbers). Every example and reference analysis, one with a design
// summary at two depths, one whose title holds a quote, a backslash and a byte
// that is not UTF-8, and a run that stopped.
TEST(AnalysisApi, JsonTextIsWhatTheLibraryPrintsForItsTree) {
    std::vector<torva::Results> runs;
    for (const Case& c : all_cases()) {
        torva_test::TempDir tmp;
        copy_case(c, tmp.path());
        runs.push_back(run_in(tmp.path()));
    }
    torva_test::TempDir tmp;
    copy_case({fs::path(TORVA_EXAMPLES_DIR) / "steel_pipe_english", ""}, tmp.path());
    write_file("job.in", replace_line(read_file("job.in"), 1, "PILE \xff \"A\" \\ B"));
    runs.push_back(run_in(tmp.path()));
    runs.back().design = {{20.0, 40.0}, 150.0, 2.5, 0.0};
    runs.push_back(torva::run_analysis("missing.in", "", "stop.out", "stop.plt"));
    for (const torva::Results& r : runs) {
        SCOPED_TRACE(r.title);
        const std::string text = torva::results_json(r);
        const std::string printed =
            nlohmann::json::parse(text).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        ASSERT_EQ(text, printed);
    }
    EXPECT_NE(torva::results_json(runs[runs.size() - 2]).find("\"PILE \xef\xbf\xbd \\\"A\\\" \\\\ B"), std::string::npos);
}
