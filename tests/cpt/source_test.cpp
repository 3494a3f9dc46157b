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
