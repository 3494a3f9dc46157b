// The entry point, the control file and the file set.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/run.h"
#include "test_util.h"

#include "torva.h"

using namespace torva;
using torva_test::read_file;
using torva_test::TempDir;
using torva_test::write_file;

namespace {

// A small clay profile that every step can analyse.
const char* kInput =
    "SMALL CLAY TEST\n"
    "TEST\n"
    "T-1\n"
    "1 5 2 1\n"
    "0.0 0.0 12.0 0.0 4000000.0 20.0 0.0\n"
    "0.0 0.0 0.0\n"
    "0.0 1.0 3 0.0 4 0 0\n"
    "0 0 0 1 0 0 0 0 0\n"
    "40.0 0.0\n"
    "0.0 2.0 1.0 110.0 0.0 0.0\n"
    "0.0 0.0 1000.0 500.0 1.0 20.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0\n"
    "40.0 2.0 1.0 110.0 0.0 0.0\n"
    "0.0 0.0 1000.0 500.0 1.0 20.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0\n"
    "0\n"
    "0 1.0\n"
    "0 0 0\n"
    "0 0\n"
    "0 0.0\n";

// Writes the control file with the given text, and beside it the shared input as job.in and a CPT
// file holding only "1 0". Each control file passed in must name job.in and job.cpt for the run to
// pick these up. All three names are relative, so the files go to the current directory.
void write_job(const std::string& names) {
    write_file("names.dat", names);
    write_file("job.in", kInput);
    write_file("job.cpt", "1 0\n");
}

// Counts only the top-level entries of the current directory; the iterator never yields "." or
// "..". Tests use it to show that a refused run created no file at all, so it must be called
// inside a fresh TempDir.
std::size_t files_in_cwd() {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(".")) ++n;
    return n;
}

}  // namespace

// ITORVA is expected to accept only mode 2. For each other mode tried, it must return 1 and
// mention "mode" on stderr before it touches the file set.
TEST(Entry, WrongModeReturnsOneAndTouchesNoFile) {
    TempDir dir;
    for (int mode : {0, 1, 3, -2}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ITORVA(mode), 1) << mode;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("mode"), std::string::npos) << mode;
    }
    // Zero entries means not even a report file was opened for the refused modes.
    EXPECT_EQ(files_in_cwd(), 0u);
}

// With no names.dat at all, ITORVA(2) stops with result 1, names the file on stderr and leaves the
// directory empty.
TEST(Entry, MissingControlFileStopsWithMessage) {
    TempDir dir;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ITORVA(2), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("names.dat"), std::string::npos) << err;
    EXPECT_EQ(files_in_cwd(), 0u);
}

// A folder or a UTF-16 file where names.dat is expected: a message saying so,
// and a UTF-8 byte-order mark before its first line is no part of the label.
TEST(Entry, ControlFileThatIsAFolderOrUtf16IsNamedAndAByteOrderMarkSkipped) {
    {
        TempDir dir;
        // A directory with the control file's name must be reported as a folder, not as a missing
        // or unreadable file.
        std::filesystem::create_directory("names.dat");
        testing::internal::CaptureStderr();
        EXPECT_EQ(ITORVA(2), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("names.dat' is a folder"), std::string::npos) << err;
    }
    {
        TempDir dir;
        // The explicit length of 10 keeps the embedded zero bytes, which the std::string
        // constructor from a plain literal would stop at.
        write_file("names.dat", std::string("\xFF\xFE" "2\0.\0" "0\0\n\0", 10));
        testing::internal::CaptureStderr();
        EXPECT_EQ(ITORVA(2), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("names.dat, line 1: the file is written in UTF-16"), std::string::npos) << err;
    }
    TempDir dir;
    write_job("\xEF\xBB\xBF" "2.0\na\nb\n1\njob.in\njob.out\njob.plt\njob.cpt\n");
    // MAIN_RUN is called on a fresh state instead of ITORVA, so the test can redirect the console
    // and read the state's fields after the run.
    auto st = torva_test::fresh_state();
    std::ostringstream console;
    st->CONSOLE = &console;
    EXPECT_EQ(MAIN_RUN(*st), 0);
    // The label is padded to 12 characters: "2.0" followed by nine spaces, with the mark dropped.
    EXPECT_EQ(st->VERSION_LABEL, "2.0         ");
}

