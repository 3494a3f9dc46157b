// Studies: a grid equals separate single runs of hand-edited inputs, a Monte
// Carlo sample is the same with 1 and 8 threads and when replayed case by
// case, draws follow their distributions, and a refused case is a row.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../../apps/study_pool.h"
#include "test_util.h"
#include "torva/analysis.h"
#include "torva/driveability.h"
#include "torva/input.h"
#include "torva/study.h"

namespace fs = std::filesystem;

namespace {

std::string raw_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

const fs::path STEEL = fs::path(TORVA_EXAMPLES_DIR) / "steel_pipe_english";
const fs::path CONCRETE = fs::path(TORVA_EXAMPLES_DIR) / "concrete_square_si";

torva::Study study(const fs::path& dir, const std::string& json) {
    torva::Study s;
    std::string err;
    EXPECT_TRUE(torva::read_study(json, dir.string(), "test.json", s, err)) << err;
    return s;
}

std::vector<torva::StudyRow> run_all(const torva::Study& s, int jobs) {
    std::vector<torva::StudyRow> rows(static_cast<std::size_t>(torva::case_count(s)));
    std::atomic<bool> stop{false};
    std::atomic<int64_t> done{0};
    torva_cli::run_cases(torva::case_count(s), jobs, stop, done, [&](int64_t i) {
        rows[static_cast<std::size_t>(i)] = torva::run_case(s, torva::make_case(s, i));
    });
    EXPECT_EQ(done.load(), torva::case_count(s));
    return rows;
}

// Every cell of a row as text, numbers in full precision.
std::string cells_text(const torva::Study& s, const torva::StudyRow& r) {
    std::ostringstream o;
    o.precision(17);
    for (const torva::Cell& c : torva::study_cells(s, r)) o << (c.is_text ? c.text : "") << c.number << '|';
    return o.str();
}

}  // namespace

// Lengths and diameters of the English pile: each row equals a run of the
// input data file edited by hand (record 5), at the tip and, driven to 30 ft
// (in the clay, where the FHWA adhesion depends on the length), at 30 ft.
TEST(Study, GridRowsEqualSeparateSingleRuns) {
    const torva::Study s = study(STEEL, R"({"kind": "grid", "base": "job.in", "penetrations": [30], "driven_capacity": true,
        "parameters": [{"item": "TL", "values": [80, 95]}, {"item": "OD", "values": [24, 30]}, {"item": "wall", "values": [1]}]})");
    ASSERT_EQ(torva::case_count(s), 4);
    const auto rows = run_all(s, 3);
    const std::string in = raw_file(STEEL / "job.in");
    const std::string record5 = "0.0 0.0 30.0 28.0 29000000.0 95.0 0.0";
    ASSERT_NE(in.find(record5), std::string::npos);
    const struct {
        const char* record;
        double tl, od;
    } cases[] = {{"0.0 0.0 24.0 22.0 29000000.0 80.0 0.0", 80, 24},
                 {"0.0 0.0 30.0 28.0 29000000.0 80.0 0.0", 80, 30},
                 {"0.0 0.0 24.0 22.0 29000000.0 95.0 0.0", 95, 24},
                 {"0.0 0.0 30.0 28.0 29000000.0 95.0 0.0", 95, 30}};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(cases[k].record);
        std::string text = in;
        text.replace(text.find(record5), record5.size(), cases[k].record);
        const auto single = torva_test::run_with_driven(text, "1 0\n", "job.in", "job.cpt").results;
        ASSERT_EQ(single.result_code, 0);
        const torva::StudyRow& r = rows[k];
        EXPECT_EQ(r.values, (std::vector<double>{cases[k].tl, cases[k].od, 1}));
        EXPECT_EQ(r.result_code, 0);
        ASSERT_EQ(single.methods.size(), 4u);
        for (const auto& m : single.methods) {
            EXPECT_EQ(torva::capacity_at_tip(r, m.slot), m.rows.back().ultimate) << m.key;
            double at30 = std::nan("");
            for (std::size_t i = 0; i < m.rows.size(); ++i)
                if (m.rows[i].penetration == 30 && m.driven[i].has_value) at30 = m.driven[i].ultimate;
            ASSERT_FALSE(std::isnan(at30));
            EXPECT_EQ(torva::capacity_at(r, m.slot, 30), at30) << m.key;
        }
    }
}

