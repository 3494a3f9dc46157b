// Where a method's rule sets an entry aside or a limit decides the result, the
// run says so (and check, where the input alone tells): one case that shows
// each warning and one that does not. No number changes (the reference
// analyses check that byte for byte).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_util.h"
#include "torva/analysis.h"
#include "torva/html_report.h"

namespace {

using torva_test::golden;
using torva_test::replaced;

const std::string LAYERED = golden("pipe_open_layered_en");
// Record 7 and the method switches of the layered pipe: API load transfer;
// FHWA, USACE, Revised Lambda and API on.
const std::string OPTIONS = "0.0 0.5 1 0.0 4 0 0\n1 1 1 1 0 0 0 0 0";
const std::string CLAY5 = "0.0 0.0 800.0 400.0 2.0 30.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0";
const std::string CLAY6 = "0.0 0.0 1300.0 650.0 1.5 30.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0";

std::vector<torva::RunWarning> warnings_of(const torva::Results& r, const std::string& method,
                                           const std::string& fragment) {
    std::vector<torva::RunWarning> out;
    for (const auto& w : r.warnings)
        if (w.method == method && w.text.find(fragment) != std::string::npos) out.push_back(w);
    return out;
}

std::vector<torva::Problem> check_warnings_of(const torva::CheckResult& c, const std::string& method,
                                              const std::string& fragment) {
    std::vector<torva::Problem> out;
    for (const auto& w : c.warnings)
        if (w.method == method && w.message.find(fragment) != std::string::npos) out.push_back(w);
    return out;
}

struct InputCase {
    const char* what;
    std::string input;
    const char* method;    // key of the method warned about
    const char* fragment;  // a part of the warning
    int expected;          // how many such warnings, in the run and in check
    double from, to;       // depth range of the first (negative: none)
};

// The rules known from the input: USACE's own K with API RP-2A on, soil
// column 17 as FHWA's chart, taper under USACE and Revised Lambda, the user
// method with nothing to use. The run and check agree.
TEST(RuleWarnings, InputRulesAreToldByTheRunAndByCheck) {
    const std::string chart2_clay = replaced(replaced(LAYERED, CLAY5, replaced(CLAY5, "1.0 1.0 0.0 0.0 0.0", "1.0 1.0 2.0 0.0 0.0")),
                                             CLAY6, replaced(CLAY6, "1.0 1.0 0.0 0.0 0.0", "1.0 1.0 2.0 0.0 0.0"));
    const std::string tapered = golden("tension_closed_water_near_surface_si");
    const InputCase cases[] = {
        // Sand points 1 to 4 and 7, 8 give K = 0.8; the clay points 5, 6
        // (K = 1.0) and the clay below the tip are not read by USACE's sand rule.
        {"K given, API on", LAYERED, "usace", "soil points 1, 2, 3, 4, 7 and 8: it takes K = 1.25", 1, 0.0, 70.0},
        {"K given in tension", golden("pipe_batter_tension_api_en"), "usace", "it takes K = 0.6", 1, -2, -2},
        {"K given, API off", replaced(LAYERED, OPTIONS, "0.0 0.5 1 0.0 2 0 0\n1 1 1 0 0 0 0 0 0"), "usace",
         "lateral earth pressure", 0, 0, 0},
        // Column 17 = 2 in on both points of the clay layer from 20 to 45 ft.
        {"chart 2 in clay", chart2_clay, "fhwa", "adhesion chart 2 (soft cohesive soil above)", 1, 20.0, 45.0},
        {"chart 2 in clay, FHWA off",
         replaced(chart2_clay, OPTIONS, "0.0 0.5 1 0.0 4 0 0\n0 1 1 1 0 0 0 0 0"), "fhwa", "adhesion chart", 0, 0, 0},
        {"column 17 not a chart number",
         replaced(chart2_clay, "1.0 1.0 2.0 0.0 0.0", "1.0 1.0 2.5 0.0 0.0"), "fhwa", "adhesion chart", 0, 0, 0},
        {"no column 17", LAYERED, "fhwa", "adhesion chart", 0, 0, 0},
        // The SI reference pile tapers by 0.19 degrees.
        {"taper under USACE", tapered, "usace", "takes no account of the taper", 1, -1, -1},
        {"taper under Revised Lambda", tapered, "lambda", "takes no account of the taper", 1, -1, -1},
        {"no taper", replaced(tapered, "0.0,0.5,7,0.19,4", "0.0,0.5,7,0.0,4"), "usace", "taper", 0, 0, 0},
        {"user method on, columns 13 and 14 zero",
         replaced(LAYERED, OPTIONS, "0.0 0.5 1 0.0 4 0 0\n1 1 1 1 1 0 0 0 0"), "user", "no unit values", 1, -1, -1},
        {"user method on with values", golden("user_general_tension_si"), "user", "no unit values", 0, 0, 0},
        {"user method on, end bearing only at soil point 1",
         replaced(replaced(LAYERED, OPTIONS, "0.0 0.5 1 0.0 4 0 0\n1 1 1 1 1 0 0 0 0"),
                  "10.0 0.0 0.0 0.0 0.0 0.0 1.0 1.0", "10.0 0.0 0.0 0.0 0.0 500.0 1.0 1.0"),
         "user", "no unit values", 0, 0, 0},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.what);
        const torva::TextRun run = torva::run_analysis_text(c.input, "");
        ASSERT_EQ(run.results.result_code, 0) << run.results.stop_message;
        const auto found = warnings_of(run.results, c.method, c.fragment);
        ASSERT_EQ(static_cast<int>(found.size()), c.expected);
        const torva::CheckResult check = torva::check_input_text(c.input, std::nullopt, "input.in", "");
        EXPECT_TRUE(check.ok);
        EXPECT_EQ(static_cast<int>(check_warnings_of(check, c.method, c.fragment).size()), c.expected);
        if (c.expected == 0 || c.from < -1.5) continue;
        EXPECT_DOUBLE_EQ(found[0].depth_from, c.from);
        EXPECT_DOUBLE_EQ(found[0].depth_to, c.to);
        // Every warning is a note of the run.
        bool noted = false;
        for (const auto& n : run.results.notes) noted = noted || n == found[0].note;
        EXPECT_TRUE(noted) << found[0].note;
    }
}

