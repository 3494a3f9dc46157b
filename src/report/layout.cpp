/*
 * Formats lines from a Fortran-style edit-descriptor layout and a list of values. format_layout
 * parses the layout into a tree of items with Parser, then Emitter walks that tree. It takes
 * values in order, builds the current line and moves it to the output at each slash. The write
 * ends quietly at the first data descriptor that finds no value left, but leftover values throw.
 * The format_* helpers each produce one field and fill it with asterisks when the number does not
 * fit. The WRITE family sends the text to a stream of the AnalysisState and skips null streams;
 * the console falls back to standard output.
 */
#include "report/layout.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "model/state.h"

namespace torva {

namespace {

std::string stars(int w) { return std::string(w > 0 ? w : 0, '*'); }

// Text longer than w is replaced by w asterisks rather than cut, e.g. right("12345", 3) gives
// "***".
std::string right(const std::string& s, int w) {
    if (static_cast<int>(s.size()) > w) return stars(w);
    return std::string(w - s.size(), ' ') + s;
}

// Infinity and NaN in a field of their own width.
std::string non_finite(double v, int w) {
    // Picks the longest spelling that fits: for w = 5, +infinity gives "  Inf" and -infinity gives
    // " -Inf". NaN ignores its sign bit.
    if (std::isnan(v)) return w >= 3 ? right("NaN", w) : stars(w);
    bool neg = std::signbit(v);
    if (neg) {
        if (w >= 9) return right("-Infinity", w);
        if (w >= 4) return right("-Inf", w);
        return stars(w);
    }
    if (w >= 8) return right("Infinity", w);
    if (w >= 3) return right("Inf", w);
    return stars(w);
}

}  // namespace

// The magnitude is printed and the sign added apart, so -0.0 keeps its minus. When d is 0 a
// trailing point is added. The leading zero goes only when the field is otherwise too narrow:
// format_F(0.5, 3, 2) gives ".50", while a width of 4 gives "0.50".
std::string format_F(double v, int w, int d) {
    if (!std::isfinite(v)) return non_finite(v, w);
    bool neg = std::signbit(v);
    std::vector<char> buf(400);
    std::snprintf(buf.data(), buf.size(), "%.*f", d, std::fabs(v));
    std::string s(buf.data());
    if (d == 0) s += '.';
    std::string sign = neg ? "-" : "";
    if (static_cast<int>(sign.size() + s.size()) > w && s.size() > 1 && s[0] == '0' && s[1] == '.') {
        s.erase(0, 1);  // the leading zero only when the field has room
    }
    return right(sign + s, w);
}

// Writes the 0.DDDE+XX form. snprintf gives d significant digits as D.DDe+XX; the point is removed
// and the exponent raised by one. For 1234.5 with d = 3, "1.23e+03" yields digits "123" and
// exponent 4, so format_E(1234.5, 10, 3) is " 0.123E+04".
std::string format_E(double v, int w, int d) {
    if (!std::isfinite(v)) return non_finite(v, w);
    bool neg = std::signbit(v);
    std::string digits;
    int exp10 = 0;
    // Zero gets d zero digits and exponent 0, as in "0.000E+00". The general path would raise %e's
    // exponent 0 to 1.
    if (v == 0.0) {
        digits = std::string(d, '0');
        exp10 = 0;
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", d > 0 ? d - 1 : 0, std::fabs(v));
        // buf: D.DDDDe+XX
        std::string t(buf);
        auto epos = t.find('e');
        std::string mant = t.substr(0, epos);
        for (char c : mant)
            if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        exp10 = std::stoi(t.substr(epos + 1)) + 1;
        // With d = 0 only the exponent is kept: 1234.5 gives "0.E+04".
        if (d == 0) digits.clear();
    }
    std::string ex;
    int ae = std::abs(exp10);
    char eb[16];
    // Exponents up to 99 keep the letter E. From 100 to 999 the letter is dropped so that three
    // digits fit the same four columns, as in "0.100+101" for 1e100. Larger exponents give
    // asterisks.
    if (ae <= 99) {
        std::snprintf(eb, sizeof eb, "E%c%02d", exp10 < 0 ? '-' : '+', ae);
    } else if (ae <= 999) {
        std::snprintf(eb, sizeof eb, "%c%03d", exp10 < 0 ? '-' : '+', ae);
    } else {
        return stars(w);
    }
    ex = eb;
    std::string sign = neg ? "-" : "";
    std::string body = "0." + digits + ex;
    // Only the leading zero is dropped when the field is short; if the body is still too long,
    // right turns it into asterisks.
    if (static_cast<int>(sign.size() + body.size()) > w) body.erase(0, 1);
    return right(sign + body, w);
}

// The magnitude is taken in unsigned arithmetic, so the most negative int64_t negates without
// overflow. m is the minimum digit count: format_I(-7, 5, 3) gives " -007".
std::string format_I(int64_t v, int w, int m) {
    const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::string digits = std::to_string(mag);
    if (static_cast<int>(digits.size()) < m) digits.insert(0, m - digits.size(), '0');
    if (v < 0) digits.insert(digits.begin(), '-');
    return right(digits, w);
}

// Longer text keeps its first w characters; shorter text is right-aligned, e.g. format_A("ab", 4)
// is "  ab".
std::string format_A(const std::string& s, int w) {
    if (static_cast<int>(s.size()) >= w) return s.substr(0, w);
    return std::string(w - s.size(), ' ') + s;
}

// Only blanks are removed; an empty or all-blank string gives an empty one.
std::string rtrim(const std::string& s) {
    auto n = s.find_last_not_of(' ');
    return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}

std::string pad_to(const std::string& s, std::size_t n) {
    if (s.size() >= n) return s.substr(0, n);
    return s + std::string(n - s.size(), ' ');
}

namespace {

// One parsed item of a layout.
struct Item {
    // SKIP uses w as its column count and TEXT uses text. GROUP holds its parsed items, while A,
    // I, F and E take w, d and m from their descriptors. repeat is how many times the emitter runs
    // the item.
    enum Kind { SKIP, TEXT, SLASH, A, I, F, E, GROUP } kind = SKIP;
    int repeat = 1;
    int w = 0, d = 0, m = 0;
    bool has_w = false;
    std::string text;
    std::vector<Item> group;
};

// Recursive-descent parser over s with cursor p; every error throws std::logic_error quoting the
// whole layout.
struct Parser {
    std::string_view s;
    std::size_t p = 0;

