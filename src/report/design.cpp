// The design summary: capacities per method at chosen penetrations, their
// spread, and the check of a design load against them.
#include "torva/design.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace torva {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

DesignPoint point_at(const MethodResult& m, double z) {
    DesignPoint p;
    p.penetration = z;
    p.skin_friction = p.end_bearing = p.ultimate = p.resistance = p.utilisation = NaN;
    const auto& rows = m.rows;
    if (rows.empty() || z < rows.front().penetration || z > rows.back().penetration) return p;
    std::size_t k = 0;
    while (k + 1 < rows.size() && rows[k + 1].penetration < z) ++k;
    const CapacityRow& a = rows[k];
    const CapacityRow& b = k + 1 < rows.size() ? rows[k + 1] : rows[k];
    const double span = b.penetration - a.penetration;
    const double t = span > 0 ? (z - a.penetration) / span : 0.0;
    auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    p.inside = true;
    p.skin_friction = lerp(a.skin_friction, b.skin_friction);
    p.end_bearing = lerp(a.end_bearing, b.end_bearing);
    p.ultimate = lerp(a.ultimate, b.ultimate);
    p.plug_state = t <= 0.5 ? a.plug_state : b.plug_state;
    return p;
}

// The shallowest penetration where the capacity of the pile driven to it
// first reaches `need`, linear between the rows around it. A row without a
// driven value (the first, or a shortened pile that stops) takes the table's.
double reach(const MethodResult& m, double need) {
    const auto& rows = m.rows;
    auto capacity = [&](std::size_t i) {
        return i < m.driven.size() && m.driven[i].has_value ? m.driven[i].ultimate : rows[i].ultimate;
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (capacity(i) < need) continue;
        if (i == 0) return rows[0].penetration;
        const double ua = capacity(i - 1), ub = capacity(i);
        return rows[i - 1].penetration + (rows[i].penetration - rows[i - 1].penetration) * (need - ua) / (ub - ua);
    }
    return NaN;
}