TEST(Entry, EightLineControlFileNamesTheFourFiles) {
    TempDir dir;
    write_file("names.dat", "2.0\nC:\\PILES\\\nEnglish units\n1\nin.dat  \nrep.txt\npl.txt\ncp.txt\n");
    write_file("in.dat", kInput);
    write_file("cp.txt", "1 0\n");
    // A longer report left from before: the check on "xxxx" fails if the new report is written
    // over the old bytes without truncating the tail.
    write_file("rep.txt", std::string(200000, 'x'));  // an older, longer report
    auto st = torva_test::fresh_state();
    std::ostringstream console;
    st->CONSOLE = &console;
    EXPECT_EQ(MAIN_RUN(*st), 0);
    EXPECT_EQ(st->INPUT_FILE, "in.dat");
    EXPECT_EQ(st->CPT_FILE, "cp.txt");
    EXPECT_TRUE(std::filesystem::exists("pl.txt"));
    EXPECT_EQ(read_file("rep.txt").find("xxxx"), std::string::npos);  // rewritten from the start
    // With all eight lines present, no "ENTER" prompt may appear on the console.
    EXPECT_EQ(console.str().find("ENTER"), std::string::npos);
}

TEST(Entry, ControlFileLinesAreCutAndCrLfIsRead) {
    TempDir dir;
    // Every line ends in CR LF, and the 16-character first line must be cut to 12:
    // "VERSION-12345678" becomes "VERSION-1234".
    write_job("VERSION-12345678\r\na\r\nb\r\n1\r\njob.in\r\njob.out\r\njob.plt\r\njob.cpt\r\n");
    auto st = torva_test::fresh_state();
    std::ostringstream console;
    st->CONSOLE = &console;
    EXPECT_EQ(MAIN_RUN(*st), 0);
    EXPECT_EQ(st->VERSION_LABEL, "VERSION-1234");
    // The names come back without the trailing CR.
    EXPECT_EQ(st->REPORT_FILE, "job.out");
    EXPECT_EQ(st->CPT_FILE, "job.cpt");
}

TEST(Entry, SevenLineControlFileAsksForThreeNamesOnTheConsole) {
    TempDir dir;
    write_job("2.0\na\nb\n1\nnot-used.in\nnot-used.out\nnot-used.plt\n");
    auto st = torva_test::fresh_state();
    st->CPT_FILE = "job.cpt";  // kept from an earlier run
    std::ostringstream console;
    // The first answer ends in CR LF; the CR must not reach INPUT_FILE.
    std::istringstream answers("job.in\r\njob.out\njob.plt\n");
    st->CONSOLE = &console;
    st->CONSOLE_IN = &answers;
    EXPECT_EQ(MAIN_RUN(*st), 0);
    const std::string prompts =
        "\n\n       ENTER A FILE NAME FOR YOUR INPUT FILE.\n ENTER >\n"
        "\n\n       ENTER A FILE NAME FOR YOUR OUTPUT FILE.\n ENTER >\n"
        "\n\n       ENTER A FILE NAME FOR YOUR GRAPHIC DATA FILE.\n ENTER >\n";
    // Only the start of the console output is compared, so later run output does not matter. The
    // prompts must match byte for byte, including the leading blank lines.
    EXPECT_EQ(console.str().substr(0, prompts.size()), prompts);
    EXPECT_EQ(st->INPUT_FILE, "job.in");
    EXPECT_EQ(st->REPORT_FILE, "job.out");
    EXPECT_EQ(st->PLOT_FILE, "job.plt");
    EXPECT_EQ(st->CPT_FILE, "job.cpt");
    EXPECT_TRUE(std::filesystem::exists("job.out"));
    EXPECT_FALSE(std::filesystem::exists("not-used.out"));
}

// The documented use: names.dat ends after line 4 in a fresh process, the
// console gives the three names and no CPT data file is named: an empty table.
TEST(Entry, ShortControlFileInAFreshProcessRunsOnTheConsoleNames) {
    TempDir dir;
    write_job("2.0\na\nb\n1\n");
    auto st = torva_test::fresh_state();
    std::ostringstream console;
    std::istringstream answers("job.in\njob.out\njob.plt\n");
    st->CONSOLE = &console;
    st->CONSOLE_IN = &answers;
    // On failure the report text is printed to help find the cause.
    EXPECT_EQ(MAIN_RUN(*st), 0) << read_file("job.out");
    EXPECT_EQ(st->CPT_FILE, "");
    EXPECT_EQ(st->NCPT, 0);
    // "ULTIMATE" in the report shows the analysis ran to its results, not just that the files were
    // opened.
    EXPECT_NE(read_file("job.out").find("ULTIMATE"), std::string::npos);
}

