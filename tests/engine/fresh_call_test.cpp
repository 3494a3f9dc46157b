// Two different analyses through the exported entry point in one process, in
// either order, write the same files as each run alone: nothing of one call
// carries into the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

#include "engine/run.h"
#include "model/state.h"
#include "test_util.h"

extern "C" int32_t ITORVA(int32_t mode);

namespace fs = std::filesystem;
using torva_test::read_file;

namespace {

struct Files {
    int result = -1;
    std::string report, plot;
};

// The report head carries the working directory and the time of the run.
std::string without_head(const std::string& report) {
    const auto p = report.find("* INPUT INFORMATION *");
    return p == std::string::npos ? report : report.substr(p);
}

Files run_entry(const char* folder) {
    const fs::path src = fs::path(TORVA_GOLDEN_DIR) / folder;
    torva_test::TempDir dir;
    for (const char* f : {"names.dat", "job.in", "job.cpt"}) fs::copy_file(src / f, dir.path() / f);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Files out;
    out.result = ITORVA(2);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    out.report = without_head(read_file("job.out"));
    out.plot = read_file("job.plt");
    return out;
}

TEST(FreshCall, TwoAnalysesInOneProcessMatchEachAloneInEitherOrder) {
    TORVA_SKIP_WITHOUT_REFERENCE();
    const char* a = "concrete_square_clay_si";
    const char* b = "pipe_open_layered_en";
    for (const auto& [first, second] : {std::pair{a, b}, std::pair{b, a}}) {
        const Files one = run_entry(first);
        const Files two = run_entry(second);
        // Each alone: the reference analyses, which a fresh process writes.
        for (const auto& [name, files] : {std::pair{first, one}, std::pair{second, two}}) {
            const fs::path ref = fs::path(TORVA_GOLDEN_DIR) / name;
            EXPECT_EQ(files.result, 0) << name;
            EXPECT_EQ(files.plot, read_file(ref / "job.plt")) << name << " after " << (name == first ? "nothing" : first);
            EXPECT_EQ(files.report, without_head(read_file(ref / "job.out")))
                << name << " after " << (name == first ? "nothing" : first);
        }
    }
}

// A caller that keeps one state for its analyses (MAIN_RUN on the same state
// again): the second run prepares its profile and carries its values afresh,
// so it writes the reference files as the first does.
TEST(FreshCall, OneStateRunTwiceWritesTheReferenceBothTimes) {
    TORVA_SKIP_WITHOUT_REFERENCE();
    for (const char* name : {"concrete_square_clay_si", "pipe_open_layered_en", "offshore_pipe_cpt_si"}) {
        const fs::path ref = fs::path(TORVA_GOLDEN_DIR) / name;
        torva_test::TempDir dir;
        for (const char* f : {"names.dat", "job.in", "job.cpt"}) fs::copy_file(ref / f, dir.path() / f);
        auto st = torva_test::fresh_state();
        std::ostringstream console, errors;
        st->CONSOLE = &console;
        st->ERRORS = &errors;
        for (int run = 1; run <= 2; ++run) {
            ASSERT_EQ(torva::MAIN_RUN(*st), 0) << name << " run " << run;
            EXPECT_EQ(read_file("job.plt"), read_file(ref / "job.plt")) << name << " run " << run;
            EXPECT_EQ(without_head(read_file("job.out")), without_head(read_file(ref / "job.out")))
                << name << " run " << run;
        }
    }
}

}  // namespace
