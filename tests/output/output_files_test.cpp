// The guard and writer every output goes through: what is refused, and that a
// file is put in place whole or not at all, never replacing a pipe or device.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "test_util.h"
#include "torva/analysis.h"
#include "torva/output_files.h"

namespace fs = std::filesystem;
using torva_test::read_file;
using torva_test::write_file;

namespace {

// The names in the current folder.
std::vector<std::string> folder() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct GuardCase {
    const char* output;
    const char* refusal;  // a part of the refusal; empty: accepted
    bool posix_only;
};

TEST(OutputGuard, RefusesInputsControlFileOtherOutputsAndDirectories) {
    torva_test::TempDir dir;
    write_file("job.in", "input");
    write_file("job.cpt", "cpt");
    write_file("names.dat", "control");
    fs::create_directory("sub");
    const std::string absolute_input = (dir.path() / "job.in").string();
#ifndef _WIN32
    fs::create_symlink("job.in", "link.in");
    fs::create_hard_link("job.cpt", "hard.cpt");
    fs::create_directory_symlink("sub", "subl");
    const bool have_proc = fs::exists("/proc/self/cwd/job.in");
#endif
    const GuardCase cases[] = {
        {"job.in", "is the input data file", false},
        {"sub/../job.in", "is the input data file", false},
        {"./sub/./../job.cpt", "is the CPT data file", false},
        {absolute_input.c_str(), "is the input data file", false},
        {"link.in", "is the input data file", true},
        {"hard.cpt", "is the CPT data file", true},
        {"subl/../job.in", "is the input data file", true},
        {"names.dat", "control file names.dat", false},
        {"sub/names.dat", "control file names.dat", false},
        {"job.out", "the report file and the JSON file are both", false},
        {"sub/../job.out", "are both", false},
        {"sub", "is a directory", false},
        {".", "is a directory", false},
        {"job.json", "", false},
        {"sub/job.json", "", false},
        {"/dev/null", "", true},  // a device twice (with the plot below): nothing on it can be lost
    };
    for (const GuardCase& c : cases) {
#ifdef _WIN32
        if (c.posix_only) continue;
#endif
        torva::RunFiles run;
        run.add_input("the input data file", "job.in");
        run.add_input("the CPT data file", "job.cpt");
        ASSERT_EQ(run.claim_output("report file", "job.out"), "");
        ASSERT_EQ(run.claim_output("plot data file", "/dev/null").empty(), true);
        const std::string refusal = run.claim_output("JSON file", c.output);
        if (*c.refusal == 0) {
            EXPECT_EQ(refusal, "") << c.output;
        } else {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.output << ": " << refusal;
            EXPECT_NE(refusal.find(std::string("'") + c.output + "'"), std::string::npos)
                << "the refusal names the file as given: " << refusal;
        }
    }
#ifndef _WIN32
    if (have_proc) {
        torva::RunFiles run;
        run.add_input("the input data file", "job.in");
        EXPECT_NE(run.claim_output("JSON file", "/proc/self/cwd/job.in").find("is the input data file"),
                  std::string::npos);
    }
#endif
    // A refused name is not recorded: the next output may still use another name.
    torva::RunFiles run;
    run.add_input("the input data file", "job.in");
    EXPECT_NE(run.claim_output("JSON file", "job.in"), "");
    EXPECT_EQ(run.claim_output("HTML report", "job.html"), "");
    EXPECT_EQ(read_file("job.in"), "input");
}

// Numbered files claimed as one pattern: an input is refused exactly when it
// is one of the names the pattern can give (case0 .. case2, .out or .plt, in
// that folder, any spelling), and a later output that is one of them too.
TEST(OutputGuard, NumberedFilesAreClaimedAsOnePattern) {
    torva_test::TempDir dir;
    fs::create_directory("cases");
    struct Row {
        const char* input;
        bool refused;
    };
    const Row rows[] = {
        {"cases/case2.plt", true}, {"cases/../cases/case0.out", true}, {"cases/case3.out", false},
        {"cases/case01.out", false}, {"cases/case1.csv", false},         {"case1.out", false},
        {"cases/xcase1.out", false},
    };
    for (const Row& r : rows) {
        write_file(r.input, "input");
        torva::RunFiles run;
        run.add_input("the CPT data file", r.input);
        const std::string refusal = run.claim_numbered("kept case files", "cases", "case", {".out", ".plt"}, 3);
        EXPECT_EQ(!refusal.empty(), r.refused) << r.input << ": " << refusal;
        if (r.refused) {
            EXPECT_NE(refusal.find("the CPT data file '" + std::string(r.input) + "'"), std::string::npos);
        }
        fs::remove(r.input);
    }
    torva::RunFiles run;
    ASSERT_EQ(run.claim_numbered("kept case files", "cases", "case", {".out", ".plt"}, 3), "");
    EXPECT_NE(run.claim_output("JSON file", "./cases/case1.out").find("are both"), std::string::npos);
    EXPECT_EQ(run.claim_output("JSON file", "cases/case1.json"), "");
    write_file("plain", "a file");
    EXPECT_NE(run.claim_numbered("kept case files", "plain", "case", {".out"}, 3).find("not a directory"),
              std::string::npos);
}

TEST(OutputFile, ReplacesAFileOnlyWhenCommittedAndKeepsItsPermissions) {
    torva_test::TempDir dir;
    write_file("out.txt", "old");
#ifndef _WIN32
    fs::permissions("out.txt", fs::perms(0640));
#endif
    torva::OutputFile out("JSON file", "out.txt");
    std::string error;
    ASSERT_TRUE(out.write("new text", error)) << error;
    EXPECT_EQ(read_file("out.txt"), "old") << "the final name holds the old file until commit";
    EXPECT_EQ(folder().size(), 2u) << "the new text waits under a temporary name beside it";
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(read_file("out.txt"), "new text");
    EXPECT_EQ(folder(), std::vector<std::string>{"out.txt"});
#ifndef _WIN32
    EXPECT_EQ(fs::status("out.txt").permissions() & fs::perms::all, fs::perms(0640));
#endif
}

TEST(OutputFile, AFailureOrAnAbandonedOutputLeavesTheFinalNameAndNoTemporary) {
    torva_test::TempDir dir;
    write_file("out.txt", "old");
    {
        torva::OutputFile out("JSON file", "out.txt");
        std::string error;
        ASSERT_TRUE(out.write("new", error));
    }  // never committed
    EXPECT_EQ(read_file("out.txt"), "old");
    EXPECT_EQ(folder(), std::vector<std::string>{"out.txt"});

    // Several outputs together: one that cannot be written puts none in place.
    const std::string first = "first", second = "second";
    std::string error;
    EXPECT_FALSE(torva::write_outputs(
        {{"CSV file", "out.txt", first}, {"CSV file", "missing/folder/x.csv", second}}, error));
    EXPECT_NE(error.find("'missing/folder/x.csv'"), std::string::npos) << error;
    EXPECT_EQ(error.find(".tmp-"), std::string::npos) << "the message names the user's file: " << error;
    EXPECT_EQ(read_file("out.txt"), "old");
    EXPECT_EQ(folder(), std::vector<std::string>{"out.txt"});
}

#ifndef _WIN32
TEST(OutputFile, PipesDevicesAndLinksAreWrittenNeverReplaced) {
    torva_test::TempDir dir;
    std::string error;

    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    std::string received;
    std::thread reader([&] { received = read_file("pipe"); });
    torva::OutputFile to_pipe("JSON file", "pipe");
    const bool written = to_pipe.write("through the pipe", error) && to_pipe.commit(error);
    reader.join();
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status("pipe")));

    write_file("real.txt", "old");
    fs::create_symlink("real.txt", "link.txt");
    torva::OutputFile to_link("report file", "link.txt");
    ASSERT_TRUE(to_link.write("new", error) && to_link.commit(error)) << error;
    EXPECT_TRUE(fs::is_symlink("link.txt")) << "the link stays a link";
    EXPECT_EQ(read_file("real.txt"), "new") << "the file it names is replaced";

    fs::create_directory("folder");
    torva::OutputFile to_folder("HTML report", "folder");
    EXPECT_FALSE(to_folder.write("x", error));
    EXPECT_NE(error.find("'folder' is a directory"), std::string::npos) << error;

    // A device node outside /dev (only where this process may make one).
    if (mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0) {
        torva::OutputFile to_device("JSON file", "null");
        EXPECT_TRUE(to_device.write("gone", error) && to_device.commit(error)) << error;
        EXPECT_TRUE(fs::is_character_file(fs::symlink_status("null"))) << "the device node is not replaced";
    }
    for (const auto& name : folder()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}