// A penetration sets the total length to the stickup plus the penetration,
// also with the stickup varied after it; its row equals the row of the total
// length given as TL.
TEST(Study, PenetrationIsTheLengthBelowTheStickup) {
    const torva::Study s = study(STEEL, R"({"kind": "grid", "base": "job.in",
        "parameters": [{"item": "penetration", "values": [70, 90]}, {"item": "PSL", "values": [0, 5]},
                       {"item": "OD", "values": [24]}, {"item": "wall", "values": [1]}]})");
    ASSERT_EQ(torva::case_count(s), 4);
    const double total[] = {70, 75, 90, 95};  // the first parameter varies slowest
    for (int64_t i = 0; i < 4; ++i) EXPECT_EQ(torva::make_case(s, i).input.TL, total[i]) << i;
    const torva::Study by_tl = study(STEEL, R"({"kind": "grid", "base": "job.in",
        "parameters": [{"item": "TL", "values": [95]}, {"item": "PSL", "values": [5]}, {"item": "OD", "values": [24]}, {"item": "wall", "values": [1]}]})");
    const torva::StudyRow a = torva::run_case(s, torva::make_case(s, 3)), b = torva::run_case(by_tl, torva::make_case(by_tl, 0));
    ASSERT_EQ(a.result_code, 0);
    for (int slot : torva::study_methods(s)) EXPECT_EQ(torva::capacity_at_tip(a, slot), torva::capacity_at_tip(b, slot));
    const torva::Study scaled = study(STEEL, R"({"kind": "grid", "base": "job.in",
        "parameters": [{"item": "penetration", "factor": true, "values": [0.5]}]})");
    EXPECT_EQ(torva::make_case(scaled, 0).input.TL, 47.5);  // half of 95 ft below a stickup of 0
}

// The same seed gives the same rows on 1 and on 8 threads, and any case made
// alone equals its row; another seed gives other numbers.
TEST(Study, MonteCarloReproducibleFromSeedAndIndex) {
    const std::string json = R"({"kind": "monte_carlo", "base": "job.in", "samples": 24, "seed": 99, "penetrations": [18],
        "parameters": [{"soil_column": "su", "from_depth": 0, "to_depth": 12, "distribution": "lognormal", "mean": 1, "cov": 0.3},
                       {"item": "TL", "distribution": "uniform", "lower": 18, "upper": 22}]})";
    const torva::Study s = study(CONCRETE, json);
    const auto one = run_all(s, 1), eight = run_all(s, 8);
    for (std::size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i].result_code, 0);
        EXPECT_EQ(cells_text(s, one[i]), cells_text(s, eight[i])) << i;
    }
    const torva::StudyRow alone = torva::run_case(s, torva::make_case(s, 17));
    EXPECT_EQ(cells_text(s, alone), cells_text(s, one[17]));
    // The factor scales each point's own strength within the range only.
    const torva::StudyCase c = torva::make_case(s, 5);
    EXPECT_EQ(c.input.soil_points[1].SOIL[7], 35.0 * c.values[0]);
    EXPECT_EQ(c.input.soil_points[7].SOIL[7], 150.0);
    torva::Study other = study(CONCRETE, json);
    other.seed = 100;
    EXPECT_NE(torva::make_case(other, 5).values, c.values);
}

