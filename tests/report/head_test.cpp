/*
 * Tests the report header: the banner, the file-name lines, and the date line from
 * WRITE_REPORT_HEADER and WRITE_DATE_LINE. It also tests SPLIT_FILE_NAME, which turns a name into
 * an absolute drive, directory, base and extension, each padded to a fixed width. The fixed lines
 * are compared with a reference report. The time-dependent date line is checked only by its shape.
 */
#include "report/head.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "model/output.h"
#include "report/echo_fixtures.h"
#include "test_util.h"

using namespace torva;
using namespace torva_test;

namespace {

// The working directory as the path line shows it: drive and directory.
std::string cwd_dir() {
#ifdef _WIN32
    // Windows shows backslashes and other systems show forward slashes. Both end with a separator,
    // as the path line does.
    return std::filesystem::current_path().lexically_normal().make_preferred().string() + "\\";
#else
    return std::filesystem::current_path().lexically_normal().generic_string() + "/";
#endif
}

}  // namespace

TEST(ReportHead, BannerFileNamesAndDateBlockMatchTheReference) {
    TORVA_SKIP_WITHOUT_REFERENCE();
    TempDir dir;
    auto st = fresh_state();
    // Being shorter than 12 columns, the label is padded, not cut.
    st->VERSION_LABEL = "2.0";  // shorter than its 12 columns
    st->INPUT_FILE = "job.in";
    st->REPORT_FILE = "job.out";
    st->PLOT_FILE = "job.plt";
    std::ostringstream report, console;
    st->REPORT = &report;
    st->CONSOLE = &console;
    WRITE_REPORT_HEADER(*st);

    auto want = golden_lines("stop_shallow_profile_en", 1, 21);
    ASSERT_EQ(want.size(), 21u);
    // The path line depends on the working directory at run time, so the expected line is rebuilt
    // from it.
    want[11] = "     Path to file locations      : " + cwd_dir();  // placeholder in the reference
    const auto got = split_lines(report.str());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < 20; ++k) EXPECT_EQ(got[k], want[k]) << "line " << k + 1;
    // 15 blanks, "Date:  ", a capitalised month name, then " dd, dddd     Time:  hh:mm:ss".
    auto date_line = [](const std::string& l) {
        const std::string head = std::string(15, ' ') + "Date:  ";
        if (l.compare(0, head.size(), head) != 0) return false;
        std::size_t p = head.size();
        if (p >= l.size() || !std::isupper(static_cast<unsigned char>(l[p]))) return false;
        const std::size_t first = ++p;
        while (p < l.size() && std::islower(static_cast<unsigned char>(l[p]))) ++p;
        const std::string shape = " 99, 9999     Time:  99:99:99";
        // After the month name, exactly the length of shape must remain. The rejected example
        // below fails on this, because its one-digit minute leaves one character too few.
        if (p == first || l.size() - p != shape.size()) return false;
        for (std::size_t k = 0; k < shape.size(); ++k) {
            const char c = l[p + k];
            if (shape[k] == '9' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[k]) return false;
        }
        return true;
    };
    EXPECT_TRUE(date_line(got[20])) << got[20];
    EXPECT_FALSE(date_line("               Date:  December 14, 2026     Time:  20:1:05"));

    // The console gets the banner alone.
    const auto banner = golden_lines("stop_shallow_profile_en", 1, 11);
    // The console receives the report's first 11 lines.
    EXPECT_EQ(split_lines(console.str()), banner);
}

