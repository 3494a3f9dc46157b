// The line writer: every line of the report and of the formatted plot records
// is produced from a layout in edit-descriptor notation
//   nX  "text"  Aw  A  Iw  Iw.m  Fw.d  Ew.d  /  n(...)  nFw.d ...
// and the list of values it consumes, in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace torva {

struct AnalysisState;

struct Val {
    enum Kind { INT, REAL, TEXT } kind;
    int64_t i = 0;
    double r = 0;
    std::string s;
    Val(int v) : kind(INT), i(v) {}
    Val(long v) : kind(INT), i(v) {}
    Val(long long v) : kind(INT), i(v) {}
    Val(double v) : kind(REAL), r(v) {}
    Val(const char* v) : kind(TEXT), s(v) {}
    Val(std::string v) : kind(TEXT), s(std::move(v)) {}
};

// Formats one write: the returned text holds every line of the write, each
// ended by '\n'. Throws std::logic_error on a malformed layout.
std::string format_layout(std::string_view layout, const std::vector<Val>& values);

// Single edit descriptors, exposed for the tables of the tests.
std::string format_F(double v, int w, int d);
std::string format_E(double v, int w, int d);
std::string format_I(int64_t v, int w, int m = 0);
std::string format_A(const std::string& s, int w);

// One write to a stream; nothing happens when the stream is null.
void WRITE(std::ostream* os, std::string_view layout, std::initializer_list<Val> values = {});
void WRITE(std::ostream* os, std::string_view layout, const std::vector<Val>& values);

// Writes to the report, the plot data file and the console of the run.
void WRITE_REPORT(AnalysisState& st, std::string_view layout, std::initializer_list<Val> values = {});
void WRITE_PLOT(AnalysisState& st, std::string_view layout, std::initializer_list<Val> values = {});
void WRITE_CONSOLE(AnalysisState& st, std::string_view layout, std::initializer_list<Val> values = {});

// A free-format (list) record of integers, as a list write produces it:
// every value right-aligned in 12 columns.
void WRITE_LIST(std::ostream* os, std::initializer_list<int64_t> values);
void WRITE_PLOT_LIST(AnalysisState& st, std::initializer_list<int64_t> values);

// Text helpers shared by the writers.
std::string rtrim(const std::string& s);
std::string pad_to(const std::string& s, std::size_t n);  // blank-pad or cut to n characters

}  // namespace torva