// Column 17 is the tip movement at failure only at the tip, with the USACE
// load transfer and a tip in sand or silt: the warning says so for the range
// that reaches a silt tip, not for the clay above.
TEST(RuleWarnings, ColumnSeventeenIsTheTipMovementOnlyAtTheTip) {
    std::string in = replaced(LAYERED, OPTIONS, "0.0 0.5 1 0.0 2 0 0\n1 1 1 1 0 0 0 0 0");
    in = replaced(in, CLAY5, replaced(CLAY5, "1.0 1.0 0.0 0.0 0.0", "1.0 1.0 2.0 0.0 0.0"));
    in = replaced(in, CLAY6, replaced(CLAY6, "1.0 1.0 0.0 0.0 0.0", "1.0 1.0 2.0 0.0 0.0"));
    in = replaced(in, "70.0 2.0 1.0 55.0 22.0 0.0", "70.0 3.0 1.0 55.0 22.0 0.0");
    in = replaced(in, "100.0 2.0 1.0 55.0 22.0 0.0", "100.0 3.0 1.0 55.0 22.0 0.0");
    in = replaced(in, "1.0 1.0 0.0 0.0 0.8", "1.0 1.0 1.0 0.0 0.8");
    in = replaced(in, "1.0 1.0 0.0 0.0 0.8", "1.0 1.0 1.0 0.0 0.8");
    const torva::TextRun run = torva::run_analysis_text(in, "");
    ASSERT_EQ(run.results.result_code, 0) << run.results.stop_message;
    const auto charts = warnings_of(run.results, "fhwa", "adhesion chart");
    ASSERT_EQ(charts.size(), 2u);
    EXPECT_NE(charts[0].text.find("chart 2"), std::string::npos);
    EXPECT_EQ(charts[0].text.find("tip movement"), std::string::npos);
    EXPECT_NE(charts[1].text.find("chart 1 (sand above)"), std::string::npos);
    EXPECT_NE(charts[1].text.find("tip movement at failure of the USACE load transfer (1 in)"), std::string::npos);
    EXPECT_DOUBLE_EQ(charts[1].depth_from, 70.0);
    EXPECT_DOUBLE_EQ(charts[1].depth_to, 80.0);
}