// Each case must give result 1 and put the expected text on stderr. The third case answers only
// one of the three console prompts. The last two name files that write_job never creates.
TEST(Entry, BadControlFileOrFileSetStopsWithResultOne) {
    struct Case {
        const char* names;
        const char* console;
        const char* expect;
    } cases[] = {
        {"2.0\na\nb\n", "", "names.dat, line 4"},                         // short in its first four lines
        {"2.0\na\nb\nx\njob.in\njob.out\njob.plt\njob.cpt\n", "", "line 4"},  // unreadable line 4
        {"2.0\na\nb\n1\n", "job.in\n", "no file name"},                   // console gives no answer
        {"2.0\na\nb\n1\nmissing.in\njob.out\njob.plt\njob.cpt\n", "", "missing.in"},
        {"2.0\na\nb\n1\njob.in\njob.out\njob.plt\nmissing.cpt\n", "", "missing.cpt"},
    };
    // A fresh directory per case keeps one case's report from being read by the next.
    for (const auto& c : cases) {
        TempDir dir;
        write_job(c.names);
        auto st = torva_test::fresh_state();
        std::ostringstream console;
        std::istringstream answers(c.console);
        st->CONSOLE = &console;
        st->CONSOLE_IN = &answers;
        testing::internal::CaptureStderr();
        EXPECT_EQ(MAIN_RUN(*st), 1) << c.names;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
        // After a stopped run the state holds no open report stream.
        EXPECT_EQ(st->REPORT, nullptr);
        // A report exists only when the stop came after it was opened; when it does exist, it must
        // carry the same message as stderr.
        if (std::filesystem::exists("job.out")) {
            EXPECT_NE(read_file("job.out").find(c.expect), std::string::npos) << c.names;
        }
    }
}

// The run resets WATER_TABLE to 99999.0 and TENSION_FACTOR to 1.0 whatever a previous run left
// there. CRIT_DEPTH is set but not checked afterwards.
TEST(Entry, SecondRunStartsFromPresetWaterTableAndTensionFactor) {
    TempDir dir;
    write_job("2.0\na\nb\n1\njob.in\njob.out\njob.plt\njob.cpt\n");
    auto st = torva_test::fresh_state();
    std::ostringstream console;
    st->CONSOLE = &console;
    st->WATER_TABLE = 5.0;
    st->TENSION_FACTOR = 0.3;
    st->CRIT_DEPTH = 123.0;  // not read by this input: kept
    EXPECT_EQ(MAIN_RUN(*st), 0);
    EXPECT_EQ(st->WATER_TABLE, 99999.0);
    EXPECT_EQ(st->TENSION_FACTOR, 1.0);
}

namespace {

// kInput with line `line` (1-based) replaced.
std::string input_with(int line, const std::string& text) {
    // Every line is copied with a newline added; a line number outside 1 to the line count leaves
    // the input unchanged.
    std::istringstream in(kInput);
    std::string out, l;
    for (int n = 1; std::getline(in, l); ++n) out += (n == line ? text : l) + "\n";
    return out;
}

}  // namespace

// Each case must stop with result 1, leave job.plt existing but empty, and still write the report
// banner. "echoed" selects whether the input echo must appear, which decides where the message is
// looked for.
TEST(Entry, BadInputStopsWithMessageInReportAndEmptyPlotFile) {
    struct Case {
        std::string input;
        std::string cpt;
        const char* expect;  // in the report and on stderr
        bool echoed;         // the stop comes after the input echo
    } cases[] = {
        {input_with(4, "1 5 81 1"), "1 0\n", "record 4, item NSOIL", false},
        {input_with(7, "0.0 0.0 3 0.0 4 0 0"), "1 0\n", "record 7, item DZ", false},
        {input_with(5, "0.0 0.0 12.0 0.0 abc 20.0 0.0"), "1 0\n", "record 5, item EPILE", false},
        {input_with(12, "40.0 2.0 1.0 1e999 0.0 0.0"), "1 0\n", "soil point 2, item SOIL(2, 3)", false},
        {std::string(kInput).substr(0, 200), "1 0\n", "input data file job.in", false},
        {kInput, "1 1001\n", "item NCPT", false},
        {kInput, "1 2\n1.0 100.0\n", "CPT data file job.cpt", false},
        {input_with(7, "0.0 0.05 3 0.0 4 0 0"), "1 0\n", "", true},  // 800 segments
    };
    // The control file, input and CPT file are rewritten in a fresh directory for each case.
    for (const auto& c : cases) {
        TempDir dir;
        write_file("names.dat", "2.0\na\nb\n1\njob.in\njob.out\njob.plt\njob.cpt\n");
        write_file("job.in", c.input);
        write_file("job.cpt", c.cpt);
        auto st = torva_test::fresh_state();
        std::ostringstream console;
        st->CONSOLE = &console;
        testing::internal::CaptureStderr();
        // Stopping cases: 1e999 is beyond the range of a double. The substr case cuts the input
        // after 200 characters. "1 2" promises two CPT points but gives only one.
        EXPECT_EQ(MAIN_RUN(*st), 1) << c.expect;
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string report = read_file("job.out");
        // No plot data is written when the run stops, whether before or after the echo.
        EXPECT_EQ(read_file("job.plt"), "") << c.expect;
        EXPECT_NE(report.find("TORVA for Windows"), std::string::npos);
        // The echo section appears only in the case whose stop comes after the input is read. The
        // 800 there matches 40.0 on record 9 divided by the DZ of 0.05 on record 7.
        EXPECT_EQ(report.find("INPUT INFORMATION") != std::string::npos, c.echoed) << c.expect;
        if (c.echoed) {
            EXPECT_NE(report.find("YOUR NUMBERS OF SEGMENT  800 IS LARGER THAN"), std::string::npos);
            EXPECT_NE(console.str().find("YOUR NUMBERS OF SEGMENT  800 IS LARGER THAN"), std::string::npos);
        } else {
            // Stops before the echo must put the message on stderr and in the report after "ERROR
            // - ".
            EXPECT_NE(err.find(c.expect), std::string::npos) << err;
            EXPECT_NE(report.find("ERROR - "), std::string::npos) << report;
            EXPECT_NE(report.find(c.expect), std::string::npos) << report;
        }
    }
}

