#include "export.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include "torva/html_report.h"
#include "torva/output_files.h"

namespace torva_cli {

namespace fs = std::filesystem;

namespace {

// The shortest text that reads back as the same double.
std::string num(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// Writes every file under a temporary name, then puts all of them in place;
// on any failure no temporary is left and no final name is touched.
bool write_all(const std::vector<std::pair<fs::path, std::function<void(std::ostream&)>>>& files,
               const char* what, std::string& error) {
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

std::string col(const char* name, const std::string& unit) { return std::string(name) + " [" + unit + "]"; }

// Creates the folder an output file goes into, when it names one.
bool make_parent_directory(const std::string& path, std::string& error) {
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

std::vector<std::string> csv_file_names() {
    return {"capacity.csv", "driven_capacity.csv", "load_settlement.csv", "load_distribution.csv",
            "tz_curves.csv", "tip_curve.csv", "tz_listing.csv"};
}

bool write_csv(const torva::Results& r, const std::string& dir, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the directory " + dir + ": " + ec.message();
        return false;
    }
    const torva::Units& u = r.units;
    const fs::path d(dir);
    auto capacity = [&](std::ostream& o) {
        o << "method,method_name," << col("penetration", u.length) << "," << col("depth", u.length) << ","
          << col("skin_friction", u.force) << "," << col("end_bearing_or_self_weight", u.force) << ","
          << col("ultimate", u.force) << "," << col("unit_side_friction", u.side_friction) << ",plug_state,"
          << col("plug_length", u.length) << "\n";
        for (const auto& m : r.methods)
            for (const auto& row : m.rows)
                o << m.key << ",\"" << m.name << "\"," << num(row.penetration) << "," << num(row.depth) << ","
                  << num(row.skin_friction) << "," << num(row.end_bearing) << "," << num(row.ultimate) << ","
                  << num(row.unit_side_friction) << "," << row.plug_state << "," << num(row.plug_length)
                  << "\n";
    };
    // The pile driven to each row's penetration; empty cells where it has no value.
    auto driven = [&](std::ostream& o) {
        o << "method,method_name," << col("penetration", u.length) << "," << col("driven_skin_friction", u.force)
          << "," << col("driven_end_bearing_or_self_weight", u.force) << "," << col("driven_ultimate", u.force)
          << ",driven_plug_state," << col("driven_plug_length", u.length) << ",note\n";
        for (const auto& m : r.methods)
            for (std::size_t i = 0; i < m.rows.size() && i < m.driven.size(); ++i) {
                const auto& d = m.driven[i];
                o << m.key << ",\"" << m.name << "\"," << num(m.rows[i].penetration) << ",";
                if (d.has_value)
                    o << num(d.skin_friction) << "," << num(d.end_bearing) << "," << num(d.ultimate) << ","
                      << d.plug_state << "," << num(d.plug_length);
                else
                    o << ",,,,";
                std::string note = d.note;
                for (char& c : note)
                    if (c == '"') c = '\'';
                o << ",\"" << note << "\"\n";
            }
    };
    auto settlement = [&](std::ostream& o) {
        o << col("top_load", u.force) << "," << col("top_movement", u.movement) << "," << col("tip_load", u.force)
          << "," << col("tip_movement", u.movement) << "\n";
        for (const auto& s : r.load_settlement)
            o << num(s.top_load) << "," << num(s.top_movement) << "," << num(s.tip_load) << ","
              << num(s.tip_movement) << "\n";
    };
    auto distribution = [&](std::ostream& o) {
        o << col("tip_movement", u.movement) << ",segment," << col("distance_from_head", u.length) << ","
          << col("axial_load", u.force) << "," << col("movement", u.movement) << "\n";
        for (const auto& l : r.load_distribution) {
            int k = 0;
            for (const auto& s : l.segments)
                o << num(l.tip_movement) << "," << ++k << "," << num(s.distance) << "," << num(s.load) << ","
                  << num(s.movement) << "\n";
        }
    };
    auto curves = [&](const std::vector<torva::TzCurve>& list) {
        return [&u, &list](std::ostream& o) {
            o << "curve," << col("depth", u.length) << ",listed,point," << col("load_transfer", u.load_transfer)
              << "," << col("movement", u.movement) << "\n";
            for (const auto& c : list) {
                if (c.points.empty()) o << c.number << "," << num(c.depth) << "," << (c.listed ? 1 : 0) << ",,,\n";
                int k = 0;
                for (const auto& p : c.points)
                    o << c.number << "," << num(c.depth) << "," << (c.listed ? 1 : 0) << "," << ++k << ","
                      << num(p.load) << "," << num(p.movement) << "\n";
            }
        };
    };
    auto tip = [&](std::ostream& o) {
        o << "point," << col("tip_load", u.force) << "," << col("tip_movement", u.movement) << "\n";
        int k = 0;
        for (const auto& p : r.tip_curve) o << ++k << "," << num(p.load) << "," << num(p.movement) << "\n";
    };
    const std::vector<std::string> names = csv_file_names();
    return write_all({{d / names[0], capacity},
                      {d / names[1], driven},
                      {d / names[2], settlement},
                      {d / names[3], distribution},
                      {d / names[4], curves(r.tz_curves)},
                      {d / names[5], tip},
                      {d / names[6], curves(r.tz_listing)}},
                     "CSV file", error);
}

bool write_html(const torva::Results& r, std::string_view report_text, const std::string& path,
                std::string& error) {
    if (!make_parent_directory(path, error)) return false;
    const std::string page = torva::html_report(r, report_text);
    return torva::write_outputs({{"HTML report", path, page}}, error);
}

}  // namespace torva_cli
