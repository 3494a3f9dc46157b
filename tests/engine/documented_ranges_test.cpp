// The documented ranges and the run's refusals say the same thing: the cases
// are generated from the table "Ranges the engine accepts" of
// docs/input-format.md. Every row whose values outside the range are refused
// gets a value just outside (the run must stop naming the item) and, where the
// text gives them, the ends of the range (the run must not refuse the item).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bad_input_catalogue.h"
#include "test_util.h"
#include "torva/analysis.h"

namespace fs = std::filesystem;
using torva_catalogue::apply_edits;
using torva_catalogue::Edit;
using torva_catalogue::File;
using torva_test::read_file;

namespace {

// One row of the table: the items named in its first cell, the allowed range as written in its
// third cell, and what happens to values outside that range from its fourth cell.
struct Row {
    std::vector<std::string> items;  // as the messages name them, soil point, row and index 1
    std::string allowed, outside;
};

// Splits a Markdown table line into trimmed cells. Scanning starts at index 1, past the leading
// bar, and a cell is kept only when a later bar closes it, so text after the last bar is dropped.
// For example, "| a | b |" gives {"a", "b"}, and an all-space cell ends up empty.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|') {
            out.push_back(cur.substr(cur.find_first_not_of(' ') == std::string::npos ? 0 : cur.find_first_not_of(' ')));
            while (!out.back().empty() && out.back().back() == ' ') out.back().pop_back();
            cur.clear();
        } else {
            cur += line[i];
        }
    }
    return out;
}

// Collects the rows of the ranges table. The flag is reset at every "## " heading, so it stays on
// only under the exact heading. The header row, non-table lines and rows with fewer than four
// cells are skipped. Reading stops at the row that mentions the files themselves.
std::vector<Row> documented_rows() {
    std::istringstream in(read_file(fs::path(TORVA_EXAMPLES_DIR) / ".." / "docs" / "input-format.md"));
    std::vector<Row> rows;
    bool in_section = false;
    // Matches a backticked name with an optional index: "(i, n)", "(i)", "(r)", "(k)" or "(n)".
    const std::regex name("`(\\w+)`(\\((?:i, (\\d+)|i|r|k|(\\d+))\\))?");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) in_section = line == "## Ranges the engine accepts";
        if (!in_section || line.rfind("| ", 0) != 0 || line.rfind("| Item", 0) == 0) continue;
        if (line.find("The files themselves") != std::string::npos) break;
        const auto c = cells(line);
        if (c.size() < 4) continue;
        Row r{{}, c[2], c[3]};
        for (std::sregex_iterator m(c[0].begin(), c[0].end(), name), end; m != end; ++m) {
            // Turns each index into the spelling the messages use, with 1 standing for the
            // symbolic index. For example, `SOIL`(i, 15) becomes SOIL(1, 15), `CPT_QC`(i) becomes
            // CPT_QC(1), and `METHOD_ON`(4) stays METHOD_ON(4).
            std::string item = (*m)[1];
            if ((*m)[3].matched) item += "(1, " + (*m)[3].str() + ")";
            else if ((*m)[4].matched) item += "(" + (*m)[4].str() + ")";
            else if ((*m)[2].matched) item += "(1)";
            r.items.push_back(item);
        }
        rows.push_back(r);
    }
    return rows;
}

// Where an item stands in the English example (line, item), or in the CPT
// data file given below.
struct Place {
    File file;
    int line, item;
};

