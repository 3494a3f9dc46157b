#include "engine/summary.h"

#include <algorithm>

#include "model/pile_types.h"

namespace torva {

namespace {

// The end condition applies to the pile types whose report shows it: steel
// pipe, and circular precast concrete.
std::string end_condition(const AnalysisState& st) {
    if (!CIRCULAR_WITH_ID(st)) return {};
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
    p.type_name = PILE_TYPE_NAME(st);
    p.end_condition = end_condition(st);
    // The same split as the pile properties of the input echo.
    p.circular = !NONCIRCULAR(st);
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
    p.taper_angle = st.TAPER_ANGLE > 0 ? st.TAPER_ANGLE : 0;
    // Without an end section the reader has set ENH_ID to ID.
    p.tip_inside_diameter = p.circular ? st.ENH_ID : 0;

    r.load_type = st.LOAD_TYPE == 1 ? "tension" : "compression";

    // Properties vary linearly between data points; a layer runs from one
    // point to the next with the type of its upper point. Two points at one
    // depth mark a step, and neighbours of one type form one layer.
    r.soil_layers.clear();
    const int n = std::clamp(st.NSOIL, 0, MAX_SOIL);
    for (int i = 1; i < n; ++i) {
        const double top = st.SOIL_Z(i), bottom = st.SOIL_Z(i + 1);
        if (!(bottom > top)) continue;
        const int code = soil_code(st.SOIL(i, COL_TYPE));
        if (!r.soil_layers.empty() && r.soil_layers.back().type_code == code && r.soil_layers.back().bottom == top) {
            r.soil_layers.back().bottom = bottom;
            continue;
        }
        r.soil_layers.push_back({top, bottom, code, soil_type(code)});
    }
    r.water_table = st.WATER_TABLE < 99999 ? st.WATER_TABLE : -1;

    // The soil data points as the file gives them: the reader converts some
    // columns (English stresses to ksf, SI movements to m, a sand's blow
    // count into column 10), which is undone here.
    r.soil_points.clear();
    const bool en = st.NUNIT == 1;
    for (int i = 1; i <= n; ++i) {
        const bool sand = st.SOIL(i, 1) == 1.0;
        SoilDataPoint pt;
        pt.depth = st.SOIL_Z(i);
        for (int k = 1; k <= 19; ++k) {
            double v = st.SOIL(i, k);
            switch (k) {
                case 6: v = st.FMAX_SET(i) == 1 ? 0.0 : en ? v * 1000 : v; break;
                case 7: v = st.QMAX_SET(i) == 1 ? 0.0 : en ? v * 1000 : v; break;
                case 8: v = en ? v * 1000 : v; break;
                case 9: v = sand ? st.SOIL(i, 10) : en ? v * 1000 : v; break;
                case 10: v = sand ? 0.0 : v; break;
                case 11: v = st.SOIL_PI_RAW(i); break;
                case 12: v = st.SOIL_QC_RAW(i); break;
                case 17:
                case 18: v = st.NUNIT == 2 ? v * 1000 : v; break;
                default: break;
            }
            pt.columns.push_back(v);
        }
        r.soil_points.push_back(std::move(pt));
    }
}

}  // namespace torva