    [[noreturn]] void fail(const char* why) const {
        throw std::logic_error(std::string("layout: ") + why + " in \"" + std::string(s) + "\"");
    }
    void blanks() {
        while (p < s.size() && s[p] == ' ') ++p;
    }
    // A missing number is an error, so for example "I" with no width fails.
    int number() {
        int n = 0;
        bool any = false;
        while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
            n = n * 10 + (s[p] - '0');
            ++p;
            any = true;
        }
        if (!any) fail("number expected");
        return n;
    }
    bool digit() const { return p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])); }

    // Commas are optional and extra ones are ignored, and a slash is an item of its own. With
    // close = 0 the list runs to the end of the layout; otherwise it must reach close, or "missing
    // )" is thrown.
    std::vector<Item> list(char close) {
        std::vector<Item> items;
        for (;;) {
            blanks();
            if (p >= s.size()) {
                if (close) fail("missing )");
                return items;
            }
            if (s[p] == close) {
                ++p;
                return items;
            }
            if (s[p] == ',') {
                ++p;
                continue;
            }
            if (s[p] == '/') {
                ++p;
                Item it;
                it.kind = Item::SLASH;
                items.push_back(it);
                continue;
            }
            items.push_back(item());
        }
    }

    // A leading number is a repeat count, except for X, where it is the column count and the
    // repeat goes back to 1: "3F8.2" runs F8.2 three times, "20X" adds 20 blanks once. Descriptor
    // letters may be lower case.
    Item item() {
        int rep = 1;
        bool has_rep = false;
        if (digit()) {
            rep = number();
            has_rep = true;
        }
        blanks();
        if (p >= s.size()) fail("unexpected end");
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[p])));
        Item it;
        it.kind = Item::SKIP;
        it.repeat = rep;
        if (c == '"') {
            ++p;
            std::string t;
            for (;;) {
                if (p >= s.size()) fail("unterminated text");
                if (s[p] == '"') {
                    // A doubled quote inside text stands for one quote character.
                    if (p + 1 < s.size() && s[p + 1] == '"') {
                        t += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                t += s[p++];
            }
            it.kind = Item::TEXT;
            it.text = t;
        } else if (c == '(') {
            ++p;
            it.kind = Item::GROUP;
            it.group = list(')');
        } else if (c == 'X') {
            ++p;
            if (!has_rep) fail("X needs a count");
            it.kind = Item::SKIP;
            it.w = rep;
            it.repeat = 1;
        } else if (c == 'A') {
            ++p;
            it.kind = Item::A;
            if (digit()) {
                it.w = number();
                it.has_w = true;
            }
        } else if (c == 'I') {
            ++p;
            it.kind = Item::I;
            it.w = number();
            if (p < s.size() && s[p] == '.') {
                ++p;
                it.m = number();
            }
        } else if (c == 'F' || c == 'E') {
            ++p;
            it.kind = c == 'F' ? Item::F : Item::E;
            it.w = number();
            if (p >= s.size() || s[p] != '.') fail("w.d expected");
            ++p;
            it.d = number();
        } else {
            fail("unknown edit descriptor");
        }
        return it;
    }
};

