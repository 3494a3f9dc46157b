// Reading of the input data file and the CPT data file, with the few
// conversions and completions made on reading.
#include "model/input.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/constants.h"
#include "model/freeformat.h"
#include "model/grid.h"

namespace torva {

namespace {

std::string num(int i) { return std::to_string(i); }

// Stops the run on a count or value the analysis cannot take.
[[noreturn]] void bad_item(const std::string& label, const std::string& record, const std::string& item,
                           const std::string& why) {
    throw STOP_AT(label, record, item, why);
}

void check_count(const std::string& label, const std::string& record, const std::string& item, int value,
                 int lo, int hi) {
    if (value < lo || value > hi)
        bad_item(label, record, item,
                 "the value " + num(value) + " is outside the allowed range " + num(lo) + " to " + num(hi));
}

// One soil data point: records 10a and 10b and the conversions of the point.
void read_soil_point(AnalysisState& st, FreeReader& r, int i) {
    const std::string pt = " of soil point " + num(i);
    const std::string ix = "(" + num(i) + ", ";
    std::vector<FreeField> a{FR("SOIL_Z(" + num(i) + ")", st.SOIL_Z(i))};
    for (int k = 1; k <= 5; ++k) a.push_back(FR("SOIL" + ix + num(k) + ")", st.SOIL(i, k)));
    r.record("record 10a" + pt, a);
    std::vector<FreeField> b;
    for (int k = 6; k <= 19; ++k) b.push_back(FR("SOIL" + ix + num(k) + ")", st.SOIL(i, k)));
    r.record("record 10b" + pt, b);

    st.FMAX_SET(i) = 0;
    st.QMAX_SET(i) = 0;
    // Sand: the remolded-strength column holds the blow count in the file; it
    // is kept in the yield-stress-ratio column.
    if (st.SOIL(i, COL_TYPE) == 1.0) {
        st.SOIL(i, COL_YIELD_RATIO) = st.SOIL(i, COL_REMOLDED);
        st.SOIL(i, COL_REMOLDED) = 0.0;
    }
    st.SOIL_PI_RAW(i) = st.SOIL(i, COL_PLASTICITY);
    st.SOIL_QC_RAW(i) = st.SOIL(i, COL_CONE);
    // Water table at the first point with a buoyant unit weight.
    if (st.WATER_TABLE >= 99999) {
        if ((st.NUNIT == 1 && st.SOIL(i, COL_UNIT_WEIGHT) < 75) || (st.NUNIT == 2 && st.SOIL(i, COL_UNIT_WEIGHT) < 12))
            st.WATER_TABLE = st.SOIL_Z(i);
    }
    if (st.NUNIT == 1) {
        // psf to ksf; the plasticity and cone columns carry the user unit values
        // (ksf) until COMPLETE_INPUT puts those back for the CPT methods.
        for (int k = COL_MAX_SIDE; k <= COL_REMOLDED; ++k) st.SOIL(i, k) = st.SOIL(i, k) / 1000;
        st.SOIL(i, COL_PLASTICITY) = st.SOIL(i, COL_USER_SIDE) / 1000;
        st.SOIL(i, COL_CONE) = st.SOIL(i, COL_USER_BEARING) / 1000;
    } else if (st.NUNIT == 2) {
        // movements given in mm, held in m
        st.SOIL(i, COL_ADHESION_CHART) = st.SOIL(i, COL_ADHESION_CHART) / 1000;
        st.SOIL(i, COL_PEAK_MOVEMENT) = st.SOIL(i, COL_PEAK_MOVEMENT) / 1000;
    }
    // A zero limit means no limit.
    if (st.SOIL(i, COL_MAX_SIDE) < TOL_1E10) {
        st.FMAX_SET(i) = 1;
        st.SOIL(i, COL_MAX_SIDE) = 9999999;
    }
    if (st.SOIL(i, COL_MAX_BEARING) < TOL_1E10) {
        st.QMAX_SET(i) = 1;
        st.SOIL(i, COL_MAX_BEARING) = 9999999;
    }
}

}  // namespace

void READ_INPUT_FILE(AnalysisState& st, std::istream& in, const std::string& label) {
    FreeReader r(in, label);
    st.READ_NOTES.clear();
    r.note_misalignment(&st.READ_NOTES);
    st.TITLE = r.text_line("record 1");
    st.DESIGNER = r.text_line("record 2");
    st.JOB_NUMBER = r.text_line("record 3");

    r.record("record 4", {FI("NUNIT", st.NUNIT), FI("NPRINT", st.NPRINT), FI("NSOIL", st.NSOIL),
                          FI("CLOSED_END", st.CLOSED_END)});
    // An output interval below 1 would print no rows; it is taken as every point.
    st.NPRINT = PRINT_INTERVAL(st.NPRINT);
    check_count(label, "record 4", "NSOIL", st.NSOIL, 2, MAX_SOIL);

    r.record("record 5", {FR("PERIMETER", st.PERIMETER), FR("TIP_AREA", st.TIP_AREA), FR("OD", st.OD),
                          FR("ID", st.ID), FR("EPILE", st.EPILE), FR("TL", st.TL), FR("PSL", st.PSL)});
    st.OD_INPUT = st.OD;  // the echo shows the diameter as given
    if (st.NUNIT == 1) st.TIP_AREA = st.TIP_AREA / 144;  // in2 to ft2
    if (st.PERIMETER > TOL_1E10) {                           // noncircular pile
        st.OD = st.PERIMETER / PI_4;
        st.ID = 0.0;
    }

    r.record("record 6", {FR("ENH_LEN", st.ENH_LEN), FR("ENH_ID", st.ENH_ID), FR("BATTER", st.BATTER_DEG)});
    if (st.ENH_LEN < TOL_1E5) {  // no enhanced end section
        st.ENH_ID = st.ID;
        st.ENH_LEN = st.TL - 0.0000001f;
    }

    r.record("record 7", {FR("ZFL", st.ZFL), FR("DZ", st.DZ), FI("PILE_TYPE", st.PILE_TYPE),
                          FR("TAPER_ANGLE", st.TAPER_ANGLE), FI("LT_METHOD", st.LT_METHOD),
                          FI("CPT_METHODS", st.CPT_METHODS), FI("LRFD_SWITCH", st.LRFD_SWITCH)});
    if (!(st.DZ > 0.0)) bad_item(label, "record 7", "DZ", "the increment must be greater than 0");

    std::vector<FreeField> sw;
    for (int m = 1; m <= 9; ++m) sw.push_back(FI("METHOD_ON(" + num(m) + ")", st.METHOD_ON(m)));
    r.record("record 8", sw);

    r.record("record 9", {FR("PROFILE_DEPTH", st.PROFILE_DEPTH), FR("CROSS_AREA", st.CROSS_AREA)});

    for (int i = 1; i <= st.NSOIL; ++i) read_soil_point(st, r, i);

    int32_t tz_flag = 0;
    r.record("record 11", {FI("t-z listing flag", tz_flag)});
    if (tz_flag == 1) {
        r.record("record 11a", {FI("NTZ", st.NTZ)});
        check_count(label, "record 11a", "NTZ", st.NTZ, 0, MAX_TZ);
        for (int k = 1; k <= st.NTZ; ++k)
            r.record("record 11b row " + num(k), {FR("TZ_DEPTH(" + num(k) + ")", st.TZ_DEPTH(k))});
    } else {
        st.NTZ = 0;  // no listing: an earlier run's listing is not repeated
    }

    r.record("record 12", {FI("LOAD_TYPE", st.LOAD_TYPE), FR("TENSION_FACTOR", st.TENSION_FACTOR)});
    r.record("record 13", {FI("DRAINED", st.DRAINED), FI("PLUG_OPTION", st.PLUG_OPTION),
                           FI("LONG_PILE", st.LONG_PILE)});

    r.record("record 14", {FI("AREA_ROWS", st.AREA_ROWS), FI("AREA_MODE", st.AREA_MODE)});
    check_count(label, "record 14", "AREA_ROWS", st.AREA_ROWS, 0, MAX_AREA);
    // The rows are read whatever AREA_MODE says.
    for (int k = 1; k <= st.AREA_ROWS; ++k)
        r.record("record 14a row " + num(k),
                 {FR("AREA_DIST(" + num(k) + ")", st.AREA_DIST(k)), FR("AREA_VAL(" + num(k) + ")", st.AREA_VAL(k))});

    r.record("record 15", {FI("CRIT_DEPTH_OPTION", st.CRIT_DEPTH_OPTION), FR("CRIT_DEPTH", st.CRIT_DEPTH)});
}

void SET_LABELS(AnalysisState& st) {
    const bool en = st.NUNIT == 1;  // every other value takes the SI texts
    st.LBL_LEN = en ? "FT." : "M. ";
    st.LBL_DIAM = en ? "IN." : "MM.";
    st.LBL_FORCE = en ? "KIP" : "KN.";
    st.LBL_STRESS = en ? "KSF" : "KPA";
    st.LBL_UWT = en ? "LB/CF" : "KN/CM";
    st.LBL_AREA = en ? "IN2" : "M2 ";
    // LBL_MODULUS is set by COMPLETE_INPUT, for the two known systems only.
}

void READ_CPT_FILE(AnalysisState& st, std::istream& in, const std::string& label) {
    st.CONE_AT_TOPS.clear();
    FreeReader r(in, label);
    r.note_misalignment(&st.READ_NOTES);
    int32_t unused = 0;
    r.record("record 1", {FI("first item (not used)", unused), FI("NCPT", st.NCPT)});
    check_count(label, "record 1", "NCPT", st.NCPT, 0, MAX_CPT);
    // Rows are stored as read; English cone resistances stay in psf.
    for (int k = 1; k <= st.NCPT; ++k)
        r.record("record 1a row " + num(k),
                 {FR("CPT_Z(" + num(k) + ")", st.CPT_Z(k)), FR("CPT_QC(" + num(k) + ")", st.CPT_QC(k))});
    // Rows beyond the count are not read; they are pointed out. What follows
    // the rows is never a reason to stop.
    try {
        int first = 0;
        const int extra = r.value_lines_left(first);
        if (extra > 0)
            st.READ_NOTES.push_back(
                {"record 1", label + ", line " + num(first) + ": the file holds " + num(extra) +
                                 (extra == 1 ? " row" : " rows") + " after the " + num(st.NCPT) +
                                 (st.NCPT == 1 ? " row" : " rows") + " counted by NCPT in record 1; " + (extra == 1 ? "it is" : "they are") +
                                 " not read"});
    } catch (const RunStop&) {
    }
}

}  // namespace torva