#endif

#ifndef _WIN32
// A block device under /dev, or empty when there is none.
std::string some_block_device() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/dev", ec))
        if (fs::is_block_file(fs::symlink_status(e.path(), ec))) return e.path().string();
    return {};
}

// Nothing is written to a disk or a kernel setting: under /proc only the
// program's own descriptors, under /dev only character devices, pipes and
// those descriptors, and a block device nowhere. The names are only claimed:
// no case opens anything.
TEST(OutputGuard, NoDiskAndNoKernelSetting) {
    torva_test::TempDir dir;
    const std::string disk = some_block_device();
    if (!disk.empty()) fs::create_symlink(disk, "disk");
    const bool own_block = mknod("blk", S_IFBLK | 0600, makedev(7, 0)) == 0;
    const std::string other_process = "/proc/" + std::to_string(getppid()) + "/fd/1";
    struct Row {
        std::string output, refusal;
        bool when = true;
    };
    const Row rows[] = {
        {"/dev/null", ""},
        {"/dev/stderr", ""},
        {"/proc/self/fd/2", ""},
        {"/proc/" + std::to_string(getpid()) + "/fd/2", ""},
        {"/proc/sys/kernel/hostname", "only this program's own descriptors"},
        {"/proc/self/oom_score_adj", "only this program's own descriptors"},
        {other_process, "only this program's own descriptors"},
        {"/dev/torva-new.json", "under /dev only character devices, pipes"},
        {"/dev/shm", "is a directory"},
        {disk, "block device", !disk.empty()},
        {"disk", "block device", !disk.empty()},
        {"blk", "block device", own_block},
    };
    for (const Row& r : rows) {
        if (!r.when) continue;
        torva::RunFiles run;
        const std::string refusal = run.claim_output("JSON file", r.output);
        if (r.refusal.empty()) {
            EXPECT_EQ(refusal, "") << r.output;
        } else {
            EXPECT_NE(refusal.find(r.refusal), std::string::npos) << r.output << ": " << refusal;
            EXPECT_NE(refusal.find("'" + r.output + "'"), std::string::npos) << refusal;
        }
    }
}

