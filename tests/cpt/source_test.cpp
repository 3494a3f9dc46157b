// A sounding file given as the CPT data file of an analysis: conversion,
// notes, the reduction's faithfulness and the check of the sounding's reach.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include "cpt/sounding.h"
#include "test_util.h"
#include "torva/analysis.h"
#include "torva/input.h"

namespace fs = std::filesystem;

namespace {

std::string golden_input() {
    return torva_test::read_file(fs::path(TORVA_GOLDEN_DIR) / "offshore_pipe_cpt_si" / "job.in");
}

// A fine offshore sounding: n readings down to `bottom`, clay and sand layers with a
// trend and fluctuations of +-15 % over wavelengths of 1.3 and 2.9 m, in kPa.
// A cone reads the soil over a few of its diameters, so its readings change
// smoothly: a layer boundary takes some 0.3 m (a tanh step of 0.1 m scale).
torva::cpt::Sounding fine_sounding(int n, double bottom) {
    torva::cpt::Sounding s;
    for (int i = 1; i <= n; ++i) {
        const double z = bottom * i / n;
        const double scatter = 1.0 + 0.1 * std::sin(2 * std::numbers::pi * z / 1.3) + 0.05 * std::sin(2 * std::numbers::pi * z / 2.9);
        auto step = [z](double top) { return 0.5 * (1 + std::tanh((z - top) / 0.1)); };
        const double sand = 1 - step(7.5) + step(19.5) - step(44.5) + step(57.5);
        const double base = 600.0 + 30.0 * z + sand * (3400.0 + 320.0 * z);
        s.depth.push_back(z);
        s.qc.push_back(base * scatter);
        s.fs.push_back(std::nan(""));
        s.u2.push_back(std::nan(""));
    }
    return s;
}

const torva::MethodResult* method(const torva::Results& r, const std::string& key) {
    for (const auto& m : r.methods)
        if (m.key == key) return &m;
    return nullptr;
}

}  // namespace

// The cone-based capacities of a fine sounding and of its reduced table agree
// within 1 % at every printed penetration below 5 m: 1000 readings at 2 cm
// (the most the table holds) against the same readings reduced to 444 rows
// of 4.5 cm, as a 45 m sounding of 2250 readings is reduced to 1000 rows. The
// reference pile is shortened to 18 m so that the sounding reaches past its tip.
TEST(CptReduction, CapacitiesOfTheReducedTableStayWithinOnePercent) {
    const torva::cpt::Sounding s = fine_sounding(1000, 20.0);
    const auto fine = torva::cpt::to_table(s, 2, 1000);
    const auto reduced = torva::cpt::to_table(s, 2, 444);
    ASSERT_FALSE(fine.reduced);
    ASSERT_TRUE(reduced.reduced);
    EXPECT_NEAR(reduced.bin, 0.045, 1e-9);
    std::string input = golden_input();
    const std::string pile = "0.0 0.0 2000.0 1900.0 200000000.0 60.0 0.0";
    ASSERT_NE(input.find(pile), std::string::npos);
    input.replace(input.find(pile), pile.size(), "0.0 0.0 2000.0 1900.0 200000000.0 18.0 0.0");
    const auto a = torva::run_analysis_text(input, torva::cpt::table_text(fine));
    const auto b = torva::run_analysis_text(input, torva::cpt::table_text(reduced));
    ASSERT_EQ(a.results.result_code, 0) << a.results.stop_message;
    ASSERT_EQ(b.results.result_code, 0) << b.results.stop_message;
    int compared = 0;
    for (const char* key : {"ngi", "icp", "fugro", "uwa"}) {
        const auto* ma = method(a.results, key);
        const auto* mb = method(b.results, key);
        ASSERT_TRUE(ma && mb) << key;
        ASSERT_EQ(ma->rows.size(), mb->rows.size());
        for (std::size_t j = 0; j < ma->rows.size(); ++j) {
            if (ma->rows[j].penetration < 5.0) continue;
            const double x = ma->rows[j].ultimate, y = mb->rows[j].ultimate;
            EXPECT_NEAR(y / x, 1.0, 0.01) << key << " at " << ma->rows[j].penetration << " m";
            ++compared;
        }
    }
    EXPECT_GE(compared, 24);
}