// Draws against worked values of their distributions: 20000 draws of a fixed
// seed, fractiles within a few standard errors.
TEST(Study, DrawsFollowTheirDistributions) {
    struct Case {
        const char* parameter;
        double p05, p50, p95, lo, hi;
    };
    // lognormal mean 1, cov 0.25: sigma^2 = ln(1.0625), median = 1/sqrt(1.0625) = 0.970143,
    //   5 % = median * exp(-1.644854 sigma) = 0.647065, 95 % = 1.454533;
    // normal 10, 2: 6.710292, 10, 13.289708;   triangular 0, 1, 3: 5 % = sqrt(0.05*3*1) = 0.387298,
    //   median = 3 - sqrt(0.5*3*2) = 1.267949, 95 % = 3 - sqrt(0.05*3*2) = 2.452277;
    // normal 0, 1 truncated to [-1, 2]: F(-1) = 0.158655, F(2) = 0.977250,
    //   5 % = Phi^-1(0.199585) = -0.843105, median = Phi^-1(0.567953) = 0.171164, 95 % = 1.524597.
    const Case cases[] = {
        {R"("distribution": "lognormal", "mean": 1, "cov": 0.25)", 0.647065, 0.970143, 1.454533, 0, 1e9},
        {R"("distribution": "normal", "mean": 10, "sd": 2)", 6.710292, 10, 13.289708, -1e9, 1e9},
        {R"("distribution": "triangular", "lower": 0, "mode": 1, "upper": 3)", 0.387298, 1.267949, 2.452277, 0, 3},
        {R"("distribution": "uniform", "lower": 2, "upper": 4)", 2.1, 3, 3.9, 2, 4},
        {R"("distribution": "normal", "mean": 0, "sd": 1, "truncate": [-1, 2])", -0.843105, 0.171164, 1.524597, -1, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.parameter);
        const torva::Study s = study(CONCRETE, std::string(R"({"kind": "monte_carlo", "base": "job.in", "samples": 20000,
            "seed": 3, "parameters": [{"item": "TL", )") + k.parameter + "}]}");
        std::vector<double> v;
        for (int64_t i = 0; i < 20000; ++i) v.push_back(torva::make_case(s, i).values[0]);
        const double spread = k.p95 - k.p05;
        EXPECT_NEAR(torva::fractile(v, 0.05), k.p05, 0.02 * spread);
        EXPECT_NEAR(torva::fractile(v, 0.50), k.p50, 0.02 * spread);
        EXPECT_NEAR(torva::fractile(v, 0.95), k.p95, 0.02 * spread);
        EXPECT_GE(*std::min_element(v.begin(), v.end()), k.lo);
        EXPECT_LE(*std::max_element(v.begin(), v.end()), k.hi);
    }
}

// A case the engine refuses, and one whose value the input refuses, are rows
// with their messages; the cases around them run.
TEST(Study, RefusedCaseIsARowWithItsMessage) {
    const torva::Study s = study(STEEL, R"({"kind": "grid", "base": "job.in",
        "parameters": [{"item": "PSL", "values": [0, 120, 0.5]}, {"item": "PILE_TYPE", "values": [1, 2.5]}]})");
    const auto rows = run_all(s, 2);
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const bool refused_value = i % 2 == 1, refused_run = i / 2 == 1;
        EXPECT_EQ(rows[i].result_code, refused_value || refused_run ? 1 : 0);
        // A refused case names its index and values and the base file's
        // record and item, never the case's own text ("case2.in").
        const std::string values = std::string(i / 2 == 0 ? "PSL = 0" : i / 2 == 1 ? "PSL = 120" : "PSL = 0.5") +
                                   ", PILE_TYPE = " + (i % 2 ? "2.5" : "1");
        const std::string base = "input data file " + (STEEL / "job.in").string();
        EXPECT_EQ(rows[i].message.find("case" + std::to_string(i) + ".in"), std::string::npos) << rows[i].message;
        if (refused_value) {
            EXPECT_NE(rows[i].message.find("PILE_TYPE takes a whole number"), std::string::npos) << rows[i].message;
            EXPECT_EQ(rows[i].message.rfind(base + " (study case " + std::to_string(i) + ": " + values +
                                                "), record 7, item PILE_TYPE: ",
                                            0),
                      0u)
                << rows[i].message;
        } else if (refused_run) {
            EXPECT_NE(rows[i].message.find("record 5, item TL"), std::string::npos) << rows[i].message;
            EXPECT_NE(rows[i].message.find(base + " (study case " + std::to_string(i) + ": " + values + "), record 5"),
                      std::string::npos)
                << rows[i].message;
            EXPECT_TRUE(std::isnan(torva::capacity_at_tip(rows[i], 1)));
        } else {
            EXPECT_TRUE(rows[i].message.empty());
            EXPECT_GT(torva::capacity_at_tip(rows[i], 1), 0);
        }
    }
}

