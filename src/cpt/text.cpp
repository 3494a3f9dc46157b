/*
 * Splits a sounding file's text into numbered lines and column-tagged fields, parses numbers, and
 * maps depth and stress unit names to factors to metres and kilopascals. unit_factor finds a
 * column's factor, and convert applies it to each reading and refuses any value that would not
 * stay finite in SI or English units. refuse builds a failed ReadResult that carries the file,
 * line and column. add_reading appends a kept reading to the Sounding's parallel vectors, so their
 * rows stay aligned.
 */
#include "cpt/text.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "model/constants.h"

namespace torva::cpt::detail {

std::vector<Line> split_lines(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<Line> lines;
    int number = 0;
    // A final newline ends the loop without an empty last line, so "a\n" gives one line. Blank
    // lines inside the text are kept, so "a\n\nb" gives three lines.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Only one carriage return is removed, which covers CR LF endings.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back({++number, line});
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

bool split_fields(std::string_view line, char sep, std::vector<Field>& out, int& bad_column) {
    out.clear();
    const std::size_t n = line.size();
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    // A blank separator joins runs of blanks into one split, has no quoting and never fails. A
    // field's column is the column of its first character.
    if (sep == ' ') {
        while (i < n) {
            while (i < n && blank(line[i])) ++i;
            if (i >= n) break;
            const std::size_t start = i;
            while (i < n && !blank(line[i])) ++i;
            out.push_back({std::string(line.substr(start, i - start)), static_cast<int>(start) + 1});
        }
        return true;
    }
    // For any other separator, each separator starts a new field. So "a,,b" gives three fields, a
    // trailing comma gives a last empty field, and an empty line gives one empty field.
    while (true) {
        std::size_t start = i;
        while (start < n && blank(line[start]) && line[start] != sep) ++start;
        Field f;
        f.column = static_cast<int>(start) + 1;
        if (start < n && line[start] == '"') {
            std::size_t k = start + 1;
            std::string text;
            bool closed = false;
            while (k < n) {
                if (line[k] == '"') {
                    if (k + 1 < n && line[k + 1] == '"') {
                        text += '"';
                        k += 2;
                        continue;
                    }
                    closed = true;
                    ++k;
                    break;
                }
                text += line[k++];
            }
            if (!closed) {
                bad_column = f.column;
                return false;
            }
            while (k < n && line[k] != sep) ++k;  // blanks after the closing quote
            f.text = text;
            i = k;
        } else {
            std::size_t k = start;
            while (k < n && line[k] != sep) ++k;
            f.text = trim(line.substr(start, k - start));
            i = k;
        }
        out.push_back(std::move(f));
        if (i >= n) break;
        ++i;  // the separator
    }
    return true;
}

bool parse_number(std::string_view text, bool comma_decimal, double& out) {
    std::string s = trim(text);
    if (s.empty()) return false;
    if (comma_decimal)
        for (char& c : s)
            if (c == ',') c = '.';
    // Only digits, signs, points and exponent letters get through to strtod. This keeps out words
    // such as nan or inf, hex numbers and digit-group marks. Without comma_decimal, "1,5" is
    // refused here.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // The whole text must be used and the value must be finite. So "1e999", which strtod turns
    // into infinity, is refused.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

namespace {

// Lower case without blanks; the superscript two written as 2.
std::string unit_key(std::string_view unit) {
    std::string u;
    const std::string l = lower(unit);
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (l[i] == ' ' || l[i] == '\t') continue;
        // This byte pair is the UTF-8 superscript two, so "kN/m²" becomes "kn/m2".
        if (static_cast<unsigned char>(l[i]) == 0xC2 && i + 1 < l.size() && static_cast<unsigned char>(l[i + 1]) == 0xB2) {
            u += '2';
            ++i;
            continue;
        }
        u += l[i];
    }
    return u;
}

}  // namespace

bool length_factor(std::string_view unit, double& to_m) {
    const std::string u = unit_key(unit);
    if (u == "m") to_m = 1.0;
    else if (u == "cm") to_m = 0.01f;
    else if (u == "mm") to_m = 0.001f;
    else if (u == "ft" || u == "feet") to_m = METRES_PER_FOOT;
    else if (u == "in") to_m = 0.0254f;
    else return false;
    return true;
}

bool stress_factor(std::string_view unit, double& to_kpa) {
    const std::string u = unit_key(unit);
    if (u == "mpa" || u == "mn/m2") to_kpa = 1000.0;
    else if (u == "kpa" || u == "kn/m2") to_kpa = 1.0;
    else if (u == "pa" || u == "n/m2") to_kpa = 0.001f;
    else if (u == "bar") to_kpa = 100.0;
    else if (u == "psf") to_kpa = 0.0478802589803f;          // lbf/ft2
    else if (u == "ksf") to_kpa = 47.8802589803f;
    else if (u == "tsf") to_kpa = 95.7605179606f;            // short ton (2000 lbf) per ft2
    else if (u == "psi") to_kpa = 6.89475729317831f;
    else return false;
    return true;
}

std::string unit_factor(const std::string& unit, bool length, double& factor) {
    if (length ? length_factor(unit, factor) : stress_factor(unit, factor)) return "";
    return "the unit '" + unit + "' is not known (" +
           (length ? "m, cm, mm, ft or in" : "MPa, kPa, bar, ksf, tsf, psf or psi") + ")";
}

std::string convert(double x, double factor, bool length, const std::string& text, const std::string& unit,
                    double& out) {
    // The table of an analysis in English units takes a length 3.28 times and
    // a stress 20.9 times the SI figure: a reading must stay a finite number
    // in both, or the table and every chart would hold an infinity.
    const double si = x * factor;
    // The value is checked in psf as well as in kPa. For example, 1e307 kPa is finite, but it is
    // about 2.09e308 psf, which is above the largest double, so it is refused.
    const double english = length ? si / METRES_PER_FOOT : si / 0.0478802589803f;
    if (std::isfinite(si) && std::isfinite(english)) {
        out = si;
        return "";
    }
    return "'" + text + "' " + unit + " is too large a number to convert to " + (length ? "m and ft" : "kPa and psf");
}

ReadResult refuse(const std::string& file, int line, int column, const std::string& why) {
    ReadResult r;
    r.ok = false;
    r.error = {file, line, column, why};
    return r;
}

void add_reading(Sounding& s, int line, double depth, double qc, double fs, double u2, double qt) {
    // Every call is counted, including void readings. A reading is dropped only for a NaN depth or
    // qc; fs and u2 are kept even when NaN.
    ++s.readings;
    if (std::isnan(depth) || std::isnan(qc)) {
        ++s.void_dropped;
        return;
    }
    s.depth.push_back(depth);
    s.qc.push_back(qc);
    s.fs.push_back(fs);
    s.u2.push_back(u2);
    // qt is pushed only when the sounding has a qt column. So s.qt runs in step with the other
    // vectors only in that case.
    if (s.has_qt) s.qt.push_back(qt);
    s.line.push_back(line);
}

}  // namespace torva::cpt::detail