// A 45 m CSV sounding at 2 cm (2250 readings) goes straight into a run: the
// table holds 1000 rows and the note says what was done.
TEST(CptSource, LongCsvSoundingRunsWithANote) {
    std::string csv = "Depth (m),qc (MPa)\n";
    const torva::cpt::Sounding s = fine_sounding(2250, 45.0);
    for (std::size_t i = 0; i < s.depth.size(); ++i) {
        char row[64];
        std::snprintf(row, sizeof row, "%.4f,%.4f\n", s.depth[i], s.qc[i] / 1000);
        csv += row;
    }
    const auto run = torva::run_analysis_text(golden_input(), csv, "job.in", "cpt-a.csv");
    ASSERT_EQ(run.results.result_code, 0) << run.results.stop_message;
    EXPECT_EQ(run.results.cpt.table_depth.size(), 1000u);
    EXPECT_EQ(run.results.cpt.depth.size(), 2250u);
    EXPECT_EQ(run.results.cpt.source, "CSV");
    const auto notes = torva_test::notes_besides_method_warnings(run.results);
    ASSERT_EQ(notes.size(), 1u);
    const std::string& note = notes[0];
    for (const char* part : {"cpt-a.csv", "CSV sounding", "2250 readings read", "2250 kept",
                             "reduced to 1000 rows", "0.0450 m", "readings from 0.02 to 45.00 m", "m and kPa"})
        EXPECT_NE(note.find(part), std::string::npos) << part << " in: " << note;
}

// The same sounding in a GEF file and as the engine's own table gives the same
// analysis: the conversion changes nothing but the form.
TEST(CptSource, GefAndItsTableGiveTheSameCapacities) {
    const std::string gef =
        "#GEFID= 1, 1, 0\n#COLUMNINFO= 1, m, penetration length, 1\n#COLUMNINFO= 2, MPa, cone resistance, 2\n"
        "#EOH=\n1.0 2.0\n10.0 5.0\n20.0 12.0\n40.0 30.0\n70.0 45.0\n";
    const std::string table = "0 5\n1.0 2000\n10.0 5000\n20.0 12000\n40.0 30000\n70.0 45000\n";
    const auto a = torva::run_analysis_text(golden_input(), gef, "job.in", "a.gef");
    const auto b = torva::run_analysis_text(golden_input(), table, "job.in", "a.gef");
    ASSERT_EQ(a.results.result_code, 0) << a.results.stop_message;
    EXPECT_EQ(torva_test::without_clock(a.report), torva_test::without_clock(b.report));
    EXPECT_EQ(a.plot, b.plot);
    EXPECT_EQ(torva_test::notes_besides_method_warnings(b.results).size(), 0u);
    EXPECT_EQ(torva_test::notes_besides_method_warnings(a.results).size(), 1u);
    // Forced as CSV, the GEF file is refused with its place named.
    const auto c = torva::run_analysis_text(golden_input(), gef, "job.in", "a.gef", "csv", "");
    EXPECT_EQ(c.results.result_code, 1);
    EXPECT_NE(c.results.stop_message.find("CPT data file a.gef, line 1"), std::string::npos)
        << c.results.stop_message;
}

// check lists the sounding's reach against the pile tip (19.5 m below ground
// here) plus 1.5 diameters (0.859 m for the 450 mm square's equivalent
// diameter) and warns when it stops short.
TEST(CptSource, CheckWarnsWhenTheSoundingStopsShortOfTheTipZone) {
    torva_test::TempDir tmp;
    const fs::path dir = tmp.path();
    const std::string input = (fs::path(TORVA_EXAMPLES_DIR) / "concrete_square_si" / "job.in").string();
    struct Case {
        double last;
        bool warned;
    } cases[] = {{12.0, true}, {20.3, true}, {20.4, false}, {28.0, false}};
    for (const Case& c : cases) {
        char text[128];
        std::snprintf(text, sizeof text, "Depth (m);qc (MPa)\n1,0;0,8\n%.1f;3,0\n", c.last);
        const fs::path cpt = dir / "short.csv";
        torva_test::write_file(cpt, text);
        const torva::CheckResult r = torva::check_input(input, cpt.string());
        SCOPED_TRACE(c.last);
        EXPECT_TRUE(r.ok);
        EXPECT_NE(r.summary.find("pile tip at 19.50 m, end-bearing zone (1.5 diameters) to 20.36 m"),
                  std::string::npos)
            << r.summary;
        bool warned = false;
        for (const auto& w : r.warnings) warned = warned || w.message.find("stops at") != std::string::npos;
        EXPECT_EQ(warned, c.warned);
    }
}

