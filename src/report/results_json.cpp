// The results of one analysis as a JSON document.
#include <cmath>
#include <nlohmann/json.hpp>

#include "cpt/cpt_json.h"
#include "report/summary_json.h"
#include "torva/design.h"
#include "torva/analysis.h"
#include "torva/fields.h"

namespace torva {

namespace {

using nlohmann::json;

// A number, or null where the run keeps none.
json finite_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

json design_summary_json(const DesignSummary& s) {
    json methods = json::array();
    for (const MethodDesign& m : s.methods) {
        json points = json::array();
        for (const DesignPoint& p : m.points)
            points.push_back({{"penetration", p.penetration},
                              {"inside", p.inside},
                              {"driven", p.driven},
                              {"skin_friction", finite_or_null(p.skin_friction)},
                              {"end_bearing", finite_or_null(p.end_bearing)},
                              {"ultimate", finite_or_null(p.ultimate)},
                              {"end_bearing_unfactored", finite_or_null(p.end_bearing_unfactored)},
                              {"ultimate_unfactored", finite_or_null(p.ultimate_unfactored)},
                              {"plug_state", p.plug_state},
                              {"final_ultimate", finite_or_null(p.final_ultimate)},
                              {"resistance", finite_or_null(p.resistance)},
                              {"utilisation", finite_or_null(p.utilisation)},
                              {"verdict", p.verdict}});
        methods.push_back({{"key", m.key},
                           {"display_name", m.display_name},
                           {"factored", m.factored},
                           {"tension", m.tension},
                           {"end_bearing_label", m.tension ? "self weight" : "end bearing"},
                           {"basis", m.driven ? "driven pile" : "final pile's distribution"},
                           {"points", points},
                           {"required_penetration", finite_or_null(m.required_penetration)},
                           {"first_reached", finite_or_null(m.first_reached)},
                           {"short_from", finite_or_null(m.short_from)},
                           {"short_to", finite_or_null(m.short_to)},
                           {"short_least", finite_or_null(m.short_least)},
                           {"short_least_at", finite_or_null(m.short_least_at)},
                           {"largest", finite_or_null(m.largest)},
                           {"largest_at", finite_or_null(m.largest_at)},
                           {"warning", m.warning}});
    }
    json spread = json::array();
    for (const DesignSpread& sp : s.spread)
        spread.push_back({{"penetration", sp.penetration},
                          {"count", sp.count},
                          {"min", finite_or_null(sp.min)},
                          {"max", finite_or_null(sp.max)},
                          {"mean", finite_or_null(sp.mean)},
                          {"min_method", sp.min_method},
                          {"max_method", sp.max_method},
                          {"governing", sp.min_method},
                          {"verdict", sp.verdict}});
    json opts = {{"at", s.options.at},
                 {"design_load", s.options.design_load},
                 {"safety_factor", s.options.safety_factor},
                 {"resistance_factor", s.options.resistance_factor}};
    return {{"options", opts},
            {"basis", s.basis},
            {"required", s.required},
            {"load_transfer_method", s.load_transfer_method},
            {"methods", methods},
            {"spread", spread}};
}

// One row of a table as an object keyed by its fields' JSON names.
template <class Row>
json fields_json(std::span<const Field<Row>> fields, const Row& row) {
    json o = json::object();
    for (const Field<Row>& f : fields) {
        if (f.kind == FieldKind::number)
            o[f.json] = finite_or_null(field_number(f, row));
        else if (f.kind == FieldKind::count)
            o[f.json] = static_cast<int>(f.number(row));
        else if (f.kind == FieldKind::flag)
            o[f.json] = f.number(row) != 0;
        else if (f.optional && !has_value(row))
            o[f.json] = nullptr;
        else
            o[f.json] = f.text(row);
    }
    return o;
}

// A table's rows, each as an object.
template <class Row>
json table_json(std::span<const Field<Row>> fields, const std::vector<Row>& rows) {
    json out = json::array();
    for (const Row& row : rows) out.push_back(fields_json(fields, row));
    return out;
}

json curve_json(const std::vector<TzCurve>& curves) {
    json out = json::array();
    for (const TzCurve& c : curves) {
        json o = fields_json(tz_curve_fields(), c);
        o["points"] = table_json(tz_point_fields(), c.points);
        out.push_back(o);
    }
    return out;
}

template <class Row>
void add_units(json& units, std::span<const Field<Row>> fields, const Units& u) {
    for (const Field<Row>& f : fields)
        if (f.unit != UnitKind::none) units[f.json] = unit_label(u, f.unit);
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
    // The warnings' depth range, then every table's fields.
    json units = {{"depth_from", u.length}, {"depth_to", u.length}};
    add_units(units, settlement_fields(), u);
    add_units(units, distribution_fields(), u);
    add_units(units, segment_fields(), u);
    add_units(units, tip_curve_fields(), u);
    add_units(units, tz_curve_fields(), u);
    add_units(units, tz_point_fields(), u);
    add_units(units, capacity_fields(), u);
    add_units(units, driven_fields(), u);
    doc["units"] = units;

    json methods = json::array();
    for (const MethodResult& m : r.methods) {
        json rows = json::array();
        for (const CapacityRow& row : m.rows) rows.push_back(fields_json(capacity_fields(), row));
        // The pile driven to each row's penetration; null where it has no value.
        json driven = json::array();
        for (std::size_t i = 0; i < m.driven.size() && i < m.rows.size(); ++i)
            driven.push_back(fields_json(driven_fields(), DrivenView{m.rows[i], m.driven[i]}));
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

    doc["load_settlement"] = table_json(settlement_fields(), r.load_settlement);
    json distribution = json::array();
    for (const LoadDistribution& d : r.load_distribution) {
        json o = fields_json(distribution_fields(), d);
        o["segments"] = table_json(segment_fields(), d.segments);
        distribution.push_back(o);
    }
    doc["load_distribution"] = distribution;
    doc["tip_curve"] = table_json(tip_curve_fields(), r.tip_curve);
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
    // Options the results cannot answer give no summary but the refusal (the
    // command refuses them before writing; the web page shows it).
    const std::string why = design_refusal(r, r.design);
    DesignSummary refused;
    refused.options = r.design;
    doc["design_summary"] = design_summary_json(why.empty() ? design_summary(r, r.design) : refused);
    doc["design_summary"]["refusal"] = why;
    add_cpt_json(r, doc);
    // The soil resistance to driving, when it was asked for.
    if (r.srd.computed) {
        add_units(doc["units"], srd_fields(), u);
        doc["srd"] = {{"method", r.srd.method},
                      {"upper_factor", r.srd.upper_factor},
                      {"inside_factor", r.srd.inside_factor},
                      {"area_ratio", r.srd.area_ratio},
                      {"notes", r.srd.notes},
                      {"rows", table_json(srd_fields(), r.srd.rows)}};
    }
    // Text from the input may hold bytes that are not UTF-8: they are replaced.
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace torva
