// GEF cone penetration files: a header of "#KEYWORD= values" lines up to
// #EOH, then one data record per line. #COLUMNINFO= column, unit, name,
// quantity number names each column; the quantities read here are 1
// penetration length, 11 corrected depth (preferred when both are given),
// 2 cone resistance, 3 sleeve friction and 6 pore pressure u2;
// #MEASUREMENTVAR= 3, a gives the cone's net area ratio.
// #COLUMNVOID= column, value marks void readings; #COLUMNSEPARATOR and
// #RECORDSEPARATOR give the separators (default blanks, no record mark).
#include <algorithm>
#include <cmath>
#include <tuple>
#include <limits>
#include <map>

#include "cpt/text.h"

namespace torva::cpt::detail {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One #COLUMNINFO entry: the unit as written, the quantity number, and the header line it came
// from, which unit refusals point back to.
struct GefColumn {
    std::string unit;
    int quantity = 0;
    int line = 0;
};

}  // namespace

// Reads header lines up to and including #EOH, which leaves k on the first record, then reads
// every later non-blank line as a record. Column numbers are 1-based; 0 in the column variables
// below stands for a quantity the header does not name.
ReadResult read_gef(std::string_view text, const std::string& file) {
    const std::vector<Line> lines = split_lines(text);
    std::map<int, GefColumn> columns;
    std::map<int, double> voids;
    char sep = ' ';
    std::string record_sep;
    Sounding s;
    s.format = Format::gef;
    std::size_t k = 0;
    bool eoh = false;
    int eoh_line = 0;
    std::vector<Field> f;
    int bad = 0;
    for (; k < lines.size() && !eoh; ++k) {
        const Line& ln = lines[k];
        const std::string t = trim(ln.text);
        if (t.empty()) continue;
        if (t[0] != '#') return refuse(file, ln.number, 1, "a header line must start with '#' before #EOH");
        const std::size_t eq = t.find('=');
        // The key is the text between '#' and '=', lower-cased, so "#ColumnInfo=" and
        // "#COLUMNINFO=" match; a line with no '=' takes its whole rest as the key, as "#EOH"
        // does.
        const std::string key = lower(trim(t.substr(1, eq == std::string::npos ? std::string::npos : eq - 1)));
        const std::string value = eq == std::string::npos ? std::string() : trim(t.substr(eq + 1));
        // The 1-based column just past '=' in the untrimmed line: in "#COLUMNVOID= 3, -9999" the
        // '=' is the 12th character, so refusals point to column 13.
        const int value_col = static_cast<int>(ln.text.find('=')) + 2;
        if (key == "eoh") {
            eoh = true;
            eoh_line = ln.number;
        } else if (key == "columninfo") {
            split_fields(value, ',', f, bad);
            double col = 0, q = 0;
            if (f.size() < 4 || !parse_number(f[0].text, false, col) || !parse_number(f[3].text, false, q))
                return refuse(file, ln.number, value_col,
                              "#COLUMNINFO needs: column number, unit, name, quantity number");
            // A later #COLUMNINFO for the same column number replaces the earlier one; "1, m,
            // penetration length, 1" stores unit "m" and quantity 1 under column 1.
            columns[static_cast<int>(col)] = {f[1].text, static_cast<int>(q), ln.number};
        } else if (key == "columnvoid") {
            split_fields(value, ',', f, bad);
            double col = 0, v = 0;
            if (f.size() < 2 || !parse_number(f[0].text, false, col) || !parse_number(f[1].text, false, v))
                return refuse(file, ln.number, value_col, "#COLUMNVOID needs: column number, void value");
            voids[static_cast<int>(col)] = v;
        } else if (key == "columnseparator") {
            // Only the first character of the value is kept as the separator.
            if (!value.empty()) sep = value[0];
        } else if (key == "recordseparator") {
            record_sep = value;
        } else if (key == "testid") {
            s.test = value;
        } else if (key == "measurementvar") {
            // Measurement variable 3 is the cone's net area ratio.
            split_fields(value, ',', f, bad);
            double number = 0, a = 0;
            // Any other variable, or a ratio outside (0, 1], leaves the default area ratio in
            // place without a refusal.
            if (f.size() >= 2 && parse_number(f[0].text, false, number) && number == 3 &&
                parse_number(f[1].text, false, a) && a > 0 && a <= 1) {
                s.area_ratio = a;
                s.area_ratio_read = true;
            }
        }
    }
    if (!eoh) return refuse(file, lines.empty() ? 1 : lines.back().number, 0, "the header has no #EOH line");

    int depth_col = 0, qc_col = 0, fs_col = 0, u2_col = 0;
    // The map is walked in increasing column number. Quantity 11 always takes the depth, wherever
    // it sits; quantity 1 only fills an empty slot. For quantities 2, 3 and 6 the highest-numbered
    // column naming them wins.
    for (const auto& [col, c] : columns) {
        if (c.quantity == 11 || (c.quantity == 1 && depth_col == 0)) depth_col = col;
        if (c.quantity == 2) qc_col = col;
        if (c.quantity == 3) fs_col = col;
        if (c.quantity == 6) u2_col = col;
    }
    if (depth_col == 0)
        return refuse(file, eoh_line, 0, "no #COLUMNINFO of penetration length (quantity 1) or corrected depth (11)");
    if (qc_col == 0) return refuse(file, eoh_line, 0, "no #COLUMNINFO of cone resistance (quantity 2)");
    double zf = 1, qf = 1, ff = 1, uf = 1;
    // Pairs each chosen column with its scale factor and the Sounding field that records its unit,
    // so one loop checks all four; an absent column keeps factor 1 and an empty unit.
    struct Need {
        int col;
        bool length;
        double* factor;
        std::string* unit;
    } needs[] = {{depth_col, true, &zf, &s.depth_unit},
                 {qc_col, false, &qf, &s.qc_unit},
                 {fs_col, false, &ff, &s.fs_unit},
                 {u2_col, false, &uf, &s.u2_unit}};
    for (Need& n : needs) {
        if (n.col == 0) continue;
        const GefColumn& c = columns[n.col];
        *n.unit = c.unit;
        const std::string unknown = unit_factor(c.unit, n.length, *n.factor);
        if (!unknown.empty()) return refuse(file, c.line, 0, "column " + std::to_string(n.col) + ": " + unknown);
    }
    s.depth_kind = columns[depth_col].quantity == 11 ? "corrected depth" : "penetration length";
    s.has_fs = fs_col != 0;
    s.has_u2 = u2_col != 0;

    // With the default blank separator, commas are read as decimal marks, so "1,25 3,4" gives 1.25
    // and 3.4.
    const bool comma_decimal = sep != ',';
    for (; k < lines.size(); ++k) {
        const Line& ln = lines[k];
        std::string_view body = ln.text;
        // Text from the last occurrence of the record separator onward is dropped.
        if (!record_sep.empty()) {
            const std::size_t at = body.rfind(record_sep);
            if (at != std::string_view::npos) body = body.substr(0, at);
        }
        if (trim(body).empty()) continue;
        if (!split_fields(body, sep, f, bad)) return refuse(file, ln.number, bad, "a quoted value is not closed");
        // A trailing separator leaves an empty last field.
        if (sep != ' ' && !f.empty() && f.back().text.empty() && f.size() > columns.size()) f.pop_back();
        // Reads column col of this record into out, scaled by factor. An unnamed column gives NaN,
        // and so does a value equal to the column's #COLUMNVOID value; anything else gives the
        // converted number. A short record or a non-number is refused.
        auto value = [&](int col, double factor, double& out) -> ReadResult {
            if (col == 0) {
                out = NaN;
                return {true, {}, {}};
            }
            if (col > static_cast<int>(f.size()))
                return refuse(file, ln.number, static_cast<int>(body.size()) + 1,
                              "the record has " + std::to_string(f.size()) + " values; column " +
                                  std::to_string(col) + " is missing");
            double v = 0;
            if (!parse_number(f[col - 1].text, comma_decimal, v))
                return refuse(file, ln.number, f[col - 1].column,
                              "'" + f[col - 1].text + "' is not a number (column " + std::to_string(col) + ")");
            auto vd = voids.find(col);
            // The void test compares the number as written, before unit conversion: with
            // #COLUMNVOID= 3, -9999, a reading of -9999.0 in column 3 becomes NaN.
            if (vd != voids.end() && v == vd->second) {
                out = NaN;
                return {true, {}, {}};
            }
            if (const std::string why = convert(v, factor, col == depth_col, f[col - 1].text, columns[col].unit, out);
                !why.empty())
                return refuse(file, ln.number, f[col - 1].column, why + " (column " + std::to_string(col) + ")");
            return {true, {}, {}};
        };
        double z, q, fs, u2;
        // The first field that fails stops the whole read with its refusal.
        for (auto [col, factor, out] : {std::tuple{depth_col, zf, &z}, std::tuple{qc_col, qf, &q},
                                        std::tuple{fs_col, ff, &fs}, std::tuple{u2_col, uf, &u2}}) {
            ReadResult r = value(col, factor, *out);
            if (!r.ok) return r;
        }
        add_reading(s, ln.number, z, q, fs, u2);
    }
    ReadResult r;
    r.ok = true;
    r.sounding = std::move(s);
    return r;
}

}  // namespace torva::cpt::detail
