// Damaged and extreme inputs, end to end through the exported entry point:
// each gets its result code and a message naming what is wrong, leaves the
// report and plot file closed and never changes an input file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "bad_input_catalogue.h"
#include "torva/analysis.h"
#include "test_util.h"
#include "torva/analysis.h"

extern "C" int32_t ITORVA(int32_t mode);

namespace fs = std::filesystem;
using torva_catalogue::Case;
using torva_catalogue::File;
using torva_test::read_file;
using torva_test::write_file;

namespace {

// Whether this process still holds a descriptor open on the file.
bool held_open(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists("/proc/self/fd") || !fs::exists(file)) return false;
    const fs::path target = fs::canonical(file, ec);
    for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code el;
        const fs::path p = fs::read_symlink(e.path(), el);
        if (!el && p == target) return true;
    }
    return false;
}

class BadInputCatalogue : public testing::TestWithParam<Case> {};

TEST_P(BadInputCatalogue, ResultMessageClosedFilesUnchangedInputs) {
    const Case& c = GetParam();
    const fs::path src = fs::path(TORVA_EXAMPLES_DIR) / c.example;
    torva_test::TempDir dir;
    const std::string names = torva_catalogue::apply_edits(read_file(src / "names.dat"), File::NAMES, c.edits);
    const std::string input = torva_catalogue::apply_edits(read_file(src / "job.in"), File::INPUT, c.edits);
    const std::string cpt = torva_catalogue::apply_edits(read_file(src / "job.cpt"), File::CPT, c.edits);
    write_file("names.dat", names);
    write_file("job.in", input);
    write_file("job.cpt", cpt);

    std::ostringstream out;
    auto* old = std::cout.rdbuf(out.rdbuf());
    testing::internal::CaptureStderr();
    const int32_t result = ITORVA(2);
    const std::string err = testing::internal::GetCapturedStderr();
    std::cout.rdbuf(old);

    EXPECT_EQ(result, c.result) << err;
    if (result != 0) {
        EXPECT_NE(err.find("torva: "), std::string::npos) << "a failed run must say why on stderr";
    }
    for (const auto& w : c.words) EXPECT_NE(err.find(w), std::string::npos) << "'" << w << "' not in: " << err;
    if (c.report_word) {
        EXPECT_NE(read_file("job.out").find(c.report_word), std::string::npos) << c.report_word;
    }
    if (c.result == 0) {
        const std::string report = read_file("job.out");
        EXPECT_NE(report.find("LOAD VERSUS SETTLEMENT CURVE"), std::string::npos);
        for (const char* bad : {"NaN", "nan", "Inf", "ERROR"}) EXPECT_EQ(report.find(bad), std::string::npos) << bad;
    }
    EXPECT_FALSE(held_open("job.out"));
    EXPECT_FALSE(held_open("job.plt"));
    EXPECT_EQ(read_file("names.dat"), names);
    EXPECT_EQ(read_file("job.in"), input);
    EXPECT_EQ(read_file("job.cpt"), cpt);
}

// A stop caused by a value of the input data file names its place as fields,
// in the results and in their JSON, agreeing with the message.
TEST_P(BadInputCatalogue, ResultsNameTheRecordAndItemOfTheStop) {
    const Case& c = GetParam();
    if (c.result == 0 || c.words.size() < 2 || c.words[0].rfind("record ", 0) != 0) GTEST_SKIP();
    const fs::path src = fs::path(TORVA_EXAMPLES_DIR) / c.example;
    const std::string input = torva_catalogue::apply_edits(read_file(src / "job.in"), File::INPUT, c.edits);
    const std::string cpt = torva_catalogue::apply_edits(read_file(src / "job.cpt"), File::CPT, c.edits);
    const torva::Results r = torva::run_analysis_text(input, cpt, "job.in", "job.cpt").results;
    ASSERT_EQ(r.result_code, 1);
    EXPECT_EQ(r.stop_file, "input data file job.in");
    EXPECT_EQ(r.stop_record, c.words[0]);
    if (c.words[1].find(' ') == std::string::npos) {
        EXPECT_EQ(r.stop_item, c.words[1]);
    }
    EXPECT_EQ(r.stop_message.rfind(r.stop_file + ", " + r.stop_record + ", item " + r.stop_item + ": ", 0), 0u)
        << r.stop_message;
    const auto doc = nlohmann::json::parse(torva::results_json(r));
    EXPECT_EQ(doc.at("stop_file"), r.stop_file);
    EXPECT_EQ(doc.at("stop_record"), r.stop_record);
    EXPECT_EQ(doc.at("stop_item"), r.stop_item);
}

// `torva check` refuses exactly what the run refuses, with the run's message:
// every case that edits only the data files is checked and run side by side.
class CheckAgreesWithRun : public testing::TestWithParam<Case> {};

TEST_P(CheckAgreesWithRun, SameVerdictAndMessage) {
    const Case& c = GetParam();
    for (const auto& e : c.edits)
        if (e.file == File::NAMES) GTEST_SKIP() << "names.dat is not read by the check";
    const fs::path src = fs::path(TORVA_EXAMPLES_DIR) / c.example;
    torva_test::TempDir dir;
    write_file("names.dat", read_file(src / "names.dat"));
    write_file("job.in", torva_catalogue::apply_edits(read_file(src / "job.in"), File::INPUT, c.edits));
    write_file("job.cpt", torva_catalogue::apply_edits(read_file(src / "job.cpt"), File::CPT, c.edits));

    const torva::CheckResult check = torva::check_input("job.in", "job.cpt");
    std::ostringstream out;
    auto* old = std::cout.rdbuf(out.rdbuf());
    testing::internal::CaptureStderr();
    const int32_t result = ITORVA(2);
    const std::string err = testing::internal::GetCapturedStderr();
    std::cout.rdbuf(old);

    // A result beyond the range of numbers, or beyond its report field, is
    // found only by computing it.
    if (err.find("is not a finite number") != std::string::npos || err.find("cannot show") != std::string::npos)
        GTEST_SKIP() << "a stop of the computation";
    EXPECT_EQ(check.ok, result == 0) << err << (check.problems.empty() ? "" : check.problems[0].message);
    if (result != 0) {
        ASSERT_FALSE(check.problems.empty());
        // The run stops on the first refusal: the check's first problem, word for word.
        EXPECT_NE(err.find("torva: " + check.problems[0].message + "\n"), std::string::npos)
            << "check: " << check.problems[0].message << "\nrun: " << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CheckAgreesWithRun, testing::ValuesIn(torva_catalogue::catalogue()),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Catalogue, BadInputCatalogue, testing::ValuesIn(torva_catalogue::catalogue()),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The edit helper builds what the catalogue says it builds.
TEST(CatalogueEdit, ReplacesOneItemOrAWholeLine) {
    const std::string text = "a b c\n1 2\n";
    EXPECT_EQ(torva_catalogue::apply_edits(text, File::INPUT, {{File::INPUT, 1, 2, "X"}}), "a X c\n1 2\n");
    EXPECT_EQ(torva_catalogue::apply_edits(text, File::INPUT, {{File::INPUT, 2, 0, "y\nz"}}), "a b c\ny\nz\n");
    EXPECT_EQ(torva_catalogue::apply_edits(text, File::CPT, {{File::INPUT, 1, 1, "X"}}), text);
}

}  // namespace
