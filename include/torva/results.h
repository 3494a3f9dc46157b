// Result types of the torva engine: everything one analysis produced, in
// full double precision, as the results API returns it.
//
// Units: every number is in the unit printed in the report for that quantity;
// `Results::units` names them (English: ft, kips, ksf, in, psi; SI: m, kN,
// kPa, m, kPa).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace torva {

// Unit names of one run, per quantity.
struct Units {
    std::string length;          // penetration, depth, plug length, distance along the pile
    std::string force;           // capacities, loads of the load-settlement analysis
    std::string side_friction;   // unit side friction of the capacity tables
    std::string movement;        // pile and tip movements
    std::string load_transfer;   // load transfer of the t-z curves
};

// A warning of the run, gathered over every place its rule fired: the report
// (or the console) prints it once per firing, the results once per rule and
// method, with the depths it concerns.
struct RunWarning {
    std::string text;        // the line as the report or the console prints it
    std::string method;      // key of the method it concerns; empty: the run as a whole
    double depth_from = -1;  // shallowest depth concerned (length unit); negative: no depth
    double depth_to = -1;    // deepest depth concerned
    int count = 0;           // how many times the rule fired
    std::string note;        // the readable note, as it goes into `Results::notes`
};

// One printed row of a capacity table.
struct CapacityRow {
    double penetration = 0;         // pile length below ground
    double depth = 0;               // vertical depth below ground (equals penetration unless battered)
    double skin_friction = 0;       // total skin friction
    double end_bearing = 0;         // end bearing (compression) or self weight (tension)
    double ultimate = 0;            // ultimate capacity; a factored resistance when `MethodResult::factored`
    double unit_side_friction = 0;  // unit side friction at the tip (the plot row's last column)
    // State of the soil plug of an open-ended pipe: "plugged" (the plug moves
    // with the pile, full tip bearing) or "coring" (the soil plug is pushed
    // up: annulus bearing plus plug friction, the report's asterisk). Empty
    // for a pile without a soil plug (closed-ended or solid section).
    std::string plug_state;
    double plug_length = 0;         // plug length (0 when the table has no plug column)
    // Before the LRFD factors, where the run keeps them (NaN otherwise): the
    // end bearing before the bearing factor, and the ultimate capacity before
    // both factors when every side factor is 1 (the skin friction is then
    // unfactored itself).
    double end_bearing_unfactored = 0;
    double ultimate_unfactored = 0;
    bool coring() const { return plug_state == "coring"; }
};

// The capacity of the pile driven to one printed row's penetration: the last
// row the same analysis gives with its total length cut to the stickup plus
// that penetration, everything else unchanged. The table's row is the final
// pile's distribution instead: its skin friction above that depth plus the end
// bearing there, which differs where a method's unit friction depends on the
// pile's length (or, for a tapered pile, where the tip diameter does).
struct DrivenRow {
    bool has_value = false;         // false: the first row (no pile yet) or a shortened input that stops
    double skin_friction = 0;       // total skin friction of the driven pile
    double end_bearing = 0;         // its end bearing (compression) or self weight (tension)
    double ultimate = 0;            // its ultimate capacity
    std::string plug_state;         // "plugged", "coring" or empty, as CapacityRow::plug_state
    double plug_length = 0;         // its plug length (0 when the table has no plug column)
    std::string note;               // why there is no value; empty otherwise
};

// The capacity table of one method that ran and was selected.
struct MethodResult {
    int slot = 0;            // position among the method switches, 1..9
    std::string key;         // fhwa, usace, lambda, api, user, ngi, icp, fugro, uwa
    std::string name;        // the table's title
    std::string display_name;  // the method as engineers write it (FHWA, ICP-05, ...)
    bool tension = false;    // end_bearing holds the self weight
    bool battered = false;   // the table prints a depth column
    bool plug_column = false;  // the table prints plug length and plug flag
    // Some LRFD factor of the soil profile (side or bearing) differs from 1:
    // the table holds factored resistances, not ultimate capacities.
    bool factored = false;
    std::vector<CapacityRow> rows;
    // The driven pile's capacity, one entry per row of `rows` (same penetration).
    std::vector<DrivenRow> driven;
    // Largest relative difference between the driven and the table's ultimate
    // capacity over the rows, and, where it exceeds 0.5 %, one sentence why
    // the two differ for this method (empty otherwise).
    double driven_largest_difference = 0;
    std::string driven_reason;
};

