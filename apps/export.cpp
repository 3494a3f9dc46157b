#include "export.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "torva/html_report.h"

namespace torva_cli {

namespace fs = std::filesystem;

namespace {

// The shortest text that reads back as the same double.
std::string num(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// A temporary name beside the target, unique to this process.
fs::path temp_name(const fs::path& target) {
    return target.parent_path() / (target.filename().string() + ".tmp-" + std::to_string(getpid()));
}

bool write_text(const fs::path& path, const std::function<void(std::ostream&)>& body, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    body(out);
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// Writes every file under a temporary name, then renames all of them; on any
// failure the temporary files are removed and no final name is touched.
bool write_all(const std::vector<std::pair<fs::path, std::function<void(std::ostream&)>>>& files,
               std::string& error) {
    std::vector<fs::path> temps;
    auto discard = [&] {
        std::error_code ec;
        for (const auto& t : temps) fs::remove(t, ec);
    };
    for (const auto& [target, body] : files) {
        temps.push_back(temp_name(target));
        if (!write_text(temps.back(), body, error)) {
            discard();
            return false;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::error_code ec;
        fs::rename(temps[i], files[i].first, ec);
        if (ec) {
            error = "cannot rename " + temps[i].string() + " to " + files[i].first.string() + ": " + ec.message();
            discard();
            return false;
        }
    }
    return true;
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
    return write_all({{fs::path(path), [&](std::ostream& o) { o << text; }}}, error);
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
          << col("ultimate", u.force) << "," << col("unit_side_friction", u.side_friction) << ",plug,"
          << col("plug_length", u.length) << "\n";
        for (const auto& m : r.methods)
            for (const auto& row : m.rows)
                o << m.key << ",\"" << m.name << "\"," << num(row.penetration) << "," << num(row.depth) << ","
                  << num(row.skin_friction) << "," << num(row.end_bearing) << "," << num(row.ultimate) << ","
                  << num(row.unit_side_friction) << "," << (row.plug ? 1 : 0) << "," << num(row.plug_length)
                  << "\n";
    };
    // The pile driven to each row's penetration; empty cells where it has no value.
    auto driven = [&](std::ostream& o) {
        o << "method,method_name," << col("penetration", u.length) << "," << col("driven_skin_friction", u.force)
          << "," << col("driven_end_bearing_or_self_weight", u.force) << "," << col("driven_ultimate", u.force)
          << ",driven_plug," << col("driven_plug_length", u.length) << ",note\n";
        for (const auto& m : r.methods)
            for (std::size_t i = 0; i < m.rows.size() && i < m.driven.size(); ++i) {
                const auto& d = m.driven[i];
                o << m.key << ",\"" << m.name << "\"," << num(m.rows[i].penetration) << ",";
                if (d.has_value)
                    o << num(d.skin_friction) << "," << num(d.end_bearing) << "," << num(d.ultimate) << ","
                      << (d.plug ? 1 : 0) << "," << num(d.plug_length);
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
    return write_all({{d / "capacity.csv", capacity},
                      {d / "driven_capacity.csv", driven},
                      {d / "load_settlement.csv", settlement},
                      {d / "load_distribution.csv", distribution},
                      {d / "tz_curves.csv", curves(r.tz_curves)},
                      {d / "tip_curve.csv", tip},
                      {d / "tz_listing.csv", curves(r.tz_listing)}},
                     error);
}

bool write_html(const torva::Results& r, const std::string& report_path, const std::string& path,
                std::string& error) {
    std::ifstream report(report_path, std::ios::binary);
    std::ostringstream text;
    if (report) text << report.rdbuf();
    if (!make_parent_directory(path, error)) return false;
    const std::string page = torva::html_report(r, text.str());
    return write_all({{fs::path(path), [&](std::ostream& o) { o << page; }}}, error);
}

}  // namespace torva_cli