// Lines and items are 1-based; item 0 in an edit replaces the whole line instead.
std::map<std::string, Place> places() {
    const File I = File::INPUT, C = File::CPT;
    std::map<std::string, Place> p{
        {"NUNIT", {I, 4, 1}},       {"NPRINT", {I, 4, 2}},      {"NSOIL", {I, 4, 3}},         {"CLOSED_END", {I, 4, 4}},
        {"PERIMETER", {I, 5, 1}},   {"TIP_AREA", {I, 5, 2}},    {"CROSS_AREA", {I, 9, 2}},    {"OD", {I, 5, 3}},          {"ID", {I, 5, 4}},            {"EPILE", {I, 5, 5}},
        {"TL", {I, 5, 6}},          {"PSL", {I, 5, 7}},         {"ENH_LEN", {I, 6, 1}},       {"ENH_ID", {I, 6, 2}},
        {"BATTER", {I, 6, 3}},      {"ZFL", {I, 7, 1}},         {"DZ", {I, 7, 2}},            {"PILE_TYPE", {I, 7, 3}},
        {"TAPER_ANGLE", {I, 7, 4}}, {"LT_METHOD", {I, 7, 5}},   {"CPT_METHODS", {I, 7, 6}},   {"LRFD_SWITCH", {I, 7, 7}},
        {"PROFILE_DEPTH", {I, 9, 1}}, {"SOIL_Z(1)", {I, 10, 1}}, {"NTZ", {I, 31, 1}},         {"LOAD_TYPE", {I, 35, 1}},
        {"TENSION_FACTOR", {I, 35, 2}}, {"PLUG_OPTION", {I, 36, 2}}, {"AREA_ROWS", {I, 37, 1}}, {"AREA_MODE", {I, 37, 2}},
        {"CRIT_DEPTH_OPTION", {I, 38, 1}}, {"CRIT_DEPTH", {I, 38, 2}}, {"NCPT", {C, 1, 2}},   {"CPT_Z(1)", {C, 2, 1}},
        {"CPT_QC(1)", {C, 2, 2}}};
    for (int m = 1; m <= 9; ++m) p["METHOD_ON(" + std::to_string(m) + ")"] = {I, 8, m};
    for (int k = 1; k <= 19; ++k) p["SOIL(1, " + std::to_string(k) + ")"] = k <= 5 ? Place{I, 10, k + 1} : Place{I, 11, k - 5};
    return p;
}

// Items that are judged only together with another value.
const std::map<std::string, std::vector<Edit>>& preconditions() {
    // These edits go before the item's own edit, so the item is judged in a state where it
    // matters. For example, ENH_ID is tested with ENH_LEN set to 10.0. LT_METHOD is tested with
    // all nine methods on and CPT_METHODS set to 1.
    static const std::map<std::string, std::vector<Edit>> p{
        {"ENH_ID", {{File::INPUT, 6, 1, "10.0"}}},
        {"TENSION_FACTOR", {{File::INPUT, 35, 1, "1"}}},
        {"CRIT_DEPTH", {{File::INPUT, 38, 1, "2"}}},
        {"LT_METHOD", {{File::INPUT, 8, 0, "1 1 1 1 1 1 1 1 1"}, {File::INPUT, 7, 6, "1"}}},
    };
    return p;
}

// Rows whose range the text states in words no rule below reads: their
// values outside, by the row's first item.
const std::map<std::string, std::vector<std::vector<Edit>>>& written_out() {
    // Each inner list is one case's full set of edits. These rows get only values outside the
    // range; their ends are not tried.
    const File I = File::INPUT, C = File::CPT;
    static const std::map<std::string, std::vector<std::vector<Edit>>> w{
        {"OD", {{{I, 5, 3, "0.0"}}, {{I, 5, 3, "1001.0"}}}},
        {"ID", {{{I, 5, 4, "30.0"}}}},
        {"TL", {{{I, 5, 7, "95.0"}}}},
        {"ENH_ID", {{{I, 6, 1, "10.0"}, {I, 6, 2, "28.5"}}, {{I, 6, 1, "10.0"}, {I, 6, 2, "-1.0"}}}},
        {"DZ", {{{I, 7, 2, "0.0"}}, {{I, 7, 2, "200.0"}}}},
        {"TAPER_ANGLE", {{{I, 7, 4, "90.0"}}, {{I, 7, 4, "10.0"}}}},
        {"PROFILE_DEPTH", {{{I, 9, 1, "50.0"}}}},
        {"SOIL_Z(1)", {{{I, 14, 1, "5.0"}}}},
        {"AREA_MODE", {{{I, 37, 2, "-1"}}}},
        {"AREA_ROWS", {{{I, 37, 0, "0 2"}}}},
        {"AREA_VAL(1)", {{{I, 37, 0, "1 2\n10.0 0.0"}}, {{I, 37, 0, "1 0\n10.0 1000001.0"}}}},
        {"NPRINT", {{{I, 4, 2, "1000001"}}}},
        {"CPT_Z(1)", {{{C, 1, 0, "1 2\n10.0 100000.0\n5.0 100000.0"}}}},
        {"SOIL(1, 1)", {{{I, 10, 2, "2.5"}}}},
    };
    return w;
}

