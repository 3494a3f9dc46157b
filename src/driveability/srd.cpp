#include "driveability/srd.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "model/constants.h"
#include "torva/driveability.h"

namespace torva::srd {

UnitResistance SAND_UNIT_RESISTANCE(double qt, double sigv, double delta_deg, double pa) {
    UnitResistance u;
    u.initial = 0.0132f * qt * std::pow(sigv / pa, 0.13f) * std::tan(delta_deg * PI_7 / 180);
    u.residual = 0.2f * u.initial;
    u.k = std::sqrt(qt / sigv) / 80;
    u.tip = 0.15f * qt * std::pow(qt / sigv, 0.2f);
    return u;
}

UnitResistance CLAY_UNIT_RESISTANCE(double qt, double sleeve_friction, double sigv) {
    UnitResistance u;
    u.initial = sleeve_friction;
    u.residual = 0.004f * qt * (1 - 0.0025f * qt / sigv);
    u.k = std::sqrt(qt / sigv) / 80;
    u.tip = 0.6f * qt;
    return u;
}

double FATIGUED_FRICTION(const UnitResistance& u, double above_tip) {
    return u.residual + (u.initial - u.residual) * std::exp(-u.k * above_tip);
}

double SHAFT_RESISTANCE(const std::vector<ShaftStretch>& stretches, double tip, double factor) {
    double total = 0;
    for (const ShaftStretch& s : stretches) {
        const double top = s.top, bottom = std::min(s.bottom, tip);
        if (!(bottom > top)) continue;
        const UnitResistance& u = s.unit;
        // The integral of the fatigued friction from top to bottom: the
        // residual part over the length, the decaying part in closed form
        // (its limit, the initial friction over the length, where k is nil).
        double decaying;
        if (u.k * (bottom - top) > 1e-12)
            decaying = (u.initial - u.residual) * (std::exp(-u.k * (tip - bottom)) - std::exp(-u.k * (tip - top))) / u.k;
        else
            decaying = (u.initial - u.residual) * (bottom - top) * std::exp(-u.k * (tip - bottom));
        total += factor * s.perimeter * (u.residual * (bottom - top) + decaying);
    }
    return total;
}

}  // namespace torva::srd

