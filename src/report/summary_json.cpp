/*
 * Copies the run's pile, load type, soil layers, water table and soil data points into the results
 * JSON tree, and records the unit label of each of their numbers under doc["units"]. The soil
 * columns are written as a list of entries, each with its number, name and unit, so that each
 * point's column values can be read against it.
 */
#include "report/summary_json.h"

#include "torva/soil_columns.h"

namespace torva {

void add_input_summary_json(const Results& r, nlohmann::json& doc) {
    const PileSummary& p = r.pile;
    doc["pile"] = {{"type", p.type},
                   {"type_name", p.type_name},
                   {"end_condition", p.end_condition},
                   {"circular", p.circular},
                   {"outside_diameter", p.outside_diameter},
                   {"inside_diameter", p.inside_diameter},
                   {"perimeter", p.perimeter},
                   {"tip_area", p.tip_area},
                   {"total_length", p.total_length},
                   {"stickup", p.stickup},
                   {"embedded_length", p.embedded_length},
                   {"batter", p.batter},
                   {"diameter_unit", p.diameter_unit},
                   {"area_unit", p.area_unit}};
    doc["load_type"] = r.load_type;
    nlohmann::json layers = nlohmann::json::array();
    for (const SoilLayer& l : r.soil_layers)
        layers.push_back({{"top", l.top}, {"bottom", l.bottom}, {"type_code", l.type_code}, {"type", l.type}});
    doc["soil_layers"] = layers;
    doc["water_table"] = r.water_table;
    // The soil data points with the name and unit of each column.
    const bool en = r.unit_system == 1;
    // Column 1 to 19 always gives 19 entries. English labels are used only for unit system 1, and
    // every other system takes the SI ones.
    nlohmann::json cols = nlohmann::json::array();
    for (int k = 1; k <= 19; ++k)
        cols.push_back({{"column", k}, {"name", SOIL_COLUMN_NAME(k)->name}, {"unit", SOIL_COLUMN_UNIT(k, en)}});
    doc["soil_columns"] = cols;
    nlohmann::json points = nlohmann::json::array();
    for (const SoilDataPoint& pt : r.soil_points) points.push_back({{"depth", pt.depth}, {"columns", pt.columns}});
    doc["soil_points"] = points;

    // operator[] adds the member if it is missing. results_json fills "units" before this call, so
    // these labels join the tables' labels and replace any label with the same key.
    nlohmann::json& units = doc["units"];
    for (const char* field : {"outside_diameter", "inside_diameter", "perimeter"}) units[field] = p.diameter_unit;
    units["tip_area"] = p.area_unit;
    // "top" and "bottom" belong to the soil layers. These members take the run's length unit, not
    // the pile's diameter unit.
    for (const char* field : {"total_length", "stickup", "embedded_length", "top", "bottom", "water_table"})
        units[field] = r.units.length;
    units["batter"] = "deg";
}

}  // namespace torva