// A plain table of more rows than the table holds is refused by its count,
// with nothing internal, and the summary shows no rows.
TEST(CptSource, OversizedPlainTableIsRefusedCleanly) {
    torva_test::TempDir tmp;
    const fs::path dir = tmp.path();
    std::string table = "0 2250\n";
    for (int i = 1; i <= 2250; ++i) table += std::to_string(0.02 * i) + " 1000\n";
    const fs::path cpt = dir / "big.cpt";
    torva_test::write_file(cpt, table);
    const std::string input = (fs::path(TORVA_EXAMPLES_DIR) / "concrete_square_si" / "job.in").string();
    const torva::CheckResult r = torva::check_input(input, cpt.string());
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].message.find("NCPT: the value 2250"), std::string::npos) << r.problems[0].message;
    EXPECT_NE(r.summary.find("CPT rows: 0"), std::string::npos) << r.summary;
}

// An input object takes a sounding wherever it takes a CPT data file, and its
// JSON form carries the sounding: a run of the JSON input, its sounding added,
// draws what a run of the sounding file draws (the same readings, friction
// ratio, behaviour type index and table), in both unit systems (the English
// example takes the sounding in ft and psf).
TEST(CptSource, InputJsonCarriesTheSoundingOfItsTable) {
    const std::string si = torva_test::read_file(fs::path(TORVA_EXAMPLES_DIR) / "concrete_square_si" / "job.in");
    const std::string en = torva_test::read_file(fs::path(TORVA_EXAMPLES_DIR) / "steel_pipe_english" / "job.in");
    const std::string gef = torva_test::read_file(fs::path(TORVA_CPT_DATA_DIR) / "sounding.gef");
    for (const std::string& input : {si, en}) {
        torva::Input in;
        std::string error;
        ASSERT_TRUE(torva::read_input(input, gef, in, error, "job.in", "s.gef")) << error;
        ASSERT_TRUE(in.cpt && in.cpt->sounding);
        SCOPED_TRACE(in.NUNIT);
        torva::Input back;
        ASSERT_TRUE(torva::input_from_json(torva::input_to_json(in), back, error)) << error;
        ASSERT_TRUE(back.cpt && back.cpt->sounding);
        EXPECT_EQ(torva::input_to_json(back), torva::input_to_json(in));
        std::string text, cpt;
        ASSERT_TRUE(torva::write_input_text(back, text, error) && torva::write_cpt_text(back, cpt, error)) << error;
        auto from_json = torva::run_analysis_text(text, cpt, "job.in", "s.gef");
        torva::add_sounding(back, from_json.results.cpt);
        const auto direct = torva::run_analysis_text(input, gef, "job.in", "s.gef", "", "");
        ASSERT_EQ(direct.results.result_code, 0) << direct.results.stop_message;
        const torva::CptProfile &a = from_json.results.cpt, &b = direct.results.cpt;
        EXPECT_EQ(a.source, "GEF");
        EXPECT_EQ(a.test, b.test);
        EXPECT_EQ(a.behaviour_index_correlation, b.behaviour_index_correlation);
        for (auto [x, y] : {std::pair{&a.depth, &b.depth}, std::pair{&a.qc, &b.qc},
                            std::pair{&a.sleeve_friction, &b.sleeve_friction}, std::pair{&a.pore_pressure_u2, &b.pore_pressure_u2},
                            std::pair{&a.friction_ratio, &b.friction_ratio}, std::pair{&a.behaviour_index, &b.behaviour_index},
                            std::pair{&a.table_depth, &b.table_depth}, std::pair{&a.table_qc, &b.table_qc}}) {
            ASSERT_EQ(x->size(), y->size());
            ASSERT_FALSE(x->empty());
            for (std::size_t i = 0; i < x->size(); ++i)
                if (std::isnan((*y)[i]))
                    EXPECT_TRUE(std::isnan((*x)[i]));
                else
                    EXPECT_NEAR((*x)[i], (*y)[i], 1e-12 * std::fabs((*y)[i]));
        }
        EXPECT_EQ(torva_test::without_clock(from_json.report), torva_test::without_clock(direct.report));
    }
}

