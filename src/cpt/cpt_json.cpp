/*
 * Puts the CPT profile of the results into a JSON document under cpt, together with a fixed table
 * of soil behaviour index zones, and sets the units of those fields under units.
 */
#include "cpt/cpt_json.h"

namespace torva {

void add_cpt_json(const Results& r, nlohmann::json& doc) {
    const CptProfile& c = r.cpt;
    nlohmann::json cpt = {{"source", c.source},
                          {"test", c.test},
                          {"depth", c.depth},
                          {"cone_resistance", c.qc},
                          {"sleeve_friction", c.sleeve_friction},
                          {"pore_pressure_u2", c.pore_pressure_u2},
                          {"friction_ratio", c.friction_ratio},
                          {"behaviour_index", c.behaviour_index},
                          {"behaviour_index_correlation", c.behaviour_index_correlation},
                          {"table_depth", c.table_depth},
                          {"table_cone_resistance", c.table_qc}};
    // Zones of the soil behaviour type index, by their upper bound.
    cpt["behaviour_index_zones"] = nlohmann::json::array({{{"upper", 1.31}, {"zone", "gravelly sand to dense sand"}},
                                                          {{"upper", 2.05}, {"zone", "sands: clean to silty"}},
                                                          {{"upper", 2.60}, {"zone", "sand mixtures"}},
                                                          {{"upper", 2.95}, {"zone", "silt mixtures"}},
                                                          {{"upper", 3.60}, {"zone", "clays"}},
                                                          {{"upper", nullptr}, {"zone", "organic soils, peat"}}});
    doc["cpt"] = cpt;
    // Non-const operator[] creates units if it is absent; unit entries already there keep their
    // values unless they share one of the keys set here.
    nlohmann::json& units = doc["units"];
    // Unit system 1 reports stresses in psf; any other code reports them in kPa.
    const std::string stress = r.unit_system == 1 ? "psf" : "kPa";
    units["table_depth"] = r.units.length;
    units["cone_resistance"] = stress;
    units["table_cone_resistance"] = stress;
    units["sleeve_friction"] = stress;
    units["pore_pressure_u2"] = stress;
    units["friction_ratio"] = "%";
    units["behaviour_index"] = "-";
}

}  // namespace torva
