#include "text/layout.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <unordered_map>

namespace torva {

namespace layout_grammar {

void fail(const char* why, std::string_view layout) {
    throw std::logic_error(std::string("layout: ") + why + " in \"" + std::string(layout) + "\"");
}

}  // namespace layout_grammar

namespace {

// Every field is formatted into the end of one growing line, without a
// temporary string of its own.

void stars(std::string& out, int w) { out.append(w > 0 ? w : 0, '*'); }

// The n characters at s right-aligned in w columns, or w asterisks when they
// do not fit.
void right(std::string& out, const char* s, std::size_t n, int w) {
    if (w < 0 || n > static_cast<std::size_t>(w)) return stars(out, w);
    out.append(w - n, ' ');
    out.append(s, n);
}

// Infinity and NaN in a field of their own width.
void non_finite(std::string& out, double v, int w) {
    const char* t = nullptr;
    if (std::isnan(v)) {
        t = w >= 3 ? "NaN" : nullptr;
    } else if (std::signbit(v)) {
        t = w >= 9 ? "-Infinity" : w >= 4 ? "-Inf" : nullptr;
    } else {
        t = w >= 8 ? "Infinity" : w >= 3 ? "Inf" : nullptr;
    }
    if (t) {
        right(out, t, std::strlen(t), w);
    } else {
        stars(out, w);
    }
}

// A value that is exactly zero has no sign; any other negative value keeps
// its minus sign even when it rounds to zero.
bool negative(double v) { return v < 0.0; }

// Fixed or scientific text of v with d digits after the point, correctly
// rounded. Standard libraries without floating-point to_chars (the
// WebAssembly build's) take printf, which rounds the same way.
std::to_chars_result format_double(char* first, char* last, double v, std::chars_format f, int d) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, v, f, d);
#else
    const int n = std::snprintf(first, last - first, f == std::chars_format::fixed ? "%.*f" : "%.*e", d, v);
    if (n < 0 || n >= last - first) return {last, std::errc::value_too_large};
    return {first + n, std::errc()};
#endif
}

// The quick conversion. A number field shows a few digits of a value scaled by
// a power of ten: v 10^k in one multiplication or division by a power that a
// double holds exactly (up to 10^22) is off by at most half a unit in its last
// place, 2^-53 of it. Its rounding to a whole number is then right unless its
// fraction lies within that much of one half; there (and for scales or values
// beyond these bounds) the exact conversion decides. Each digit string is the
// one the exact conversion writes.
constexpr double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int POW10_LAST = 22;
// Below 2^52 the whole part and its successor are exact and the fraction is
// worked out without rounding.
constexpr double EXACT_WHOLE = 0x1p52;
constexpr double HALF_UNIT = 0x1p-52;  // twice the largest relative error of one rounding, for margin
// The digits a quick conversion writes at most: 15 keep the scaled value below 2^52.
constexpr int QUICK_DIGITS = 15;

// The scaled value p rounded to a whole number, or false near a tie.
bool round_scaled(double p, uint64_t& n) {
    if (!(p < EXACT_WHOLE)) return false;
    const double whole = std::floor(p);
    const double frac = p - whole;
    if (std::fabs(frac - 0.5) <= p * HALF_UNIT) return false;
    n = static_cast<uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
    return true;
}

// Writes the last `count` decimal digits of n, zeros in front, ending at end.
void put_digits(char* end, uint64_t n, int count) {
    for (int k = 0; k < count; ++k) {
        *--end = static_cast<char>('0' + n % 10);
        n /= 10;
    }
}

// v >= 0 with d (1 .. 15) digits after the point, as to_chars writes it fixed.
char* quick_fixed(char* p, double v, int d) {
    if (d < 1 || d > QUICK_DIGITS) return nullptr;
    uint64_t n = 0;
    if (!round_scaled(v * POW10[d], n)) return nullptr;
    const uint64_t scale = static_cast<uint64_t>(POW10[d]);
    const auto r = std::to_chars(p, p + 24, n / scale);
    p = r.ptr;
    *p++ = '.';
    put_digits(p + d, n % scale, d);
    return p + d;
}