const torva::MethodResult& table(const torva::Results& r, const std::string& key) {
    for (const auto& m : r.methods)
        if (m.key == key) return m;
    ADD_FAILURE() << "no table " << key;
    return r.methods.front();
}

const torva::CapacityRow* row_at(const torva::MethodResult& m, double depth) {
    for (const auto& row : m.rows)
        if (std::fabs(row.depth - depth) < 1e-9) return &row;
    return nullptr;
}

bool inside(const std::vector<torva::RunWarning>& ranges, double z) {
    for (const auto& w : ranges)
        if (z >= w.depth_from - 1e-9 && z <= w.depth_to + 1e-9) return true;
    return false;
}

// Soil column 6 gives 2000 psf from 45 to 70 ft in the layered pipe's dense
// sand, no limit elsewhere: each method with a friction limit warns exactly
// over the rows its table prints at 2.0 ksf.
TEST(RuleWarnings, FrictionHeldAtColumnSixExactlyWhereTheTableShowsTheLimit) {
    const torva::TextRun run = torva::run_analysis_text(LAYERED, "");
    ASSERT_EQ(run.results.result_code, 0) << run.results.stop_message;
    int held_rows = 0;
    for (const char* key : {"fhwa", "usace", "lambda", "api"}) {
        const auto ranges = warnings_of(run.results, key, "unit side friction is held at the maximum unit side "
                                                          "friction of soil column 6 (2 ksf)");
        for (const auto& row : table(run.results, key).rows) {
            const bool at_limit = std::fabs(row.unit_side_friction - 2.0) < 1e-9;
            EXPECT_EQ(inside(ranges, row.depth), at_limit) << key << " at " << row.depth;
            held_rows += at_limit;
        }
    }
    EXPECT_GT(held_rows, 0);
    // Without the limit nothing is held, and API's skin friction grows.
    const std::string open = replaced(replaced(LAYERED, "2000.0 100000.0 0.0 25.0", "0.0 100000.0 0.0 25.0"),
                                      "2000.0 100000.0 0.0 35.0", "0.0 100000.0 0.0 35.0");
    const torva::TextRun free = torva::run_analysis_text(open, "");
    ASSERT_EQ(free.results.result_code, 0);
    for (const char* key : {"fhwa", "usace", "lambda", "api"})
        EXPECT_TRUE(warnings_of(free.results, key, "unit side friction").empty()) << key;
    EXPECT_GT(table(free.results, "api").rows.back().skin_friction, table(run.results, "api").rows.back().skin_friction);
}

