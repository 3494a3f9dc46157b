// Fuzz target: one whole analysis from a fuzzed input data file and CPT data
// file, in a private temporary directory.
//
// The input is split at the first separator line "#CPT#": before it the input
// data file, after it the CPT data file (empty when there is no separator).
// The target writes names.dat itself, so the run touches only fixed names in
// its own directory, which is removed afterwards. Findings besides crashes,
// leaks and undefined behaviour: an exception caught only as an internal
// error, a file descriptor left open, and a result code other than 0 or 1.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/run.h"
#include "model/state.h"

namespace {

int open_descriptors() {
    DIR* d = opendir("/proc/self/fd");
    if (!d) return -1;
    int n = 0;
    while (readdir(d)) ++n;
    closedir(d);
    return n;
}

bool write_file(const std::string& name, std::string_view text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return static_cast<bool>(out);
}

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "run_fuzz finding: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view sep = "\n#CPT#\n";
    std::string_view input = all, cpt;
    if (auto at = all.find(sep); at != std::string_view::npos) {
        input = all.substr(0, at + 1);
        cpt = all.substr(at + sep.size());
    }

    const int fds_before = open_descriptors();
    const std::filesystem::path home = std::filesystem::current_path();
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/torva-fuzz-XXXXXX";
    if (!mkdtemp(dir.data())) finding("cannot create a temporary directory");
    std::filesystem::current_path(dir);

    if (!write_file("names.dat", "2.0\nfuzz\nfuzz\n1\njob.in\njob.out\njob.plt\njob.cpt\n") ||
        !write_file("job.in", input) || !write_file("job.cpt", cpt))
        finding("cannot write the run's files");

    std::ostringstream console, errors;
    std::streambuf* saved_cerr = std::cerr.rdbuf(errors.rdbuf());
    std::istringstream no_console_input;
    int32_t result = -1;
    {
        auto st = std::make_unique<torva::AnalysisState>();
        st->CONSOLE = &console;
        st->CONSOLE_IN = &no_console_input;
        result = torva::MAIN_RUN(*st);
    }
    std::cerr.rdbuf(saved_cerr);

    std::filesystem::current_path(home);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (ec) finding("cannot remove " + dir);

    const std::string said = errors.str();
    if (said.find("internal error") != std::string::npos) finding("internal error: " + said);
    if (result != 0 && result != 1) finding("result code " + std::to_string(result));
    if (open_descriptors() != fds_before) finding("a file descriptor was left open");
    return 0;
}