// The item a stop names for a written-out case when it differs from the row's.
const std::map<std::string, std::string>& named_as() {
    // The SOIL_Z case edits a later soil line, and the CPT case puts a depth of 5.0 after 10.0. In
    // both, the stop names a later index than the row's first item.
    static const std::map<std::string, std::string> n{{"SOIL_Z(1)", "SOIL_Z(3)"}, {"CPT_Z(1)", "CPT_Z(2)"}};
    return n;
}

// "%.17g" keeps every digit of a double, so a generated value reaches the input unrounded. For
// example, 0.5 - 1 is written as "-0.5".
std::string number(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// Removes spaces first, so a bound written with digit groups, such as "1 000 000", parses as
// 1000000. Text that is not a number makes std::stod throw.
double value_of(std::string t) {
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    return std::stod(t);
}

// Values just outside and the ends inside, read from the text of a range.
struct Generated {
    std::vector<std::string> outside, inside;
};

// Only the text before the first ';' is read. The forms are tried in order, and a text that fits
// none gives no values at all, which the test reports as a missing outside value.
Generated generate(const std::string& text) {
    Generated g;
    const std::string head = text.substr(0, text.find(';'));
    std::smatch m;
    static const std::regex range("(-?\\d(?:[\\d ]*\\d)?(?:\\.\\d+)?(?:E[+-]?\\d+)?) to (-?\\d(?:[\\d ]*\\d)?(?:\\.\\d+)?(?:E[+-]?\\d+)?)");
    static const std::regex codes("^(\\d+)(?: \\([^)]*\\))?(?:, (\\d+)(?: \\([^)]*\\))?)? or (\\d+)(?: \\([^)]*\\))?(?:, as a whole number)?$");
    static const std::regex above_below("above (\\S+) and below (\\S+)");
    static const std::regex greater("greater than (\\d+)");
    static const std::regex at_most("at most (\\d+)");
    // "lo to hi" gives values one whole unit outside each end, plus both ends as inside values.
    // For example, "1 to 9" gives outside "0" and "10", and inside "1" and "9".
    if (std::regex_search(head, m, range)) {
        const double lo = value_of(m[1]), hi = value_of(m[2]);
        g.outside = {number(lo - 1), number(hi + 1)};
        g.inside = {number(lo), number(hi)};
    } else if (std::regex_match(head, m, codes)) {
        const double lo = value_of(m[1]), hi = value_of(m[3]);
        g.outside = {number(lo - 1), number(hi + 1)};
        g.inside = {m[1].str(), m[3].str()};
        if (m[2].matched) g.inside.push_back(m[2].str());
    } else if (std::regex_search(head, m, above_below)) {
        // Both named bounds are themselves outside, and there are no inside values. A leading
        // Unicode minus is replaced with an ASCII '-' so the value parses.
        auto num = [](std::string s) { return s.rfind("−", 0) == 0 ? "-" + s.substr(std::string("−").size()) : s; };
        g.outside = {num(m[1]), num(m[2])};
    } else {
        // These clauses can combine: "0 or more" adds -1 outside and 0 inside, "greater than n"
        // adds n outside, and "at most n" adds n + 1 outside and n inside.
        if (head.rfind("0 or more", 0) == 0) {
            g.outside.push_back("-1");
            g.inside.push_back("0");
        }
        if (std::regex_search(head, m, greater)) g.outside.push_back(m[1].str());
        if (std::regex_search(head, m, at_most)) {
            g.outside.push_back(number(value_of(m[1]) + 1));
            g.inside.push_back(m[1].str());
        }
    }
    return g;
}

struct Outcome {
    int result;
    std::string stop;
};

// Every case starts from the English steel pipe input and this one-point CPT text, which is the
// CPT file that the item places refer to. Edits meant for the other file leave each text
// unchanged.
Outcome run(const std::vector<Edit>& edits) {
    const fs::path ex = fs::path(TORVA_EXAMPLES_DIR) / "steel_pipe_english";
    const std::string input = apply_edits(read_file(ex / "job.in"), File::INPUT, edits);
    const std::string cpt = apply_edits("1 1\n10.0 100000.0\n", File::CPT, edits);
    const torva::TextRun r = torva::run_analysis_text(input, cpt);
    return {r.results.result_code, r.results.stop_message};
}

// The colon stops a prefix from matching. For example, "item SOIL(1, 1):" does not match a message
// that names SOIL(1, 15).
bool names(const std::string& stop, const std::string& item) { return stop.find("item " + item + ":") != std::string::npos; }

}  // namespace

