// Values inside their allowed ranges that are almost surely a unit slip or a
// wrong item: a warning naming record and item, in check and in the run's
// notes, and the run goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"
#include "torva/analysis.h"

namespace {

using torva_test::golden;
using torva_test::replaced;

// True when any note of the run contains `where` as a substring.
bool has_note(const torva::Results& r, const std::string& where) {
    for (const auto& n : r.notes)
        if (n.find(where) != std::string::npos) return true;
    return false;
}

TEST(Plausibility, EachSlipIsNamedByRecordAndItemAndTheRunGoesOn) {
    const std::string pipe = golden("pipe_open_layered_en");
    // The leading newline ties the match to the start of a line, so only that whole sand record is
    // replaced.
    const std::string sand1 = "\n0.0 1.0 0.8 115.0 30.0 20.0\n0.0 0.0 0.0 10.0 0.0 0.0 0.0";
    const struct {
        const char* what;
        std::string from, to;
        const char* where;
    } cases[] = {
        {"modulus typed in ksi", "24.0 23.0 29000000.0", "24.0 23.0 29000.0", "record 5, item EPILE"},
        {"wall thickness as inside diameter", "24.0 23.0 29000000.0", "24.0 0.5 29000000.0", "record 5, item ID"},
        {"unit weight in kN/m3", sand1, "\n0.0 1.0 0.8 18.0 30.0 20.0\n0.0 0.0 0.0 10.0 0.0 0.0 0.0",
         "record 10a of soil point 1, item SOIL(1, 3)"},
        {"undrained strength in ksf", "\n0.0 0.0 800.0 400.0 2.0", "\n0.0 0.0 0.8 0.4 2.0",
         "record 10b of soil point 5, item SOIL(5, 8)"},
        {"cone resistance in tsf", sand1, "\n0.0 1.0 0.8 115.0 30.0 20.0\n0.0 0.0 0.0 10.0 0.0 0.0 40.0",
         "record 10b of soil point 1, item SOIL(1, 12)"},
        {"cone-based method without cone resistance", "0.0 0.5 1 0.0 4 0 0\n1 1 1 1 0 0 0 0 0",
         "0.0 0.5 1 0.0 4 1 0\n1 1 1 1 0 0 1 0 0", "record 8, item METHOD_ON(7)"},
    };
    // The reference input itself is plausible.
    const torva::TextRun base = torva::run_analysis_text(pipe, "");
    // The unchanged input must run and raise no note beyond the method warnings, so a note found
    // below comes from the single replaced value.
    ASSERT_EQ(base.results.result_code, 0);
    EXPECT_TRUE(torva_test::notes_besides_method_warnings(base.results).empty());
    for (const auto& c : cases) {
        const torva::TextRun run = torva::run_analysis_text(replaced(pipe, c.from, c.to), "");
        EXPECT_EQ(run.results.result_code, 0) << c.what << ": " << run.results.stop_message;
        // The note is prefixed with "input.in, ", the name the text run gives its input, then the
        // record and item.
        EXPECT_TRUE(has_note(run.results, std::string("input.in, ") + c.where)) << c.what;
    }
}

// Soil column 12 at a depth the CPT table covers wins over the table: said
// by check and by the run.
TEST(Plausibility, ConeResistanceGivenTwiceSaysWhichIsUsed) {
    // Soil point 1 at 81.3 gets a cone resistance of 5000 in column 12 at a depth the CPT table
    // also covers.
    const std::string in = replaced(golden("offshore_pipe_cpt_si"),
                                    "\n81.3 4800.0 0.0 15.0 0.0 0.0 0.0 10.0 2000.0",
                                    "\n81.3 4800.0 0.0 15.0 0.0 0.0 5000.0 10.0 2000.0");
    const std::string cpt = golden("offshore_pipe_cpt_si", "job.cpt");
    const torva::TextRun run = torva::run_analysis_text(in, cpt);
    EXPECT_EQ(run.results.result_code, 0);
    EXPECT_TRUE(has_note(run.results, "record 10b of soil point 1, item SOIL(1, 12)"));
    EXPECT_TRUE(has_note(run.results, "soil column 12 is used"));

    // check_input reads files, so the same input and CPT text are written to a temporary directory
    // first.
    torva_test::TempDir dir;
    torva_test::write_file(dir.path() / "job.in", in);
    torva_test::write_file(dir.path() / "job.cpt", cpt);
    const torva::CheckResult c = torva::check_input((dir.path() / "job.in").string(), (dir.path() / "job.cpt").string());
    EXPECT_TRUE(c.ok);
    std::vector<torva::Problem> input_warnings;
    // Warnings tied to a method are skipped; only those about the input itself are counted.
    for (const auto& w : c.warnings)
        if (w.method.empty()) input_warnings.push_back(w);
    // Exactly one input warning is expected: the doubled cone resistance, with nothing else raised
    // by the change.
    ASSERT_EQ(input_warnings.size(), 1u);
    EXPECT_EQ(input_warnings[0].record, "record 10b of soil point 1");
    EXPECT_EQ(input_warnings[0].item, "SOIL(1, 12)");
}

}  // namespace
