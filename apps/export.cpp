/*
 * Writes an analysis's results as a JSON file, an HTML report or a folder of CSV tables. Each CSV
 * table is built from a torva field list: fields_header and fields_cells make a column of every
 * field that has a CSV name, with the unit label from the results' units, and first_header and
 * first_cells drop the leading comma for a table's opening columns. write_csv gives each table a
 * function that writes its body, and write_all renders them all to strings before handing the
 * whole set to torva::write_outputs.
 */
#include "export.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include "load_test_cli.h"
#include "torva/design.h"
#include "torva/fields.h"
#include "torva/html_report.h"
#include "torva/output_files.h"

namespace torva_cli {

namespace fs = std::filesystem;

namespace {

// The shortest text that reads back as the same double.
std::string num(double v) {
    // Callers check std::isfinite first, since to_chars writes non-finite values as text.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Writes every file under a temporary name, then puts all of them in place;
// on any failure no temporary is left and no final name is touched.
bool write_all(const std::vector<std::pair<fs::path, std::function<void(std::ostream&)>>>& files,
               const char* what, std::string& error) {
    // All bodies are rendered before any OutputText is made, so the strings no longer move while
    // outputs refers to them.
    std::vector<std::string> texts;
    std::vector<torva::OutputText> outputs;
    for (const auto& [target, body] : files) {
        std::ostringstream o;
        body(o);
        texts.push_back(o.str());
    }
    for (std::size_t i = 0; i < files.size(); ++i) outputs.push_back({what, files[i].first.string(), texts[i]});
    return torva::write_outputs(outputs, error);
}

// col("depth", "m") gives "depth [m]".
std::string col(const char* name, const std::string& unit) { return std::string(name) + " [" + unit + "]"; }

// The CSV columns of a table's fields, each after a comma.
template <class Row>
std::string fields_header(std::span<const torva::Field<Row>> fields, const torva::Units& u) {
    std::string out;
    for (const auto& f : fields) {
        // Fields without a CSV name belong to other outputs and get no column.
        if (!f.csv) continue;
        out += ",";
        // Unitless fields keep their bare name; others get the label for their unit kind in the
        // run's units.
        out += f.unit == torva::UnitKind::none ? std::string(f.csv) : col(f.csv, torva::unit_label(u, f.unit));
    }
    return out;
}

// One row's CSV cells, each after a comma: empty where the row has no value;
// a note in double quotes, its own double quotes made single.
template <class Row>
std::string fields_cells(std::span<const torva::Field<Row>> fields, const Row& row) {
    std::string out;
    for (const auto& f : fields) {
        if (!f.csv) continue;
        out += ",";
        if (f.kind == torva::FieldKind::note) {
            std::string note = f.text(row);
            for (char& c : note)
                if (c == '"') c = '\'';
            out += "\"" + note + "\"";
        } else if (f.optional && !torva::has_value(row)) {
        } else if (f.number) {  // number, count (written whole) and flag (1 or 0); empty where none
            const double v = f.number(row);
            if (std::isfinite(v)) out += num(v);
        } else {
            out += f.text(row);
        }
    }
    return out;
}

// The same without the leading comma, for a table's first columns.
template <class Row>
std::string first_header(std::span<const torva::Field<Row>> fields, const torva::Units& u) {
    return fields_header(fields, u).substr(1);
}
template <class Row>
std::string first_cells(std::span<const torva::Field<Row>> fields, const Row& row) {
    return fields_cells(fields, row).substr(1);
}

// Creates the folder an output file goes into, when it names one.
bool make_parent_directory(const std::string& path, std::string& error) {
    // A bare file name has no parent, so nothing is created and the call succeeds.
    const fs::path parent = fs::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        error = "cannot create the directory " + parent.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool write_json(const torva::Results& r, const std::string& path, std::string& error) {
    if (!make_parent_directory(path, error)) return false;
    const std::string text = torva::results_json(r);
    return torva::write_outputs({{"JSON file", path, text}}, error);
}

// The order matters: write_csv pairs these names with its tables by index, and srd.csv comes last,
// only when the soil resistance to driving was computed.
std::vector<std::string> csv_file_names(bool srd) {
    std::vector<std::string> names = {"capacity.csv",  "driven_capacity.csv", "load_settlement.csv",
                                      "load_distribution.csv", "tz_curves.csv", "tip_curve.csv", "tz_listing.csv",
                                      "design_summary.csv"};
    if (srd) names.push_back("srd.csv");
    return names;
}

bool write_csv(const torva::Results& r, const std::string& dir, std::string& error) {
    std::error_code ec;
    // The folder is created first; a failure here stops before any table is built.
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the directory " + dir + ": " + ec.message();
        return false;
    }
    const torva::Units& u = r.units;
    const fs::path d(dir);
    auto capacity = [&](std::ostream& o) {
        o << "method,method_name" << fields_header(torva::capacity_fields(), u) << "\n";
        // One line per capacity row of each method, led by the method key and its quoted name.
        for (const auto& m : r.methods)
            for (const auto& row : m.rows)
                o << m.key << ",\"" << m.name << "\"" << fields_cells(torva::capacity_fields(), row) << "\n";
    };
    // The pile driven to each row's penetration; empty cells where it has no value.
    auto driven = [&](std::ostream& o) {
        o << "method,method_name" << fields_header(torva::driven_fields(), u) << "\n";
        for (const auto& m : r.methods)
            for (std::size_t i = 0; i < m.rows.size() && i < m.driven.size(); ++i)
                o << m.key << ",\"" << m.name << "\""
                  << fields_cells(torva::driven_fields(), torva::DrivenView{m.rows[i], m.driven[i]}) << "\n";
    };
    auto settlement = [&](std::ostream& o) {
        o << first_header(torva::settlement_fields(), u) << "\n";
        for (const auto& s : r.load_settlement) o << first_cells(torva::settlement_fields(), s) << "\n";
    };
    auto distribution = [&](std::ostream& o) {
        o << first_header(torva::distribution_fields(), u) << ",segment" << fields_header(torva::segment_fields(), u)
          << "\n";
        for (const auto& l : r.load_distribution) {
            // Segment numbers restart at 1 for each load.
            int k = 0;
            for (const auto& s : l.segments)
                o << first_cells(torva::distribution_fields(), l) << "," << ++k
                  << fields_cells(torva::segment_fields(), s) << "\n";
        }
    };
    // A curve without points: its own cells, then every point column empty.
    auto curves = [&](const std::vector<torva::TzCurve>& list) {
        // Captures the list by reference; the lists passed are members of r, which outlives the
        // writing.
        return [&u, &list](std::ostream& o) {
            o << first_header(torva::tz_curve_fields(), u) << ",point" << fields_header(torva::tz_point_fields(), u)
              << "\n";
            for (const auto& c : list) {
                const std::string head = first_cells(torva::tz_curve_fields(), c);
                if (c.points.empty()) o << head << "," << std::string(torva::tz_point_fields().size(), ',') << "\n";
                int k = 0;
                for (const auto& p : c.points)
                    o << head << "," << ++k << fields_cells(torva::tz_point_fields(), p) << "\n";
            }
        };
    };
    auto tip = [&](std::ostream& o) {
        o << "point" << fields_header(torva::tip_curve_fields(), u) << "\n";
        int k = 0;
        for (const auto& p : r.tip_curve) o << ++k << fields_cells(torva::tip_curve_fields(), p) << "\n";
    };
    // The design summary: a row per method at the tip and each --at, the
    // design inputs on every row; empty cells where there is no value.
    auto design = [&](std::ostream& o) {
        const torva::DesignSummary d = torva::design_summary(r, r.design);
        const std::string L = " [" + u.length + "]", F = " [" + u.force + "]";
        // Built by appending: GCC 12 at -O3 warns falsely (restrict) on "," + a temporary.
        auto cell = [](double v) {
            std::string c(",");
            if (std::isfinite(v)) c += num(v);
            return c;
        };
        auto quoted = [](std::string t) {
            for (char& c : t)
                if (c == '"') c = '\'';
            return ",\"" + t + "\"";
        };
        o << "method,method_name,point,penetration" << L << ",basis,skin_friction" << F
          << ",end_bearing_or_self_weight" << F << ",capacity" << F << ",capacity_kind,ultimate_unfactored" << F
          << ",plug_state,final_pile_distribution" << F << ",resistance" << F
          << ",utilisation,verdict,governing,required_penetration" << L << ",largest" << F << ",largest_at" << L
          << ",design_load" << F << ",safety_factor,resistance_factor,required" << F << ",resistance_kind,warning\n";
        // Point 0 of each method is the tip and later points are the --at depths; governing comes
        // from the spread entry with the same index when there is one.
        for (const auto& m : d.methods)
            for (std::size_t k = 0; k < m.points.size(); ++k) {
                const torva::DesignPoint& p = m.points[k];
                o << m.key << quoted(m.display_name) << (k == 0 ? ",tip" : ",at") << cell(p.penetration) << ","
                  << (p.driven ? "driven pile" : "final pile's distribution") << cell(p.skin_friction)
                  << cell(p.end_bearing) << cell(p.ultimate) << "," << (m.factored ? "factored" : "ultimate")
                  << cell(p.ultimate_unfactored) << "," << p.plug_state << cell(p.final_ultimate) << cell(p.resistance)
                  << cell(p.utilisation) << "," << p.verdict << ","
                  << (k < d.spread.size() ? d.spread[k].min_method : std::string()) << cell(m.required_penetration)
                  << cell(m.largest) << cell(m.largest_at) << cell(d.basis.empty() ? NAN : r.design.design_load)
                  << cell(d.basis == "allowable" ? (r.design.safety_factor > 0 ? r.design.safety_factor : 1.0) : NAN)
                  << cell(d.basis == "design" ? r.design.resistance_factor : NAN)
                  << cell(d.basis.empty() ? NAN : d.required) << "," << d.basis << quoted(m.warning) << "\n";
            }
    };
    // The soil resistance to driving, when it was asked for.
    auto srd = [&](std::ostream& o) {
        o << first_header(torva::srd_fields(), u) << "\n";
        for (const auto& row : r.srd.rows) o << first_cells(torva::srd_fields(), row) << "\n";
    };
    // Indexes 0 to 7 always exist, and index 8 only when srd was computed, which is exactly when
    // it is used.
    const std::vector<std::string> names = csv_file_names(r.srd.computed);
    std::vector<std::pair<fs::path, std::function<void(std::ostream&)>>> files = {
        {d / names[0], capacity},          {d / names[1], driven}, {d / names[2], settlement},
        {d / names[3], distribution},      {d / names[4], curves(r.tz_curves)}, {d / names[5], tip},
        {d / names[6], curves(r.tz_listing)}, {d / names[7], design}};
    if (r.srd.computed) files.emplace_back(d / names[8], srd);
    // A load test beside the run: its tables in the same folder, written with the rest or not at all.
    const std::vector<LoadTestTable> tests = load_test_tables(r);
    // Each writer holds a reference into tests, which lives until write_all has returned.
    for (const LoadTestTable& t : tests)
        files.emplace_back(d / (t.name + ".csv"), [&t](std::ostream& o) {
            for (std::size_t c = 0; c < t.header.size(); ++c) o << (c ? "," : "") << t.header[c];
            o << "\n";
            for (const auto& row : t.rows) {
                for (std::size_t c = 0; c < row.size(); ++c) {
                    if (c) o << ",";
                    // Text cells are quoted with their own double quotes made single; non-finite
                    // numbers leave the cell empty.
                    if (row[c].is_text) {
                        std::string text = row[c].text;
                        for (char& ch : text)
                            if (ch == '"') ch = '\'';
                        o << "\"" << text << "\"";
                    } else if (std::isfinite(row[c].number)) {
                        o << num(row[c].number);
                    }
                }
                o << "\n";
            }
        });
    // All tables, load-test tables included, are written together under one label.
    return write_all(files, "CSV file", error);
}

bool write_html(const torva::Results& r, std::string_view report_text, const std::string& path,
                std::string& error) {
    // The parent folder is created before the report is rendered.
    if (!make_parent_directory(path, error)) return false;
    const std::string page = torva::html_report(r, report_text);
    return torva::write_outputs({{"HTML report", path, page}}, error);
}

}  // namespace torva_cli