// Study files that cannot be run are refused naming the item.
TEST(Study, BadStudyFilesNameTheItem) {
    const struct {
        const char* json;
        const char* says;
    } cases[] = {
        {R"({"kind": "grid", "base": "job.in", "parameters": [{"item": "TLL", "values": [1]}]})", "no input item named 'TLL'"},
        {R"({"kind": "monte_carlo", "base": "job.in", "samples": 5, "seed": 1,
             "parameters": [{"item": "TL", "distribution": "normal", "mean": 1, "sd": 0}]})", "parameters[0]: the standard deviation"},
        {R"({"kind": "monte_carlo", "base": "job.in", "samples": 5, "seed": 1,
             "parameters": [{"item": "TL", "distribution": "normal", "mean": 0, "sd": 1, "truncate": [40, 50]}]})", "no probability"},
        {R"({"kind": "grid", "base": "missing.in", "parameters": [{"item": "TL", "values": [1]}]})", "base: input data file"},
        {R"({"kind": "grid", "base": "job.in", "parameters": [{"soil_column": 20, "from_depth": 0, "to_depth": 1, "values": [1]}]})", "\"soil_column\" must be"},
        {R"({"kind": "grid", "base": "job.in", "samples": 4, "parameter": []})", "unknown item \"parameter\""},
        // What the study does not use is refused naming the key, and a value
        // of the wrong type or bytes that are not UTF-8 with a plain sentence.
        {R"({"kind": "grid", "base": "job.in", "parameters": [{"item": "TL", "item": "OD", "values": [1]}]})",
         "parameters[0]: \"item\" is given twice"},
        {R"({"kind": "grid", "kind": "grid", "base": "job.in", "parameters": [{"item": "TL", "values": [1]}]})",
         "\"kind\" is given twice"},
        {R"({"kind": "grid", "base": "job.in", "parameters": [{"item": "TL", "valuse": [1]}]})",
         "parameters[0]: unknown item \"valuse\" (did you mean \"values\"?)"},
        {R"({"kind": "grid", "base": "job.in", "parameters": [{"item": "TL", "values": [1], "factor": "yes"}]})",
         "parameters[0]: \"factor\" must be true or false"},
        {R"({"kind": "grid", "base": "job.in", "keep_files": 1, "parameters": [{"item": "TL", "values": [1]}]})",
         "\"keep_files\" must be true or false"},
        {R"({"kind": 7, "base": "job.in", "parameters": [{"item": "TL", "values": [1]}]})", "\"kind\" must be a text"},
        {"{\"kind\": \"grid\", \"base\": \"job.in\",\n \"description\": \"caf\xE9\"}", "line 2: holds bytes that are not UTF-8"},
        {"{\"kind\": \"grid\",\n \"base\": job.in}", "line 2, column"},
        // A known key the study would not read where it stands.
        {R"({"kind": "grid", "base": "job.in", "parameters": [{"item": "TL", "values": [1], "mean": 3}]})",
         "parameters[0]: \"mean\" is read by a Monte Carlo study only"},
        {R"({"kind": "grid", "base": "job.in", "seed": 3, "parameters": [{"item": "TL", "values": [1]}]})",
         "\"seed\" is read by a Monte Carlo study only"},
        {R"({"kind": "grid", "base": "job.in", "parameters": [{"item": "TL", "values": [1], "from": 1, "to": 2, "count": 2}]})",
         "parameters[0]: \"from\" is not read beside \"values\""},
        {R"({"kind": "grid", "base": "job.in", "parameters": [{"item": "TL", "from_depth": 1, "values": [1]}]})",
         "parameters[0]: \"from_depth\" is read with \"soil_column\" only"},
        {R"({"kind": "monte_carlo", "base": "job.in", "samples": 5, "seed": 1,
             "parameters": [{"item": "TL", "distribution": "normal", "mean": 90, "sd": 1, "cov": 0.1}]})",
         "parameters[0]: give \"sd\" or \"cov\", not both"},
        {R"({"kind": "monte_carlo", "base": "job.in", "samples": 5, "seed": 1,
             "parameters": [{"item": "TL", "distribution": "uniform", "lower": 80, "upper": 90, "mode": 85}]})",
         "parameters[0]: \"mode\" is not read by a uniform distribution"},
        // The count of cases has a ceiling; memory does not grow with it.
        {R"({"kind": "monte_carlo", "base": "job.in", "samples": 1000000001, "seed": 1,
             "parameters": [{"item": "TL", "distribution": "uniform", "lower": 80, "upper": 90}]})", "from 1 to 1000000000"},
        {R"({"kind": "grid", "base": "job.in", "parameters": [{"item": "TL", "from": 1, "to": 2, "count": 100000},
             {"item": "OD", "from": 1, "to": 2, "count": 100000}]})", "the grid holds 1e+10 cases, more than 1000000000"},
        // Ranges whose values would not be numbers are refused where they enter.
        {R"({"kind": "grid", "base": "job.in", "parameters": [{"item": "TL", "from": -1e308, "to": 1e308, "count": 3}]})",
         "parameters[0]: the range from -1e+308 to 1e+308 is wider than a number can hold"},
        {R"({"kind": "monte_carlo", "base": "job.in", "samples": 5, "seed": 1,
             "parameters": [{"item": "TL", "distribution": "uniform", "lower": -1e308, "upper": 1e308}]})",
         "parameters[0]: the distribution reaches values too large for a number"},
        {R"({"kind": "monte_carlo", "base": "job.in", "samples": 5, "seed": 1,
             "parameters": [{"item": "TL", "distribution": "normal", "mean": 1e308, "sd": 1e307}]})",
         "parameters[0]: the distribution reaches values too large"},
        // A soil-column range between the soil points would vary nothing.
        {R"({"kind": "grid", "base": "job.in", "parameters": [{"soil_column": "su", "from_depth": 120, "to_depth": 130, "values": [1]}]})",
         "parameters[0]: no soil data point of the base input lies from depth 120 to 130"},
        {R"({"kind": "grid", "base": "job.in", "parameters": [{"soil_column": "su", "from_depth": 1, "to_depth": 5.9, "values": [1]}]})",
         "the points are at 0, 6, 6, 18, 18, 42, 42, 75, 75, 115"}};
    for (const auto& c : cases) {
        torva::Study s;
        std::string err;
        EXPECT_FALSE(torva::read_study(c.json, STEEL.string(), "s.json", s, err)) << c.json;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(err.rfind("study file s.json: ", 0), 0u) << err;
        for (const char* library : {"json.exception", "parse error", "syntax error", "type must be"})
            EXPECT_EQ(err.find(library), std::string::npos) << err;
    }
    // The ranges just inside the bounds are read: a soil point on either end
    // of the range counts, and the widest range a number holds is taken.
    for (const char* json : {R"({"kind": "grid", "base": "job.in", "parameters": [{"soil_column": "su", "from_depth": 6, "to_depth": 6, "values": [1]}]})",
                             R"({"kind": "grid", "base": "job.in", "parameters": [{"item": "TL", "from": -8e307, "to": 8e307, "count": 3}]})"}) {
        torva::Study s;
        std::string err;
        EXPECT_TRUE(torva::read_study(json, STEEL.string(), "s.json", s, err)) << err;
    }
}

