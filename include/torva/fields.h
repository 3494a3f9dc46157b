// The result fields of every results table, named once: the JSON writer, the
// CSV writer and the Python package all iterate these lists, so a field's JSON
// key, CSV column, Python name and unit live in one row.
#pragma once

#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "torva/results.h"

namespace torva {

// Which of the run's unit labels a field is measured in.
enum class UnitKind { none, length, force, side_friction, movement, load_transfer };

inline const std::string& unit_label(const Units& u, UnitKind k) {
    static const std::string none;
    switch (k) {
        case UnitKind::length: return u.length;
        case UnitKind::force: return u.force;
        case UnitKind::side_friction: return u.side_friction;
        case UnitKind::movement: return u.movement;
        case UnitKind::load_transfer: return u.load_transfer;
        case UnitKind::none: break;
    }
    return none;
}

// number: a double; text: a word written bare; note: free text, quoted in CSV;
// count: a whole number and flag: a yes/no, both read through `number` (a flag
// is 1 or 0 in CSV, true or false in JSON and Python).
enum class FieldKind { number, text, note, count, flag };

// One row of the driven-pile table: the pile driven to `row`'s penetration.
struct DrivenView {
    const CapacityRow& row;
    const DrivenRow& driven;
};

template <class Row>
bool has_value(const Row&) {
    return true;
}
inline bool has_value(const CapacityRow&) { return true; }
inline bool has_value(const DrivenView& v) { return v.driven.has_value; }

template <class Row>
struct Field {
    const char* json;    // key in the results JSON
    const char* csv;     // CSV column before its unit; nullptr: not in the CSV
    const char* python;  // key of the Python method dict; nullptr: not in Python
    UnitKind unit;
    FieldKind kind;
    // A field of a row without a value (has_value false) is null in JSON,
    // empty in CSV and NaN in Python.
    bool optional;
    double (*number)(const Row&);              // FieldKind::number
    const std::string& (*text)(const Row&);  // FieldKind::text and note
};

using CapacityField = Field<CapacityRow>;
using DrivenField = Field<DrivenView>;

// The capacity table, in CSV column order (the columns after method and method_name).
inline std::span<const CapacityField> capacity_fields() {
    using R = CapacityRow;
    using K = FieldKind;
    static const CapacityField f[] = {
        {"penetration", "penetration", "penetration", UnitKind::length, K::number, false,
         [](const R& r) { return r.penetration; }, nullptr},
        {"depth", "depth", "depth", UnitKind::length, K::number, false, [](const R& r) { return r.depth; }, nullptr},
        {"skin_friction", "skin_friction", "skin_friction", UnitKind::force, K::number, false,
         [](const R& r) { return r.skin_friction; }, nullptr},
        {"end_bearing", "end_bearing_or_self_weight", "end_bearing", UnitKind::force, K::number, false,
         [](const R& r) { return r.end_bearing; }, nullptr},
        {"ultimate", "ultimate", "ultimate", UnitKind::force, K::number, false, [](const R& r) { return r.ultimate; },
         nullptr},
        {"unit_side_friction", "unit_side_friction", "unit_side_friction", UnitKind::side_friction, K::number, false,
         [](const R& r) { return r.unit_side_friction; }, nullptr},
        {"plug_state", "plug_state", "plug_state", UnitKind::none, K::text, false, nullptr,
         [](const R& r) -> const std::string& { return r.plug_state; }},
        {"plug_length", "plug_length", "plug_length", UnitKind::length, K::number, false,
         [](const R& r) { return r.plug_length; }, nullptr},
        // NaN where the run keeps no value before the LRFD factors (null in JSON).
        {"end_bearing_unfactored", nullptr, "end_bearing_unfactored", UnitKind::force, K::number, false,
         [](const R& r) { return r.end_bearing_unfactored; }, nullptr},
        {"ultimate_unfactored", nullptr, "ultimate_unfactored", UnitKind::force, K::number, false,
         [](const R& r) { return r.ultimate_unfactored; }, nullptr},
    };
    return f;
}

// The driven-pile table, in CSV column order (the columns after method and method_name).
inline std::span<const DrivenField> driven_fields() {
    using R = DrivenView;
    using K = FieldKind;
    static const DrivenField f[] = {
        // Python keeps the capacity table's penetration only.
        {"penetration", "penetration", nullptr, UnitKind::length, K::number, false,
         [](const R& r) { return r.row.penetration; }, nullptr},
        {"driven_skin_friction", "driven_skin_friction", "driven_skin_friction", UnitKind::force, K::number, true,
         [](const R& r) { return r.driven.skin_friction; }, nullptr},
        {"driven_end_bearing", "driven_end_bearing_or_self_weight", "driven_end_bearing", UnitKind::force, K::number,
         true, [](const R& r) { return r.driven.end_bearing; }, nullptr},
        {"driven_ultimate", "driven_ultimate", "driven_ultimate", UnitKind::force, K::number, true,
         [](const R& r) { return r.driven.ultimate; }, nullptr},
        {"driven_plug_state", "driven_plug_state", "driven_plug_state", UnitKind::none, K::text, true, nullptr,
         [](const R& r) -> const std::string& { return r.driven.plug_state; }},
        {"driven_plug_length", "driven_plug_length", "driven_plug_length", UnitKind::length, K::number, true,
         [](const R& r) { return r.driven.plug_length; }, nullptr},
        {"note", "note", "driven_note", UnitKind::none, K::note, false, nullptr,
         [](const R& r) -> const std::string& { return r.driven.note; }},
    };
    return f;
}

// The load-settlement curve.
inline std::span<const Field<SettlementRow>> settlement_fields() {
    using R = SettlementRow;
    using K = FieldKind;
    static const Field<R> f[] = {
        {"top_load", "top_load", "top_load", UnitKind::force, K::number, false, [](const R& r) { return r.top_load; },
         nullptr},
        {"top_movement", "top_movement", "top_movement", UnitKind::movement, K::number, false,
         [](const R& r) { return r.top_movement; }, nullptr},
        {"tip_load", "tip_load", "tip_load", UnitKind::force, K::number, false, [](const R& r) { return r.tip_load; },
         nullptr},
        {"tip_movement", "tip_movement", "tip_movement", UnitKind::movement, K::number, false,
         [](const R& r) { return r.tip_movement; }, nullptr},
    };
    return f;
}

// A load distribution: its tip movement, then (segment_fields) each segment.
inline std::span<const Field<LoadDistribution>> distribution_fields() {
    using R = LoadDistribution;
    static const Field<R> f[] = {
        {"tip_movement", "tip_movement", "tip_movement", UnitKind::movement, FieldKind::number, false,
         [](const R& r) { return r.tip_movement; }, nullptr},
    };
    return f;
}

// One segment of a load distribution.
inline std::span<const Field<SegmentRecord>> segment_fields() {
    using R = SegmentRecord;
    using K = FieldKind;
    static const Field<R> f[] = {
        {"distance", "distance_from_head", "distance", UnitKind::length, K::number, false,
         [](const R& r) { return r.distance; }, nullptr},
        {"axial_load", "axial_load", "load", UnitKind::force, K::number, false, [](const R& r) { return r.load; },
         nullptr},
        {"movement", "movement", "movement", UnitKind::movement, K::number, false,
         [](const R& r) { return r.movement; }, nullptr},
    };
    return f;
}

// A t-z curve (of the curves or of the listing): its number, depth and
// whether it was generated, then (tz_point_fields) each point.
inline std::span<const Field<TzCurve>> tz_curve_fields() {
    using R = TzCurve;
    using K = FieldKind;
    static const Field<R> f[] = {
        {"number", "curve", "number", UnitKind::none, K::count, false, [](const R& r) { return double(r.number); },
         nullptr},
        {"depth", "depth", "depth", UnitKind::length, K::number, false, [](const R& r) { return r.depth; }, nullptr},
        {"listed", "listed", "listed", UnitKind::none, K::flag, false, [](const R& r) { return r.listed ? 1.0 : 0.0; },
         nullptr},
    };
    return f;
}

// One point of a t-z curve.
inline std::span<const Field<CurvePoint>> tz_point_fields() {
    using R = CurvePoint;
    using K = FieldKind;
    static const Field<R> f[] = {
        {"load_transfer", "load_transfer", "load", UnitKind::load_transfer, K::number, false,
         [](const R& r) { return r.load; }, nullptr},
        {"movement", "movement", "movement", UnitKind::movement, K::number, false,
         [](const R& r) { return r.movement; }, nullptr},
    };
    return f;
}

// One point of the tip (q-w) curve.
inline std::span<const Field<CurvePoint>> tip_curve_fields() {
    using R = CurvePoint;
    using K = FieldKind;
    static const Field<R> f[] = {
        {"tip_load", "tip_load", "load", UnitKind::force, K::number, false, [](const R& r) { return r.load; },
         nullptr},
        {"tip_movement", "tip_movement", "movement", UnitKind::movement, K::number, false,
         [](const R& r) { return r.movement; }, nullptr},
    };
    return f;
}

// The soil resistance to driving, in CSV column order; NaN (null in JSON,
// an empty CSV cell) where a row has no value.
inline std::span<const Field<SrdRow>> srd_fields() {
    using R = SrdRow;
    using K = FieldKind;
    static const Field<R> f[] = {
        {"penetration", "penetration", "penetration", UnitKind::length, K::number, false,
         [](const R& r) { return r.penetration; }, nullptr},
        {"shaft_outside", "shaft_outside", "shaft_outside", UnitKind::force, K::number, false,
         [](const R& r) { return r.shaft_outside; }, nullptr},
        {"shaft_inside", "shaft_inside", "shaft_inside", UnitKind::force, K::number, false,
         [](const R& r) { return r.shaft_inside; }, nullptr},
        {"tip_annulus", "tip_annulus", "tip_annulus", UnitKind::force, K::number, false,
         [](const R& r) { return r.tip_annulus; }, nullptr},
        {"tip_gross", "tip_gross", "tip_gross", UnitKind::force, K::number, false,
         [](const R& r) { return r.tip_gross; }, nullptr},
        {"coring", "coring", "coring", UnitKind::force, K::number, false, [](const R& r) { return r.coring; },
         nullptr},
        {"plugged", "plugged", "plugged", UnitKind::force, K::number, false, [](const R& r) { return r.plugged; },
         nullptr},
        {"governing", "governing", "governing", UnitKind::force, K::number, false,
         [](const R& r) { return r.governing; }, nullptr},
        {"mode", "mode", "mode", UnitKind::none, K::text, false, nullptr,
         [](const R& r) -> const std::string& { return r.mode; }},
        {"coring_upper", "coring_upper", "coring_upper", UnitKind::force, K::number, false,
         [](const R& r) { return r.coring_upper; }, nullptr},
        {"plugged_upper", "plugged_upper", "plugged_upper", UnitKind::force, K::number, false,
         [](const R& r) { return r.plugged_upper; }, nullptr},
        {"governing_upper", "governing_upper", "governing_upper", UnitKind::force, K::number, false,
         [](const R& r) { return r.governing_upper; }, nullptr},
    };
    return f;
}

// A number field's value, NaN where the row has none.
template <class Row>
double field_number(const Field<Row>& f, const Row& r) {
    return f.optional && !has_value(r) ? std::numeric_limits<double>::quiet_NaN() : f.number(r);
}

}  // namespace torva
