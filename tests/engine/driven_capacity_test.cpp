// The driven capacity of each printed row against its definition: the same
// input with its total length cut to the stickup plus that row's penetration,
// really analysed, and its last row taken.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driven.h"
#include "engine/run.h"
#include "test_util.h"
#include "torva/analysis.h"

namespace fs = std::filesystem;
using torva_test::lines_of;
using torva_test::read_file;
using torva_test::run_with_driven;

namespace {

// The input as lines of tokens; every fixture here gives one record a line.
struct InputText {
    std::vector<std::vector<std::string>> lines;  // tokens, or the whole line for text records

    explicit InputText(const std::string& text) {
        int n = 0;
        for (const std::string& l : lines_of(text)) {
            std::vector<std::string> t;
            if (++n <= 3) {
                t.push_back(l);  // title, designer, job number
            } else {
                std::istringstream in(l);
                for (std::string w; in >> w;) t.push_back(w);
            }
            lines.push_back(t);
        }
    }
    // Line (1-based) and token (0-based).
    std::string& at(int line, int token) { return lines.at(line - 1).at(token); }
    double real(int line, int token) const { return std::strtod(lines.at(line - 1).at(token).c_str(), nullptr); }
    std::string text() const {
        std::string s;
        for (const auto& l : lines) {
            for (std::size_t i = 0; i < l.size(); ++i) s += (i ? " " : "") + l[i];
            s += "\n";
        }
        return s;
    }
};

std::string exact(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// The oracle: the input with TL = PSL + penetration, analysed in full.
torva::TextRun run_shortened(InputText input, const std::string& cpt, double penetration) {
    const double psl = input.real(5, 6);
    input.at(5, 5) = exact(psl + penetration);
    return torva::run_analysis_text(input.text(), cpt);
}

const torva::MethodResult* table_of(const torva::Results& r, int slot) {
    for (const auto& m : r.methods)
        if (m.slot == slot) return &m;
    return nullptr;
}

bool close(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }

// A driven row against the last row of the shortened pile's table.
void expect_same_row(const torva::DrivenRow& d, const torva::CapacityRow& last) {
    ASSERT_TRUE(d.has_value) << d.note;
    EXPECT_PRED2(close, d.skin_friction, last.skin_friction);
    EXPECT_PRED2(close, d.end_bearing, last.end_bearing);
    EXPECT_PRED2(close, d.ultimate, last.ultimate);
    EXPECT_PRED2(close, d.plug_length, last.plug_length);
    EXPECT_EQ(d.plug_state, last.plug_state);
}

struct Case {
    const char* name;
    const char* dir;  // under the reference analyses or the examples
    std::vector<std::pair<std::pair<int, int>, const char*>> edits;  // (line, token) := text
    const char* covers;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << " (" << c.covers << ")"; }

fs::path case_dir(const char* dir) {
    const fs::path g = fs::path(TORVA_GOLDEN_DIR) / dir;
    return fs::exists(g) ? g : fs::path(TORVA_EXAMPLES_DIR) / dir;
}

// Every example and reference analysis, and variants that reach each reason
// for the two series to part.
const std::vector<Case>& cases() {
    static const std::vector<Case> c = {
        {"offshore_cpt", "offshore_pipe_cpt_si", {}, "CPT methods in sand and clay, open pipe with plug"},
        {"open_layered", "pipe_open_layered_en", {}, "FHWA in sand and clay, open pipe with plug"},
        {"clay_square", "concrete_square_clay_si", {}, "FHWA in clay, closed square pile"},
        {"batter_tension", "pipe_batter_tension_api_en", {}, "tension, battered, stickup"},
        {"user_tension", "user_general_tension_si", {}, "user method, tension, stickup"},
        {"shallow_stop", "stop_shallow_profile_en", {}, "input that stops: no tables"},
        {"steel_pipe", "steel_pipe_english", {}, "example"},
        {"concrete_square", "concrete_square_si", {}, "example, stickup"},
        {"tapered_timber",
         "pipe_open_layered_en",
         {{{4, 3}, "1"}, {{5, 3}, "0.0"}, {{7, 2}, "2"}, {{7, 3}, "0.3"}},
         "tapered closed pile, every method"},
        {"tapered_cpt", "offshore_pipe_cpt_si", {{{7, 3}, "0.4"}}, "tapered open pipe, CPT methods"},
        {"battered_compression", "pipe_open_layered_en", {{{6, 2}, "12.0"}, {{5, 6}, "3.0"}}, "battered, stickup"},
        {"cpt_every_third", "offshore_pipe_cpt_si", {{{4, 1}, "3"}}, "print interval off the last point"},
        {"end_section", "pipe_open_layered_en", {{{6, 0}, "30.0"}, {{6, 1}, "21.0"}}, "end section longer than short piles"},
        {"fhwa_tension", "pipe_open_layered_en", {{{31, 0}, "1"}}, "FHWA under tension, open pipe"},
        {"fhwa_closed_end_section", "pipe_open_layered_en", {{{6, 0}, "8.0"}, {{6, 1}, "0.0"}}, "FHWA, end section without opening"},
        {"fhwa_coring", "pipe_open_layered_en", {{{32, 1}, "2"}}, "FHWA, plug option 2"},
        {"cpt_tension", "offshore_pipe_cpt_si", {{{31, 0}, "1"}}, "CPT methods under tension, open pipe"},
        {"cpt_end_section", "offshore_pipe_cpt_si", {{{6, 0}, "6.0"}, {{6, 1}, "1800.0"}}, "CPT methods, end section"},
        {"cpt_coring", "offshore_pipe_cpt_si", {{{32, 1}, "2"}}, "CPT methods, plug option 2"},
        {"cpt_plugged", "offshore_pipe_cpt_si", {{{32, 1}, "1"}}, "CPT methods, plug option 1"},
        {"cpt_stickup_zfl", "offshore_pipe_cpt_si", {{{5, 6}, "5.0"}, {{7, 0}, "3.0"}}, "CPT methods, stickup, zero-friction length"},
        {"cpt_lrfd",
         "offshore_pipe_cpt_si",
         {{{7, 6}, "1"}, {{11, 9}, "0.8"}, {{11, 10}, "0.7"}, {{13, 9}, "0.9"}, {{13, 10}, "0.6"}},
         "CPT methods, resistance factors"},
        {"cpt_english",
         "pipe_open_layered_en",
         {{{7, 5}, "1"}, {{8, 5}, "1"}, {{8, 6}, "1"}, {{8, 7}, "1"}, {{8, 8}, "1"}},
         "CPT methods in English units"},
        {"cpt_without_first_group",
         "offshore_pipe_cpt_si",
         {{{8, 0}, "0"}, {{8, 1}, "0"}, {{8, 2}, "0"}, {{8, 3}, "0"}},
         "CPT methods alone, no table of the first pass"},
    };
    return c;
}

struct Loaded {
    InputText input;
    std::string cpt;
};

Loaded load(const Case& c) {
    const fs::path d = case_dir(c.dir);
    Loaded l{InputText(read_file(d / "job.in")), read_file(d / "job.cpt")};
    for (const auto& [where, text] : c.edits) l.input.at(where.first, where.second) = text;
    return l;
}

class DrivenCapacity : public ::testing::TestWithParam<Case> {};

TEST_P(DrivenCapacity, EveryRowIsTheLastRowOfThePileCutToItsPenetration) {
    const Loaded l = load(GetParam());
    const torva::TextRun full = run_with_driven(l.input.text(), l.cpt, "input.in", "input.cpt", 2);
    if (full.results.methods.empty()) {
        EXPECT_NE(full.results.result_code, 0) << "only an input that stops has no tables";
        return;
    }
    int compared = 0;
    const auto& first = full.results.methods.front();
    for (std::size_t i = 1; i < first.rows.size(); ++i) {
        const double p = first.rows[i].penetration;
        const torva::TextRun cut = run_shortened(l.input, l.cpt, p);
        for (const torva::MethodResult& m : full.results.methods) {
            SCOPED_TRACE(m.key + " at " + std::to_string(p));
            ASSERT_EQ(m.driven.size(), m.rows.size());
            const torva::DrivenRow& d = m.driven[i];
            const torva::MethodResult* t = table_of(cut.results, m.slot);
            if (!t || t->rows.empty()) {
                EXPECT_FALSE(d.has_value);
                EXPECT_EQ(d.note, cut.results.stop_message);
                continue;
            }
            const torva::CapacityRow& last = t->rows.back();
            EXPECT_EQ(last.penetration, p);
            expect_same_row(d, last);
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
    // The first row has no pile below the ground: no value.
    for (const torva::MethodResult& m : full.results.methods) EXPECT_FALSE(m.driven.front().has_value);
}

INSTANTIATE_TEST_SUITE_P(Piles, DrivenCapacity, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Piles drawn at random (a seed replays one) around the open pipe in layered
// sand and clay and the offshore pipe with its CPT profile: the diameters,
// the increment (0.3 and 0.7 are not binary fractions, so the distance from
// a segment to the tip is not exact), stickup, zero-friction length, end
// section, closed end, load direction and plug option. Every row taken is the
// last row of the pile cut there.
TEST(DrivenCapacity, PilesDrawnAtRandomMatchTheirShortenedRuns) {
    int compared = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&](std::initializer_list<const char*> v) { return *(v.begin() + rng() % v.size()); };
        const bool si = seed % 2 == 0;
        Loaded l = load(cases()[si ? 0 : 1]);
        InputText& in = l.input;
        const double od = si ? (rng() % 2 ? 2000.0 : 1500.0) : (rng() % 2 ? 24.0 : 18.0);
        const double id = od * std::stod(pick({"0.95", "0.9", "0.0", "0.97"}));
        in.at(5, 2) = exact(od);
        in.at(5, 3) = exact(id);
        in.at(5, 6) = pick({"0.0", "0.0", "2.5"});                                   // PSL
        in.at(7, 0) = pick({"0.0", "0.0", "1.5"});                                   // ZFL
        in.at(7, 1) = si ? pick({"0.5", "0.3", "0.7", "0.25"}) : pick({"0.5", "0.3", "1.0", "0.7"});  // DZ
        in.at(4, 3) = pick({"0", "0", "1"});                                         // CLOSED_END
        in.at(31, 0) = pick({"0", "1"});                                             // LOAD_TYPE
        in.at(32, 1) = pick({"0", "0", "1", "2"});                                   // PLUG_OPTION
        if (rng() % 3 == 0 && id > 0) {                                              // end section
            in.at(6, 0) = pick({"4.0", "9.0"});
            in.at(6, 1) = exact(id * std::stod(pick({"0.9", "0.0"})));
        }
        if (!si) in.at(7, 5) = "1", in.at(8, 5) = "1", in.at(8, 6) = "1", in.at(8, 7) = "1", in.at(8, 8) = "1";
        SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + in.text());

        const torva::TextRun full = run_with_driven(in.text(), l.cpt, "input.in", "input.cpt", 2);
        ASSERT_EQ(full.results.result_code, 0) << full.results.stop_message;
        const auto& first = full.results.methods.front();
        std::vector<std::size_t> rows = {1, first.rows.size() - 1};
        for (int n = 0; n < 6; ++n) rows.push_back(1 + rng() % (first.rows.size() - 1));
        for (const std::size_t i : rows) {
            const double p = first.rows[i].penetration;
            const torva::TextRun cut = run_shortened(in, l.cpt, p);
            for (const torva::MethodResult& m : full.results.methods) {
                SCOPED_TRACE(m.key + " at " + std::to_string(p));
                const torva::DrivenRow& d = m.driven[i];
                const torva::MethodResult* t = table_of(cut.results, m.slot);
                ASSERT_TRUE(t && !t->rows.empty()) << cut.results.stop_message;
                expect_same_row(d, t->rows.back());
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 1500);
}

// On a straight pile the unit friction of API RP-2A, Revised Lambda, USACE and
// the user method does not depend on the pile's length, nor the end bearing
// on anything below the tip's own depth: the driven pile is the table's row.
TEST(DrivenCapacity, LengthIndependentMethodsOnAStraightPileEqualTheirTables) {
    const std::set<std::string> keys = {"api", "lambda", "usace", "user"};
    int compared = 0;
    for (const Case& c : cases()) {
        if (c.edits.size() && std::string(c.name).rfind("tapered", 0) == 0) continue;
        const Loaded l = load(c);
        const torva::TextRun full = run_with_driven(l.input.text(), l.cpt, "input.in", "input.cpt", 2);
        for (const torva::MethodResult& m : full.results.methods) {
            if (!keys.count(m.key)) continue;
            for (std::size_t i = 1; i < m.rows.size(); ++i) {
                SCOPED_TRACE(std::string(c.name) + " " + m.key + " row " + std::to_string(i));
                ASSERT_TRUE(m.driven[i].has_value);
                EXPECT_EQ(m.driven[i].skin_friction, m.rows[i].skin_friction);
                EXPECT_EQ(m.driven[i].end_bearing, m.rows[i].end_bearing);
                EXPECT_EQ(m.driven[i].ultimate, m.rows[i].ultimate);
                EXPECT_EQ(m.driven[i].plug_state, m.rows[i].plug_state);
                EXPECT_EQ(m.driven[i].plug_length, m.rows[i].plug_length);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 100);
}

}  // namespace

namespace {

// Largest relative difference of the ultimate capacity between the driven
// series and the table's, per method.
std::map<std::string, double> largest_parting(const torva::Results& r) {
    std::map<std::string, double> out;
    for (const torva::MethodResult& m : r.methods)
        for (std::size_t i = 1; i < m.rows.size(); ++i)
            if (m.driven[i].has_value && m.rows[i].ultimate != 0)
                out[m.key] = std::max(out[m.key], std::fabs(m.driven[i].ultimate / m.rows[i].ultimate - 1));
    return out;
}

// Each reason for the series to part shows where it should, and nowhere else.
TEST(DrivenCapacity, PartsFromTheTableWhereTheFrictionOrTheTipDependsOnTheLength) {
    const struct {
        const char* name;
        std::set<std::string> parting;
        double at_least;  // the largest parting of those methods is above this
    } expect[] = {
        {"offshore_cpt", {"fhwa", "ngi", "icp", "fugro", "uwa"}, 0.005f},
        {"open_layered", {"fhwa"}, 0.005f},
        {"clay_square", {"fhwa"}, 0.001f},
        {"tapered_timber", {"fhwa", "usace", "lambda", "api"}, 0.005f},
    };
    const std::map<std::string, std::string> reason_word = {{"fhwa", "penetration ratio"},
                                                            {"ngi", "(z/L)"},
                                                            {"icp", "friction fatigue"},
                                                            {"fugro", "friction fatigue"},
                                                            {"uwa", "friction fatigue"}};
    for (const auto& e : expect) {
        const Case* c = nullptr;
        for (const Case& k : cases())
            if (std::string(k.name) == e.name) c = &k;
        ASSERT_NE(c, nullptr);
        const Loaded l = load(*c);
        const torva::Results r = run_with_driven(l.input.text(), l.cpt, "input.in", "input.cpt", 2).results;
        for (const auto& [key, worst] : largest_parting(r)) {
            SCOPED_TRACE(std::string(e.name) + " " + key + " " + std::to_string(worst));
            if (e.parting.count(key))
                EXPECT_GT(worst, e.at_least);
            else
                EXPECT_EQ(worst, 0.0);
            // The outputs give a reason exactly where the two part by more than 0.5 %.
            for (const torva::MethodResult& m : r.methods)
                if (m.key == key) {
                    EXPECT_EQ(m.driven_reason.empty(), !(worst > 0.005f)) << m.driven_reason;
                    if (m.driven_reason.empty()) continue;
                    // The reason names what in the method depends on the length.
                    if (const auto w = reason_word.find(key); w != reason_word.end()) {
                        EXPECT_NE(m.driven_reason.find(w->second), std::string::npos) << m.driven_reason;
                    }
                    if (std::string(e.name) == "tapered_timber") {
                        EXPECT_NE(m.driven_reason.find("the pile tapers"), std::string::npos) << m.driven_reason;
                    }
                }
        }
    }
}

}  // namespace

namespace {

// Everything in memory, for a run on a state the test keeps.
class MemoryChannels : public torva::RunChannels {
public:
    MemoryChannels(const std::string& input, const std::string& cpt) : input_(input), cpt_(cpt) {}
    std::ostream* open_report() override { return &report_; }
    std::ostream* open_plot() override { return &plot_; }
    std::istream* open_input() override { return &input_; }
    std::istream* open_cpt() override { return &cpt_; }
    void close_inputs() override {}
    void close_all() override {}

private:
    std::istringstream input_, cpt_;
    std::ostringstream report_, plot_;
};

// No input that the reader takes becomes one it refuses by shortening the
// pile, so the refusal is made here: an input whose every shortened pile
// stops. Each row then has no value, its note says why, one note of the run
// names the rows, and the JSON holds null.
TEST(DrivenCapacity, ARowWhoseShortenedInputStopsHasNoValueAndSaysWhy) {
    const Loaded l = load(cases()[1]);
    torva::Results r;
    auto st = torva_test::fresh_state();
    std::ostringstream console, errors;
    st->CONSOLE = &console;
    st->ERRORS = &errors;
    st->RESULTS = &r;
    MemoryChannels ch(l.input.text(), l.cpt);
    ASSERT_EQ(torva::RUN_ANALYSIS(*st, ch), 0);

    auto input = std::make_unique<torva::AnalysisState>(*st);
    input->PROFILE_DEPTH = 1e6;  // far more segments than the engine takes
    r.notes.clear();
    torva::DRIVEN_CAPACITY(*input, *st);

    ASSERT_FALSE(r.methods.empty());
    for (const torva::MethodResult& m : r.methods)
        for (std::size_t i = 1; i < m.rows.size(); ++i) {
            EXPECT_FALSE(m.driven[i].has_value);
            EXPECT_NE(m.driven[i].note.find("item DZ"), std::string::npos) << m.driven[i].note;
        }
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0].rfind("driven capacity: no value at penetration 1.5 to 80 ft (54 rows)", 0), 0u) << r.notes[0];
    const std::string json = torva::results_json(r);
    EXPECT_NE(json.find("\"driven_ultimate\": null"), std::string::npos);
    EXPECT_EQ(json.find("\"driven_ultimate\": 1"), std::string::npos);
}

}  // namespace

namespace {

// A caller that turns the driven capacity off gets the same run otherwise:
// the same tables, report and plot data, and no driven rows.
TEST(DrivenCapacity, TurnedOffLeavesTheRunAsItWasWithoutDrivenRows) {
    const fs::path src = case_dir("offshore_pipe_cpt_si");
    const fs::path dir = fs::temp_directory_path() / ("torva-driven-off-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    torva::AnalysisFiles files{(src / "job.in").string(), (src / "job.cpt").string(), (dir / "job.out").string(),
                               (dir / "job.plt").string(), "", ""};
    files.driven_capacity = true;
    const torva::TextRun on = torva::run_analysis_files(files);
    files.driven_capacity = false;
    const torva::TextRun off = torva::run_analysis_files(files);
    fs::remove_all(dir);

    ASSERT_EQ(on.results.result_code, 0);
    ASSERT_EQ(off.results.result_code, 0);
    // The report's head carries the time of the run.
    auto undated = [](const std::string& text) {
        std::string out;
        for (const std::string& l : lines_of(text))
            if (l.find("Date: ") == std::string::npos) out += l + "\n";
        return out;
    };
    EXPECT_EQ(undated(off.report), undated(on.report));
    EXPECT_EQ(off.plot, on.plot);
    ASSERT_EQ(off.results.methods.size(), on.results.methods.size());
    for (std::size_t k = 0; k < on.results.methods.size(); ++k) {
        const torva::MethodResult& a = on.results.methods[k];
        const torva::MethodResult& b = off.results.methods[k];
        SCOPED_TRACE(a.key);
        EXPECT_FALSE(a.driven.empty());
        EXPECT_TRUE(b.driven.empty());
        ASSERT_EQ(b.rows.size(), a.rows.size());
        for (std::size_t i = 0; i < a.rows.size(); ++i) {
            EXPECT_EQ(b.rows[i].ultimate, a.rows[i].ultimate);
            EXPECT_EQ(b.rows[i].end_bearing, a.rows[i].end_bearing);
        }
    }
}

}  // namespace

namespace {

// The threads one analysis holds at once besides the calling one stay within
// what its caller allowed, counted as the engine starts and joins them; the
// series is the same however many it had. The offshore pile sweeps FHWA and
// four CPT-based methods: work for more threads than allowed.
TEST(DrivenCapacity, StartsNoMoreThreadsThanTheCallerAllowed) {
    const std::string in = torva_test::golden("offshore_pipe_cpt_si"),
                      cpt = torva_test::golden("offshore_pipe_cpt_si", "job.cpt");
    std::string alone;
    for (const unsigned allowed : {0u, 2u}) {
        SCOPED_TRACE(std::to_string(allowed) + " threads allowed");
        std::atomic<int> held{0}, most{0}, started{0};
        torva::AnalysisRequest request;
        request.input = "job.in";
        request.cpt = "job.cpt";
        request.input_text = in;
        request.cpt_text = cpt;
        request.driven_capacity = true;
        request.threads = allowed;
        request.on_thread = [&](bool start) {
            if (!start) {
                held.fetch_sub(1);
                return;
            }
            started.fetch_add(1);
            const int now = held.fetch_add(1) + 1;
            for (int m = most.load(); now > m && !most.compare_exchange_weak(m, now);) {
            }
        };
        const torva::TextRun run = torva::analyse(request);
        ASSERT_EQ(run.results.result_code, 0) << run.results.stop_message;
        EXPECT_LE(most.load(), static_cast<int>(allowed));
        EXPECT_EQ(held.load(), 0);
        // Allowed some, it used them.
        EXPECT_EQ(started.load() > 0, allowed > 0);
        const std::string json = torva::results_json(run.results);
        ASSERT_NE(json.find("\"driven_ultimate\""), std::string::npos);
        if (allowed == 0)
            alone = json;
        else
            EXPECT_EQ(json, alone);
    }
}

}  // namespace
