#include "report/summary_json.h"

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
    const char* stress = en ? "psf" : "kPa";
    const char* move = en ? "in" : "mm";
    const std::pair<const char*, const char*> COLUMNS[19] = {
        {"soil type (1 sand, 2 clay, 3 silt)", ""}, {"lateral earth pressure coefficient K", ""},
        {"effective unit weight", en ? "pcf" : "kN/m3"}, {"friction angle", "deg"}, {"bearing capacity factor Nq", ""},
        {"maximum unit side friction", stress}, {"maximum unit end bearing", stress},
        {"undrained shear strength", stress}, {"remolded strength (clay) or SPT blow count (sand)", ""},
        {"yield stress ratio", ""}, {"plasticity index", "%"}, {"cone tip resistance", stress},
        {"user unit side friction", stress}, {"user unit end bearing", stress}, {"LRFD factor, side", ""},
        {"LRFD factor, end bearing", ""}, {"adhesion chart or tip movement at failure", ""},
        {"movement at peak side resistance", move}, {"residual side resistance ratio", ""}};
    nlohmann::json cols = nlohmann::json::array();
    for (int k = 0; k < 19; ++k) {
        std::string u = COLUMNS[k].second;
        if (k == 8) u = en ? "psf or blows" : "kPa or blows";
        cols.push_back({{"column", k + 1}, {"name", COLUMNS[k].first}, {"unit", u}});
    }
    doc["soil_columns"] = cols;
    nlohmann::json points = nlohmann::json::array();
    for (const SoilDataPoint& pt : r.soil_points) points.push_back({{"depth", pt.depth}, {"columns", pt.columns}});
    doc["soil_points"] = points;

    nlohmann::json& units = doc["units"];
    for (const char* field : {"outside_diameter", "inside_diameter", "perimeter"}) units[field] = p.diameter_unit;
    units["tip_area"] = p.area_unit;
    for (const char* field : {"total_length", "stickup", "embedded_length", "top", "bottom", "water_table"})
        units[field] = r.units.length;
    units["batter"] = "deg";
}

}  // namespace torva