// The d (1 .. 15) significant digits of v > 0 and its decimal exponent as
// to_chars writes them in scientific form (D.DDD e+X).
bool quick_scientific(double v, int d, char* digits, int& exp10) {
    if (d < 1 || d > QUICK_DIGITS) return false;
    // The binary exponent from the bits of a normal value (v = m 2^e2, 1/2 <= m < 1).
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>(bits >> 52) & 0x7ff;
    if (biased == 0) return false;
    const int e2 = biased - 1022;
    // floor(log10 v) or one off it: log10(2) is 78913 / 2^18 to six digits.
    int e = ((e2 - 1) * 78913) >> 18;
    for (int tries = 0; tries < 3; ++tries) {
        const int k = d - 1 - e;
        if (k < -POW10_LAST || k > POW10_LAST) return false;
        const double p = k >= 0 ? v * POW10[k] : v / POW10[-k];
        if (p >= POW10[d]) {
            ++e;
        } else if (p < POW10[d - 1]) {
            --e;
        } else {
            uint64_t n = 0;
            if (!round_scaled(p, n)) return false;
            if (n == static_cast<uint64_t>(POW10[d])) {  // rounded up into the next decade
                n /= 10;
                ++e;
            }
            put_digits(digits + d, n, d);
            exp10 = e;
            return true;
        }
    }
    return false;
}

void append_F(std::string& out, double v, int w, int d, bool quick) {
    if (!std::isfinite(v)) return non_finite(out, v, w);
    // The largest double has 309 integer digits; a wider text cannot fit a field anyway.
    char buf[512];
    char* p = buf;
    if (negative(v)) *p++ = '-';
    char* const body = p;
    char* const fast = quick ? quick_fixed(p, std::fabs(v), d) : nullptr;
    if (fast) {
        p = fast;
    } else {
        const auto r = format_double(p, buf + sizeof buf - 1, std::fabs(v), std::chars_format::fixed, d);
        if (r.ec != std::errc()) return stars(out, w);
        p = r.ptr;
    }
    if (d == 0) *p++ = '.';
    const char* s = buf;
    std::size_t n = p - buf;
    if (static_cast<int>(n) > w && p - body > 1 && body[0] == '0' && body[1] == '.') {
        // the leading zero only when the field has room
        if (body == buf) {
            ++s;
        } else {
            body[0] = '-';
            ++s;
        }
        --n;
    }
    right(out, s, n, w);
}

void append_E(std::string& out, double v, int w, int d, bool quick) {
    if (!std::isfinite(v)) return non_finite(out, v, w);
    if (d < 0 || d > 400) return stars(out, w);
    // sign, "0.", d digits and the exponent
    char buf[420];
    char* p = buf;
    if (negative(v)) *p++ = '-';
    char* const body = p;
    *p++ = '0';
    *p++ = '.';
    int exp10 = 0;
    int e = 0;
    if (v == 0.0) {
        std::memset(p, '0', d);
        p += d;
    } else if (quick && quick_scientific(std::fabs(v), d, p, e)) {
        p += d;
        exp10 = e + 1;
    } else {
        char t[440];
        const auto r = format_double(t, t + sizeof t, std::fabs(v), std::chars_format::scientific, d > 0 ? d - 1 : 0);
        if (r.ec != std::errc()) return stars(out, w);
        // t: D.DDDDe+XX
        const char* x = t;
        while (*x != 'e') ++x;
        if (d > 0) {
            for (const char* q = t; q < x; ++q)
                if (*q != '.') *p++ = *q;
        }
        int m = 0;
        for (const char* q = x + 2; q < r.ptr; ++q) m = m * 10 + (*q - '0');
        exp10 = (x[1] == '-' ? -m : m) + 1;
    }
    const int ae = exp10 < 0 ? -exp10 : exp10;
    if (ae > 999) return stars(out, w);
    if (ae <= 99) *p++ = 'E';
    *p++ = exp10 < 0 ? '-' : '+';
    if (ae > 99) *p++ = static_cast<char>('0' + ae / 100);
    *p++ = static_cast<char>('0' + ae / 10 % 10);
    *p++ = static_cast<char>('0' + ae % 10);
    const char* s = buf;
    std::size_t n = p - buf;
    if (static_cast<int>(n) > w) {  // the leading zero only when the field has room
        if (body != buf) body[0] = '-';
        ++s;
        --n;
    }
    right(out, s, n, w);
}

void append_I(std::string& out, int64_t v, int w, int m) {
    const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, mag);
    const std::size_t nd = r.ptr - digits;
    const std::size_t zeros = m > 0 && static_cast<std::size_t>(m) > nd ? m - nd : 0;
    const std::size_t n = nd + zeros + (v < 0 ? 1 : 0);
    if (w < 0 || n > static_cast<std::size_t>(w)) return stars(out, w);
    out.append(w - n, ' ');
    if (v < 0) out += '-';
    out.append(zeros, '0');
    out.append(digits, nd);
}