// One point of a t-z curve or of the tip (q-w) curve.
struct CurvePoint {
    double load = 0;      // load transfer (t-z) or tip load (q-w)
    double movement = 0;  // pile or tip movement
};

// A t-z curve: number as printed, depth below ground, points.
struct TzCurve {
    int number = 0;
    double depth = 0;
    bool listed = true;  // false: depth outside the soil profile, no curve generated
    std::vector<CurvePoint> points;
};

// One row of the load-settlement curve.
struct SettlementRow {
    double top_load = 0;
    double top_movement = 0;
    double tip_load = 0;
    double tip_movement = 0;
};

// One converged segment of the load distribution, from the tip upwards.
struct SegmentRecord {
    double distance = 0;  // distance of the segment midpoint from the pile head
    double load = 0;      // axial load at the midpoint
    double movement = 0;  // movement at the midpoint
};

// The load distribution along the pile for one assumed tip movement.
struct LoadDistribution {
    double tip_movement = 0;
    std::vector<SegmentRecord> segments;
};

// The pile as given in the input. Lengths in `Units::length`; diameters,
// perimeter and tip area in `diameter_unit` and `area_unit`.
struct PileSummary {
    int type = 0;                 // pile type code, 1..7
    std::string type_name;        // as the report names it
    std::string end_condition;    // "open-ended", "closed-ended", or empty where the type has none
    bool circular = true;         // false: described by perimeter and tip area
    double outside_diameter = 0;  // as given (circular piles)
    double inside_diameter = 0;   // as given (0 for a solid section)
    double perimeter = 0;         // noncircular piles
    double tip_area = 0;          // noncircular piles, as given
    double total_length = 0;      // total pile length
    double stickup = 0;           // length above the ground surface
    double embedded_length = 0;   // total length less the stickup
    double batter = 0;            // batter angle in degrees
    std::string diameter_unit;    // "in" or "mm"
    std::string area_unit;        // "in2" or "m2"
    double taper_angle = 0;       // degrees; 0 for a straight pile
    double tip_inside_diameter = 0;  // inside diameter at the tip (an end section's, else the pile's)
};

// A layer of the soil profile: consecutive data points of one soil type.
struct SoilLayer {
    double top = 0;     // depth of the top below ground
    double bottom = 0;  // depth of the bottom
    int type_code = 0;  // 1 sand, 2 clay, 3 silt, other: unknown
    std::string type;   // "sand", "clay", "silt" or "unknown"
};

// The cone penetration data of a run, for charts. Depths in `Units::length`,
// stresses in the CPT table's unit (psf or kPa); friction ratio in %.
struct CptProfile {
    std::string source;                  // "GEF", "AGS4", "CSV", "CPT table"; empty: no CPT data
    std::string test;                    // the test read, when the file names one
    std::vector<double> depth, qc;       // the sounding as read (converted files only)
    std::vector<double> sleeve_friction, friction_ratio, behaviour_index;  // empty unless sleeve friction was read
    std::vector<double> pore_pressure_u2;  // empty unless u2 was read
    std::string behaviour_index_correlation;  // how the behaviour type index Ic was computed
    std::vector<double> table_depth, table_qc;  // the CPT table the analysis used
    // Beside each row of that table, where a sounding was converted: the mean
    // sleeve friction and pore pressure u2 of the readings the row holds (NaN
    // where none was read); empty for a CPT table given as such.
    std::vector<double> table_sleeve_friction, table_pore_pressure_u2;
    double cone_area_ratio = -1;  // the cone's net area ratio as the file gives it; negative: not given
    bool cone_is_corrected = false;  // the cone resistance is the corrected qt (the file gives no qc)
};

// One segment of the soil profile the analysis prepared (its second pass):
// depths in `Units::length`, effective vertical stress in ksf or kPa.
struct ProfileSegment {
    double top = 0, bottom = 0;
    int soil_type = 0;            // 1 sand, 2 clay, 3 silt
    double friction_angle = 0;    // degrees, as the methods take it
    double stress_top = 0, stress_bottom = 0;
};

