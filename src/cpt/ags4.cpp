// AGS4 files: comma-separated rows of quoted fields, grouped by "GROUP" rows;
// each group has a "HEADING" row naming its columns, "UNIT" and "TYPE" rows,
// then "DATA" rows. The cone readings are in group SCPT: SCPT_DPTH (depth),
// SCPT_RES (cone resistance), SCPT_FRES (sleeve friction), SCPT_PWP2 (pore
// pressure u2), each row keyed by LOCA_ID (location) and SCPG_TESN (test
// reference). Units come from the UNIT row.
#include <cmath>
#include <limits>

#include "cpt/text.h"

namespace torva::cpt::detail {

namespace {

// Fills the value of a column the group lacks or a row leaves empty, and is what add_reading
// receives for it.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Whole SCPT DATA rows are kept until the end, because the chosen test and the SCPT units are only
// settled after every line has been read.
struct Reading {
    std::string key;  // LOCA_ID/SCPG_TESN
    // File line of the row, used to place conversion errors and handed on to add_reading.
    int line = 0;
    std::vector<Field> fields;
};

}  // namespace

// Reads the file in three passes: the line loop checks every row and keeps the SCPT heading, units
// and DATA rows; the test is then chosen; last, the SCPT columns are found, their units resolved,
// and the chosen test's rows are converted into the sounding. Any failure returns at once through
// refuse with the file, line and column.
ReadResult read_ags4(std::string_view text, const std::string& file, const std::string& wanted) {
    const std::vector<Line> lines = split_lines(text);
    std::vector<Field> f;
    // Column where split_fields stopped on an unclosed quote, passed to refuse as the error
    // column.
    int bad = 0;
    std::string group;
    std::vector<std::string> heading;
    int heading_line = 0;
    int scpt_unit_line = 0;
    int scpt_heading_line = 0;
    std::vector<std::string> scpt_heading;
    std::vector<Field> scpt_units;
    std::vector<Reading> rows;
    std::vector<std::string> tests;  // in order of first appearance

    for (const Line& ln : lines) {
        if (trim(ln.text).empty()) continue;
        if (!split_fields(ln.text, ',', f, bad)) return refuse(file, ln.number, bad, "a quoted field is not closed");
        const std::string kind = f[0].text;
        if (kind == "GROUP") {
            if (f.size() < 2) return refuse(file, ln.number, 0, "a GROUP row needs the group name");
            group = f[1].text;
            // Clearing the heading at each GROUP row makes a DATA row that comes before its own
            // group's HEADING row fail the check below.
            heading.clear();
        } else if (kind == "HEADING") {
            heading.clear();
            for (const Field& h : f) heading.push_back(h.text);
            heading_line = ln.number;
            if (group == "SCPT") {
                // Copied because heading is overwritten by every later group; a second SCPT
                // HEADING row replaces the first.
                scpt_heading = heading;
                scpt_heading_line = ln.number;
            }
        } else if (kind == "UNIT") {
            if (group == "SCPT") {
                // Only SCPT units are kept; a later SCPT UNIT row replaces an earlier one.
                scpt_units = f;
                scpt_unit_line = ln.number;
            }
        } else if (kind == "TYPE") {
            // Data types are not needed: every value read is checked as a number.
        } else if (kind == "DATA") {
            if (heading.empty()) return refuse(file, ln.number, 1, "a DATA row before the HEADING row of its group");
            // The field count is checked in every group, not only SCPT, so a malformed row
            // anywhere refuses the whole file.
            if (f.size() != heading.size())
                return refuse(file, ln.number, 0,
                              "the row has " + std::to_string(f.size()) + " fields; the HEADING row (line " +
                                  std::to_string(heading_line) + ") has " + std::to_string(heading.size()));
            if (group != "SCPT") continue;
            std::string loca, tesn;
            for (std::size_t c = 0; c < heading.size(); ++c) {
                if (heading[c] == "LOCA_ID") loca = f[c].text;
                if (heading[c] == "SCPG_TESN") tesn = f[c].text;
            }
            // For example, LOCA_ID BH1 with SCPG_TESN 2 gives the key BH1/2, while an empty test
            // reference gives just BH1.
            const std::string key = tesn.empty() ? loca : loca + "/" + tesn;
            bool known = false;
            // A linear search keeps the first-appearance order used in the messages below.
            for (const auto& t : tests) known = known || t == key;
            if (!known) tests.push_back(key);
            rows.push_back({key, ln.number, f});
        } else if (kind.empty()) {
            return refuse(file, ln.number, 1, "a row must start with GROUP, HEADING, UNIT, TYPE or DATA");
        } else {
            return refuse(file, ln.number, f[0].column,
                          "'" + kind + "' is not a row kind (GROUP, HEADING, UNIT, TYPE or DATA)");
        }
    }
    if (scpt_heading.empty()) return refuse(file, 0, 0, "the file has no SCPT group (cone penetration readings)");
    if (tests.empty()) return refuse(file, scpt_heading_line, 0, "the SCPT group has no DATA rows");

    std::string chosen;
    // With no test asked for, a single test is taken; several are refused, and the message lists
    // them all.
    if (wanted.empty()) {
        if (tests.size() > 1) {
            std::string list;
            for (const auto& t : tests) list += (list.empty() ? "" : ", ") + t;
            return refuse(file, 0, 0,
                          "the file holds " + std::to_string(tests.size()) + " tests (" + list +
                              "); choose one with --test LOCA_ID or --test LOCA_ID/SCPG_TESN (\"cpt_test\" in a "
                              "study file, test= in Python), e.g. --test " + tests.front());
        }
        chosen = tests.front();
    } else {
        // A name matches either the whole key or the LOCA_ID part before the slash. Asking for BH1
        // when BH1/1 and BH1/2 both exist is refused as ambiguous. A key without a slash is
        // compared whole, because find gives npos.
        for (const auto& t : tests)
            if (t == wanted || t.substr(0, t.find('/')) == wanted) {
                if (!chosen.empty() && chosen != t)
                    return refuse(file, 0, 0, "the location " + wanted + " has several tests; name one as " +
                                                  wanted + "/TEST_REFERENCE");
                chosen = t;
            }
        if (chosen.empty()) {
            std::string list;
            for (const auto& t : tests) list += (list.empty() ? "" : ", ") + t;
            return refuse(file, 0, 0, "no test " + wanted + " in the file (tests: " + list + ")");
        }
    }

    Sounding s;
    s.format = Format::ags4;
    s.test = chosen;
    s.depth_kind = "depth";
    // Gives -1 for a column the SCPT heading lacks.
    auto column_of = [&](const char* name) -> int {
        for (std::size_t c = 0; c < scpt_heading.size(); ++c)
            if (scpt_heading[c] == name) return static_cast<int>(c);
        return -1;
    };
    const int cz = column_of("SCPT_DPTH"), cq = column_of("SCPT_RES"), cf = column_of("SCPT_FRES"),
              cu = column_of("SCPT_PWP2");
    // Depth and cone resistance are required. Sleeve friction and pore pressure are optional, and
    // their presence is recorded in has_fs and has_u2.
    if (cz < 0) return refuse(file, scpt_heading_line, 0, "the SCPT group has no SCPT_DPTH column");
    if (cq < 0) return refuse(file, scpt_heading_line, 0, "the SCPT group has no SCPT_RES column");
    s.has_fs = cf >= 0;
    s.has_u2 = cu >= 0;
    // Each factor stays 1 until unit_factor sets it from that column's UNIT entry.
    double zf = 1, qf = 1, ff = 1, uf = 1;
    struct Need {
        int col;
        bool length;
        double* factor;
        std::string* unit;
    } needs[] = {{cz, true, &zf, &s.depth_unit}, {cq, false, &qf, &s.qc_unit}, {cf, false, &ff, &s.fs_unit},
                 {cu, false, &uf, &s.u2_unit}};
    for (Need& n : needs) {
        if (n.col < 0) continue;
        // A UNIT row that is missing or too short for the column is refused at the heading line.
        if (static_cast<int>(scpt_units.size()) <= n.col)
            return refuse(file, scpt_heading_line, 0, "the SCPT group has no UNIT row for " + scpt_heading[n.col]);
        const Field& u = scpt_units[n.col];
        *n.unit = u.text;
        const std::string unknown = unit_factor(u.text, n.length, *n.factor);
        if (!unknown.empty()) return refuse(file, scpt_unit_line, u.column, scpt_heading[n.col] + ": " + unknown);
    }
    for (const Reading& r : rows) {
        if (r.key != chosen) continue;
        // Slots follow cols: depth, cone resistance, sleeve friction, pore pressure.
        double v[4] = {NaN, NaN, NaN, NaN};
        const int cols[4] = {cz, cq, cf, cu};
        for (int i = 0; i < 4; ++i) {
            if (cols[i] < 0) continue;
            const Field& fld = r.fields[cols[i]];
            // An empty field leaves its slot NaN rather than refusing the row.
            if (fld.text.empty()) continue;  // void
            double x = 0;
            if (!parse_number(fld.text, false, x))
                return refuse(file, r.line, fld.column,
                              scpt_heading[cols[i]] + ": '" + fld.text + "' is not a number");
            const double factors[4] = {zf, qf, ff, uf};
            // convert is told whether the value is the depth; its raw text and unit go into any
            // message it returns.
            if (const std::string why = convert(x, factors[i], i == 0, fld.text, scpt_units[cols[i]].text, v[i]);
                !why.empty())
                return refuse(file, r.line, fld.column, scpt_heading[cols[i]] + ": " + why);
        }
        add_reading(s, r.line, v[0], v[1], v[2], v[3]);
    }
    ReadResult out;
    out.ok = true;
    out.sounding = std::move(s);
    return out;
}

}  // namespace torva::cpt::detail
