// The design summary: capacities per method at printed penetrations, their
// spread, and the check of a design load against them.
#include "torva/design.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace torva {

namespace {

// Marks a value that was not computed. num prints it as "-", and find_reach's comparisons treat it
// as an empty starting value.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The report prints penetrations with two decimals: a penetration asked for
// names a printed row when it rounds to it.
constexpr double PRINTED_HALF_STEP = 0.005;

// The row printed at `z`, or -1.
long printed_row(const MethodResult& m, double z) {
    // Scans from the top and returns the first row within half a printed step. With rows 12.00 and
    // 12.50, z = 12.004 gives the 12.00 row and z = 12.25 gives -1.
    for (std::size_t i = 0; i < m.rows.size(); ++i)
        if (std::fabs(m.rows[i].penetration - z) <= PRINTED_HALF_STEP) return static_cast<long>(i);
    return -1;
}

// The driven series may be shorter than the table. An index past its end, or an entry without a
// value, falls back to the table.
bool has_driven(const MethodResult& m, std::size_t i) { return i < m.driven.size() && m.driven[i].has_value; }

// The capacity of the basis at row i: the pile driven to it where the series
// has a value there, else the table's row.
double capacity(const MethodResult& m, std::size_t i) {
    return has_driven(m, i) ? m.driven[i].ultimate : m.rows[i].ultimate;
}

// Fills one method's design point at penetration z. Every value starts as NaN, and the point stays
// outside when z names no printed row. Otherwise the penetration snaps to the row's printed value,
// and the table's ultimate is kept as the final pile's value for comparison.
DesignPoint point_at(const MethodResult& m, double z) {
    DesignPoint p;
    p.penetration = z;
    p.skin_friction = p.end_bearing = p.ultimate = p.end_bearing_unfactored = p.ultimate_unfactored =
        p.final_ultimate = p.resistance = p.utilisation = NaN;
    const long k = printed_row(m, z);
    if (k < 0) return p;
    const CapacityRow& row = m.rows[static_cast<std::size_t>(k)];
    p.penetration = row.penetration;
    p.inside = true;
    p.final_ultimate = row.ultimate;
    // With no driven value at this row, the table row supplies everything. An unfactored method's
    // unfactored values are just its own values.
    if (!has_driven(m, static_cast<std::size_t>(k))) {
        p.skin_friction = row.skin_friction;
        p.end_bearing = row.end_bearing;
        p.ultimate = row.ultimate;
        p.plug_state = row.plug_state;
        p.end_bearing_unfactored = m.factored ? row.end_bearing_unfactored : row.end_bearing;
        p.ultimate_unfactored = m.factored ? row.ultimate_unfactored : row.ultimate;
        return p;
    }
    // With a driven value, the driven pile supplies the capacities, and the unfactored pair is
    // derived from the table row below.
    const DrivenRow& d = m.driven[static_cast<std::size_t>(k)];
    p.driven = true;
    p.skin_friction = d.skin_friction;
    p.end_bearing = d.end_bearing;
    p.ultimate = d.ultimate;
    p.plug_state = d.plug_state;
    if (!m.factored) {
        p.end_bearing_unfactored = d.end_bearing;
        p.ultimate_unfactored = d.ultimate;
    } else if (row.end_bearing_unfactored > 0 && std::isfinite(row.end_bearing_unfactored)) {
        // The driven pile's tip sits in the same soil as the table row's, so
        // the same bearing factor applies; without side factors the skin
        // friction is unfactored itself.
        p.end_bearing_unfactored = d.end_bearing * (row.end_bearing_unfactored / row.end_bearing);
        // Example: a table row with end bearing 200 factored and 400 unfactored gives a ratio of
        // 2. A driven end bearing of 150 then becomes 300, and with driven skin 500 the unfactored
        // ultimate is 800. A non-finite table ultimate leaves it NaN.
        if (std::isfinite(row.ultimate_unfactored)) p.ultimate_unfactored = d.skin_friction + p.end_bearing_unfactored;
    } else if (row.end_bearing == 0 && std::isfinite(row.ultimate_unfactored)) {
        // A zero table end bearing gives no ratio to scale by, so the driven values are taken as
        // unfactored. In any other factored case both unfactored values stay NaN and print as "-".
        p.end_bearing_unfactored = d.end_bearing;
        p.ultimate_unfactored = d.ultimate;
    }
    return p;
}

// Fixed decimals for report cells. Any non-finite value, including every NaN left by point_at,
// prints as "-".
std::string num(double v, int decimals) {
    if (!std::isfinite(v)) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A bound or a value as a person writes it: 1, 0.5, 95, 1e+20.
std::string readable(double v) {
    // Uses six significant digits in %g form to quote a value back in an error message. Unlike
    // num, it prints non-finite values as snprintf spells them.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// Conservatively, the required penetration is a printed row from which every
// deeper printed row holds the requirement; nothing is interpolated and the
// row at penetration 0 (no embedded pile) never counts.
void find_reach(const MethodResult& m, double need, MethodDesign& d, const std::string& length,
                const std::string& force) {
    // Every result starts as NaN, so a requirement that is never reached leaves them to print as
    // "-".
    d.required_penetration = d.first_reached = d.short_from = d.short_to = d.short_least = d.short_least_at = NaN;
    d.largest = d.largest_at = NaN;
    const auto& rows = m.rows;
    // from walks up from the deepest row while each row is embedded and holds need, stopping at
    // the top of the deepest unbroken run. It stays rows.size() when the deepest row falls short.
    // Example: capacities 80, 120, 90, 130 at 5, 10, 15, 20 with need 100 stop at the 15 row, so
    // the required penetration is 20.
    std::size_t from = rows.size();
    while (from > 0 && rows[from - 1].penetration > 0 && capacity(m, from - 1) >= need) --from;
    if (from < rows.size()) d.required_penetration = rows[from].penetration;
    std::size_t first = rows.size();
    // One pass finds the largest capacity and the first row that holds need. The !(c <= largest)
    // test lets the first row replace the NaN start value. In the example, the largest is 130 at
    // 20 and the first row reached is 10.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].penetration <= 0) continue;
        const double c = capacity(m, i);
        if (!(c <= d.largest)) d.largest = c, d.largest_at = rows[i].penetration;
        if (first == rows.size() && c >= need) first = i;
    }
    // When no row reaches need, first_reached and the shortfall stay NaN and no warning is made.
    // required_penetration is then NaN too, since a row at from would have been found here.
    if (first == rows.size()) return;
    d.first_reached = rows[first].penetration;
    // Rows that fall short between the first reach and the held run form the shortfall band. In
    // the example only 15 falls short, so short_from and short_to are both 15 and the least is 90
    // there.
    for (std::size_t i = first; i < from; ++i) {
        const double c = capacity(m, i);
        if (c >= need) continue;
        if (!std::isfinite(d.short_from)) d.short_from = rows[i].penetration;
        d.short_to = rows[i].penetration;
        if (!(c >= d.short_least)) d.short_least = c, d.short_least_at = rows[i].penetration;
    }
    // A warning is written only when capacity dips below need after first reaching it, which the
    // required penetration alone would hide.
    if (std::isfinite(d.short_from))
        d.warning = d.display_name + " first reaches the required " + num(need, 1) + " " + force + " at penetration " +
                    num(d.first_reached, 2) + " " + length + ", then falls below it " +
                    (d.short_from == d.short_to ? "at " + num(d.short_from, 2)
                                                : "from " + num(d.short_from, 2) + " to " + num(d.short_to, 2)) +
                    " " + length + " (least " + num(d.short_least, 1) + " " + force +
                    " at " + num(d.short_least_at, 2) + " " + length + ")";
}

}  // namespace

// The command-line spellings of the options, passed to check_design_options so its messages name
// what was typed.
const DesignOptionNames COMMAND_OPTION_NAMES = {"--at", "--design-load", "--safety-factor", "--resistance-factor"};

// The pile counts as factored when any method's results are factored.
DesignPile design_pile(const Results& r) {
    DesignPile p;
    p.embedded_length = r.pile.embedded_length;
    p.length_unit = r.units.length;
    for (const MethodResult& m : r.methods) p.factored = p.factored || m.factored;
    return p;
}

// Built from the input instead. The embedded length is the total length less the stickup, and the
// unit label follows NUNIT (1 gives ft, anything else m). A soil point with entry 14 or 15 other
// than 1.0 makes the pile factored.
DesignPile design_pile(const Input& in) {
    DesignPile p;
    p.embedded_length = in.TL - in.PSL;
    p.length_unit = in.NUNIT == 1 ? "ft" : "m";
    for (const SoilPoint& sp : in.soil_points) p.factored = p.factored || sp.SOIL[14] != 1.0 || sp.SOIL[15] != 1.0;
    return p;
}

// Returns the first problem as a message, or an empty string when the options fit together.
// given_zero holds one bit per option (1 design load, 2 safety factor, 4 resistance factor). With
// the bit set a 0 is refused; without it, 0 passes and means the option is off.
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
    // From here on, a value above 0 means the option is in use.
    const bool f = o.safety_factor > 0, phi = o.resistance_factor > 0, q = o.design_load > 0;
    if (f && o.safety_factor < 1)
        return std::string(n.safety_factor) + " " + readable(o.safety_factor) +
               ": a safety factor is 1 or more (allowable resistance = capacity / F)";
    if (phi && o.resistance_factor > 1)
        return std::string(n.resistance_factor) + " " + readable(o.resistance_factor) +
               ": a resistance factor lies in (0, 1] (design resistance = phi x capacity)";
    // A safety factor and a resistance factor are two different bases for the check and cannot be
    // combined.
    if (f && phi) return std::string("give ") + n.safety_factor + " or " + n.resistance_factor + ", not both";
    if ((f || phi) && !q)
        return std::string(f ? n.safety_factor : n.resistance_factor) + " needs " + n.design_load +
               ": the factor is applied to a design load";
    // Factored resistances already hold the resistance factors; ultimate
    // capacities need one, or the check would silently take a factor of 1.
    if (q && !f && !phi && !pile.factored)
        return std::string(n.design_load) + " " + readable(o.design_load) + " needs " + n.safety_factor + " or " +
               n.resistance_factor + ": the capacities are ultimate, not factored";
    // Each --at penetration must be finite and lie between 0 and the embedded length. An unknown
    // embedded length skips the upper bound.
    for (double z : o.at) {
        const std::string given = std::string(n.at) + " " + readable(z) + ": ";
        if (!std::isfinite(z)) return given + "give a finite penetration";
        if (z < 0 || (std::isfinite(pile.embedded_length) && z > pile.embedded_length))
            return given + "outside the embedded pile (penetrations 0 to " + readable(pile.embedded_length) + " " +
                   pile.length_unit + ")";
    }
    return {};
}