// A descriptor named as a file is judged as what it leads to: a regular file
// there is the user's redirection, written through the descriptor in its mode
// (appended after `>>`), and still never an input; a descriptor open for
// reading only is refused.
TEST(OutputFile, DescriptorsAreWrittenThroughAndJudgedAsWhatTheyLeadTo) {
    torva_test::TempDir dir;
    write_file("job.in", "input");
    write_file("log.txt", "before ");
    const int append = ::open("log.txt", O_WRONLY | O_APPEND);
    const int into_input = ::open("job.in", O_WRONLY);
    const int reading = ::open("log.txt", O_RDONLY);
    ASSERT_GE(append, 0);
    ASSERT_GE(into_input, 0);
    ASSERT_GE(reading, 0);
    std::string error;
    torva::OutputFile out("JSON file", "/dev/fd/" + std::to_string(append));
    EXPECT_TRUE(out.write("after", error) && out.commit(error)) << error;
    EXPECT_EQ(read_file("log.txt"), "before after");

    torva::RunFiles run;
    run.add_input("the input data file", "job.in");
    EXPECT_NE(run.claim_output("JSON file", "/proc/self/fd/" + std::to_string(into_input)).find("is the input data file"),
              std::string::npos);
    const std::string refusal = run.claim_output("JSON file", "/dev/fd/" + std::to_string(reading));
    EXPECT_NE(refusal.find("open for reading only"), std::string::npos) << refusal;
    for (int fd : {append, into_input, reading}) ::close(fd);
    EXPECT_EQ(read_file("job.in"), "input");
}

