#include "engine/control.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "model/freeformat.h"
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

bool read_line(std::istream& in, std::string& line, const char* where) {
    std::size_t count = 0;
    const LineRead r = read_bounded_line(in, line, count);
    if (r == LineRead::TOO_LONG)
        throw RunStop{std::string(where) + ": a line is longer than " + std::to_string(MAX_LINE_CHARS) +
                      " characters"};
    return r == LineRead::LINE;
}

std::string ask(AnalysisState& st, const char* layout) {
    WRITE_CONSOLE(st, layout);
    std::istream& in = st.CONSOLE_IN ? *st.CONSOLE_IN : std::cin;
    std::string line;
    if (!read_line(in, line, "console")) throw RunStop{"no file name was given on the console"};
    line = line.substr(0, std::min<std::size_t>(line.size(), 255));
    return rtrim(line);
}

#ifdef _WIN32
// A process of a graphical front end has no console to answer a prompt: its
// standard input handle is missing. Waiting there would hang the host.
bool console_input_missing(const AnalysisState& st) {
    if (st.CONSOLE_IN) return false;
    const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    return h == nullptr || h == INVALID_HANDLE_VALUE;
}

// Stops the run instead of prompting; the message also goes into the report
// when the control file named one.
[[noreturn]] void stop_without_console(const std::string& input_name, const std::string& report_name) {
    const std::string message = "names.dat ends before line 8 and there is no console to ask for the file names";
    // Never write over the input data file or the control file.
    auto same = [](const std::string& a, const std::string& b) {
        std::error_code e1, e2, e3;
        if (std::filesystem::equivalent(a, b, e3) && !e3) return true;
        return std::filesystem::weakly_canonical(a, e1) == std::filesystem::weakly_canonical(b, e2);
    };
    if (!report_name.empty() && !same(report_name, input_name) && !same(report_name, "names.dat")) {
        std::ofstream report(report_name, std::ios::out | std::ios::trunc);
        if (report) report << "\n ERROR - " << message << "\n";
    }
    throw RunStop{message};
}
#endif

}  // namespace

void READ_CONTROL_FILE(AnalysisState& st) {
    REFUSE_DIRECTORY("names.dat", "the control file");
    std::ifstream in("names.dat");
    if (!in) throw RunStop{"control file names.dat not found in the working directory"};
    FreeReader rd(in, "control file names.dat");
    // Lines 1 to 4 have no fallback.
    st.VERSION_LABEL = rd.text_line("line 1", 12);
    rd.text_line("line 2", 256);
    rd.text_line("line 3", 256);
    int32_t unused = 0;
    rd.record("line 4", {FI("number", unused)});

    // Lines 5 to 8: a missing line sends the run to the console.
    std::string names[4];
    int read = 0;
    for (auto& name : names) {
        std::string line;
        if (!read_line(in, line, "control file names.dat")) break;
        name = rtrim(line.substr(0, std::min<std::size_t>(line.size(), 255)));
        ++read;
    }
    const bool complete = read == 4;
    in.close();
    if (complete) {
        st.INPUT_FILE = names[0];
        st.REPORT_FILE = names[1];
        st.PLOT_FILE = names[2];
        st.CPT_FILE = names[3];
        return;
    }
#ifdef _WIN32
    if (console_input_missing(st)) stop_without_console(names[0], read >= 2 ? names[1] : std::string());
#endif
    st.INPUT_FILE = ask(st, "/, /, 7X, \"ENTER A FILE NAME FOR YOUR INPUT FILE.\", /, \" ENTER >\"");
    st.REPORT_FILE = ask(st, "/, /, 7X, \"ENTER A FILE NAME FOR YOUR OUTPUT FILE.\", /, \" ENTER >\"");
    st.PLOT_FILE = ask(st, "/, /, 7X, \"ENTER A FILE NAME FOR YOUR GRAPHIC DATA FILE.\", /, \" ENTER >\"");
}

}  // namespace torva