// A JSON input as the base (carrying its CPT table) gives the rows of the
// input data file it came from.
TEST(Study, JsonBaseGivesTheSameRows) {
    const std::string params = R"("kind": "monte_carlo", "samples": 6, "seed": 5,
        "parameters": [{"soil_column": "phi", "from_depth": 12, "to_depth": 22, "distribution": "normal", "mean": 1, "sd": 0.05}]})";
    const torva::Study from_in = study(CONCRETE, R"({"base": "job.in", )" + params);
    ASSERT_TRUE(from_in.base.cpt.has_value());
    torva_test::TempDir dir;
    torva_test::write_file(dir.path() / "base.json", torva::input_to_json(from_in.base));
    const torva::Study from_json = study(dir.path(), R"({"base": "base.json", )" + params);
    ASSERT_EQ(torva::case_count(from_json), 6);
    EXPECT_EQ(from_json.base.cpt->rows.size(), from_in.base.cpt->rows.size());
    const auto a = run_all(from_in, 2), b = run_all(from_json, 2);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(cells_text(from_in, a[i]), cells_text(from_json, b[i])) << i;
}

#if defined(__linux__)
namespace {

// The threads of this process, as the system lists them.
int threads_now() {
    std::error_code ec;
    int n = 0;
    for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

}  // namespace

// A study on `jobs` threads never has more threads analysing: its cases run
// on the pool's threads and start none of their own, also with the driven
// capacity, which could use more. Watched from outside, as the system counts
// the process's threads, by a thread of its own.
TEST(Study, NoMoreAnalysisThreadsThanJobs) {
    const torva::Study s = study(STEEL, R"({"kind": "grid", "base": "job.in", "penetrations": [30], "driven_capacity": true,
        "parameters": [{"item": "TL", "values": [60, 65, 70, 75, 80, 85, 90, 95]}, {"item": "OD", "values": [24, 30]},
                       {"item": "wall", "values": [1]}]})");
    const int jobs = 2;
    const int before = threads_now();
    std::atomic<bool> running{true};
    std::atomic<int> most{before};
    std::thread watcher([&] {
        while (running.load())
            if (const int now = threads_now(); now > most.load()) most.store(now);
    });
    const auto rows = run_all(s, jobs);
    running.store(false);
    watcher.join();
    for (const auto& r : rows) EXPECT_EQ(r.result_code, 0) << r.message;
    // The pool starts jobs - 1 threads beside the calling one; the watcher is one more.
    EXPECT_LE(most.load() - before - 1, jobs - 1);
}
#endif