// Refuses what only the computed results can rule out, returning a message or an empty string.
// Factored results refuse either factor, since it would apply on top of the LRFD factors.
std::string design_refusal(const Results& r, const DesignOptions& o) {
    bool factored = false;
    for (const MethodResult& m : r.methods) factored = factored || m.factored;
    if (factored && (o.safety_factor > 0 || o.resistance_factor > 0))
        return std::string("the capacities are factored resistances (the soil profile's LRFD factors are applied): ") +
               (o.safety_factor > 0 ? "--safety-factor" : "--resistance-factor") +
               " would factor them twice; give the factored design load with --design-load alone, or set the "
               "LRFD factors to 1 in the input to check ultimate capacities";
    const std::string& L = r.units.length;
    // A --at between a table's first and last rows must round to a printed row, because the driven
    // pile's capacity is known only there. One outside the table is left for point_at to mark as
    // outside.
    for (double z : o.at)
        for (const MethodResult& m : r.methods) {
            if (m.rows.empty() || printed_row(m, z) >= 0) continue;
            if (z < m.rows.front().penetration || z > m.rows.back().penetration) continue;  // outside: no value
            // k ends at the last row below z, so z lies between rows k and k + 1. With rows 0.00,
            // 0.50, 1.00 and z = 0.7, the message names 0.50 and 1.00.
            std::size_t k = 0;
            while (k + 1 < m.rows.size() && m.rows[k + 1].penetration < z) ++k;
            return "--at " + num(z, 2) + " " + L + ": no printed penetration there (" + m.display_name +
                   "'s table); the capacity of the driven pile is known at printed penetrations only, the nearest are " +
                   num(m.rows[k].penetration, 2) + " and " + num(m.rows[k + 1].penetration, 2) + " " + L;
        }
    return {};
}