// A program being stopped removes the temporaries of its unfinished outputs,
// whatever made them, and makes no new one; the final names keep what they
// held. (In a child process: the stop is for the whole process.)
TEST(OutputFile, AStoppedProgramLeavesNoTemporary) {
    torva_test::TempDir dir;
    write_file("kept.json", "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        torva::OutputFile a("JSON file", "kept.json"), b("CSV file", "new.csv");
        const bool written = a.write("new", error) && b.write("new", error);
        const bool two = folder().size() == 3;  // kept.json and the two temporaries
        torva::remove_temporaries();
        torva::OutputFile c("HTML report", "late.html");
        const bool refused = !c.open(error) && error.find("being stopped") != std::string::npos;
        _exit(written && two && refused ? 0 : 1);  // as a stopped program ends: no destructor runs
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(folder(), std::vector<std::string>{"kept.json"});
    EXPECT_EQ(read_file("kept.json"), "old");
}

// A file its owner made read-only is refused by its permission bits, also
// when the run has the rights of root, and is left as it was.
TEST(OutputFile, AReadOnlyFileIsRefusedAlsoForRoot) {
    torva_test::TempDir dir;
    write_file("kept.json", "kept");
    fs::permissions("kept.json", fs::perms(0444));
    torva::RunFiles run;
    EXPECT_NE(run.claim_output("JSON file", "kept.json").find("'kept.json' is read-only"), std::string::npos)
        << "refused before any work is done";
    torva::OutputFile out("JSON file", "kept.json");
    std::string error;
    EXPECT_FALSE(out.write("replaced", error) && out.commit(error));
    EXPECT_NE(error.find("'kept.json'"), std::string::npos) << error;
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(read_file("kept.json"), "kept");
    EXPECT_EQ(folder(), std::vector<std::string>{"kept.json"});
}
#endif

// Two analyses writing one report and plot file at the same time leave the
// files of one of them, each whole: never a mix of the two.
TEST(ReportAndPlotFile, ConcurrentRunsOnOneReportLeaveOneRunsFilesWhole) {
    torva_test::TempDir dir;
    const fs::path ex = TORVA_EXAMPLES_DIR;
    fs::copy_file(ex / "steel_pipe_english" / "job.in", "en.in");
    fs::copy_file(ex / "steel_pipe_english" / "job.cpt", "en.cpt");
    fs::copy_file(ex / "concrete_square_si" / "job.in", "si.in");
    fs::copy_file(ex / "concrete_square_si" / "job.cpt", "si.cpt");
    for (int round = 0; round < 12; ++round) {
        torva::TextRun en, si;
        std::thread a([&] { en = torva::run_analysis_files({"en.in", "en.cpt", "same.out", "same.plt", "", ""}); });
        std::thread b([&] { si = torva::run_analysis_files({"si.in", "si.cpt", "same.out", "same.plt", "", ""}); });
        a.join();
        b.join();
        ASSERT_EQ(en.results.result_code, 0);
        ASSERT_EQ(si.results.result_code, 0);
        ASSERT_NE(en.report, si.report);
        const std::string report = read_file("same.out"), plot = read_file("same.plt");
        EXPECT_TRUE(report == en.report || report == si.report) << "round " << round << ": a torn report";
        EXPECT_TRUE(plot == en.plot || plot == si.plot)
            << "round " << round << ": a torn plot data file";
    }
    for (const auto& name : folder()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

#ifndef _WIN32
// A run killed at any moment leaves the report of before the run or a whole
// new one under the final name, never a truncated one.
TEST(ReportAndPlotFile, AKilledRunLeavesTheOldReportOrAWholeNewOne) {
    torva_test::TempDir dir;
    const fs::path ex = TORVA_EXAMPLES_DIR;
    fs::copy_file(ex / "steel_pipe_english" / "job.in", "job.in");
    fs::copy_file(ex / "steel_pipe_english" / "job.cpt", "job.cpt");
    const torva::TextRun whole = torva::run_analysis_files({"job.in", "job.cpt", "job.out", "job.plt", "", ""});
    ASSERT_EQ(whole.results.result_code, 0);
    const std::string tail = whole.report.substr(whole.report.size() - 300);
    for (int round = 0; round < 6; ++round) {
        write_file("job.out", "the report of before");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) torva::run_analysis_files({"job.in", "job.cpt", "job.out", "job.plt", "", ""});
        }
        usleep(static_cast<useconds_t>(20000 + 7000 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string report = read_file("job.out");
        const bool old = report == "the report of before";
        const bool complete = report.size() == whole.report.size() &&
                              report.compare(report.size() - tail.size(), tail.size(), tail) == 0;
        EXPECT_TRUE(old || complete) << "round " << round << ": " << report.size() << " bytes of "
                                     << whole.report.size();
    }
}
#endif

}  // namespace