// A study asked for the soil resistance to driving has its column, each row
// the governing best estimate at the tip of that case run alone; without the
// key there is no such column.
TEST(Study, SoilResistanceToDrivingColumnEqualsTheCaseRunAlone) {
    const fs::path dir = fs::temp_directory_path() / ("torva_study_srd_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(CONCRETE / "job.in", dir / "job.in", fs::copy_options::overwrite_existing);
    std::ostringstream cpt;
    cpt << "Depth (m),qc (MPa),fs (kPa)\n";
    for (int i = 1; i <= 750; ++i) {
        const double z = 0.04 * i;
        cpt << z << ',' << (z < 12 ? 0.8 + 0.05 * z : 9 + 0.3 * (z - 12)) << ',' << 30 + z << '\n';
    }
    torva_test::write_file(dir / "s.csv", cpt.str());
    const std::string grid = R"("kind": "grid", "base": "job.in", "cpt": "s.csv",
        "parameters": [{"item": "penetration", "values": [15, 19]}])";
    const torva::Study s = study(dir, "{" + grid + R"(, "srd": true})");
    const torva::Study plain = study(dir, "{" + grid + "}");
    const std::vector<std::string> columns = torva::study_columns(s);
    ASSERT_EQ(columns.size(), torva::study_columns(plain).size() + 1);
    EXPECT_EQ(columns.back(), "soil resistance to driving at tip, governing best estimate (kN)");
    const auto rows = run_all(s, 2);
    for (int64_t i = 0; i < 2; ++i) {
        std::string text, err;
        ASSERT_TRUE(torva::write_input_text(torva::make_case(s, i).input, text, err)) << err;
        const torva::Results alone =
            torva::run_analysis_text(text, cpt.str(), "job.in", "s.csv", "csv", "").results;
        const torva::Driveability d = torva::soil_resistance_to_driving(alone);
        ASSERT_FALSE(d.rows.empty());
        EXPECT_GT(d.rows.back().governing, 0.0);
        EXPECT_EQ(rows[static_cast<std::size_t>(i)].srd_at_tip, d.rows.back().governing) << i;
        EXPECT_EQ(torva::study_cells(s, rows[static_cast<std::size_t>(i)]).back().number, d.rows.back().governing);
    }
    fs::remove_all(dir);
}