// The soil resistance to driving at one printed penetration (forces in
// `Units::force`). An open pipe drives either coring (outside and inside
// friction, the annulus bearing) or plugged (outside friction, the bearing
// on the gross area), whichever resists less; other piles drive with their
// full section. NaN where there is no value (see `Driveability::notes`).
struct SrdRow {
    double penetration = 0;
    double shaft_outside = 0;   // outside friction, fatigued
    double shaft_inside = 0;    // inside friction while coring (NaN: no soil plug)
    double tip_annulus = 0;     // tip resistance on the steel annulus (NaN: no soil plug)
    double tip_gross = 0;       // tip resistance on the gross area
    double coring = 0;          // shaft_outside + shaft_inside + tip_annulus
    double plugged = 0;         // shaft_outside + tip_gross
    double governing = 0;       // the lower of the two (plugged alone without a soil plug)
    std::string mode;           // "coring", "plugged", "full section", or empty without a value
    // The upper bound: the same resistances times `Driveability::upper_factor`.
    double coring_upper = 0, plugged_upper = 0, governing_upper = 0;
};

// The static soil resistance to driving against penetration, for a
// wave-equation driveability analysis (continuous driving, no set-up).
struct Driveability {
    bool computed = false;       // asked for and worked out
    std::string method;          // the method's name and source
    double upper_factor = 0;     // upper bound / best estimate
    double inside_factor = 0;    // inside unit friction / outside unit friction
    double area_ratio = 0;       // the cone's net area ratio used for qt
    std::vector<SrdRow> rows;    // one per printed penetration
    std::vector<std::string> notes;  // what the rows rest on, and where there is no value and why
};

// What the summary is asked for. Zero (or empty) leaves a part out.
struct DesignOptions {
    std::vector<double> at;         // penetrations besides the tip (length unit)
    double design_load = 0;         // Q, force unit
    double safety_factor = 0;       // F: allowable resistance = capacity / F
    double resistance_factor = 0;   // phi: design resistance = phi x capacity
};

// A soil data point as given in the input data file: its depth and soil
// columns 1 to 19 (index 0 is column 1), in the units of the input.
struct SoilDataPoint {
    double depth = 0;
    std::vector<double> columns;
};

// Everything one analysis produced.
struct Results {
    int32_t result_code = 1;    // 0 ran to its end, 1 stopped on input that cannot be analysed
    std::string stop_message;   // why the run stopped; empty when it ran to its end
    // Where the input is at fault when a value of an input file stopped the
    // run (e.g. "input data file job.in", "record 4", "NSOIL"); empty otherwise.
    std::string stop_file, stop_record, stop_item;
    std::string title, designer, job_number;
    int unit_system = 0;        // 1 English, 2 SI (as given in the input)
    Units units;
    bool tension = false;       // the pile is loaded in tension
    int load_transfer_method = 0;  // slot of the method handed to the load-settlement analysis
    std::vector<MethodResult> methods;               // in the order the tables are printed
    std::vector<TzCurve> tz_curves;                  // printed t-z curves of the load-settlement section
    std::vector<CurvePoint> tip_curve;               // the tip (q-w) curve, 10 points
    std::vector<SettlementRow> load_settlement;      // 13 rows
    std::vector<LoadDistribution> load_distribution; // one per row of the load-settlement curve
    std::vector<TzCurve> tz_listing;                 // the t-z listing at the requested depths
    std::vector<std::string> notes;                  // notes and warnings of the run, one readable line each
    std::vector<RunWarning> warnings;                // the warnings among the notes, with method and depth
    // Summary of the input, as read (filled once the input data file is read).
    PileSummary pile;
    std::string load_type;                           // "compression" or "tension"; empty until read
    std::vector<SoilLayer> soil_layers;              // from the ground surface down
    std::vector<SoilDataPoint> soil_points;              // the soil data points as given
    double water_table = -1;                         // depth of the water table; negative: none found
    // What the design summary of the results document is asked for (set by
    // the caller before writing the JSON or HTML; empty: the tip only).
    DesignOptions design;
    CptProfile cpt;                                  // the cone penetration data read
    std::vector<ProfileSegment> profile;             // the prepared soil profile, top down
    Driveability srd;                                // the soil resistance to driving, when asked for
};

}  // namespace torva