// Picks a basis and required capacity from the options, fills each method's design points and
// reach, then computes the spread across methods at each point.
DesignSummary design_summary(const Results& r, const DesignOptions& o) {
    DesignSummary s;
    s.options = o;
    bool factored = false;
    for (const MethodResult& m : r.methods) factored = factored || m.factored;
    // An absent load reads as 0 and an absent safety factor as 1, so the branches below only test
    // for presence.
    const double q = o.design_load > 0 ? o.design_load : 0.0;
    const double f = o.safety_factor > 0 ? o.safety_factor : 1.0;
    // A resistance factor raises the required capacity: load 1000 with phi 0.5 needs 2000.
    // Factored results without a safety factor are checked against the load itself. Otherwise the
    // load is multiplied by F, so 1000 with F 2.5 needs 2500. With no load the basis stays empty
    // and no check is made.
    if (q > 0 && o.resistance_factor > 0) {
        s.basis = "design";
        s.required = q / o.resistance_factor;
    } else if (q > 0 && factored && !(o.safety_factor > 0)) {
        s.basis = "factored";
        s.required = q;
    } else if (q > 0) {
        s.basis = "allowable";
        s.required = q * f;
    }
    // Uses the display name, or the plain name when that is empty. The last method in the matching
    // slot wins.
    for (const MethodResult& m : r.methods)
        if (m.slot == r.load_transfer_method) s.load_transfer_method = m.display_name.empty() ? m.name : m.display_name;
    for (const MethodResult& m : r.methods) {
        MethodDesign d;
        d.key = m.key;
        d.display_name = m.display_name.empty() ? m.name : m.display_name;
        d.factored = m.factored;
        d.tension = m.tension;
        // d.driven is set when any row of the driven series has a value.
        for (std::size_t i = 0; i < m.driven.size(); ++i) d.driven = d.driven || m.driven[i].has_value;
        // The points are the tip (the deepest printed row) first, then each --at in the order
        // given. design_summary_text labels point 0 as the tip.
        std::vector<double> depths;
        if (!m.rows.empty()) depths.push_back(m.rows.back().penetration);
        for (double z : o.at) depths.push_back(z);
        for (double z : depths) {
            DesignPoint p = point_at(m, z);
            if (!s.basis.empty() && p.inside) {
                // The resistance follows the basis: phi times capacity, the factored capacity as
                // it is, or capacity over F. With F 2.5, an ultimate of 3000 gives 1200, and a
                // load of 1000 gives a utilisation of 0.833.
                p.resistance = s.basis == "design" ? o.resistance_factor * p.ultimate
                               : s.basis == "factored" ? p.ultimate
                                                       : p.ultimate / f;
                // A resistance of 0 or less leaves the utilisation NaN, which the test below then
                // marks as fail.
                p.utilisation = p.resistance > 0 ? q / p.resistance : NaN;
                // Pass in full precision: a utilisation printed as 1.000 may fail.
                p.verdict = p.utilisation <= 1.0 ? "pass" : "fail";
            }
            d.points.push_back(p);
        }
        // Without a basis there is no required capacity, so the reach fields are only cleared.
        if (s.basis.empty()) {
            d.required_penetration = d.first_reached = d.short_from = d.short_to = d.short_least = NaN;
            d.short_least_at = d.largest = d.largest_at = NaN;
        } else {
            find_reach(m, s.required, d, r.units.length, r.units.force);
        }
        s.methods.push_back(std::move(d));
    }
    // The spread runs over the first method's point count and takes each point's penetration from
    // that method. Methods lacking the point, or outside there, are left out.
    const std::size_t npoints = s.methods.empty() ? 0 : s.methods.front().points.size();
    for (std::size_t k = 0; k < npoints; ++k) {
        DesignSpread sp;
        sp.penetration = s.methods.front().points[k].penetration;
        sp.min = sp.max = sp.mean = NaN;
        double sum = 0;
        for (const MethodDesign& d : s.methods) {
            if (k >= d.points.size() || !d.points[k].inside) continue;
            const double u = d.points[k].ultimate;
            // The lowest ultimate governs and lends its verdict. On a tie the earlier method is
            // kept, since only a strictly lower or higher value replaces min or max.
            if (sp.count == 0 || u < sp.min) sp.min = u, sp.min_method = d.display_name, sp.verdict = d.points[k].verdict;
            if (sp.count == 0 || u > sp.max) sp.max = u, sp.max_method = d.display_name;
            sum += u;
            ++sp.count;
        }
        // With no method inside, the mean stays NaN.
        if (sp.count > 0) sp.mean = sum / sp.count;
        s.spread.push_back(sp);
    }
    return s;
}