// Soil column 7 gives 100 ksf in the dense sand from 45 to 70 ft. API's unit
// end bearing there is NQ sigma'v = 40 x 2.86 ksf = 114 ksf already at 45 ft,
// so the limit holds from the first sand node below the clay (45.5 ft) to the
// sand's last (70 ft), open or closed. Closed, at 51 ft the whole tip zone
// bears 100 ksf on the full section, 100 x 0.7853975 x 2^2 = 314.159 kips.
TEST(RuleWarnings, EndBearingHeldAtColumnSevenAndAtTheMethodsOwnLimit) {
    for (const char* closed : {"0", "1"}) {
        const torva::TextRun run =
            torva::run_analysis_text(replaced(LAYERED, "\n1 3 10 0\n", std::string("\n1 3 10 ") + closed + "\n"), "");
        ASSERT_EQ(run.results.result_code, 0);
        const auto held = warnings_of(run.results, "api", "unit end bearing at the tip is held at the maximum unit "
                                                          "end bearing of soil column 7 (100 ksf)");
        ASSERT_EQ(held.size(), 1u) << closed;
        EXPECT_DOUBLE_EQ(held[0].depth_from, 45.5);
        EXPECT_DOUBLE_EQ(held[0].depth_to, 70.0);
        if (std::string(closed) == "0") continue;
        const torva::CapacityRow* at51 = row_at(table(run.results, "api"), 51.0);
        ASSERT_NE(at51, nullptr);
        EXPECT_NEAR(at51->end_bearing, 314.159, 0.001);
    }

    // Column 7 = 0 there: API's own limit by friction angle, 180 to 200 ksf
    // (34 to 36 degrees), lies above NQ sigma'v, so nothing is held.
    const std::string zero = replaced(replaced(LAYERED, "2000.0 100000.0 0.0 25.0", "2000.0 0.0 0.0 25.0"),
                                      "2000.0 100000.0 0.0 35.0", "2000.0 0.0 0.0 35.0");
    const torva::TextRun free = torva::run_analysis_text(zero, "");
    ASSERT_EQ(free.results.result_code, 0);
    EXPECT_TRUE(warnings_of(free.results, "api", "unit end bearing").empty());

    // In SI the own limit is 7680 kPa at 33 degrees (4800 + 3 x 4800 / 5),
    // reached where 32 sigma'v = 32 x 8 z passes it, at 30 m: held from there
    // with column 7 = 0, not with 12000 kPa given, which NQ sigma'v never
    // reaches (11520 kPa at 45 m).
    const std::string dense_si =
        "OPEN PIPE 1500 MM IN DENSE SAND\nDESIGN\nJOB\n2 1 2 0\n0.0 0.0 1500.0 1450.0 200000000.0 45.0 0.0\n"
        "0.0 0.0 0.0\n0.0 0.5 1 0.0 4 1 0\n1 1 1 1 0 1 1 1 1\n60.0 0.0\n"
        "0.0 1.0 0.8 8.0 33.0 0.0\n0.0 LIMIT 0.0 40.0 0.0 0.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0\n"
        "60.0 1.0 0.8 8.0 33.0 0.0\n0.0 LIMIT 0.0 40.0 0.0 0.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0\n"
        "0\n0 1.0\n0 0 0\n0 0\n0 0.0\n";
    const std::string cpt = "1 3\n0.0 5000.0\n30.0 30000.0\n60.0 45000.0\n";
    auto with_limit = [&](const char* limit) {
        return replaced(replaced(dense_si, "LIMIT", limit), "LIMIT", limit);
    };
    const torva::TextRun own = torva::run_analysis_text(with_limit("0.0"), cpt);
    ASSERT_EQ(own.results.result_code, 0) << own.results.stop_message;
    for (const char* key : {"api", "lambda"}) {
        const auto w = warnings_of(own.results, key, "the limit by friction angle that applies where soil column 7 "
                                                     "is 0 (7680 kPa)");
        ASSERT_EQ(w.size(), 1u) << key;
        EXPECT_DOUBLE_EQ(w[0].depth_from, 30.0) << key;
        EXPECT_DOUBLE_EQ(w[0].depth_to, 45.0) << key;
    }
    const torva::TextRun given = torva::run_analysis_text(with_limit("12000.0"), cpt);
    ASSERT_EQ(given.results.result_code, 0);
    for (const char* key : {"api", "lambda", "fugro", "uwa"})
        EXPECT_TRUE(warnings_of(given.results, key, "unit end bearing").empty()) << key;

    // The CPT-based methods apply column 7 too: 5000 kPa holds Fugro-04's
    // plugged end bearing (8315 kPa at 45 m without it).
    const torva::TextRun low = torva::run_analysis_text(with_limit("5000.0"), cpt);
    ASSERT_EQ(low.results.result_code, 0);
    const auto fugro = warnings_of(low.results, "fugro", "soil column 7 (5000 kPa)");
    ASSERT_EQ(fugro.size(), 1u);
    EXPECT_DOUBLE_EQ(fugro[0].depth_to, 45.0);
    const torva::CapacityRow* at45 = row_at(table(low.results, "fugro"), 45.0);
    ASSERT_NE(at45, nullptr);
    EXPECT_NEAR(at45->end_bearing, 5000 * 0.7853975 * 1.5 * 1.5, 0.01);
}

