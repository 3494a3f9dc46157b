// Shared helpers of the tests.
#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/state.h"
#include "torva/analysis.h"
#include "torva/results.h"

namespace torva_test {

// A fresh analysis state on the heap (it is too large for the stack).
inline std::unique_ptr<torva::AnalysisState> fresh_state() { return std::make_unique<torva::AnalysisState>(); }

inline void write_file(const std::filesystem::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
#ifdef _WIN32
    // Text files end their lines with CR LF here; the tests compare lines.
    std::string text = s.str();
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
#else
    return s.str();
#endif
}

// The lines of a text, without their line ends.
#ifdef TORVA_GOLDEN_DIR
// A file of a reference analysis in tests/golden.
inline std::string golden(const std::string& name, const char* file = "job.in") {
    return read_file(std::string(TORVA_GOLDEN_DIR) + "/" + name + "/" + file);
}
#endif

// `text` with the first `from` replaced by `to`; a test that names text the
// file does not hold fails.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A report without its clock line ("Date: ... Time: ..."): two runs of one
// analysis agree on every other line, whenever each of them ran.
inline std::string without_clock(const std::string& report) {
    std::string out;
    std::size_t start = 0;
    while (start < report.size()) {
        std::size_t end = report.find('\n', start);
        end = end == std::string::npos ? report.size() : end + 1;
        const std::string_view line(report.data() + start, end - start);
        if (line.find("Date:  ") == std::string_view::npos || line.find("Time:  ") == std::string_view::npos)
            out.append(line);
        start = end;
    }
    return out;
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// True when `step` stops the run after writing its own text into the report
// (a RunStop marked in_report); false when it goes through. Any other stop
// propagates.
template <class Step>
bool stops_in_report(Step&& step) {
    try {
        step();
    } catch (const torva::RunStop& stop) {
        if (stop.in_report) return true;
        throw;
    }
    return false;
}

// A temporary working directory for the lifetime of the object.
class TempDir {
public:
    TempDir() {
        old_ = std::filesystem::current_path();
#ifdef _WIN32
        // No mkdtemp here: the first name that does not exist yet is taken.
        static unsigned serial = 0;
        for (;;) {
            path_ = std::filesystem::temp_directory_path() /
                    ("torva-test-" + std::to_string(std::rand()) + "-" + std::to_string(++serial));
            std::error_code ec;
            if (std::filesystem::create_directory(path_, ec)) break;
            if (ec) std::abort();
        }
#else
        std::string tmpl = (std::filesystem::temp_directory_path() / "torva-test-XXXXXX").string();
        char* d = mkdtemp(tmpl.data());
        if (!d) std::abort();
        path_ = d;
#endif
        std::filesystem::current_path(path_);
    }
    ~TempDir() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path old_, path_;
};

// A whole run from text with the driven capacity, which a request leaves out
// unless it asks for it (an empty CPT text: no CPT data file).
inline torva::TextRun run_with_driven(const std::string& input, const std::string& cpt,
                                      std::string_view input_name = "input.in", std::string_view cpt_name = "input.cpt",
                                      unsigned threads = 0) {
    torva::AnalysisRequest request;
    request.input = std::string(input_name);
    request.cpt = std::string(cpt_name);
    request.input_text = input;
    if (!cpt.empty()) request.cpt_text = cpt;
    request.driven_capacity = true;
    request.threads = threads;
    return torva::analyse(request);
}

}  // namespace torva_test

// The reference analyses live in the project (tests/golden); a missing folder
// is a broken checkout, not a reason to skip.
#define TORVA_SKIP_WITHOUT_REFERENCE()                                                          \
    do {                                                                                        \
        if (!std::filesystem::exists(TORVA_GOLDEN_DIR))                                         \
            FAIL() << "reference analyses not found at " << TORVA_GOLDEN_DIR;                   \
    } while (0)

namespace torva_test {

// The notes of a run besides the warnings of a method's rules (a limit that
// holds a result, an entry a method sets aside), which most reference inputs
// trip: what a test of the run's other notes counts.
inline std::vector<std::string> notes_besides_method_warnings(const torva::Results& r) {
    std::vector<std::string> out;
    for (const std::string& n : r.notes) {
        bool of_a_method = false;
        for (const auto& w : r.warnings)
            if (!w.method.empty() && w.note == n) of_a_method = true;
        if (!of_a_method) out.push_back(n);
    }
    return out;
}

// An input data file's text with the LRFD factors (soil columns 15 and 16,
// items 10 and 11 of every record 10b) set to `side` and `tip`.
inline std::string with_lrfd_factors(const std::string& text, const std::string& side, const std::string& tip) {
    std::string out;
    for (const std::string& line : lines_of(text)) {
        std::istringstream items(line);
        std::vector<std::string> v;
        for (std::string x; items >> x;) v.push_back(x);
        if (v.size() == 14) {
            v[9] = side;
            v[10] = tip;
            std::string joined;
            for (const auto& x : v) joined += (joined.empty() ? "" : " ") + x;
            out += joined + "\n";
        } else {
            out += line + "\n";
        }
    }
    return out;
}

}  // namespace torva_test