// Values far above the limits are refused with a message in the report. A segment count of about
// 1e12 does not fit its printed field and appears as "****".
TEST(Entry, CountsFarBeyondTheLimitsAreRefused) {
    struct Case {
        int line;
        const char* text;
        const char* expect;
    } cases[] = {
        {9, "1e12 0.0", "YOUR NUMBERS OF SEGMENT **** IS LARGER THAN"},
        {5, "0.0 0.0 12.0 0.0 4000000.0 1e12 0.0", "COMPUTATION DOES NOT PROCEED"},
        {5, "0.0 0.0 12.0 0.0 4000000.0 20.0 25.0", "embedded length TL - PSL"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file("names.dat", "2.0\na\nb\n1\njob.in\njob.out\njob.plt\njob.cpt\n");
        write_file("job.in", input_with(c.line, c.text));
        write_file("job.cpt", "1 0\n");
        auto st = torva_test::fresh_state();
        std::ostringstream console;
        st->CONSOLE = &console;
        testing::internal::CaptureStderr();
        EXPECT_EQ(MAIN_RUN(*st), 1) << c.text;
        // Stderr is captured only to keep it off the test log; its text is not checked.
        testing::internal::GetCapturedStderr();
        EXPECT_NE(read_file("job.out").find(c.expect), std::string::npos) << c.text;
    }
}

#ifdef _WIN32
#include <windows.h>

// Windows text files end their lines with CR LF; a run of a graphical host,
// which has no console, must stop instead of waiting for file names.
TEST(WindowsRun, ReportAndPlotLinesEndWithCrLf) {
    TempDir dir;
    write_job("2.0\n\n\n0\njob.in\njob.out\njob.plt\njob.cpt\n");
    auto st = torva_test::fresh_state();
    std::ostringstream console;
    st->CONSOLE = &console;
    ASSERT_EQ(MAIN_RUN(*st), 0);
    for (const char* name : {"job.out", "job.plt"}) {
        // Binary mode keeps the CR bytes that text mode would strip on Windows.
        std::ifstream f(name, std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(f)), {});
        ASSERT_FALSE(raw.empty()) << name;
        std::size_t lf = 0, crlf = 0;
        for (std::size_t i = 0; i < raw.size(); ++i)
            if (raw[i] == '\n') ++lf, crlf += i > 0 && raw[i - 1] == '\r';
        EXPECT_GT(lf, 0u) << name;
        EXPECT_EQ(crlf, lf) << name;
    }
}

TEST(WindowsRun, ControlFileEndingEarlyWithoutConsoleStopsWithMessageInReport) {
    TempDir dir;
    write_job("2.0\n\n\n0\njob.in\njob.out\n");  // ends after the report name
    // The real standard input handle is saved so it can be restored for the tests that follow.
    const HANDLE saved = GetStdHandle(STD_INPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, nullptr);  // as in a graphical host
    testing::internal::CaptureStderr();
    // ITORVA, not MAIN_RUN, is called so that the entry point's own console check runs.
    const int32_t result = ITORVA(2);
    const std::string err = testing::internal::GetCapturedStderr();
    SetStdHandle(STD_INPUT_HANDLE, saved);
    EXPECT_EQ(result, 1);
    EXPECT_NE(read_file("job.out").find("ERROR - names.dat ends before line 8 and there is no console"),
              std::string::npos);
    EXPECT_NE(err.find("no console"), std::string::npos) << err;
}
#endif