namespace {

// A 2,497-reading sounding at 2 cm down to 49.94 m with sharp layer changes:
// sand, clay, sand, clay as the offshore reference profile has them, each
// boundary between two readings, a linear trend per layer and a zigzag of
// 0.36 m wavelength over it (+-600 kPa in sand, +-80 kPa in clay). Every
// piece is linear between readings, so a table of the readings where the
// slope changes is, row for row of the analysis, the raw sounding itself.
torva::cpt::Sounding layered_sounding() {
    torva::cpt::Sounding s;
    for (int i = 1; i <= 2497; ++i) {
        const double z = 0.02 * i;
        const bool sand = z < 7.51 || (z > 19.51 && z < 44.51);
        const int phase = i % 18;
        const double zigzag = phase <= 9 ? 1.0 - 2.0 * phase / 9 : -1.0 + 2.0 * (phase - 9) / 9;
        const double qc = sand ? 4000.0 + 350.0 * z + 600.0 * zigzag : 600.0 + 30.0 * z + 80.0 * zigzag;
        s.depth.push_back(z);
        s.qc.push_back(qc);
        s.fs.push_back(std::nan(""));
        s.u2.push_back(std::nan(""));
    }
    return s;
}

// The readings where the slope changes, with the first and the last: linear
// interpolation of these rows gives every reading.
torva::cpt::Table corners_of(const torva::cpt::Sounding& s) {
    torva::cpt::Table t;
    const std::size_t n = s.depth.size();
    for (std::size_t i = 0; i < n; ++i) {
        const bool corner = i == 0 || i + 1 == n ||
                            std::fabs(s.qc[i] - 0.5 * (s.qc[i - 1] + s.qc[i + 1])) > 1e-9 * s.qc[i];
        if (!corner) continue;
        t.depth.push_back(s.depth[i]);
        t.qc.push_back(s.qc[i]);
    }
    return t;
}

double interpolate(const torva::cpt::Table& t, double z) {
    std::size_t r = 1;
    while (r + 1 < t.depth.size() && t.depth[r] < z) ++r;
    return t.qc[r] - (t.depth[r] - z) * (t.qc[r] - t.qc[r - 1]) / (t.depth[r] - t.depth[r - 1]);
}

// The rows of a reduced table at the mean depth of the readings each holds,
// the placement tried against the bin centre.
torva::cpt::Table at_mean_depths(const torva::cpt::Sounding& s, int rows) {
    const double z0 = s.depth.front(), width = (s.depth.back() - z0) / rows;
    std::vector<double> sum_z(rows, 0.0), sum_q(rows, 0.0);
    std::vector<int> count(rows, 0);
    for (std::size_t i = 0; i < s.depth.size(); ++i) {
        const int b = std::min(rows - 1, static_cast<int>((s.depth[i] - z0) / width));
        sum_z[b] += s.depth[i];
        sum_q[b] += s.qc[i];
        ++count[b];
    }
    torva::cpt::Table t;
    for (int b = 0; b < rows; ++b)
        if (count[b] > 0) {
            t.depth.push_back(sum_z[b] / count[b]);
            t.qc.push_back(sum_q[b] / count[b]);
        }
    return t;
}

// Relative shifts of a CPT-based method's capacity between two runs: at the
// final tip, and the largest over the printed rows from 1 m down, of the
// capacity and of the end bearing.
struct Shift {
    double tip = 0, row = 0, end_bearing = 0;
};

Shift shift_of(const torva::Results& a, const torva::Results& b, const std::string& key) {
    const auto *ma = method(a, key), *mb = method(b, key);
    if (!ma || !mb || ma->rows.size() != mb->rows.size() || ma->rows.empty()) return {1e9, 1e9, 1e9};
    Shift s;
    for (std::size_t j = 0; j < ma->rows.size(); ++j) {
        if (ma->rows[j].penetration < 1.0) continue;
        s.row = std::max(s.row, std::fabs(mb->rows[j].ultimate / ma->rows[j].ultimate - 1));
        s.end_bearing = std::max(s.end_bearing, std::fabs(mb->rows[j].end_bearing / ma->rows[j].end_bearing - 1));
    }
    s.tip = std::fabs(mb->rows.back().ultimate / ma->rows.back().ultimate - 1);
    return s;
}

}  // namespace