// vals is read from index next onward. line is the line being built, and out holds the finished
// lines, each with its newline.
struct Emitter {
    explicit Emitter(const std::vector<Val>& v) : vals(v) {}
    const std::vector<Val>& vals;
    std::size_t next = 0;
    std::string out;
    std::string line;
    bool stopped = false;

    // Returns false when the values ran out at a data descriptor.
    bool run(const std::vector<Item>& items) {
        for (const Item& it : items) {
            // Each repeat runs in turn, including whole groups. A false from any run unwinds every
            // enclosing group and ends the write.
            for (int r = 0; r < it.repeat; ++r) {
                if (!one(it)) return false;
            }
        }
        return true;
    }

    const Val* take() {
        if (next >= vals.size()) return nullptr;
        return &vals[next++];
    }

    // F and E fields accept integers as well as reals; text throws.
    static double as_real(const Val& v) {
        if (v.kind == Val::REAL) return v.r;
        if (v.kind == Val::INT) return static_cast<double>(v.i);
        throw std::logic_error("layout: text given for a real field");
    }

    bool one(const Item& it) {
        switch (it.kind) {
            case Item::SKIP:
                line.append(it.w, ' ');
                return true;
            case Item::TEXT:
                line += it.text;
                return true;
            case Item::SLASH:
                out += line;
                out += '\n';
                line.clear();
                return true;
            case Item::GROUP:
                return run(it.group);
            case Item::A: {
                const Val* v = take();
                if (!v) return false;
                if (v->kind != Val::TEXT) throw std::logic_error("layout: number given for a text field");
                line += it.has_w ? format_A(v->s, it.w) : v->s;
                return true;
            }
            case Item::I: {
                const Val* v = take();
                if (!v) return false;
                if (v->kind != Val::INT) throw std::logic_error("layout: integer field needs an integer");
                line += format_I(v->i, it.w, it.m);
                return true;
            }
            case Item::F: {
                const Val* v = take();
                if (!v) return false;
                line += format_F(as_real(*v), it.w, it.d);
                return true;
            }
            case Item::E: {
                const Val* v = take();
                if (!v) return false;
                line += format_E(as_real(*v), it.w, it.d);
                return true;
            }
        }
        return true;
    }
};

}  // namespace

// The last line is added even when empty. An empty layout gives "\n", and "A, /, A" with the
// single value "x" gives "x\n\n". Text items before the stopping field are kept, those after it
// are not.
std::string format_layout(std::string_view layout, const std::vector<Val>& values) {
    Parser p;
    p.s = layout;
    std::vector<Item> items = p.list(0);
    Emitter e(values);
    e.run(items);
    if (e.next < values.size()) throw std::logic_error("layout: more values than fields in \"" + std::string(layout) + "\"");
    e.out += e.line;
    e.out += '\n';
    return e.out;
}

// With a null stream the layout is not parsed, so its errors surface only on a real stream.
// Otherwise the whole text is formatted before anything is written.
void WRITE(std::ostream* os, std::string_view layout, const std::vector<Val>& values) {
    if (!os) return;
    *os << format_layout(layout, values);
}

void WRITE(std::ostream* os, std::string_view layout, std::initializer_list<Val> values) {
    WRITE(os, layout, std::vector<Val>(values));
}

void WRITE_REPORT(AnalysisState& st, std::string_view layout, std::initializer_list<Val> values) {
    WRITE(st.REPORT, layout, values);
}

void WRITE_PLOT(AnalysisState& st, std::string_view layout, std::initializer_list<Val> values) {
    WRITE(st.PLOT, layout, values);
}

// With no console stream set, standard output is used. Each write is flushed so it appears at
// once.
void WRITE_CONSOLE(AnalysisState& st, std::string_view layout, std::initializer_list<Val> values) {
    WRITE(st.CONSOLE ? st.CONSOLE : &std::cout, layout, values);
    (st.CONSOLE ? *st.CONSOLE : std::cout).flush();
}

// Each value fills 12 columns with no separators: {5, -3} gives "           5          -3".
void WRITE_LIST(std::ostream* os, std::initializer_list<int64_t> values) {
    if (!os) return;
    std::string line;
    for (int64_t v : values) line += format_I(v, 12);
    *os << line << '\n';
}

void WRITE_PLOT_LIST(AnalysisState& st, std::initializer_list<int64_t> values) { WRITE_LIST(st.PLOT, values); }

}  // namespace torva
