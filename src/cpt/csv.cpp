// Spreadsheet exports: a header row naming the columns, each with its unit in
// brackets ("Depth (m)", "qc [MPa]") or in a units row right below the header,
// then one reading per row. The separator is the first of ';', tab and ','
// found in the header; with ';' or tab a comma is read as the decimal mark.
// An empty field is a void reading. Every row holds as many fields as the
// header: a comma-separated file written with decimal commas has more, and
// would otherwise be read with its numbers cut in two.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cpt/text.h"

namespace torva::cpt::detail {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

enum Quantity { NONE, DEPTH, QC, FS, U2, QT, COUNT };

// "Depth (m)" -> name "depth", unit "m".
void name_and_unit(const std::string& header, std::string& name, std::string& unit) {
    const std::size_t open = header.find_first_of("([");
    if (open == std::string::npos) {
        name = lower(trim(header));
        unit.clear();
        return;
    }
    const std::size_t close = header.find_first_of(")]", open);
    name = lower(trim(header.substr(0, open)));
    unit = trim(header.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

Quantity quantity_of(std::string name) {
    for (char& c : name)
        if (c == '_' || c == '-') c = ' ';
    auto has = [&](const char* w) { return name.find(w) != std::string::npos; };
    if (name == "z" || has("depth") || has("penetration")) return DEPTH;
    // The cone resistance corrected for the pore pressure behind the cone,
    // named before qc since its long names hold "cone resistance".
    if (name == "qt" || name == "q t" || has("corrected cone") || has("total cone")) return QT;
    if (name == "qc" || name == "q c" || has("cone resistance") || has("tip resistance")) return QC;
    if (name == "fs" || name == "f s" || has("sleeve friction") || has("local friction")) return FS;
    if (name == "u2" || name == "u 2" || has("pore pressure")) return U2;
    return NONE;
}

}  // namespace

ReadResult read_csv(std::string_view text, const std::string& file) {
    const std::vector<Line> lines = split_lines(text);
    std::size_t k = 0;
    while (k < lines.size() && trim(lines[k].text).empty()) ++k;
    if (k == lines.size()) return refuse(file, 0, 0, "the file is empty");
    const Line& head = lines[k];
    char sep = ',';
    if (head.text.find(';') != std::string_view::npos) sep = ';';
    else if (head.text.find('\t') != std::string_view::npos) sep = '\t';
    const bool comma_decimal = sep != ',';
    std::vector<Field> f;
    int bad = 0;
    if (!split_fields(head.text, sep, f, bad)) return refuse(file, head.number, bad, "a quoted field is not closed");

    struct Col {
        int index = -1;
        std::string unit;
        int column = 0;
        double factor = 1;
    } cols[COUNT];
    std::vector<std::string> unit_of(f.size());
    for (std::size_t c = 0; c < f.size(); ++c) {
        std::string name, unit;
        name_and_unit(f[c].text, name, unit);
        const Quantity q = quantity_of(name);
        if (q != NONE && cols[q].index < 0) cols[q] = {static_cast<int>(c), unit, f[c].column, 1};
    }
    if (cols[DEPTH].index < 0)
        return refuse(file, head.number, 0, "the header names no depth column (Depth, z or penetration)");
    // Without a qc column the corrected cone resistance qt stands for it (the
    // note says so); with both, qc is what the methods were derived from.
    const bool qc_from_qt = cols[QC].index < 0 && cols[QT].index >= 0;
    if (qc_from_qt) std::swap(cols[QC], cols[QT]);
    if (cols[QC].index < 0)
        return refuse(file, head.number, 0,
                      "the header names no cone resistance column (qc, cone resistance, or qt)");
    ++k;

    // A units row below the header: its first field is not a number.
    std::vector<Field> row;
    while (k < lines.size() && trim(lines[k].text).empty()) ++k;
    if (k < lines.size()) {
        if (!split_fields(lines[k].text, sep, row, bad))
            return refuse(file, lines[k].number, bad, "a quoted field is not closed");
        double x = 0;
        const Field& first = row[std::min<std::size_t>(cols[DEPTH].index, row.size() - 1)];
        if (!parse_number(first.text, comma_decimal, x)) {
            for (Col& c : cols)
                if (c.index >= 0 && c.unit.empty() && c.index < static_cast<int>(row.size())) {
                    c.unit = row[c.index].text;
                    for (char& ch : c.unit)
                        if (ch == '(' || ch == ')' || ch == '[' || ch == ']') ch = ' ';
                    c.unit = trim(c.unit);
                    c.column = row[c.index].column;
                }
            ++k;
        }
    }

    Sounding s;
    s.format = Format::csv;
    s.depth_kind = "depth";
    s.qc_from_qt = qc_from_qt;
    std::string* unit_names[COUNT] = {nullptr, &s.depth_unit, &s.qc_unit, &s.fs_unit, &s.u2_unit, &s.qt_unit};
    for (int q = DEPTH; q < COUNT; ++q) {
        Col& c = cols[q];
        if (c.index < 0) continue;
        *unit_names[q] = c.unit;
        const bool length = q == DEPTH;
        if (c.unit.empty())
            return refuse(file, head.number, c.column,
                          std::string("the header gives no unit for the ") +
                              (length ? "depth (m or ft)" : "readings (MPa, kPa, ksf, tsf or psf)") +
                              ", as in \"Depth (m)\" or \"qc [MPa]\"");
        const std::string unknown = unit_factor(c.unit, length, c.factor);
        if (!unknown.empty()) return refuse(file, head.number, c.column, unknown);
    }
    s.has_fs = cols[FS].index >= 0;
    s.has_u2 = cols[U2].index >= 0;
    s.has_qt = cols[QT].index >= 0;

    for (; k < lines.size(); ++k) {
        const Line& ln = lines[k];
        if (trim(ln.text).empty()) continue;
        if (!split_fields(ln.text, sep, row, bad)) return refuse(file, ln.number, bad, "a quoted field is not closed");
        if (row.size() != f.size())
            return refuse(file, ln.number, 0,
                          "the row has " + std::to_string(row.size()) + (row.size() == 1 ? " field" : " fields") +
                              "; the header (line " +
                              std::to_string(head.number) + ") has " + std::to_string(f.size()) +
                              (sep == ',' ? ". Numbers with decimal commas need ';' between the fields" : ""));
        double v[COUNT] = {NaN, NaN, NaN, NaN, NaN, NaN};
        for (int q = DEPTH; q < COUNT; ++q) {
            const Col& c = cols[q];
            if (c.index < 0) continue;
            const Field& fld = row[c.index];
            if (fld.text.empty()) continue;
            double x = 0;
            if (!parse_number(fld.text, comma_decimal, x))
                return refuse(file, ln.number, fld.column, "'" + fld.text + "' is not a number");
            if (const std::string why = convert(x, c.factor, q == DEPTH, fld.text, c.unit, v[q]); !why.empty())
                return refuse(file, ln.number, fld.column, why);
        }
        add_reading(s, ln.number, v[DEPTH], v[QC], v[FS], v[U2], v[QT]);
    }
    ReadResult r;
    r.ok = true;
    r.sounding = std::move(s);
    return r;
}

}  // namespace torva::cpt::detail