// The reduction measured against the raw readings: the offshore reference
// pile (segments of 0.5 m) driven to 20 m and to 44 m, each 0.5 m above a
// clay-sand or sand-clay boundary (the end-bearing zone across it), on the
// 2,497-reading sounding and on its 1000-row reduced table. The bounds are
// the figures measured (docs/input-format.md), rounded up. Rows at the mean
// depth of their readings instead of the bin centre would be kept only if
// the largest row shift fell by a third without the final tip's growing: it
// does not (at 44 m: 3.59 % to 3.50 %, the tip's 0.159 % to 0.161 %).
TEST(CptReduction, ShiftAgainstTheRawReadingsOfALayeredSounding) {
    const torva::cpt::Sounding s = layered_sounding();
    const torva::cpt::Table raw = corners_of(s);
    ASSERT_LE(raw.depth.size(), 1000u);
    for (std::size_t i = 0; i < s.depth.size(); ++i)
        ASSERT_NEAR(interpolate(raw, s.depth[i]), s.qc[i], 1e-9 * s.qc[i]) << "reading " << i + 1;
    const torva::cpt::Table reduced = torva::cpt::to_table(s, 2, 1000);
    ASSERT_TRUE(reduced.reduced);
    ASSERT_EQ(reduced.depth.size(), 1000u);
    const torva::cpt::Table mean = at_mean_depths(s, 1000);

    struct Case {
        const char* length;
        double tip, row, end_bearing;  // largest over the four methods
    } cases[] = {{"20.0", 0.027, 0.041, 0.078}, {"44.0", 0.0017, 0.036, 0.065}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string input = golden_input();
        const std::string pile = "0.0 0.0 2000.0 1900.0 200000000.0 60.0 0.0";
        ASSERT_NE(input.find(pile), std::string::npos);
        input.replace(input.find(pile), pile.size(), std::string("0.0 0.0 2000.0 1900.0 200000000.0 ") + c.length + " 0.0");
        const auto a = torva::run_analysis_results(input, torva::cpt::table_text(raw));
        const auto b = torva::run_analysis_results(input, torva::cpt::table_text(reduced));
        const auto m = torva::run_analysis_results(input, torva::cpt::table_text(mean));
        ASSERT_EQ(a.result_code, 0) << a.stop_message;
        ASSERT_EQ(b.result_code, 0) << b.stop_message;
        ASSERT_EQ(m.result_code, 0) << m.stop_message;
        Shift most, most_mean;
        for (const char* key : {"ngi", "icp", "fugro", "uwa"}) {
            const Shift d = shift_of(a, b, key), dm = shift_of(a, m, key);
            std::printf("%s m, %-5s: final tip %.3f %%, largest row %.3f %%, end bearing %.3f %% (mean depths: %.3f, "
                        "%.3f, %.3f %%)\n",
                        c.length, key, 100 * d.tip, 100 * d.row, 100 * d.end_bearing, 100 * dm.tip, 100 * dm.row,
                        100 * dm.end_bearing);
            most = {std::max(most.tip, d.tip), std::max(most.row, d.row), std::max(most.end_bearing, d.end_bearing)};
            most_mean = {std::max(most_mean.tip, dm.tip), std::max(most_mean.row, dm.row), 0};
        }
        EXPECT_LE(most.tip, c.tip);
        EXPECT_LE(most.row, c.row);
        EXPECT_LE(most.end_bearing, c.end_bearing);
        EXPECT_GT(most.row, 0.005);  // the sharp changes do show
        // The rule for the mean-depth placement, measured: not met.
        EXPECT_FALSE(most_mean.row <= most.row * 2 / 3 && most_mean.tip <= most.tip);
    }
}