TEST(DocumentedRanges, EveryRefusedRangeIsEnforcedAndItsEndsAccepted) {
    const auto rows = documented_rows();
    // Fewer rows than this means the heading or table was not found, and a pass would prove
    // nothing.
    ASSERT_GE(rows.size(), 30u) << "the table of ranges was not found";
    const auto where = places();
    std::set<std::string> covered;
    int cases = 0;
    for (const Row& row : rows) {
        // Rows whose outside text neither refuses nor stops are documented as allowed and are not
        // tried.
        if (row.outside.find("refused") == std::string::npos && row.outside.find("stops") == std::string::npos) continue;
        ASSERT_FALSE(row.items.empty()) << row.allowed;
        const std::string& first = row.items.front();
        std::vector<std::pair<std::string, std::vector<Edit>>> outside, inside;  // item named, edits
        if (auto w = written_out().find(first); w != written_out().end()) {
            const auto n = named_as().find(first);
            // Written-out cases are checked against the row's first item, or against its
            // replacement from named_as.
            for (const auto& e : w->second) outside.push_back({n == named_as().end() ? first : n->second, e});
        } else {
            const Generated g = generate(row.allowed);
            for (const std::string& item : row.items) {
                const auto p = where.find(item);
                ASSERT_NE(p, where.end()) << "no place for " << item;
                std::vector<Edit> pre;
                if (auto q = preconditions().find(item); q != preconditions().end()) pre = q->second;
                // Each value gets its own copy of the preconditions, and the item's edit is always
                // last, which the messages below rely on through edits.back().
                for (const auto& v : g.outside) {
                    auto e = pre;
                    e.push_back({p->second.file, p->second.line, p->second.item, v});
                    outside.push_back({item, e});
                }
                for (const auto& v : g.inside) {
                    auto e = pre;
                    e.push_back({p->second.file, p->second.line, p->second.item, v});
                    inside.push_back({item, e});
                }
            }
        }
        EXPECT_FALSE(outside.empty()) << "no value outside the documented range of " << first << ": '" << row.allowed
                                      << "'";
        for (const auto& [item, edits] : outside) {
            const Outcome o = run(edits);
            EXPECT_EQ(o.result, 1) << item << " = " << edits.back().value << " is documented as refused";
            EXPECT_TRUE(names(o.stop, item)) << item << " = " << edits.back().value << ": " << o.stop;
            covered.insert(item);
            ++cases;
        }
        for (const auto& [item, edits] : inside) {
            const Outcome o = run(edits);
            // An inside value must only not be blamed; the run may still stop on some other item.
            EXPECT_FALSE(names(o.stop, item)) << item << " = " << edits.back().value << " lies in the range: " << o.stop;
        }
    }
    // The items refused today appear in the table.
    for (const char* item : {"NUNIT", "EPILE", "PSL", "ENH_ID", "ZFL", "TENSION_FACTOR", "CRIT_DEPTH", "SOIL(1, 15)",
                             "SOIL(1, 19)", "CPT_QC(1)", "NCPT", "TIP_AREA", "CROSS_AREA"})
        EXPECT_TRUE(covered.count(item)) << item << " has no row in the table of ranges";
    // A floor on the outside cases actually run, so a table that parses to too few values fails.
    EXPECT_GE(cases, 60);
}
