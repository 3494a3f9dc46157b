/*
 * Turns the text of a sounding file into checked readings, then into the analysis' CPT table.
 * read_sounding refuses UTF-16 and NUL bytes, picks the format from the content when asked to,
 * hands the text to the GEF, AGS4 or CSV reader, and checks that readings exist in non-decreasing
 * depth. to_table converts that SI sounding to the analysis' units and, past max_rows readings,
 * averages it over equal-depth bins; table_text and conversion_summary render the result.
 * friction_ratio and behaviour_index work on the sounding itself, in SI.
 */
#include "cpt/sounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cpt/text.h"
#include "model/constants.h"

namespace torva::cpt {

namespace detail {
ReadResult read_gef(std::string_view text, const std::string& file);
ReadResult read_ags4(std::string_view text, const std::string& file, const std::string& wanted);
ReadResult read_csv(std::string_view text, const std::string& file);
}  // namespace detail

using namespace detail;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Formats v with a fixed number of decimals: 3.14159 with 2 gives "3.14".
std::string fixed(double v, int decimals) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

}  // namespace

const char* format_name(Format f) {
    switch (f) {
        case Format::gef: return "GEF";
        case Format::ags4: return "AGS4";
        case Format::csv: return "CSV";
        case Format::table: return "CPT table";
        default: return "automatic";
    }
}

// An empty word counts as "auto".
bool parse_format(std::string_view word, Format& out) {
    const std::string w = lower(word);
    if (w == "auto" || w.empty()) out = Format::automatic;
    else if (w == "table" || w == "cpt") out = Format::table;
    else if (w == "gef") out = Format::gef;
    else if (w == "ags4" || w == "ags") out = Format::ags4;
    else if (w == "csv") out = Format::csv;
    else return false;
    return true;
}

// Only the first non-blank line decides. Commas become blanks before the number test, so "0,120"
// and "0 120" both mean the table; a header such as "Depth (m);qc [MPa]" falls through to CSV, as
// does any first line whose first field is not a number.
Format detect_format(std::string_view text) {
    for (const Line& ln : split_lines(text)) {
        const std::string t = trim(ln.text);
        if (t.empty()) continue;
        if (lower(t.substr(0, 6)) == "#gefid") return Format::gef;
        if (t.rfind("\"GROUP\"", 0) == 0 || t.rfind("GROUP,", 0) == 0) return Format::ags4;
        // The engine's table starts with a record of numbers (the row count).
        std::vector<Field> f;
        int bad = 0;
        std::string plain = t;
        for (char& c : plain)
            if (c == ',') c = ' ';
        split_fields(plain, ' ', f, bad);
        double x = 0;
        if (!f.empty() && parse_number(f[0].text, false, x)) return Format::table;
        return Format::csv;
    }
    return Format::table;  // an empty file: the table reader names what is missing
}

std::string ReadError::message() const {
    std::string m = file;
    if (line > 0) m += ", line " + std::to_string(line);
    if (column > 0) m += ", column " + std::to_string(column);
    return m + ": " + why;
}

ReadResult read_sounding(std::string_view text, const std::string& file, Format format, const std::string& test) {
    // A UTF-16 file would otherwise be read as a CSV file whose header names
    // nothing known.
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")
        return refuse(file, 1, 0, "the file is written in UTF-16; save it as plain text (ASCII or UTF-8)");
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
        return refuse(file, static_cast<int>(line), 0,
                      "the line holds NUL characters (UTF-16 without a byte-order mark?); save the file as plain "
                      "text (ASCII or UTF-8)");
    }
    if (format == Format::automatic) format = detect_format(text);
    ReadResult r;
    switch (format) {
        case Format::gef: r = read_gef(text, file); break;
        case Format::ags4: r = read_ags4(text, file, test); break;
        case Format::csv: r = read_csv(text, file); break;
        // Format::table ends here; detect_format never returns automatic, so no automatic format
        // reaches this switch.
        default: return refuse(file, 0, 0, "a CPT table is read by the analysis itself, not as a sounding");
    }
    if (!r.ok) return r;
    const Sounding& s = r.sounding;
    if (s.depth.empty()) return refuse(file, 0, 0, "the sounding has no reading with both a depth and a cone resistance");
    // Equal depths pass; only a drop is refused, at the line of the later reading.
    for (std::size_t i = 1; i < s.depth.size(); ++i)
        if (s.depth[i] < s.depth[i - 1])
            return refuse(file, s.line[i], 0,
                          "the depth goes up (from line " + std::to_string(s.line[i - 1]) +
                              "); readings must be in increasing depth");
    return r;
}