namespace torva {

namespace {

std::string real(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.10g", v);
    return b;
}

// Collects the refusals of one input: each one a message naming the file,
// record, item and allowed range.
class Refusals {
public:
    std::vector<RunStop> list;

    void add(const std::string& label, const std::string& record, const std::string& item, const std::string& why) {
        list.push_back(STOP_AT(label, record, item, why));
    }
    // Whether `value` lies in lo .. hi; refused otherwise.
    bool count(const std::string& label, const std::string& record, const std::string& item, int value, int lo,
               int hi) {
        if (value >= lo && value <= hi) return true;
        add(label, record, item,
            "the value " + num(value) + " is outside the allowed range " + num(lo) + " to " + num(hi));
        return false;
    }
    bool code(const std::string& label, const std::string& record, const std::string& item, int value,
              std::initializer_list<int> allowed, const std::string& range) {
        for (int a : allowed)
            if (value == a) return true;
        add(label, record, item, "the value " + num(value) + " is outside the allowed values " + range);
        return false;
    }
    // A real in lo .. hi, both ends included.
    void within(const std::string& label, const std::string& record, const std::string& item, double value,
                double lo, double hi, const std::string& range) {
        if (value >= lo && value <= hi) return;
        add(label, record, item, "the value " + real(value) + " is outside the allowed range: " + range);
    }
};

}  // namespace

std::vector<RunStop> INPUT_REFUSALS(const AnalysisState& st, const std::string& label,
                                        const std::string& cpt_label) {
    Refusals r;
    const std::string r4 = "record 4", r5 = "record 5", r6 = "record 6", r7 = "record 7";
    // Codes.
    r.code(label, r4, "NUNIT", st.NUNIT, {1, 2}, "1 (English) or 2 (SI)");
    // NPRINT below 1 has already been taken as 1.
    r.count(label, r4, "NPRINT", st.NPRINT, 1, MAX_NPRINT);
    r.code(label, r4, "CLOSED_END", st.CLOSED_END, {0, 1}, "0 (open) or 1 (closed)");
    r.count(label, r7, "PILE_TYPE", st.PILE_TYPE, 1, 7);
    const bool lt_known = r.count(label, r7, "LT_METHOD", st.LT_METHOD, 1, 9);
    r.code(label, r7, "CPT_METHODS", st.CPT_METHODS, {0, 1}, "0 or 1");
    r.code(label, r7, "LRFD_SWITCH", st.LRFD_SWITCH, {0, 1}, "0 or 1");
    for (int m = 1; m <= 9; ++m)
        r.code(label, "record 8", "METHOD_ON(" + num(m) + ")", st.METHOD_ON(m), {0, 1}, "0 (off) or 1 (on)");
    // The load-settlement analysis takes the unit values of the method it names:
    // a method that does not run leaves the curve at zero.
    if (lt_known && st.METHOD_ON(st.LT_METHOD) != 1)
        r.add(label, r7, "LT_METHOD",
              "method " + num(st.LT_METHOD) + " is switched off in record 8; name a method whose switch is 1");
    if (lt_known && st.LT_METHOD >= 6 && st.CPT_METHODS != 1)
        r.add(label, r7, "LT_METHOD",
              "method " + num(st.LT_METHOD) + " is a CPT-based method and CPT_METHODS is 0; set CPT_METHODS to 1");
    r.code(label, "record 12", "LOAD_TYPE", st.LOAD_TYPE, {0, 1}, "0 (compression) or 1 (tension)");
    r.count(label, "record 13", "PLUG_OPTION", st.PLUG_OPTION, 0, 2);
    r.count(label, "record 14", "AREA_MODE", st.AREA_MODE, 0, 2147483647);
    r.count(label, "record 15", "CRIT_DEPTH_OPTION", st.CRIT_DEPTH_OPTION, 0, 2);

    // Dimensions. OD is the equivalent diameter of a noncircular pile here.
    const double ft = st.NUNIT == 1 ? 12.0 : 1000.0;  // diameter units per length unit
    if (!(st.OD > 0))
        r.add(label, r5, st.PERIMETER > TOL_1E10 ? "PERIMETER" : "OD",
              "the value " + real(st.OD_INPUT) + " is outside the allowed range: greater than 0");
    if (st.ID < 0 || st.ID >= st.OD)
        r.add(label, r5, "ID",
              "the value " + real(st.ID) + " is outside the allowed range: 0 or more and less than OD " + real(st.OD));
    // Physical bounds of the section, in the units of the file.
    const bool english = st.NUNIT == 1;
    const double most_diameter = english ? MAX_DIAMETER_IN : MAX_DIAMETER_MM;
    const double most_area = english ? MAX_AREA_IN2 : MAX_AREA_M2;
    const std::string diameters = english ? "at most 1000 (in)" : "at most 25400 (mm)";
    const std::string areas = english ? "at most 1000000 (in2)" : "at most 645 (m2)";
    if (st.PERIMETER > TOL_1E10 && st.OD > most_diameter)
        r.add(label, r5, "PERIMETER",
              "the perimeter " + real(st.PERIMETER) + " is outside the allowed range: an equivalent diameter PERIMETER/3.1416 " +
                  diameters);
    else if (st.OD > most_diameter)
        r.add(label, r5, "OD", "the value " + real(st.OD) + " is outside the allowed range: " + diameters);
    const double tip_area = english ? st.TIP_AREA * 144 : st.TIP_AREA;
    if (tip_area > most_area)
        r.add(label, r5, "TIP_AREA", "the value " + real(tip_area) + " is outside the allowed range: " + areas);
    if (st.CROSS_AREA > most_area)
        r.add(label, "record 9", "CROSS_AREA", "the value " + real(st.CROSS_AREA) + " is outside the allowed range: " + areas);
    for (int k = 1; k <= st.AREA_ROWS; ++k)
        if (st.AREA_VAL(k) > most_area)
            r.add(label, "record 14a row " + num(k), "AREA_VAL(" + num(k) + ")",
                  "the value " + real(st.AREA_VAL(k)) + " is outside the allowed range: " + areas);
    // The modulus gives the axial stiffness: the bounds lie far outside every
    // pile material (timber about 1.5E+06 psi, steel 2.9E+07 psi, 2.0E+08 kPa)
    // and keep the movements of the load-settlement analysis finite.
    r.within(label, r5, "EPILE", st.EPILE, MIN_EPILE, MAX_EPILE, "1 to 1E+10 (psi or kPa)");
    if (!(st.PSL >= 0))
        r.add(label, r5, "PSL", "the value " + real(st.PSL) + " is outside the allowed range: 0 or more");
    if (!(st.TL - st.PSL > 0))
        r.add(label, r5, "TL", "the embedded length TL - PSL = " + real(st.TL - st.PSL) +
                                   " is outside the allowed range: greater than 0");
    // Without an enhanced end section the reader has set ENH_ID to ID.
    if (st.ID >= 0 && !(st.ENH_ID >= 0 && st.ENH_ID <= st.ID))
        r.add(label, r6, "ENH_ID",
              "the value " + real(st.ENH_ID) + " is outside the allowed range: 0 to ID " + real(st.ID));
    if (!(std::fabs(st.BATTER_DEG) < 90))
        r.add(label, r6, "BATTER",
              "the value " + real(st.BATTER_DEG) + " degrees is outside the allowed range: above -90 and below 90");
    if (!(st.ZFL >= 0))
        r.add(label, r7, "ZFL", "the value " + real(st.ZFL) + " is outside the allowed range: 0 or more");
    if (st.TAPER_ANGLE > 0) {
        if (!(st.TAPER_ANGLE < 90)) {
            r.add(label, r7, "TAPER_ANGLE",
                  "the value " + real(st.TAPER_ANGLE) + " degrees is outside the allowed range: below 90");
        } else {
            const double tip = st.OD / ft - 2 * st.TL * std::tan(RADIANS_PER_DEGREE * st.TAPER_ANGLE);
            if (!(tip > 0))
                r.add(label, r7, "TAPER_ANGLE",
                      "the value " + real(st.TAPER_ANGLE) + " degrees closes the pile above its tip (diameter " +
                          real(tip * ft) + " at the tip); the allowed range keeps the tip diameter above 0");
        }
    }
    if (st.AREA_MODE >= 2) {
        if (st.AREA_ROWS < 1)
            r.add(label, "record 14", "AREA_ROWS",
                  "the value 0 is outside the allowed range 1 to " + num(MAX_AREA) + " when AREA_MODE is 2 or more");
        for (int k = 1; k <= st.AREA_ROWS; ++k)
            if (!(st.AREA_VAL(k) > 0))
                r.add(label, "record 14a row " + num(k), "AREA_VAL(" + num(k) + ")",
                      "the value " + real(st.AREA_VAL(k)) +
                          " gives the pile no axial stiffness; the allowed range is greater than 0");
    }
    // The tension factor scales the side friction under tension only.
    if (st.LOAD_TYPE == 1 && !(st.TENSION_FACTOR > 0 && st.TENSION_FACTOR <= 1))
        r.add(label, "record 12", "TENSION_FACTOR",
              "the value " + real(st.TENSION_FACTOR) +
                  " is outside the allowed range: greater than 0 and at most 1 under tension");
    if (st.CRIT_DEPTH_OPTION == 2 && !(st.CRIT_DEPTH > 0))
        r.add(label, "record 15", "CRIT_DEPTH",
              "the value " + real(st.CRIT_DEPTH) + " is outside the allowed range: greater than 0 with option 2");

    // Soil data points.
    const double movement_unit = st.NUNIT == 2 ? 1000.0 : 1.0;  // movements held in m, written in mm
    for (int i = 1; i <= st.NSOIL; ++i) {
        // Names are formed only for a refusal: most inputs have none.
        auto a = [i] { return "record 10a of soil point " + num(i); };
        auto b = [i] { return "record 10b of soil point " + num(i); };
        auto ix = [i](int k) { return "SOIL(" + num(i) + ", " + num(k) + ")"; };
        const double type = st.SOIL(i, 1);
        if (type != 1.0 && type != 2.0 && type != 3.0)
            r.add(label, a(), ix(1),
                  "the value " + real(type) + " is outside the allowed values 1 (sand), 2 (clay) or 3 (silt)");
        if (i > 1 && st.SOIL_Z(i) < st.SOIL_Z(i - 1))
            r.add(label, a(), "SOIL_Z(" + num(i) + ")",
                  "the depth " + real(st.SOIL_Z(i)) + " is above the depth " + real(st.SOIL_Z(i - 1)) +
                      " of the point before; the allowed range is that depth or deeper");
        if (st.SOIL(i, 3) < 0)
            r.add(label, a(), ix(3),
                  "the unit weight " + real(st.SOIL(i, 3)) + " is outside the allowed range: 0 or more");
        // Columns as read: 8 strength, 9 remolded strength (blow count of sand,
        // moved to column 10), 12 cone resistance (English: read back from the raw copy).
        const double strength = st.SOIL(i, 8) * (st.NUNIT == 1 ? 1000 : 1);
        const double col9 = type == 1.0 ? st.SOIL(i, 10) : st.SOIL(i, 9) * (st.NUNIT == 1 ? 1000 : 1);
        if (strength < 0)
            r.add(label, b(), ix(8), "the strength " + real(strength) + " is outside the allowed range: 0 or more");
        if (col9 < 0)
            r.add(label, b(), ix(9),
                  std::string(type == 1.0 ? "the blow count " : "the strength ") + real(col9) +
                      " is outside the allowed range: 0 or more");
        if (st.SOIL_QC_RAW(i) < 0)
            r.add(label, b(), ix(12),
                  "the cone resistance " + real(st.SOIL_QC_RAW(i)) + " is outside the allowed range: 0 or more");
        // Resistance factors scale a resistance down, never up or below nothing.
        auto within = [&](int k, double v, double lo, double hi, const char* range) {
            if (!(v >= lo && v <= hi)) r.within(label, b(), ix(k), v, lo, hi, range);
        };
        within(15, st.SOIL(i, 15), 0, 1, "0 to 1");
        within(16, st.SOIL(i, 16), 0, 1, "0 to 1");
        // t-z parameters: movements (in / mm) of at most 100 in, 2540 mm, and a
        // residual ratio of at most twice the peak.
        const double most = st.NUNIT == 2 ? 2540.0 : 100.0;
        const char* movements = st.NUNIT == 2 ? "0 to 2540 (mm)" : "0 to 100 (in)";
        within(17, st.SOIL(i, 17) * movement_unit, 0, most, movements);
        within(18, st.SOIL(i, 18) * movement_unit, 0, most, movements);
        within(19, st.SOIL(i, 19), 0, 2, "0 to 2");
    }
    // The first segment interpolates between the first two points: at the same
    // depth below the ground (or within half an increment, where they are
    // joined) they leave nothing to interpolate between.
    if (st.NSOIL >= 2 && st.SOIL_Z(2) - st.SOIL_Z(1) < st.DZ / 2 && st.SOIL_Z(1) > TOL_1E6)
        r.add(label, "record 10a of soil point 2", "SOIL_Z(2)",
              "the first two points lie at the same depth " + real(st.SOIL_Z(1)) +
                  " below the ground; the allowed range is a first point at depth 0 or two different depths");

    // Cone data.
    for (int k = 1; k <= st.NCPT; ++k) {
        auto rec = [k] { return "record 1a row " + num(k); };
        if (k > 1 && st.CPT_Z(k) < st.CPT_Z(k - 1))
            r.add(cpt_label, rec(), "CPT_Z(" + num(k) + ")",
                  "the depth " + real(st.CPT_Z(k)) + " is above the depth " + real(st.CPT_Z(k - 1)) +
                      " of the row before; the allowed range is that depth or deeper");
        if (st.CPT_QC(k) < 0)
            r.add(cpt_label, rec(), "CPT_QC(" + num(k) + ")",
                  "the cone resistance " + real(st.CPT_QC(k)) + " is outside the allowed range: 0 or more");
    }
    return r.list;
}

void CHECK_INPUT(const AnalysisState& st, const std::string& label, const std::string& cpt_label) {
    const std::vector<RunStop> refusals = INPUT_REFUSALS(st, label, cpt_label);
    if (!refusals.empty()) throw refusals.front();
}

}  // namespace torva