TEST(ReportHead, DateLine) {
    struct Case {
        int year, month, day, hour, minute, second;
        const char* line;  // nullptr: no line
    };
    // Day, hour, minute and second are padded to two digits, so 5 prints as "05". Months 0 and 13
    // lie outside 1..12 and write nothing.
    const Case cases[] = {
        {2019, 3, 5, 9, 4, 7, "               Date:  March 05, 2019     Time:  09:04:07"},
        {2024, 1, 31, 23, 59, 0, "               Date:  January 31, 2024     Time:  23:59:00"},
        {2000, 9, 1, 0, 0, 0, "               Date:  September 01, 2000     Time:  00:00:00"},
        {2021, 12, 24, 18, 30, 5, "               Date:  December 24, 2021     Time:  18:30:05"},
        {2021, 0, 24, 18, 30, 5, nullptr},
        {2021, 13, 24, 18, 30, 5, nullptr},
    };
    for (const auto& c : cases) {
        auto st = fresh_state();
        std::ostringstream report;
        st->REPORT = &report;
        WRITE_DATE_LINE(*st, c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(report.str(), c.line ? std::string(c.line) + "\n" : std::string()) << "month " << c.month;
    }
}

TEST(ReportHead, SplitFileName) {
    TempDir dir;
    const std::string cwd = cwd_dir();
    const std::string long_dir(270, 'd');
    struct Case {
        std::string name, drive, directory, base, extension;
    };
#ifdef _WIN32
    // The drive is the first two characters, such as "C:". The rest is the directory.
    const std::string cwd_drive = cwd.substr(0, 2), cwd_rest = cwd.substr(2);
    // Relative names are resolved against the working directory and ".." is collapsed. The last
    // dot splits base from extension, so "archive.tar.gz" gives "archive.tar" and ".gz". The
    // expected parts are padded to widths 3, 256, 256 and 5.
    const Case cases[] = {
        {"job.in", cwd_drive, cwd_rest, "job", ".in"},
        {"sub/../data/run.output", cwd_drive, cwd_rest + "data\\", "run", ".outp"},  // extension cut to five
        {"D:\\piles\\archive.tar.gz", "D:", "\\piles\\", "archive.tar", ".gz"},
        {"d:/piles/mixed\\README", "d:", "\\piles\\mixed\\", "README", ""},  // either separator
        {"", "", "", "", ""},                            // no absolute form: blank parts
        {"C:\\" + long_dir + "\\job.in", "", "", "", ""},  // longer than an absolute name may be
    };
#else
    const Case cases[] = {
        {"job.in", "", cwd, "job", ".in"},
        {"sub/../data/run.output", "", cwd + "data/", "run", ".outp"},  // extension cut to five characters
        {"/srv/piles/archive.tar.gz", "", "/srv/piles/", "archive.tar", ".gz"},
        {"/srv/piles/README", "", "/srv/piles/", "README", ""},
        {"", "", "", "", ""},                           // no absolute form: blank parts
        {"/" + long_dir + "/job.in", "", "", "", ""},  // longer than an absolute name may be
    };
#endif
    for (const auto& c : cases) {
        const SplitName s = SPLIT_FILE_NAME(c.name);
        EXPECT_EQ(s.drive, pad_to(c.drive, 3)) << c.name;
        EXPECT_EQ(s.directory, pad_to(c.directory, 256)) << c.name;
        EXPECT_EQ(s.base, pad_to(c.base, 256)) << c.name;
        EXPECT_EQ(s.extension, pad_to(c.extension, 5)) << c.name;
    }
}

TEST(ReportHead, FileNameLinesShowTrimmedParts) {
    TempDir dir;
    auto st = fresh_state();
    // The banner cuts this label to its first 12 characters, "VERSION-2.0-".
    st->VERSION_LABEL = "VERSION-2.0-LONG";  // the banner shows 12 columns
#ifdef _WIN32
    st->INPUT_FILE = "E:\\data\\piles\\site.input";
#else
    st->INPUT_FILE = "/data/piles/site.input";
#endif
    st->REPORT_FILE = "out/site.report";
    st->PLOT_FILE = "";
    std::ostringstream report, console;
    st->REPORT = &report;
    st->CONSOLE = &console;
    WRITE_REPORT_HEADER(*st);
    const auto got = split_lines(report.str());
    ASSERT_GE(got.size(), 16u);
    EXPECT_EQ(got[2], "                      TORVA for Windows, Version VERSION-2.0-");
#ifdef _WIN32
    EXPECT_EQ(got[11], "     Path to file locations      : E:\\data\\piles\\");
#else
    EXPECT_EQ(got[11], "     Path to file locations      : /data/piles/");
#endif
    // The file-name lines join the trimmed base with the extension, which is cut to five
    // characters including the dot. "site.input" therefore shows as "site.inpu".
    EXPECT_EQ(got[12], "     Name of input data file     : site.inpu");
    EXPECT_EQ(got[13], "     Name of output file         : site.repo");
    // An empty plot file name leaves the line ending after the colon and its space.
    EXPECT_EQ(got[14], "     Name of plot output file    : ");
    EXPECT_EQ(got[15], "");
}
