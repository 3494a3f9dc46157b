#include "engine/summary.h"

#include <algorithm>

namespace torva {

namespace {

const char* pile_type_name(const AnalysisState& st) {
    switch (st.PILE_TYPE) {
        case 1: return "Steel pipe pile or non-tapered portion of monotube pile";
        case 2: return "Timber pile";
        case 3:
            return st.PERIMETER == 0 ? "Precast concrete pile (Circular/Tubular)"
                                     : "Precast concrete pile (Square/Rectangular/Orthogonal)";
        case 4: return "Raymond step-taper pile";
        case 5: return "Raymond Uniform taper pile";
        case 6: return "H-Pile/Steel Pile";
        case 7: return "Tapered portion of Monotube pile";
        default: return "";
    }
}

// The end condition applies to the pile types whose report shows it: steel
// pipe, and circular precast concrete.
std::string end_condition(const AnalysisState& st) {
    const bool has_end = st.PILE_TYPE == 1 || (st.PILE_TYPE == 3 && st.PERIMETER == 0);
    if (!has_end) return {};
    if (st.CLOSED_END == 0) return "open-ended";
    if (st.CLOSED_END == 1) return "closed-ended";
    return {};
}

const char* soil_type(int code) {
    switch (code) {
        case 1: return "sand";
        case 2: return "clay";
        case 3: return "silt";
        default: return "unknown";
    }
}

int soil_code(double value) {
    if (value == 1.0) return 1;
    if (value == 2.0) return 2;
    if (value == 3.0) return 3;
    return 0;
}

}  // namespace

void fill_input_summary(const AnalysisState& st, Results& r) {
    PileSummary& p = r.pile;
    p.type = st.PILE_TYPE;
    p.type_name = pile_type_name(st);
    p.end_condition = end_condition(st);
    // The same split as the pile properties of the input echo.
    p.circular = !(st.PILE_TYPE == 6 || (st.PILE_TYPE == 3 && st.PERIMETER > 0));
    p.outside_diameter = p.circular ? st.OD_INPUT : 0;
    p.inside_diameter = p.circular ? st.ID : 0;
    p.perimeter = p.circular ? 0 : st.PERIMETER;
    // The reader keeps an English tip area in square feet; the input gives square inches.
    p.tip_area = p.circular ? 0 : (st.NUNIT == 1 ? st.TIP_AREA * 144 : st.TIP_AREA);
    p.total_length = st.TL;
    p.stickup = st.PSL;
    p.embedded_length = st.TL - st.PSL;
    p.batter = st.BATTER_DEG;
    p.diameter_unit = st.NUNIT == 1 ? "in" : "mm";
    p.area_unit = st.NUNIT == 1 ? "in2" : "m2";

    r.load_type = st.LOAD_TYPE == 1 ? "tension" : "compression";

    // Properties vary linearly between data points; a layer runs from one
    // point to the next with the type of its upper point. Two points at one
    // depth mark a step, and neighbours of one type form one layer.
    r.soil_layers.clear();
    const int n = std::clamp(st.NSOIL, 0, MAX_SOIL);
    for (int i = 1; i < n; ++i) {
        const double top = st.SOIL_Z(i), bottom = st.SOIL_Z(i + 1);
        if (!(bottom > top)) continue;
        const int code = soil_code(st.SOIL(i, 1));
        if (!r.soil_layers.empty() && r.soil_layers.back().type_code == code && r.soil_layers.back().bottom == top) {
            r.soil_layers.back().bottom = bottom;
            continue;
        }
        r.soil_layers.push_back({top, bottom, code, soil_type(code)});
    }
    r.water_table = st.WATER_TABLE < 99999 ? st.WATER_TABLE : -1;
}

}  // namespace torva