Table to_table(const Sounding& s, int nunit, int max_rows) {
    const bool en = nunit == 1;  // every other NUNIT takes SI units, as the labels do
    Table t;
    std::vector<double> z, q, fs, u2;
    auto stress = [&](double v) { return en ? v / 0.0478802589803f : v; };
    for (std::size_t i = 0; i < s.depth.size(); ++i) {
        if (s.depth[i] < 0 || s.qc[i] < 0) {
            ++t.negative_dropped;
            continue;
        }
        z.push_back(en ? s.depth[i] / METRES_PER_FOOT : s.depth[i]);
        q.push_back(stress(s.qc[i]));
        if (s.has_fs) fs.push_back(stress(s.fs[i]));
        if (s.has_u2) u2.push_back(stress(s.u2[i]));
    }
    t.kept = static_cast<int>(z.size());
    if (!z.empty()) {
        t.first = z.front();
        t.last = z.back();
    }
    if (t.kept <= max_rows) {
        t.depth = std::move(z);
        t.qc = std::move(q);
        t.fs = std::move(fs);
        t.u2 = std::move(u2);
        return t;
    }
    t.reduced = true;
    // Example: 2000 readings from 0 to 20 m with max_rows 1000 give width 0.02; a reading at 5.013
    // falls in bin 250, whose row sits at 0 + 250.5 × 0.02 = 5.01.
    const double z0 = z.front(), width = (z.back() - z0) / max_rows;
    t.bin = width;
    std::vector<double> sum(max_rows, 0.0);
    std::vector<int> count(max_rows, 0);
    // Sleeve friction and u2 averaged over the readings of a bin that have one.
    struct Mean {
        std::vector<double> sum;
        std::vector<int> count;
    } mfs{std::vector<double>(fs.empty() ? 0 : max_rows, 0.0), std::vector<int>(fs.empty() ? 0 : max_rows, 0)},
        mu2{std::vector<double>(u2.empty() ? 0 : max_rows, 0.0), std::vector<int>(u2.empty() ? 0 : max_rows, 0)};
    // NaN readings are skipped, so the fs and u2 means count only readings that have a value,
    // apart from the qc count of the same bin.
    auto add = [](Mean& m, const std::vector<double>& v, std::size_t i, int b) {
        if (v.empty() || std::isnan(v[i])) return;
        m.sum[static_cast<std::size_t>(b)] += v[i];
        ++m.count[static_cast<std::size_t>(b)];
    };
    for (std::size_t i = 0; i < z.size(); ++i) {
        // Width 0 (all depths equal) puts every reading in bin 0; the deepest reading gives b =
        // max_rows exactly and is clamped into the last bin.
        int b = width > 0 ? static_cast<int>((z[i] - z0) / width) : 0;
        if (b >= max_rows) b = max_rows - 1;
        sum[b] += q[i];
        ++count[b];
        add(mfs, fs, i, b);
        add(mu2, u2, i, b);
    }
    auto mean = [](const Mean& m, int b, std::vector<double>& out) {
        if (m.sum.empty()) return;
        const std::size_t k = static_cast<std::size_t>(b);
        out.push_back(m.count[k] > 0 ? m.sum[k] / m.count[k] : std::numeric_limits<double>::quiet_NaN());
    };
    for (int b = 0; b < max_rows; ++b) {
        // Empty bins give no row, so the table can have fewer than max_rows rows; mean pushes once
        // per kept bin, which keeps fs and u2 aligned with depth.
        if (count[b] == 0) continue;
        t.depth.push_back(z0 + (b + 0.5) * width);
        t.qc.push_back(sum[b] / count[b]);
        mean(mfs, b, t.fs);
        mean(mu2, b, t.u2);
    }
    return t;
}

// Only depth and qc are written, with ten significant digits; fs and u2 stay in the Table.
std::string table_text(const Table& t) {
    std::string out = "0 " + std::to_string(t.depth.size()) + "\n";
    char b[80];
    for (std::size_t i = 0; i < t.depth.size(); ++i) {
        std::snprintf(b, sizeof b, "%.10g %.10g\n", t.depth[i], t.qc[i]);
        out += b;
    }
    return out;
}

