#include "report/head.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "model/output.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace torva {

namespace {

constexpr std::size_t DRIVE_LEN = 3, DIR_LEN = 256, BASE_LEN = 256, EXT_LEN = 5;
// Longest absolute file name the head can show; a longer one counts as a name
// whose absolute form cannot be built.
constexpr std::size_t MAX_FULL_NAME = 260;

const char* const BANNER =
    "5X, 73(\"=\"), /, /, 20X, \"  TORVA for Windows, Version \", A12, /, /, "
    "20X, \"   A Program for Analyzing the Axial Capacity \", /, "
    "20X, \"   and Short-term Settlement of Driven Piles \", /, "
    "20X, \"             under Axial Loading. \", /, /, 5X, 73(\"=\"), /, /";

SplitName blank_name() {
    return {std::string(DRIVE_LEN, ' '), std::string(DIR_LEN, ' '), std::string(BASE_LEN, ' '),
            std::string(EXT_LEN, ' ')};
}

}  // namespace

SplitName SPLIT_FILE_NAME(const std::string& name) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(name), ec);
    if (ec || full.empty()) return blank_name();
    full = full.lexically_normal();
#ifdef _WIN32
    // Windows names: the drive ("C:") stands apart and the directory is
    // written with backslashes; a name without a drive letter (a network
    // share) keeps all of its leading part in the directory.
    std::string text = full.make_preferred().string();
    if (text.size() > MAX_FULL_NAME) return blank_name();
    std::string drive;
    if (text.size() >= 2 && text[1] == ':') {
        drive = text.substr(0, 2);
        text.erase(0, 2);
    }
    const char separator = '\\';
#else
    std::string text = full.generic_string();
    if (text.size() > MAX_FULL_NAME) return blank_name();
    // No drive letters here: the drive part stays blank.
    const std::string drive;
    const char separator = '/';
#endif

    // The directory keeps its leading and trailing separators.
    SplitName out;
    out.drive = pad_to(drive, DRIVE_LEN);
    std::size_t slash = text.rfind(separator);
    std::string dir = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
    std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    std::size_t dot = last.rfind('.');
    std::string base = dot == std::string::npos ? last : last.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : last.substr(dot);
    out.directory = pad_to(dir, DIR_LEN);
    out.base = pad_to(base, BASE_LEN);
    out.extension = pad_to(ext, EXT_LEN);  // a longer extension keeps its first five characters
    return out;
}

void WRITE_DATE_LINE(AnalysisState& st, int year, int month, int day, int hour, int minute, int second) {
    static const char* const MONTH_TEXT[12] = {
        "Date:  January ", "Date:  February ", "Date:  March ",     "Date:  April ",
        "Date:  May ",     "Date:  June ",     "Date:  July ",      "Date:  August ",
        "Date:  September ", "Date:  October ", "Date:  November ", "Date:  December "};
    if (month < 1 || month > 12) return;
    const std::string layout = std::string("15X, \"") + MONTH_TEXT[month - 1] +
                               "\", I2.2, \", \", I4, 5X, \"Time:  \", I2.2, \":\", I2.2, \":\", I2.2";
    WRITE_REPORT(st, layout, {day, year, hour, minute, second});
}

void WRITE_REPORT_HEADER(AnalysisState& st) {
    const std::string version = pad_to(st.VERSION_LABEL, 12);
    WRITE_CONSOLE(st, BANNER, {version});
    WRITE_REPORT(st, BANNER, {version});

    const SplitName in = SPLIT_FILE_NAME(st.INPUT_FILE);
    const SplitName out = SPLIT_FILE_NAME(st.REPORT_FILE);
    const SplitName plt = SPLIT_FILE_NAME(st.PLOT_FILE);
    WRITE_REPORT(st,
                 "5X, \"Path to file locations      : \", A, A, /, "
                 "5X, \"Name of input data file     : \", A, A",
                 {rtrim(in.drive), rtrim(in.directory), rtrim(in.base), rtrim(in.extension)});
    WRITE_REPORT(st, "5X, \"Name of output file         : \", A, A", {rtrim(out.base), rtrim(out.extension)});
    WRITE_REPORT(st, "5X, \"Name of plot output file    : \", A, A", {rtrim(plt.base), rtrim(plt.extension)});
    WRITE_REPORT(st, "");

    // The local clock is read once for the whole block.
#ifdef _WIN32
    SYSTEMTIME local{};
    GetLocalTime(&local);
    WRITE_REPORT(st, "5X, 73(\"-\"), /, 26X, \"Time and Date of Analysis\", /, 5X, 73(\"-\"), /");
    WRITE_DATE_LINE(st, local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond);
#else
    std::time_t now = std::time(nullptr);
    std::tm local{};
    int month = 0;  // no clock reading: the date line is left out
    // The reentrant form: analyses may run on several threads at once.
#ifdef _WIN32
    const bool have_clock = localtime_s(&local, &now) == 0;
#else
    const bool have_clock = localtime_r(&now, &local) != nullptr;
#endif
    if (have_clock) month = local.tm_mon + 1;
    WRITE_REPORT(st, "5X, 73(\"-\"), /, 26X, \"Time and Date of Analysis\", /, 5X, 73(\"-\"), /");
    WRITE_DATE_LINE(st, local.tm_year + 1900, month, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
#endif
}

}  // namespace torva