// Renders the summary as text: a header naming the capacity kind, the basis line, and a table per
// point whose optional columns depend on the flags gathered below. Footnotes, each method's
// required penetration and any warnings follow.
std::string design_summary_text(const DesignSummary& s, const Results& r) {
    const std::string& L = r.units.length;
    const std::string& F = r.units.force;
    bool factored = false, driven = false, tension = false, table_rows = false;
    for (const auto& m : s.methods) {
        factored = factored || m.factored;
        driven = driven || m.driven;
        tension = tension || m.tension;
        // table_rows records any point where a method with a driven series fell back to its table
        // row. Those cells get a * and a footnote.
        for (const auto& p : m.points) table_rows = table_rows || (p.inside && !p.driven && m.driven);
    }
    const std::string cap = factored ? "factored" : "ultimate";
    std::string out = "Design summary (" + std::string(factored ? "factored resistances, LRFD factors applied" :
                                                                  "ultimate capacities") +
                      (driven ? ", of the pile driven to each penetration)\n"
                              : ", the final pile's distribution: no driven series)\n");
    if (!s.load_transfer_method.empty())
        out += "  load-settlement analysis by " + s.load_transfer_method + "\n";
    if (!s.basis.empty()) {
        out += "  design load " + num(s.options.design_load, 1) + " " + F + ", " +
               (s.basis == "design"     ? "resistance factor " + num(s.options.resistance_factor, 3)
                : s.basis == "factored" ? std::string("against the factored resistance")
                                        : "safety factor " + num(s.options.safety_factor > 0 ? s.options.safety_factor : 1.0, 3)) +
               ": required " + cap + " capacity " + num(s.required, 1) + " " + F + "\n";
    }
    const std::size_t npoints = s.methods.empty() ? 0 : s.methods.front().points.size();
    // Under tension the end-bearing column holds the pile's self weight, so only its heading
    // changes.
    const std::string end = tension ? "self weight" : "end";
    for (std::size_t k = 0; k < npoints; ++k) {
        const double z = s.methods.front().points[k].penetration;
        out += (k == 0 ? "  at the tip, penetration " : "  at penetration ") + num(z, 2) + " " + L + ":\n";
        char line[320];
        // The heading and each row below use the same widths so the columns line up. The
        // unfactored, final-pile and design columns are appended only when the flags call for
        // them.
        std::snprintf(line, sizeof line, "    %-16s %13s %17s %17s  %-8s", "method", ("skin [" + F + "]").c_str(),
                      (end + " [" + F + "]").c_str(), (cap + " [" + F + "]").c_str(), "plug");
        out += line;
        if (factored) {
            std::snprintf(line, sizeof line, " %19s", ("unfactored [" + F + "]").c_str());
            out += line;
        }
        if (driven) {
            std::snprintf(line, sizeof line, " %19s", ("final pile [" + F + "]").c_str());
            out += line;
        }
        if (!s.basis.empty()) {
            std::snprintf(line, sizeof line, " %17s %11s  %s",
                          ((s.basis == "factored" ? std::string("design") : s.basis) + " [" + F + "]").c_str(),
                          "utilisation", "verdict");
            out += line;
        }
        out += "\n";
        for (const auto& m : s.methods) {
            if (k >= m.points.size()) continue;
            const DesignPoint& p = m.points[k];
            // An ultimate taken from the table for a method with a driven series is starred. A
            // point outside the table prints "outside" in the plug column and "-" in each value
            // cell.
            std::snprintf(line, sizeof line, "    %-16s %13s %17s %17s  %-8s", m.display_name.c_str(),
                          num(p.skin_friction, 1).c_str(), num(p.end_bearing, 1).c_str(),
                          (num(p.ultimate, 1) + (p.inside && m.driven && !p.driven ? "*" : "")).c_str(),
                          p.inside ? (p.plug_state.empty() ? "-" : p.plug_state.c_str()) : "outside");
            out += line;
            if (factored) {
                std::snprintf(line, sizeof line, " %19s", num(p.ultimate_unfactored, 1).c_str());
                out += line;
            }
            if (driven) {
                std::snprintf(line, sizeof line, " %19s", num(p.final_ultimate, 1).c_str());
                out += line;
            }
            if (!s.basis.empty()) {
                std::snprintf(line, sizeof line, " %17s %11s  %s", num(p.resistance, 1).c_str(),
                              num(p.utilisation, 3).c_str(), p.verdict.empty() ? "-" : p.verdict.c_str());
                out += line;
            }
            out += "\n";
        }
        const DesignSpread& sp = s.spread[k];
        // A spread line needs at least two methods inside; the governing line needs one method and
        // a basis.
        if (sp.count > 1)
            out += "    spread: " + num(sp.min, 1) + " (" + sp.min_method + ") to " + num(sp.max, 1) + " (" +
                   sp.max_method + ") " + F + ", mean " + num(sp.mean, 1) + " " + F + "\n";
        if (sp.count > 0 && !s.basis.empty())
            out += "    governing (lowest): " + sp.min_method + ", " + sp.verdict + "\n";
    }
    if (tension) out += "  under tension the end column is the pile's self weight\n";
    if (table_rows) out += "  * the final pile's distribution: the driven pile has no value at this penetration\n";
    if (driven)
        out += "  final pile: the final pile's distribution (its skin friction above the penetration plus the end "
               "bearing there), for comparison\n";
    if (factored) out += "  unfactored: before the LRFD factors; - where a side factor other than 1 applies\n";
    if (!s.basis.empty()) {
        out += "  required " + cap + " capacity " + num(s.required, 1) + " " + F +
               ", held at every printed penetration from:\n";
        for (const auto& m : s.methods) {
            out += "    " + m.display_name + ": ";
            // A method that does not hold the requirement at its deepest row instead reports its
            // tip penetration (its first point) and its largest capacity.
            if (std::isfinite(m.required_penetration))
                out += "penetration " + num(m.required_penetration, 2) + " " + L + "\n";
            else
                out += "not reached within " + num(m.points.empty() ? NaN : m.points.front().penetration, 2) + " " +
                       L + "; largest " + num(m.largest, 1) + " " + F + " at " + num(m.largest_at, 2) + " " + L + "\n";
        }
        for (const auto& m : s.methods)
            if (!m.warning.empty()) out += "  warning: " + m.warning + "\n";
    }
    return out;
}

}  // namespace torva
