// The results of one analysis as a JSON document.
#include <cmath>
#include <nlohmann/json.hpp>

#include "cpt/cpt_json.h"
#include "report/summary_json.h"
#include "torva/design.h"
#include "torva/analysis.h"

namespace torva {

namespace {

using nlohmann::json;

json curve_json(const std::vector<TzCurve>& curves) {
    json out = json::array();
    for (const TzCurve& c : curves) {
        json points = json::array();
        for (const CurvePoint& p : c.points) points.push_back({{"load_transfer", p.load}, {"movement", p.movement}});
        out.push_back({{"number", c.number}, {"depth", c.depth}, {"listed", c.listed}, {"points", points}});
    }
    return out;
}

// A number, or null where the run keeps none.
json finite_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

json design_summary_json(const DesignSummary& s) {
    json methods = json::array();
    for (const MethodDesign& m : s.methods) {
        json points = json::array();
        for (const DesignPoint& p : m.points)
            points.push_back({{"penetration", p.penetration},
                              {"inside", p.inside},
                              {"skin_friction", finite_or_null(p.skin_friction)},
                              {"end_bearing", finite_or_null(p.end_bearing)},
                              {"ultimate", finite_or_null(p.ultimate)},
                              {"plug_state", p.plug_state},
                              {"resistance", finite_or_null(p.resistance)},
                              {"utilisation", finite_or_null(p.utilisation)}});
        methods.push_back({{"key", m.key},
                           {"display_name", m.display_name},
                           {"factored", m.factored},
                           {"points", points},
                           {"required_penetration", finite_or_null(m.required_penetration)}});
    }
    json spread = json::array();
    for (const DesignSpread& sp : s.spread)
        spread.push_back({{"penetration", sp.penetration},
                          {"count", sp.count},
                          {"min", finite_or_null(sp.min)},
                          {"max", finite_or_null(sp.max)},
                          {"mean", finite_or_null(sp.mean)},
                          {"min_method", sp.min_method},
                          {"max_method", sp.max_method}});
    json opts = {{"at", s.options.at},
                 {"design_load", s.options.design_load},
                 {"safety_factor", s.options.safety_factor},
                 {"resistance_factor", s.options.resistance_factor}};
    return {{"options", opts}, {"basis", s.basis}, {"required", s.required}, {"methods", methods}, {"spread", spread}};
}

}  // namespace

std::string results_json(const Results& r) {
    const Units& u = r.units;
    json doc;
    doc["format"] = "torva-results";
    doc["format_version"] = 1;
    doc["engine_version"] = version();
    doc["result_code"] = r.result_code;
    doc["stop_message"] = r.stop_message;
    doc["stop_file"] = r.stop_file;
    doc["stop_record"] = r.stop_record;
    doc["stop_item"] = r.stop_item;
    doc["title"] = r.title;
    doc["designer"] = r.designer;
    doc["job_number"] = r.job_number;
    doc["unit_system"] = r.unit_system == 1 ? "English" : r.unit_system == 0 ? "" : "SI";
    doc["tension"] = r.tension;
    doc["load_transfer_method"] = r.load_transfer_method;
    bool factored = false;
    for (const MethodResult& m : r.methods) factored = factored || m.factored;
    doc["factored"] = factored;
    doc["units"] = {{"penetration", u.length},
                    {"depth", u.length},
                    {"skin_friction", u.force},
                    {"end_bearing", u.force},
                    {"ultimate", u.force},
                    {"end_bearing_unfactored", u.force},
                    {"ultimate_unfactored", u.force},
                    {"unit_side_friction", u.side_friction},
                    {"plug_length", u.length},
                    {"driven_skin_friction", u.force},
                    {"driven_end_bearing", u.force},
                    {"driven_ultimate", u.force},
                    {"driven_plug_length", u.length},
                    {"top_load", u.force},
                    {"top_movement", u.movement},
                    {"tip_load", u.force},
                    {"tip_movement", u.movement},
                    {"distance", u.length},
                    {"depth_from", u.length},
                    {"depth_to", u.length},
                    {"axial_load", u.force},
                    {"movement", u.movement},
                    {"load_transfer", u.load_transfer}};

    json methods = json::array();
    for (const MethodResult& m : r.methods) {
        json rows = json::array();
        for (const CapacityRow& row : m.rows)
            rows.push_back({{"penetration", row.penetration},
                            {"depth", row.depth},
                            {"skin_friction", row.skin_friction},
                            {"end_bearing", row.end_bearing},
                            {"ultimate", row.ultimate},
                            {"unit_side_friction", row.unit_side_friction},
                            {"plug_state", row.plug_state},
                            {"end_bearing_unfactored", finite_or_null(row.end_bearing_unfactored)},
                            {"ultimate_unfactored", finite_or_null(row.ultimate_unfactored)},
                            {"plug_length", row.plug_length}});
        // The pile driven to each row's penetration; null where it has no value.
        json driven = json::array();
        for (std::size_t i = 0; i < m.driven.size() && i < m.rows.size(); ++i) {
            const DrivenRow& d = m.driven[i];
            json v = d.has_value ? json(d.skin_friction) : json(nullptr);
            driven.push_back({{"penetration", m.rows[i].penetration},
                              {"driven_skin_friction", v},
                              {"driven_end_bearing", d.has_value ? json(d.end_bearing) : json(nullptr)},
                              {"driven_ultimate", d.has_value ? json(d.ultimate) : json(nullptr)},
                              {"driven_plug_state", d.has_value ? json(d.plug_state) : json(nullptr)},
                              {"driven_plug_length", d.has_value ? json(d.plug_length) : json(nullptr)},
                              {"note", d.note}});
        }
        methods.push_back({{"slot", m.slot},
                           {"key", m.key},
                           {"name", m.name},
                           {"display_name", m.display_name},
                           {"tension", m.tension},
                           {"battered", m.battered},
                           {"plug_column", m.plug_column},
                           {"factored", m.factored},
                           {"capacity_label", m.factored ? "factored resistance" : "ultimate capacity"},
                           {"rows", rows},
                           {"driven_capacity", driven},
                           {"driven_largest_difference", m.driven_largest_difference},
                           {"driven_reason", m.driven_reason}});
    }
    doc["methods"] = methods;

    json settlement = json::array();
    for (const SettlementRow& s : r.load_settlement)
        settlement.push_back({{"top_load", s.top_load},
                              {"top_movement", s.top_movement},
                              {"tip_load", s.tip_load},
                              {"tip_movement", s.tip_movement}});
    doc["load_settlement"] = settlement;

    json distribution = json::array();
    for (const LoadDistribution& d : r.load_distribution) {
        json segments = json::array();
        for (const SegmentRecord& s : d.segments)
            segments.push_back({{"distance", s.distance}, {"axial_load", s.load}, {"movement", s.movement}});
        distribution.push_back({{"tip_movement", d.tip_movement}, {"segments", segments}});
    }
    doc["load_distribution"] = distribution;

    json tip = json::array();
    for (const CurvePoint& p : r.tip_curve) tip.push_back({{"tip_load", p.load}, {"tip_movement", p.movement}});
    doc["tip_curve"] = tip;
    doc["tz_curves"] = curve_json(r.tz_curves);
    doc["tz_listing"] = curve_json(r.tz_listing);
    doc["notes"] = r.notes;
    json warnings = json::array();
    for (const RunWarning& w : r.warnings) {
        json x = {{"text", w.text}, {"method", w.method}, {"count", w.count}, {"note", w.note}};
        x["depth_from"] = w.depth_from >= 0 ? json(w.depth_from) : json(nullptr);
        x["depth_to"] = w.depth_to >= 0 ? json(w.depth_to) : json(nullptr);
        warnings.push_back(x);
    }
    doc["warnings"] = warnings;
    add_input_summary_json(r, doc);
    doc["design_summary"] = design_summary_json(design_summary(r, r.design));
    add_cpt_json(r, doc);
    // Text from the input may hold bytes that are not UTF-8: they are replaced.
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace torva
