#include "engine/control.h"

#include <fstream>
#include <iostream>

#include "model/freeformat.h"
#include "report/layout.h"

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

}  // namespace

void READ_CONTROL_FILE(AnalysisState& st) {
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
    bool complete = true;
    for (auto& name : names) {
        std::string line;
        if (!read_line(in, line, "control file names.dat")) {
            complete = false;
            break;
        }
        name = rtrim(line.substr(0, std::min<std::size_t>(line.size(), 255)));
    }
    in.close();
    if (complete) {
        st.INPUT_FILE = names[0];
        st.REPORT_FILE = names[1];
        st.PLOT_FILE = names[2];
        st.CPT_FILE = names[3];
        return;
    }
    st.INPUT_FILE = ask(st, "/, /, 7X, \"ENTER A FILE NAME FOR YOUR INPUT FILE.\", /, \" ENTER >\"");
    st.REPORT_FILE = ask(st, "/, /, 7X, \"ENTER A FILE NAME FOR YOUR OUTPUT FILE.\", /, \" ENTER >\"");
    st.PLOT_FILE = ask(st, "/, /, 7X, \"ENTER A FILE NAME FOR YOUR GRAPHIC DATA FILE.\", /, \" ENTER >\"");
}

}  // namespace torva