std::string num(double v, int decimals) {
    if (!std::isfinite(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A bound or a value as a person writes it: 1, 0.5, 95, 1e+20.
std::string readable(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

}  // namespace

const DesignOptionNames COMMAND_OPTION_NAMES = {"--at", "--design-load", "--safety-factor", "--resistance-factor"};

DesignPile design_pile(const Results& r) {
    DesignPile p;
    p.embedded_length = r.pile.embedded_length;
    p.length_unit = r.units.length;
    for (const MethodResult& m : r.methods) p.factored = p.factored || m.factored;
    return p;
}

DesignPile design_pile(const Input& in) {
    DesignPile p;
    p.embedded_length = in.TL - in.PSL;
    p.length_unit = in.NUNIT == 1 ? "ft" : "m";
    for (const SoilPoint& sp : in.soil_points) p.factored = p.factored || sp.SOIL[14] != 1.0 || sp.SOIL[15] != 1.0;
    return p;
}

std::string check_design_options(const DesignOptions& o, const DesignPile& pile, const DesignOptionNames& n,
                                 unsigned given_zero) {
    const struct {
        const char* name;
        double value;
        unsigned bit;
    } values[] = {{n.design_load, o.design_load, 1}, {n.safety_factor, o.safety_factor, 2},
                  {n.resistance_factor, o.resistance_factor, 4}};
    for (const auto& v : values) {
        const std::string given = std::string(v.name) + " " + readable(v.value) + ": ";
        if (!std::isfinite(v.value)) return given + "give a finite number";
        if (v.value < 0 || (v.value == 0 && (given_zero & v.bit))) return given + "give a value greater than 0";
    }
    const bool f = o.safety_factor > 0, phi = o.resistance_factor > 0, q = o.design_load > 0;
    if (f && o.safety_factor < 1)
        return std::string(n.safety_factor) + " " + readable(o.safety_factor) +
               ": a safety factor is 1 or more (allowable resistance = capacity / F)";
    if (phi && o.resistance_factor > 1)
        return std::string(n.resistance_factor) + " " + readable(o.resistance_factor) +
               ": a resistance factor lies in (0, 1] (design resistance = phi x capacity)";
    if (f && phi) return std::string("give ") + n.safety_factor + " or " + n.resistance_factor + ", not both";
    if ((f || phi) && !q)
        return std::string(f ? n.safety_factor : n.resistance_factor) + " needs " + n.design_load +
               ": the factor is applied to a design load";
    // Factored resistances already hold the resistance factors; ultimate
    // capacities need one, or the check would silently take a factor of 1.
    if (q && !f && !phi && !pile.factored)
        return std::string(n.design_load) + " " + readable(o.design_load) + " needs " + n.safety_factor + " or " +
               n.resistance_factor + ": the capacities are ultimate, not factored";
    for (double z : o.at) {
        const std::string given = std::string(n.at) + " " + readable(z) + ": ";
        if (!std::isfinite(z)) return given + "give a finite penetration";
        if (z < 0 || (std::isfinite(pile.embedded_length) && z > pile.embedded_length))
            return given + "outside the embedded pile (penetrations 0 to " + readable(pile.embedded_length) + " " +
                   pile.length_unit + ")";
    }
    return {};
}

DesignSummary design_summary(const Results& r, const DesignOptions& o) {
    DesignSummary s;
    s.options = o;
    const double q = o.design_load > 0 ? o.design_load : 0.0;
    if (q > 0 && o.resistance_factor > 0) {
        s.basis = "design";
        s.required = q / o.resistance_factor;
    } else if (q > 0) {
        s.basis = "allowable";
        s.required = q * (o.safety_factor > 0 ? o.safety_factor : 1.0);
    }
    for (const MethodResult& m : r.methods) {
        MethodDesign d;
        d.key = m.key;
        d.display_name = m.display_name.empty() ? m.name : m.display_name;
        d.factored = m.factored;
        std::vector<double> depths;
        if (!m.rows.empty()) depths.push_back(m.rows.back().penetration);
        for (double z : o.at) depths.push_back(z);
        for (double z : depths) {
            DesignPoint p = point_at(m, z);
            if (!s.basis.empty() && p.inside) {
                p.resistance = s.basis == "design" ? o.resistance_factor * p.ultimate
                                                   : p.ultimate / (o.safety_factor > 0 ? o.safety_factor : 1.0);
                p.utilisation = p.resistance > 0 ? q / p.resistance : NaN;
            }
            d.points.push_back(p);
        }
        d.required_penetration = s.basis.empty() ? NaN : reach(m, s.required);
        s.methods.push_back(std::move(d));
    }
    const std::size_t npoints = s.methods.empty() ? 0 : s.methods.front().points.size();
    for (std::size_t k = 0; k < npoints; ++k) {
        DesignSpread sp;
        sp.penetration = s.methods.front().points[k].penetration;
        sp.min = sp.max = sp.mean = NaN;
        double sum = 0;
        for (const MethodDesign& d : s.methods) {
            if (k >= d.points.size() || !d.points[k].inside) continue;
            const double u = d.points[k].ultimate;
            if (sp.count == 0 || u < sp.min) sp.min = u, sp.min_method = d.display_name;
            if (sp.count == 0 || u > sp.max) sp.max = u, sp.max_method = d.display_name;
            sum += u;
            ++sp.count;
        }
        if (sp.count > 0) sp.mean = sum / sp.count;
        s.spread.push_back(sp);
    }
    return s;
}

std::string design_summary_text(const DesignSummary& s, const Results& r) {
    const std::string& L = r.units.length;
    const std::string& F = r.units.force;
    bool factored = false;
    for (const auto& m : s.methods) factored = factored || m.factored;
    const char* cap = factored ? "factored" : "ultimate";
    std::string out = "Design summary (" + std::string(factored ? "factored resistances, LRFD factors applied" :
                                                                  "ultimate capacities") + ")\n";
    const std::size_t npoints = s.methods.empty() ? 0 : s.methods.front().points.size();
    for (std::size_t k = 0; k < npoints; ++k) {
        const double z = s.methods.front().points[k].penetration;
        out += (k == 0 ? "  at the tip, penetration " : "  at penetration ") + num(z, 2) + " " + L + ":\n";
        char line[256];
        std::snprintf(line, sizeof line, "    %-16s %15s %15s %15s  %-8s", "method", ("skin [" + F + "]").c_str(),
                      ("end [" + F + "]").c_str(), (std::string(cap) + " [" + F + "]").c_str(), "plug");
        out += line;
        if (!s.basis.empty()) {
            std::snprintf(line, sizeof line, " %17s %11s", (s.basis + " [" + F + "]").c_str(), "utilisation");
            out += line;
        }
        out += "\n";
        for (const auto& m : s.methods) {
            if (k >= m.points.size()) continue;
            const DesignPoint& p = m.points[k];
            std::snprintf(line, sizeof line, "    %-16s %15s %15s %15s  %-8s", m.display_name.c_str(),
                          num(p.skin_friction, 1).c_str(), num(p.end_bearing, 1).c_str(), num(p.ultimate, 1).c_str(),
                          p.inside ? (p.plug_state.empty() ? "-" : p.plug_state.c_str()) : "outside");
            out += line;
            if (!s.basis.empty()) {
                std::snprintf(line, sizeof line, " %17s %11s", num(p.resistance, 1).c_str(),
                              num(p.utilisation, 3).c_str());
                out += line;
            }
            out += "\n";
        }
        const DesignSpread& sp = s.spread[k];
        if (sp.count > 1)
            out += "    spread: " + num(sp.min, 1) + " (" + sp.min_method + ") to " + num(sp.max, 1) + " (" +
                   sp.max_method + ") " + F + ", mean " + num(sp.mean, 1) + " " + F + "\n";
    }
    if (!s.basis.empty()) {
        out += "  design load " + num(s.options.design_load, 1) + " " + F + ", " +
               (s.basis == "design" ? "resistance factor " + num(s.options.resistance_factor, 3)
                                    : "safety factor " + num(s.options.safety_factor > 0 ? s.options.safety_factor : 1.0, 3)) +
               ": required " + cap + " capacity " + num(s.required, 1) + " " + F + "\n";
        for (const auto& m : s.methods)
            out += "    " + m.display_name + ": " +
                   (std::isfinite(m.required_penetration)
                        ? "reached at penetration " + num(m.required_penetration, 2) + " " + L
                        : std::string("not reached within the table")) +
                   "\n";
    }
    return out;
}

}  // namespace torva
