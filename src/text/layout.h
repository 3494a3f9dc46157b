// The line writer: every line of the report and of the formatted plot records
// is produced from a layout in edit-descriptor notation
//   nX  "text"  Aw  A  Iw  Iw.m  Fw.d  Ew.d  /  n(...)  nFw.d ...
// and the list of values it consumes, in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace torva {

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

// The grammar of a layout, shared by the check when the code is compiled and
// the translation into a compiled layout at run time. The sink receives the
// items in order: item(kind, repeat, w, d, text) for a field, a skip or a
// quoted text (text still with its doubled quotes), slash() for a line end,
// and begin_group() ... end_group(repeat) around a parenthesised group.
namespace layout_grammar {

enum Kind { SKIP, TEXT, SLASH, A, AW, I, F, E };

[[noreturn]] void fail(const char* why, std::string_view layout);  // throws std::logic_error

template <class Sink>
struct Parser {
    std::string_view s;
    Sink& sink;
    std::size_t p = 0;

    static constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
    constexpr bool digit() const { return p < s.size() && is_digit(s[p]); }
    constexpr void blanks() {
        while (p < s.size() && s[p] == ' ') ++p;
    }
    constexpr int number() {
        if (!digit()) fail("number expected", s);
        long n = 0;
        while (digit()) {
            n = n * 10 + (s[p++] - '0');
            if (n > 1000000) fail("number too large", s);
        }
        return static_cast<int>(n);
    }

    constexpr void list(char close) {
        for (;;) {
            blanks();
            if (p >= s.size()) {
                if (close) fail("missing )", s);
                return;
            }
            if (s[p] == close) {
                ++p;
                return;
            }
            if (s[p] == ',') {
                ++p;
            } else if (s[p] == '/') {
                ++p;
                sink.slash();
            } else {
                item();
            }
        }
    }

    constexpr void item() {
        int rep = 1;
        const bool has_rep = digit();
        if (has_rep) rep = number();
        blanks();
        if (p >= s.size()) fail("unexpected end", s);
        char c = s[p];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        ++p;
        if (c == '"') {
            const std::size_t start = p;
            for (;;) {
                if (p >= s.size()) fail("unterminated text", s);
                if (s[p] == '"') {
                    if (p + 1 < s.size() && s[p + 1] == '"') {
                        p += 2;
                        continue;
                    }
                    break;
                }
                ++p;
            }
            sink.item(TEXT, rep, 0, 0, s.substr(start, p - start));
            ++p;
        } else if (c == '(') {
            sink.begin_group();
            list(')');
            sink.end_group(rep);
        } else if (c == 'X') {
            if (!has_rep) fail("X needs a count", s);
            sink.item(SKIP, 1, rep, 0, {});
        } else if (c == 'A') {
            if (digit()) {
                sink.item(AW, rep, number(), 0, {});
            } else {
                sink.item(A, rep, 0, 0, {});
            }
        } else if (c == 'I') {
            const int w = number();
            int m = 0;
            if (p < s.size() && s[p] == '.') {
                ++p;
                m = number();
            }
            sink.item(I, rep, w, m, {});
        } else if (c == 'F' || c == 'E') {
            const int w = number();
            if (p >= s.size() || s[p] != '.') fail("w.d expected", s);
            ++p;
            sink.item(c == 'F' ? F : E, rep, w, number(), {});
        } else {
            fail("unknown edit descriptor", s);
        }
    }
};

struct CheckOnly {
    constexpr void slash() {}
    constexpr void begin_group() {}
    constexpr void end_group(int) {}
    constexpr void item(Kind, int, int, int, std::string_view) {}
};

constexpr bool check(std::string_view s) {
    CheckOnly sink;
    Parser<CheckOnly> parser{s, sink};
    parser.list(0);
    return true;
}

}  // namespace layout_grammar

// A layout as a write takes it. A string literal is checked when the code is
// compiled: a malformed literal does not build. Any other text (a layout put
// together at run time) is checked when it is first written. A write through
// a LayoutCache parses a layout once and keeps its compiled form for the later
// writes through the same cache; any other write parses it for itself.
class Layout {
public:
    template <std::size_t N>
    consteval Layout(const char (&s)[N]) : text_(s, N - 1), literal_(true) {
        layout_grammar::check(text_);
    }
    template <class T>
        requires(!std::is_array_v<std::remove_cvref_t<T>> && std::is_convertible_v<const T&, std::string_view>)
    Layout(const T& s) : text_(s) {}

    std::string_view text() const { return text_; }
    // A string literal: its text stays at its address for the whole program.
    bool literal() const { return literal_; }

private:
    std::string_view text_;
    bool literal_ = false;
};

// Formats one write: the returned text holds every line of the write, each
// ended by '\n'. Throws std::logic_error on a malformed layout.
std::string format_layout(Layout layout, const std::vector<Val>& values);

// Single edit descriptors, exposed for the tables of the tests.
std::string format_F(double v, int w, int d);
std::string format_E(double v, int w, int d);
std::string format_I(int64_t v, int w, int m = 0);
// The same fields with every digit from the exact conversion of the standard
// library, as the writer made them before it had its quick conversion: the
// reference the quick one is checked against.
std::string format_F_exact(double v, int w, int d);
std::string format_E_exact(double v, int w, int d);
std::string format_A(const std::string& s, int w);

// One write to a stream; nothing happens when the stream is null.
void WRITE(std::ostream* os, Layout layout, std::initializer_list<Val> values = {});
void WRITE(std::ostream* os, Layout layout, const std::vector<Val>& values);

// A numeric field too narrow for its value, which the line holds as
// asterisks: the value's place in the write (from 1; 0: every value fitted),
// the value, the field's width and the layout's text just before the field
// (the quantity's label, where the line has one).
struct FieldOverflow {
    std::size_t value = 0;
    double number = 0;
    int width = 0;
    std::string label;
    std::string line_start;  // the line up to the field
    const char* file = "";   // which output, once kept by the writer of a file
    std::string before;      // the file's text before the line, when its writer keeps it
};

// The compiled layouts of one analysis, by their text, and the line buffer its
// writes reuse. Each analysis owns one; nothing is kept per thread: the
// Windows toolchain frees a thread's emulated thread-local storage before it
// runs the destructors of the thread-local objects in it, so a per-thread
// cache corrupted the heap of a host whose thread ran an analysis and ended.
class LayoutCache {
public:
    LayoutCache();
    ~LayoutCache();
    // The compiled forms depend on the layout texts alone: a copy of a state
    // starts with no compiled layouts, and an assigned one keeps its own.
    LayoutCache(const LayoutCache&) : LayoutCache() {}
    LayoutCache& operator=(const LayoutCache&) { return *this; }

    // The first value of the analysis's report or plot data file that did
    // not fit its field (kept by their writers; none: value 0).
    FieldOverflow first_overflow;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;  // made at the first write
    friend FieldOverflow WRITE(std::ostream* os, Layout layout, std::initializer_list<Val> values,
                               LayoutCache& cache);
};

// One write to a stream through the layouts kept in cache; says which value,
// if any, did not fit its field.
FieldOverflow WRITE(std::ostream* os, Layout layout, std::initializer_list<Val> values, LayoutCache& cache);

// A free-format (list) record of integers, as a list write produces it:
// every value right-aligned in 12 columns.
void WRITE_LIST(std::ostream* os, std::initializer_list<int64_t> values);

// Text helpers shared by the writers.
std::string rtrim(const std::string& s);
std::string pad_to(const std::string& s, std::size_t n);  // blank-pad or cut to n characters

}  // namespace torva