std::string conversion_summary(const Sounding& s, const Table& t, int nunit, const std::string& file) {
    const bool en = nunit == 1;
    const char* L = en ? "ft" : "m";
    std::string m = "CPT data file " + file + ": " + format_name(s.format) + " sounding";
    if (!s.test.empty()) m += " " + s.test;
    m += " (" + s.depth_kind + " in " + s.depth_unit + ", cone resistance in " + s.qc_unit + "): " +
         std::to_string(s.readings) + " readings read, " + std::to_string(s.void_dropped) + " void and " +
         std::to_string(t.negative_dropped) + " negative dropped, " + std::to_string(t.kept) + " kept";
    if (t.reduced)
        m += ", reduced to " + std::to_string(t.depth.size()) + " rows (mean cone resistance over equal-depth bins of " +
             fixed(t.bin, 4) + " " + L + ", at the bin centre)";
    else
        m += " as " + std::to_string(t.depth.size()) + " rows";
    if (s.qc_from_qt) m += "; no qc column: qt (the cone resistance corrected for pore pressure) is used as the cone resistance";
    else if (s.has_qt) m += "; qc used, qt kept for the behaviour type index";
    if (t.kept > 0) m += "; readings from " + fixed(t.first, 2) + " to " + fixed(t.last, 2) + " " + L;
    m += "; converted to " + std::string(L) + " and " + (en ? "psf" : "kPa");
    return m;
}

// Example: fs 50 kPa over qc 5000 kPa gives 1 %. A qc below 0 also leaves NaN, as does a qc of 0.
std::vector<double> friction_ratio(const Sounding& s) {
    std::vector<double> rf(s.depth.size(), NaN);
    for (std::size_t i = 0; i < rf.size(); ++i)
        if (!std::isnan(s.fs[i]) && s.qc[i] > 0) rf[i] = s.fs[i] / s.qc[i] * 100.0;
    return rf;
}

// Iterates the stress exponent n from 1. Each pass normalises the net resistance with the current
// n, computes Ic, and derives the next n from Ic and the effective stress, capped at 1. It stops
// once n moves by less than 0.01, or after 50 passes, and keeps the last Ic.
std::vector<double> behaviour_index(const Sounding& s) {
    constexpr double pa = 100.0;  // kPa
    std::vector<double> ic(s.depth.size(), NaN);
    for (std::size_t i = 0; i < ic.size(); ++i) {
        const double z = s.depth[i], fs = s.fs[i];
        if (std::isnan(fs) || fs <= 0 || z < 0) continue;
        const double u2 = s.u2[i];
        double qt = std::isnan(u2) ? s.qc[i] : s.qc[i] + (1.0 - s.area_ratio) * u2;
        if (s.has_qt && !std::isnan(s.qt[i])) qt = s.qt[i];  // measured beats estimated
        const double sv = 19.0 * z;
        // The effective stress is kept at 1 kPa or more near the surface.
        const double sv_eff = std::max(1.0, sv - 9.81f * z);
        const double net = qt - sv;
        // A net resistance of 0 or less would leave the logarithms undefined, so the reading keeps
        // NaN.
        if (net <= 0) continue;
        const double fr = fs / net * 100.0;
        double n = 1.0, value = NaN;
        // Example: z 10 m, qc 5000 kPa, fs 50 kPa, no u2 give sv 190, sv_eff 91.9, net 4810 and fr
        // 1.04; with n = 1, qtn ≈ 52.3 and Ic ≈ 2.14, so the next n ≈ 0.71.
        for (int it = 0; it < 50; ++it) {
            const double qtn = net / pa * std::pow(pa / sv_eff, n);
            value = std::sqrt(std::pow(3.47f - std::log10(qtn), 2) + std::pow(std::log10(fr) + 1.22f, 2));
            const double next = std::min(1.0, 0.381f * value + 0.05f * (sv_eff / pa) - 0.15f);
            if (std::fabs(next - n) < 0.01f) break;
            n = next;
        }
        ic[i] = value;
    }
    return ic;
}

}  // namespace torva::cpt