void append_A(std::string& out, std::string_view s, int w) {
    if (static_cast<int>(s.size()) >= w) {
        out.append(s.substr(0, w > 0 ? w : 0));
    } else {
        out.append(w - s.size(), ' ');
        out.append(s);
    }
}

}  // namespace

std::string format_F(double v, int w, int d) {
    std::string out;
    append_F(out, v, w, d, true);
    return out;
}

std::string format_E(double v, int w, int d) {
    std::string out;
    append_E(out, v, w, d, true);
    return out;
}

std::string format_F_exact(double v, int w, int d) {
    std::string out;
    append_F(out, v, w, d, false);
    return out;
}

std::string format_E_exact(double v, int w, int d) {
    std::string out;
    append_E(out, v, w, d, false);
    return out;
}

std::string format_I(int64_t v, int w, int m) {
    std::string out;
    append_I(out, v, w, m);
    return out;
}

std::string format_A(const std::string& s, int w) {
    std::string out;
    append_A(out, s, w);
    return out;
}

std::string rtrim(const std::string& s) {
    auto n = s.find_last_not_of(' ');
    return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}

std::string pad_to(const std::string& s, std::size_t n) {
    if (s.size() >= n) return s.substr(0, n);
    return s + std::string(n - s.size(), ' ');
}

namespace {

// A layout translated once into a flat list of steps: the repeats and groups
// unrolled, neighbouring texts and skips joined into one text step.
struct Step {
    layout_grammar::Kind kind;  // TEXT, SLASH or a field
    int w = 0, d = 0;
    std::size_t off = 0, len = 0;  // the text of a TEXT step in the pool
};

struct Compiled {
    std::vector<Step> steps;
    std::string pool;
};

struct Builder {
    std::vector<Step> steps;
    std::string pool;
    std::vector<std::size_t> groups;  // where each open group starts in steps

    void slash() { steps.push_back({layout_grammar::SLASH}); }
    void begin_group() { groups.push_back(steps.size()); }
    void end_group(int repeat) {
        const std::size_t start = groups.back();
        groups.pop_back();
        if (repeat <= 0) {
            steps.resize(start);
            return;
        }
        const std::vector<Step> once(steps.begin() + start, steps.end());
        for (int r = 1; r < repeat; ++r) steps.insert(steps.end(), once.begin(), once.end());
    }
    void item(layout_grammar::Kind kind, int repeat, int w, int d, std::string_view text) {
        Step st{kind, w, d};
        if (kind == layout_grammar::TEXT || kind == layout_grammar::SKIP) {
            st.kind = layout_grammar::TEXT;
            st.off = pool.size();
            if (kind == layout_grammar::SKIP) {
                pool.append(w, ' ');
            } else {
                for (std::size_t i = 0; i < text.size(); ++i) {
                    pool += text[i];
                    if (text[i] == '"') ++i;  // a doubled quote stands for one
                }
            }
            st.len = pool.size() - st.off;
        }
        for (int r = 0; r < repeat; ++r) steps.push_back(st);
    }
};

Compiled compile(std::string_view text) {
    Builder b;
    layout_grammar::Parser<Builder> parser{text, b};
    parser.list(0);
    Compiled c;
    for (const Step& st : b.steps) {
        if (st.kind == layout_grammar::TEXT) {
            if (c.steps.empty() || c.steps.back().kind != layout_grammar::TEXT) {
                c.steps.push_back({layout_grammar::TEXT, 0, 0, c.pool.size(), 0});
            }
            c.pool.append(b.pool, st.off, st.len);
            c.steps.back().len += st.len;
        } else {
            c.steps.push_back(st);
        }
    }
    return c;
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

}  // namespace

// The layouts come from the program's own texts, a few hundred at most; should
// a layout ever carry changing data, the cache starts over instead of growing
// without end.
struct LayoutCache::Impl {
    std::unordered_map<std::string, Compiled, TextHash, std::equal_to<>> compiled;
    // A literal layout is kept by its address: it is found again, and first
    // compiled, without hashing or copying its text.
    std::unordered_map<const char*, Compiled> by_address;
    std::string line;

    const Compiled& get(std::string_view text) {
        auto it = compiled.find(text);
        if (it == compiled.end()) {
            if (compiled.size() >= 4096) compiled.clear();
            it = compiled.emplace(std::string(text), compile(text)).first;
        }
        return it->second;
    }