namespace torva {

namespace {

using srd::ShaftStretch;
using srd::UnitResistance;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Kilonewtons per kip (4.4482216 kN), for English results.
constexpr float KN_PER_KIP = 4.4482216f;
// Kilopascals per psf, as the CPT readers convert English stresses.
constexpr float KPA_PER_PSF = 0.0478802589803f;
// The cone's net area ratio where neither the user nor the file gives one:
// a common value of the cones in use.
constexpr float DEFAULT_AREA_RATIO = 0.8f;

std::string fixed(double v, int decimals = 2) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

// Piecewise-linear lookup over the table's rows, holding the first row's
// value up to the ground surface as the methods read the table; NaN below
// the last row or where the column is empty.
double table_at(const std::vector<double>& z, const std::vector<double>& v, double depth) {
    if (z.empty() || v.size() != z.size()) return NaN;
    if (depth <= z.front()) return v.front();
    if (depth > z.back()) return NaN;
    const auto it = std::lower_bound(z.begin(), z.end(), depth);
    const std::size_t r = static_cast<std::size_t>(it - z.begin());
    if (z[r] == depth || r == 0) return v[r];
    const double zq = z[r - 1], zr = z[r];
    const double a = v[r - 1], b = v[r];
    if (!std::isfinite(a) || !std::isfinite(b)) return std::isfinite(a) ? a : b;
    return a + (b - a) * (depth - zq) / (zr - zq);
}

struct Geometry {
    bool open = false;        // an open pipe: coring or plugged
    bool circular = true;
    double od = 0;            // m
    double inside = 0;        // m, inside diameter at the tip
    double stickup = 0;       // m
    double taper = 0;         // tan of the taper angle
    double perimeter = 0;     // m, noncircular piles
    double tip_area = 0;      // m2, noncircular piles
    double diameter(double depth) const { return od - 2 * (stickup + depth) * taper; }
    double outside_perimeter(double depth) const { return circular ? PI_7 * diameter(depth) : perimeter; }
    double gross_area(double depth) const {
        const double d = diameter(depth);
        return circular ? QUARTER_PI_7 * (d * d) : tip_area;
    }
    double annulus_area(double depth) const {
        const double d = diameter(depth);
        return QUARTER_PI_7 * (d * d - inside * inside);
    }
};

Geometry geometry(const Results& r) {
    const PileSummary& p = r.pile;
    const bool en = r.unit_system == 1;
    const double diam = en ? double{METRES_PER_INCH} : 0.001;
    const double len = en ? double{METRES_PER_FOOT} : 1.0;
    Geometry g;
    g.circular = p.circular;
    g.od = p.outside_diameter * diam;
    g.inside = p.tip_inside_diameter * diam;
    g.open = p.circular && p.end_condition == "open-ended" && p.tip_inside_diameter > 0;
    g.stickup = p.stickup * len;
    g.taper = p.taper_angle > 0 ? std::tan(p.taper_angle * PI_7 / 180) : 0.0;
    g.perimeter = p.perimeter * diam;
    // The tip area as given: in2, or m2 in SI.
    g.tip_area = en ? p.tip_area * (double{METRES_PER_INCH} * double{METRES_PER_INCH}) : p.tip_area;
    return g;
}

}  // namespace

std::string check_srd_options(const SrdOptions& o) {
    if (!std::isfinite(o.upper_factor) || o.upper_factor < 1 || o.upper_factor > 10)
        return "the SRD upper-bound factor " + fixed(o.upper_factor) + " is outside the allowed range: 1 to 10";
    if (!std::isfinite(o.inside_factor) || o.inside_factor < 0 || o.inside_factor > 1)
        return "the SRD inside-friction factor " + fixed(o.inside_factor) + " is outside the allowed range: 0 to 1";
    if (std::isnan(o.area_ratio) || (o.area_ratio >= 0 && o.area_ratio > 1) || std::isinf(o.area_ratio))
        return "the cone area ratio " + fixed(o.area_ratio) + " is outside the allowed range: 0 to 1";
    return {};
}

Driveability soil_resistance_to_driving(const Results& r, const SrdOptions& o) {
    Driveability out;
    out.computed = true;
    out.method = "Alm and Hamre (2001), CPT-based, with friction fatigue";
    out.upper_factor = o.upper_factor;
    out.inside_factor = o.inside_factor;
    const std::string why = check_srd_options(o);
    if (!why.empty()) {
        out.notes.push_back("no soil resistance to driving: " + why);
        return out;
    }
    const CptProfile& c = r.cpt;
    out.area_ratio = o.area_ratio >= 0 ? o.area_ratio : c.cone_area_ratio >= 0 ? c.cone_area_ratio : double{DEFAULT_AREA_RATIO};
    if (r.methods.empty() || r.methods.front().rows.empty()) {
        out.notes.push_back("no soil resistance to driving: the run printed no capacity table, so no penetration");
        return out;
    }
    if (c.table_depth.empty()) {
        out.notes.push_back("no soil resistance to driving: it is worked out from the cone resistance and the run "
                            "has no CPT table");
        return out;
    }
    if (r.profile.empty()) {
        out.notes.push_back("no soil resistance to driving: the run prepared no soil profile");
        return out;
    }

    const bool en = r.unit_system == 1;
    const double len = en ? double{METRES_PER_FOOT} : 1.0;              // length unit to m
    const double stress = en ? double{KPA_PER_KSF} : 1.0;               // profile stress to kPa
    const double cone = en ? double{KPA_PER_PSF} : 1.0;                 // CPT table stress to kPa
    const double force = en ? 1.0 / double{KN_PER_KIP} : 1.0;           // kN to the force unit
    const std::string L = r.units.length;
    const Geometry g = geometry(r);

    // A cone resistance read as qt is corrected already.
    const bool has_u2 = !c.cone_is_corrected && c.table_pore_pressure_u2.size() == c.table_depth.size() &&
                        std::any_of(c.table_pore_pressure_u2.begin(), c.table_pore_pressure_u2.end(),
                                    [](double v) { return std::isfinite(v); });
    const bool has_fs = c.table_sleeve_friction.size() == c.table_depth.size();
    // qt in kPa at a depth in the length unit; NaN where the table gives no
    // cone resistance. Without a pore pressure reading qt is qc.
    auto qt_at = [&](double depth) {
        const double qc = table_at(c.table_depth, c.table_qc, depth) * cone;
        if (!has_u2) return qc;
        const double u2 = table_at(c.table_depth, c.table_pore_pressure_u2, depth) * cone;
        return std::isfinite(u2) ? qc + (1 - out.area_ratio) * u2 : qc;
    };
    auto fs_at = [&](double depth) { return has_fs ? table_at(c.table_depth, c.table_sleeve_friction, depth) * cone : NaN; };

    // Each segment's unit values at its middle; a segment of clay or silt
    // without a sleeve friction has none (no substitute), nor one without a
    // cone resistance or an effective stress.
    struct Point {
        ShaftStretch stretch;
        bool known = false;
        bool no_friction = false;  // clay or silt with no sleeve friction reading
    };
    std::vector<Point> points;
    double first_unknown_fs = NaN, first_without_cone = NaN;
    for (const ProfileSegment& s : r.profile) {
        Point pt;
        const double mid = (s.top + s.bottom) / 2;
        pt.stretch.top = s.top * len;
        pt.stretch.bottom = s.bottom * len;
        pt.stretch.perimeter = g.outside_perimeter(mid * len);
        const double qt = qt_at(mid);
        const double sigv = (s.stress_top + s.stress_bottom) / 2 * stress;
        if (!std::isfinite(qt)) {
            if (std::isnan(first_without_cone)) first_without_cone = s.top;
        } else if (sigv > 0 && qt > 0) {
            if (s.soil_type == 1) {
                // The interface friction angle as ICP-05 and UWA-05 take it.
                pt.stretch.unit = srd::SAND_UNIT_RESISTANCE(qt, sigv, s.friction_angle - 5);
                pt.known = true;
            } else {
                const double fs = fs_at(mid);
                if (std::isfinite(fs)) {
                    pt.stretch.unit = srd::CLAY_UNIT_RESISTANCE(qt, fs, sigv);
                    pt.known = true;
                } else {
                    pt.no_friction = true;
                    if (std::isnan(first_unknown_fs)) first_unknown_fs = s.top;
                }
            }
        }
        points.push_back(pt);
    }

    std::vector<ShaftStretch> stretches;
    for (const CapacityRow& row : r.methods.front().rows) {
        SrdRow x;
        x.penetration = row.penetration;
        const double p = row.penetration * len;
        // Nothing in the ground yet at penetration 0.
        bool shaft_known = p > 0, tip_known = p > 0;
        stretches.clear();
        const Point* at_tip = nullptr;
        for (const Point& pt : points) {
            if (!(pt.stretch.top < p)) break;
            if (!pt.known) shaft_known = false;
            stretches.push_back(pt.stretch);
            at_tip = &pt;
        }
        if (p > r.profile.back().bottom * len + 1e-9) shaft_known = tip_known = false;
        // The tip bears with the soil of the segment that holds it, with qt
        // and the stress at the tip itself.
        double q_tip = NaN;
        if (tip_known && at_tip) {
            const ProfileSegment& s = r.profile[static_cast<std::size_t>(at_tip - points.data())];
            const double depth = row.penetration;
            const double t = s.bottom > s.top ? (depth - s.top) / (s.bottom - s.top) : 1.0;
            const double sigv = (s.stress_top + t * (s.stress_bottom - s.stress_top)) * stress;
            const double qt = qt_at(depth);
            if (std::isfinite(qt) && qt > 0 && sigv > 0)
                q_tip = s.soil_type == 1 ? srd::SAND_UNIT_RESISTANCE(qt, sigv, s.friction_angle - 5).tip
                                         : srd::CLAY_UNIT_RESISTANCE(qt, 0, sigv).tip;
        }
        const double outside = shaft_known ? srd::SHAFT_RESISTANCE(stretches, p) * force : NaN;
        x.shaft_outside = outside;
        x.tip_gross = q_tip * g.gross_area(p) * force;
        x.plugged = outside + x.tip_gross;
        if (g.open) {
            // The inside friction on the plug acts on the inside wall.
            for (ShaftStretch& s : stretches) s.perimeter = PI_7 * g.inside;
            x.shaft_inside = shaft_known ? srd::SHAFT_RESISTANCE(stretches, p, o.inside_factor) * force : NaN;
            x.tip_annulus = q_tip * g.annulus_area(p) * force;
            x.coring = outside + x.shaft_inside + x.tip_annulus;
            if (std::isfinite(x.coring) && std::isfinite(x.plugged)) {
                x.governing = std::min(x.coring, x.plugged);
                x.mode = x.coring <= x.plugged ? "coring" : "plugged";
            } else {
                x.governing = NaN;
            }
        } else {
            x.shaft_inside = x.tip_annulus = x.coring = NaN;
            x.governing = x.plugged;
            if (std::isfinite(x.governing)) x.mode = "full section";
        }
        x.coring_upper = x.coring * o.upper_factor;
        x.plugged_upper = x.plugged * o.upper_factor;
        x.governing_upper = x.governing * o.upper_factor;
        out.rows.push_back(x);
    }

    out.notes.push_back("soil resistance to driving after " + out.method + ", for continuous driving (no set-up); "
                        "upper bound " + fixed(o.upper_factor) + " x the best estimate");
    if (has_u2)
        out.notes.push_back("SRD: qt = qc + (1 - a) u2 with the cone's net area ratio a = " + fixed(out.area_ratio) +
                            (o.area_ratio >= 0 ? " (as given)" : c.cone_area_ratio >= 0 ? " (from the CPT file)" : " (default)"));
    else if (c.cone_is_corrected)
        out.notes.push_back("SRD: qt as the CPT file gives it (the cone resistance corrected for pore pressure)");
    else
        out.notes.push_back("SRD: qt taken as the cone resistance qc: the CPT data give no pore pressure u2");
    if (g.open)
        out.notes.push_back("SRD: open pipe, coring (outside and inside friction, annulus bearing) and plugged (outside "
                            "friction, bearing on the gross area), the lower governing; inside unit friction " +
                            fixed(o.inside_factor) + " x the outside");
    if (!std::isnan(first_without_cone))
        out.notes.push_back("SRD: no value from penetration " + fixed(first_without_cone) + " " + L +
                            ": the CPT table gives no cone resistance below its last row at " +
                            fixed(c.table_depth.back()) + " " + L);
    if (!std::isnan(first_unknown_fs))
        out.notes.push_back("SRD: shaft and total without value from penetration " + fixed(first_unknown_fs) + " " + L +
                            ": clay or silt there, and the CPT data give no sleeve friction for its initial friction");
    if (r.pile.batter != 0)
        out.notes.push_back("SRD: the battered pile is taken along its axis, the soil profile as the capacity "
                            "methods take it");
    return out;
}

}  // namespace torva
