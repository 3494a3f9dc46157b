#include "engine/plausibility.h"

#include <cstdio>

namespace torva {

namespace {

std::string gfmt(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// Plausible ranges, in the units of the input (English / SI). They are wide:
// a value outside is off by about the factor of a unit slip (psi for ksi,
// kPa for MPa, kg/m3 for kN/m3), not merely unusual.
struct Range {
    double lo, hi;
    bool inside(double v) const { return v >= lo && v <= hi; }
};
// Pile modulus: timber about 1.2e6 psi (8e6 kPa) to steel 29e6 psi (200e6 kPa).
constexpr Range MODULUS_EN{0.3e6, 60e6}, MODULUS_SI{2e6, 400e6};
// Effective (buoyant or total) unit weight of soils.
constexpr Range WEIGHT_EN{25, 160}, WEIGHT_SI{4, 25};
// Undrained strength of clays: very soft to hard.
constexpr Range SU_EN{20, 40000}, SU_SI{1, 2000};
// Cone resistance of soils: soft clay to dense sand.
constexpr Range QC_EN{1000, 2.5e6}, QC_SI{50, 120000};

}  // namespace

std::vector<Problem> PLAUSIBILITY_WARNINGS(const AnalysisState& st, const std::string& in, const std::string& cpt) {
    std::vector<Problem> out;
    const bool en = st.NUNIT == 1;
    auto warn = [&](const std::string& file, const std::string& record, const std::string& item,
                    const std::string& why) {
        out.push_back({file, record, item, file + ", " + record + ", item " + item + ": " + why});
    };

    const Range mod = en ? MODULUS_EN : MODULUS_SI;
    if (st.EPILE > 0 && !mod.inside(st.EPILE))
        warn(in, "record 5", "EPILE",
             "the pile modulus " + gfmt(st.EPILE) + (en ? " psi" : " kPa") +
                 " is far outside timber, concrete and steel (" + gfmt(mod.lo) + " to " + gfmt(mod.hi) +
                 (en ? " psi); was it typed in ksi?" : " kPa); was it typed in MPa or GPa?"));

    // A pipe's inside diameter a small fraction of the outside one is most
    // likely its wall thickness.
    if (st.PERIMETER <= 1e-10f && st.ID > 0 && st.ID < 0.5 * st.OD)
        warn(in, "record 5", "ID",
             "the inside diameter " + gfmt(st.ID) + (en ? " in" : " mm") + " is less than half the outside diameter " +
                 gfmt(st.OD) + (en ? " in" : " mm") +
                 "; it looks like a wall thickness (the inside diameter is the outside diameter less twice the wall)");

    const Range wt = en ? WEIGHT_EN : WEIGHT_SI, su = en ? SU_EN : SU_SI, qc = en ? QC_EN : QC_SI;
    const char* wu = en ? " pcf" : " kN/m3";
    const char* pu = en ? " psf" : " kPa";
    bool any_qc = st.NCPT > 0;
    std::vector<int> twice;  // soil points whose column 12 the CPT table also covers
    for (int i = 1; i <= st.NSOIL; ++i) {
        const std::string at = " of soil point " + std::to_string(i);
        const std::string ix = std::to_string(i);
        const double w = st.SOIL(i, 3);
        if (w > 0 && !wt.inside(w))
            warn(in, "record 10a" + at, "SOIL(" + ix + ", 3)",
                 "the unit weight " + gfmt(w) + wu + " is outside the range of soils (" + gfmt(wt.lo) + " to " +
                     gfmt(wt.hi) + wu + ")");
        // Clay: the undrained strength as given in the file.
        const double s = st.SOIL(i, 8) * (en ? 1000 : 1);
        if (st.SOIL(i, 1) == 2.0 && s > 0 && !su.inside(s))
            warn(in, "record 10b" + at, "SOIL(" + ix + ", 8)",
                 "the undrained strength " + gfmt(s) + pu + " is orders of magnitude off for a clay (" +
                     gfmt(su.lo) + " to " + gfmt(su.hi) + pu + ")");
        const double q = st.SOIL_QC_RAW(i);
        if (q > 0) {
            any_qc = true;
            if (!qc.inside(q))
                warn(in, "record 10b" + at, "SOIL(" + ix + ", 12)",
                     "the cone resistance " + gfmt(q) + pu + " is orders of magnitude off for a soil (" +
                         gfmt(qc.lo) + " to " + gfmt(qc.hi) + pu + ")");
            // Soil column 12 is used wherever it is given, before the CPT table.
            if (st.NCPT > 0 && st.SOIL_Z(i) >= st.CPT_Z(1) && st.SOIL_Z(i) <= st.CPT_Z(st.NCPT))
                twice.push_back(i);
        }
    }
    // One point is named with its value; several are gathered into one
    // warning naming the points and their depths, the item as the column.
    const char* lu = en ? " ft" : " m";
    if (twice.size() == 1) {
        const int i = twice[0];
        warn(in, "record 10b of soil point " + std::to_string(i), "SOIL(" + std::to_string(i) + ", 12)",
             "the cone resistance " + gfmt(st.SOIL_QC_RAW(i)) + pu + " is given here and the " + cpt +
                 " also covers this depth (" + gfmt(st.SOIL_Z(i)) + lu +
                 "); soil column 12 is used, the CPT table is not");
    } else if (twice.size() > 1) {
        std::string points, depths;
        for (std::size_t k = 0; k < twice.size(); ++k) {
            const char* sep = k == 0 ? "" : k + 1 == twice.size() ? " and " : ", ";
            points += sep + std::to_string(twice[k]);
            depths += sep + gfmt(st.SOIL_Z(twice[k]));
        }
        warn(in, "record 10b of soil points " + points, "SOIL(n, 12)",
             "the cone resistance is given at these points and the " + cpt + " also covers their depths (" +
                 depths + lu + "); soil column 12 is used, the CPT table is not");
    }

    // A cone-based method with no cone resistance anywhere runs on the blow
    // counts converted to cone resistance.
    if (st.CPT_METHODS == 1 && !any_qc) {
        static const char* NAMES[] = {"NGI-05", "ICP-05", "Fugro-04", "UWA-05"};
        for (int slot = 6; slot <= 9; ++slot)
            if (st.METHOD_ON(slot) == 1)
                warn(in, "record 8", "METHOD_ON(" + std::to_string(slot) + ")",
                     std::string(NAMES[slot - 6]) +
                         " is on but no cone resistance is given anywhere (no CPT rows, soil column 12 zero): "
                         "it runs on cone resistance estimated from the blow counts");
    }
    return out;
}

}  // namespace torva