    const Compiled& get(Layout layout) {
        if (!layout.literal()) return get(layout.text());
        const auto [at, fresh] = by_address.try_emplace(layout.text().data());
        if (fresh) {
            try {
                at->second = compile(layout.text());
            } catch (...) {
                by_address.erase(at);
                throw;
            }
        }
        return at->second;
    }
};

LayoutCache::LayoutCache() = default;
LayoutCache::~LayoutCache() = default;

namespace {

double as_real(const Val& v) {
    if (v.kind == Val::REAL) return v.r;
    if (v.kind == Val::INT) return static_cast<double>(v.i);
    throw std::logic_error("layout: text given for a real field");
}

// Appends the lines of one write to out; the write stops at the first field
// without a value.
void emit(std::string& out, const Compiled& c, std::string_view text, const Val* vals, std::size_t count,
          FieldOverflow* overflow = nullptr) {
    std::size_t next = 0;
    const Step* last_text = nullptr;
    for (const Step& st : c.steps) {
        using namespace layout_grammar;
        if (st.kind == TEXT) {
            out.append(c.pool, st.off, st.len);
            last_text = &st;
            continue;
        }
        // A numeric field never starts with an asterisk unless it overflowed.
        const std::size_t field_start = out.size();
        auto note_overflow = [&](double v) {
            if (!overflow || overflow->value || st.w <= 0 || out.size() <= field_start || out[field_start] != '*') return;
            overflow->value = next;
            overflow->number = v;
            overflow->width = st.w;
            if (last_text) overflow->label.assign(c.pool, last_text->off, last_text->len);
            const std::size_t line = out.rfind('\n', field_start);
            overflow->line_start = out.substr(line == std::string::npos ? 0 : line + 1,
                                              field_start - (line == std::string::npos ? 0 : line + 1));
        };
        if (st.kind == SLASH) {
            out += '\n';
            continue;
        }
        if (next >= count) break;
        const Val& v = vals[next++];
        switch (st.kind) {
            case A:
            case AW:
                if (v.kind != Val::TEXT) throw std::logic_error("layout: number given for a text field");
                if (st.kind == AW) {
                    append_A(out, v.s, st.w);
                } else {
                    out += v.s;
                }
                break;
            case I:
                if (v.kind != Val::INT) throw std::logic_error("layout: integer field needs an integer");
                append_I(out, v.i, st.w, st.d);
                note_overflow(static_cast<double>(v.i));
                break;
            case F:
                append_F(out, as_real(v), st.w, st.d, true);
                note_overflow(as_real(v));
                break;
            case E:
                append_E(out, as_real(v), st.w, st.d, true);
                note_overflow(as_real(v));
                break;
            default:
                break;
        }
    }
    if (next < count) throw std::logic_error("layout: more values than fields in \"" + std::string(text) + "\"");
    out += '\n';
}

// One write without a cache: the layout is compiled for this write alone.
void write(std::ostream* os, Layout layout, const Val* vals, std::size_t count) {
    if (!os) return;
    std::string line;
    emit(line, compile(layout.text()), layout.text(), vals, count);
    os->write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace

std::string format_layout(Layout layout, const std::vector<Val>& values) {
    std::string out;
    emit(out, compile(layout.text()), layout.text(), values.data(), values.size());
    return out;
}

void WRITE(std::ostream* os, Layout layout, const std::vector<Val>& values) {
    write(os, layout, values.data(), values.size());
}

void WRITE(std::ostream* os, Layout layout, std::initializer_list<Val> values) {
    write(os, layout, values.begin(), values.size());
}

FieldOverflow WRITE(std::ostream* os, Layout layout, std::initializer_list<Val> values, LayoutCache& cache) {
    FieldOverflow overflow;
    if (!os) return overflow;
    if (!cache.impl_) cache.impl_ = std::make_unique<LayoutCache::Impl>();
    std::string& line = cache.impl_->line;
    line.clear();
    emit(line, cache.impl_->get(layout), layout.text(), values.begin(), values.size(), &overflow);
    os->write(line.data(), static_cast<std::streamsize>(line.size()));
    return overflow;
}

void WRITE_LIST(std::ostream* os, std::initializer_list<int64_t> values) {
    if (!os) return;
    std::string line;
    for (int64_t v : values) append_I(line, v, 12, 0);
    line += '\n';
    os->write(line.data(), static_cast<std::streamsize>(line.size()));
}

}  // namespace torva
