// The results of one analysis as a JSON document.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "cpt/cpt_json.h"
#include "loadtest/load_test_json.h"
#include "report/summary_json.h"
#include "torva/design.h"
#include "torva/analysis.h"
#include "torva/fields.h"

namespace torva {

namespace {

using nlohmann::json;

// The document is written as it is walked, into one string, in the bytes the
// library's own printer gives a tree of it (two-space indent, members in the
// order of their keys, bytes that are not UTF-8 replaced): built as a tree,
// the largest analysis's 4.4 MB document took 29 MB more and most of the time.
// Every value and every small part still goes through the library's printer
// or its number conversion, so numbers and strings are written as before.
class JsonStream {
public:
    explicit JsonStream(std::string& out)
        : out_(out), printer_(nlohmann::detail::output_adapter<char, std::string>(out), ' ', json::error_handler_t::replace) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // A member's key; its value follows.
    void key(std::string_view k) {
        next_element();
        out_ += key_text(k);
        after_key_ = true;
    }
    // The same with the key as key_text() spelled it.
    void spelled_key(const std::string& text) {
        next_element();
        out_ += text;
        after_key_ = true;
    }
    // A key as it is written before its value: quoted, escaped as the
    // library escapes it, and followed by ": ".
    std::string key_text(std::string_view k) {
        std::string text;
        if (plain(k)) {
            text.reserve(k.size() + 4);
            text += '"';
            text += k;
            text += '"';
        } else {
            text = json(k).dump(-1, ' ', false, json::error_handler_t::replace);
        }
        text += ": ";
        return text;
    }

    // A value: a number, text, flag or null, or a part kept as a tree.
    void value(const json& v) {
        next_element();
        printer_.dump(v, true, false, 2, static_cast<unsigned>(2 * counts_.size()));
    }
    template <class T>
    void value(const T& v) {
        value(json(v));
    }

    // A number, or null where the run keeps none. The library's printer
    // writes a finite number with this conversion; a value met before (a
    // penetration in every method's table, say) is copied from its last text.
    void finite_or_null(double v) {
        next_element();
        if (!std::isfinite(v)) {
            out_.append("null", 4);
            return;
        }
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        NumberText& seen = numbers_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - NUMBER_BITS)];
        if (seen.length == 0 || seen.bits != bits) {
            const char* end = nlohmann::detail::to_chars(seen.text, seen.text + sizeof seen.text, v);
            seen.bits = bits;
            seen.length = static_cast<unsigned char>(end - seen.text);
        }
        out_.append(seen.text, seen.length);
    }

private:
    // Keys the program spells itself need no escapes.
    static bool plain(std::string_view k) {
        for (char c : k)
            if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    }
    void next_element() {
        if (after_key_) {
            after_key_ = false;
            return;
        }
        if (counts_.empty()) return;
        if (counts_.back()++ != 0) out_ += ',';
        const std::size_t indent = 2 * counts_.size();
        if (indent < sizeof NEWLINE_AND_BLANKS) {
            out_.append(NEWLINE_AND_BLANKS, indent + 1);
        } else {
            out_ += '\n';
            out_.append(indent, ' ');
        }
    }
    static constexpr char NEWLINE_AND_BLANKS[] = "\n                                                ";
    void open(char c) {
        next_element();
        out_ += c;
        counts_.push_back(0);
    }
    void close(char c) {
        const bool empty = counts_.back() == 0;
        counts_.pop_back();
        if (!empty) {
            out_ += '\n';
            out_.append(2 * counts_.size(), ' ');
        }
        out_ += c;
    }

    // The last text of each of 2^12 numbers, by a hash of the value's bits.
    struct NumberText {
        uint64_t bits = 0;
        unsigned char length = 0;  // 0: none yet
        char text[31];
    };
    static constexpr int NUMBER_BITS = 12;

    std::string& out_;
    nlohmann::detail::serializer<json> printer_;
    std::vector<NumberText> numbers_ = std::vector<NumberText>(std::size_t{1} << NUMBER_BITS);
    std::vector<std::size_t> counts_;  // members or elements written in each open object or array
    bool after_key_ = false;
};

// An object whose members are written by functions, put in the order of
// their keys; of two members with one key the later one is written, as an
// assignment to a tree keeps it.
struct Member {
    std::string_view key;
    std::function<void()> write;
};

void write_object(JsonStream& w, std::vector<Member> members) {
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
    w.begin_object();
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i + 1 < members.size() && members[i + 1].key == members[i].key) continue;
        w.key(members[i].key);
        members[i].write();
    }
    w.end_object();
}

// A number, or null where the run keeps none.
json json_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