// ICP-05 expects a plug during driving only where Di / 0.036 m < 0.083 qc/pa.
// The 2 m offshore pipe (Di = 1.9 m, ratio 52.78) fails it wherever qc stays
// below 52.78 x 100 / 0.083 = 63.6 MPa, everywhere in its sounding: every
// penetration its ICP-05 table shows plugged is warned, no other. Closed, the
// same pile has no plug to test.
TEST(RuleWarnings, IcpPlugTestFailsWhereThePluggedRowsAre) {
    const std::string in = golden("offshore_pipe_cpt_si"), cpt = golden("offshore_pipe_cpt_si", "job.cpt");
    const torva::TextRun run = torva::run_analysis_text(in, cpt);
    ASSERT_EQ(run.results.result_code, 0);
    const auto ranges = warnings_of(run.results, "icp", "ICP-05's own test expects no plug");
    ASSERT_FALSE(ranges.empty());
    for (const auto& w : ranges) {
        EXPECT_NE(w.text.find("Di/DCPT = 52.78"), std::string::npos) << w.text;
        EXPECT_NE(w.text.find("on the steel annulus alone the end bearing is"), std::string::npos);
    }
    int plugged = 0;
    for (const auto& row : table(run.results, "icp").rows) {
        const bool is_plugged = row.plug_state == "plugged";
        EXPECT_EQ(inside(ranges, row.depth), is_plugged) << row.depth;
        plugged += is_plugged;
    }
    EXPECT_GT(plugged, 0);

    const torva::TextRun closed = torva::run_analysis_text(replaced(in, "\n2 4 10 0\n", "\n2 4 10 1\n"), cpt);
    ASSERT_EQ(closed.results.result_code, 0) << closed.results.stop_message;
    EXPECT_TRUE(warnings_of(closed.results, "icp", "plug").empty());
}

// The warnings found while the capacities are worked out travel as every
// warning of the run does: results, notes, the error stream, JSON and HTML.
TEST(RuleWarnings, LimitAndPlugWarningsTravelWithTheRunsNotes) {
    torva_test::TempDir dir;
    torva_test::write_file(dir.path() / "job.in", golden("offshore_pipe_cpt_si"));
    torva_test::write_file(dir.path() / "job.cpt", golden("offshore_pipe_cpt_si", "job.cpt"));
    std::ostringstream errors;
    torva::AnalysisFiles files;
    files.input = (dir.path() / "job.in").string();
    files.cpt = (dir.path() / "job.cpt").string();
    files.report = (dir.path() / "job.out").string();
    files.plot = (dir.path() / "job.plt").string();
    files.driven_capacity = false;
    const torva::TextRun run = torva::run_analysis_files(files, {nullptr, &errors});
    const std::string err = errors.str();
    ASSERT_EQ(run.results.result_code, 0);
    const auto doc = nlohmann::json::parse(torva::results_json(run.results));
    const std::string html = torva::html_report(run.results, run.report);
    for (const auto& [key, fragment] : {std::pair{"api", "held at the maximum unit end bearing of soil column 7"},
                                        std::pair{"icp", "ICP-05's own test expects no plug"}}) {
        const auto found = warnings_of(run.results, key, fragment);
        ASSERT_FALSE(found.empty()) << key;
        const auto& w = found.front();
        EXPECT_NE(err.find("torva: " + w.note), std::string::npos) << w.note;
        EXPECT_NE(std::find(run.results.notes.begin(), run.results.notes.end(), w.note), run.results.notes.end());
        EXPECT_NE(doc["notes"].dump().find(fragment), std::string::npos) << key;
        bool in_json = false;
        for (const auto& x : doc["warnings"])
            in_json = in_json || (x["method"] == key && x["depth_from"] == w.depth_from && x["note"] == w.note);
        EXPECT_TRUE(in_json) << key;
        EXPECT_NE(html.find(fragment), std::string::npos) << key;
    }
}

}  // namespace