json design_summary_json(const DesignSummary& s) {
    json methods = json::array();
    for (const MethodDesign& m : s.methods) {
        json points = json::array();
        for (const DesignPoint& p : m.points)
            points.push_back({{"penetration", p.penetration},
                              {"inside", p.inside},
                              {"driven", p.driven},
                              {"skin_friction", json_or_null(p.skin_friction)},
                              {"end_bearing", json_or_null(p.end_bearing)},
                              {"ultimate", json_or_null(p.ultimate)},
                              {"end_bearing_unfactored", json_or_null(p.end_bearing_unfactored)},
                              {"ultimate_unfactored", json_or_null(p.ultimate_unfactored)},
                              {"plug_state", p.plug_state},
                              {"final_ultimate", json_or_null(p.final_ultimate)},
                              {"resistance", json_or_null(p.resistance)},
                              {"utilisation", json_or_null(p.utilisation)},
                              {"verdict", p.verdict}});
        methods.push_back({{"key", m.key},
                           {"display_name", m.display_name},
                           {"factored", m.factored},
                           {"tension", m.tension},
                           {"end_bearing_label", m.tension ? "self weight" : "end bearing"},
                           {"basis", m.driven ? "driven pile" : "final pile's distribution"},
                           {"points", points},
                           {"required_penetration", json_or_null(m.required_penetration)},
                           {"first_reached", json_or_null(m.first_reached)},
                           {"short_from", json_or_null(m.short_from)},
                           {"short_to", json_or_null(m.short_to)},
                           {"short_least", json_or_null(m.short_least)},
                           {"short_least_at", json_or_null(m.short_least_at)},
                           {"largest", json_or_null(m.largest)},
                           {"largest_at", json_or_null(m.largest_at)},
                           {"warning", m.warning}});
    }
    json spread = json::array();
    for (const DesignSpread& sp : s.spread)
        spread.push_back({{"penetration", sp.penetration},
                          {"count", sp.count},
                          {"min", json_or_null(sp.min)},
                          {"max", json_or_null(sp.max)},
                          {"mean", json_or_null(sp.mean)},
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

// The fields of a table in the order of their JSON keys, each with its key as
// written, and the position of one member more (`extra`, a nested table) among
// them: field -1 stands for it.
struct Slot {
    int field;
    std::string key;
};

template <class Row>
std::vector<Slot> key_order(JsonStream& w, std::span<const Field<Row>> fields, std::string_view extra = {}) {
    std::vector<int> order;
    for (std::size_t k = 0; k < fields.size(); ++k) order.push_back(static_cast<int>(k));
    if (!extra.empty()) order.push_back(-1);
    const auto name = [&](int k) { return k < 0 ? extra : std::string_view(fields[k].json); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return name(a) < name(b); });
    // Of two fields with one key the later one is kept, as an assignment to a tree keeps it.
    std::vector<Slot> slots;
    for (std::size_t i = 0; i < order.size(); ++i)
        if (i + 1 == order.size() || name(order[i + 1]) != name(order[i]))
            slots.push_back({order[i], w.key_text(name(order[i]))});
    return slots;
}

// One row of a table as an object keyed by its fields' JSON names; `extra`
// writes the value of the member at -1 in `order`.
template <class Row, class Extra>
void write_fields(JsonStream& w, std::span<const Field<Row>> fields, const std::vector<Slot>& order, const Row& row,
                  Extra&& extra) {
    w.begin_object();
    for (const Slot& slot : order) {
        w.spelled_key(slot.key);
        if (slot.field < 0) {
            extra();
            continue;
        }
        const Field<Row>& f = fields[slot.field];
        if (f.kind == FieldKind::number)
            w.finite_or_null(field_number(f, row));
        else if (f.kind == FieldKind::count)
            w.value(static_cast<int>(f.number(row)));
        else if (f.kind == FieldKind::flag)
            w.value(f.number(row) != 0);
        else if (f.optional && !has_value(row))
            w.value(nullptr);
        else
            w.value(f.text(row));
    }
    w.end_object();
}

template <class Row>
void write_fields(JsonStream& w, std::span<const Field<Row>> fields, const std::vector<Slot>& order, const Row& row) {
    write_fields(w, fields, order, row, [] {});
}

// A table's rows, each as an object.
template <class Row>
void write_table(JsonStream& w, std::span<const Field<Row>> fields, const std::vector<Row>& rows) {
    const std::vector<Slot> order = key_order(w, fields);
    w.begin_array();
    for (const Row& row : rows) write_fields(w, fields, order, row);
    w.end_array();
}

void write_curves(JsonStream& w, const std::vector<TzCurve>& curves) {
    const std::vector<Slot> order = key_order(w, tz_curve_fields(), "points");
    w.begin_array();
    for (const TzCurve& c : curves)
        write_fields(w, tz_curve_fields(), order, c, [&] { write_table(w, tz_point_fields(), c.points); });
    w.end_array();
}


void write_methods(JsonStream& w, const std::vector<MethodResult>& methods) {
    const std::vector<Slot> capacity_order = key_order(w, capacity_fields());
    const std::vector<Slot> driven_order = key_order(w, driven_fields());
    w.begin_array();
    for (const MethodResult& m : methods) {
        write_object(w, {{"slot", [&] { w.value(m.slot); }},
                         {"key", [&] { w.value(m.key); }},
                         {"name", [&] { w.value(m.name); }},
                         {"display_name", [&] { w.value(m.display_name); }},
                         {"tension", [&] { w.value(m.tension); }},
                         {"battered", [&] { w.value(m.battered); }},
                         {"plug_column", [&] { w.value(m.plug_column); }},
                         {"factored", [&] { w.value(m.factored); }},
                         {"capacity_label", [&] { w.value(m.factored ? "factored resistance" : "ultimate capacity"); }},
                         {"rows",
                          [&] {
                              w.begin_array();
                              for (const CapacityRow& row : m.rows) write_fields(w, capacity_fields(), capacity_order, row);
                              w.end_array();
                          }},
                         // The pile driven to each row's penetration; null where it has no value.
                         {"driven_capacity",
                          [&] {
                              w.begin_array();
                              for (std::size_t i = 0; i < m.driven.size() && i < m.rows.size(); ++i)
                                  write_fields(w, driven_fields(), driven_order, DrivenView{m.rows[i], m.driven[i]});
                              w.end_array();
                          }},
                         {"driven_largest_difference", [&] { w.value(m.driven_largest_difference); }},
                         {"driven_reason", [&] { w.value(m.driven_reason); }}});
    }
    w.end_array();
}

template <class Row>
void add_units(json& units, std::span<const Field<Row>> fields, const Units& u) {
    for (const Field<Row>& f : fields)
        if (f.unit != UnitKind::none) units[f.json] = unit_label(u, f.unit);
}

}  // namespace

std::string results_json(const Results& r) {
    const Units& u = r.units;
    // The small members are gathered in a tree, as the input summary and the
    // CPT data add theirs to it; the tables are written from the results.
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
    if (r.srd.computed) add_units(units, srd_fields(), u);
    doc["units"] = units;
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
    add_load_test_json(r, doc);

    // The text is given room for its tables at once, a little more than their
    // rows take, so that it is not copied as it grows: pages of the room
    // left over are never touched.
    std::string out;
    std::size_t room = std::size_t{1} << 18;
    for (const MethodResult& m : r.methods) room += 512 * m.rows.size() + 400 * m.driven.size() + 400 * m.rows.size();
    for (const LoadDistribution& d : r.load_distribution) room += 160 * d.segments.size();
    for (const auto* curves : {&r.tz_curves, &r.tz_listing})
        for (const TzCurve& c : *curves) room += 96 * c.points.size() + 256;
    out.reserve(room);
    JsonStream w(out);
    std::vector<Member> members;
    for (auto it = doc.cbegin(); it != doc.cend(); ++it) {
        const json& value = it.value();
        members.push_back({it.key(), [&w, &value] { w.value(value); }});
    }
    const std::vector<Slot> distribution_order = key_order(w, distribution_fields(), "segments");
    members.push_back({"methods", [&] { write_methods(w, r.methods); }});
    members.push_back({"load_settlement", [&] { write_table(w, settlement_fields(), r.load_settlement); }});
    members.push_back({"load_distribution", [&] {
                           w.begin_array();
                           for (const LoadDistribution& d : r.load_distribution)
                               write_fields(w, distribution_fields(), distribution_order, d,
                                            [&] { write_table(w, segment_fields(), d.segments); });
                           w.end_array();
                       }});
    members.push_back({"tip_curve", [&] { write_table(w, tip_curve_fields(), r.tip_curve); }});
    members.push_back({"tz_curves", [&] { write_curves(w, r.tz_curves); }});
    members.push_back({"tz_listing", [&] { write_curves(w, r.tz_listing); }});
    // The soil resistance to driving, when it was asked for.
    if (r.srd.computed)
        members.push_back({"srd", [&] {
                               write_object(w, {{"area_ratio", [&] { w.value(r.srd.area_ratio); }},
                                                {"inside_factor", [&] { w.value(r.srd.inside_factor); }},
                                                {"method", [&] { w.value(r.srd.method); }},
                                                {"notes", [&] { w.value(json(r.srd.notes)); }},
                                                {"rows", [&] { write_table(w, srd_fields(), r.srd.rows); }},
                                                {"upper_factor", [&] { w.value(r.srd.upper_factor); }}});
                           }});
    write_object(w, std::move(members));
    out += '\n';
    return out;
}

}  // namespace torva
