// Reading of the input data file and the CPT data file, with the few
// conversions and completions made on reading.
#include "model/input.h"

#include <string>

#include "model/freeformat.h"

namespace torva {

namespace {

std::string num(int i) { return std::to_string(i); }

// Stops the run on a count or value the analysis cannot take.
[[noreturn]] void bad_item(const std::string& label, const std::string& record, const std::string& item,
                           const std::string& why) {
    throw RunStop{label + ", " + record + ", item " + item + ": " + why};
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
    // Sand: column 9 holds the blow count in the file; it is kept in column 10.
    if (st.SOIL(i, 1) == 1.0) {
        st.SOIL(i, 10) = st.SOIL(i, 9);
        st.SOIL(i, 9) = 0.0;
    }
    st.SOIL_PI_RAW(i) = st.SOIL(i, 11);
    st.SOIL_QC_RAW(i) = st.SOIL(i, 12);
    // Water table at the first point with a buoyant unit weight.
    if (st.WATER_TABLE >= 99999) {
        if ((st.NUNIT == 1 && st.SOIL(i, 3) < 75) || (st.NUNIT == 2 && st.SOIL(i, 3) < 12))
            st.WATER_TABLE = st.SOIL_Z(i);
    }
    if (st.NUNIT == 1) {
        // psf to ksf; columns 11 and 12 carry the user unit values (ksf) until
        // the plasticity index and cone resistance are put back for the CPT methods.
        for (int k = 6; k <= 9; ++k) st.SOIL(i, k) = st.SOIL(i, k) / 1000;
        st.SOIL(i, 11) = st.SOIL(i, 13) / 1000;
        st.SOIL(i, 12) = st.SOIL(i, 14) / 1000;
    } else if (st.NUNIT == 2) {
        // movements given in mm, held in m
        st.SOIL(i, 17) = st.SOIL(i, 17) / 1000;
        st.SOIL(i, 18) = st.SOIL(i, 18) / 1000;
    }
    // A zero limit means no limit.
    if (st.SOIL(i, 6) < 1e-10f) {
        st.FMAX_SET(i) = 1;
        st.SOIL(i, 6) = 9999999;
    }
    if (st.SOIL(i, 7) < 1e-10f) {
        st.QMAX_SET(i) = 1;
        st.SOIL(i, 7) = 9999999;
    }
}

}  // namespace

void READ_INPUT_FILE(AnalysisState& st, std::istream& in, const std::string& label) {
    FreeReader r(in, label);
    st.TITLE = r.text_line("record 1");
    st.DESIGNER = r.text_line("record 2");
    st.JOB_NUMBER = r.text_line("record 3");

    r.record("record 4", {FI("NUNIT", st.NUNIT), FI("NPRINT", st.NPRINT), FI("NSOIL", st.NSOIL),
                          FI("CLOSED_END", st.CLOSED_END)});
    // An output interval below 1 would print no rows; it is taken as every point.
    if (st.NPRINT < 1) st.NPRINT = 1;
    check_count(label, "record 4", "NSOIL", st.NSOIL, 2, MAX_SOIL);

    r.record("record 5", {FR("PERIMETER", st.PERIMETER), FR("TIP_AREA", st.TIP_AREA), FR("OD", st.OD),
                          FR("ID", st.ID), FR("EPILE", st.EPILE), FR("TL", st.TL), FR("PSL", st.PSL)});
    st.L_EMB = st.TL;  // the embedded length is formed when the pile data are echoed
    st.OD_INPUT = st.OD;  // the echo shows the diameter as given
    if (st.NUNIT == 1) st.TIP_AREA = st.TIP_AREA / 144;  // in2 to ft2
    if (st.PERIMETER > 1e-10f) {                           // noncircular pile
        st.OD = st.PERIMETER / 3.1416f;
        st.ID = 0.0;
    }

    r.record("record 6", {FR("ENH_LEN", st.ENH_LEN), FR("ENH_ID", st.ENH_ID), FR("BATTER", st.BATTER)});
    if (st.ENH_LEN < 1e-5f) {  // no enhanced end section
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
    // LBL_MODULUS is set by the input echo, for the two known systems only.
}

void READ_CPT_FILE(AnalysisState& st, std::istream& in, const std::string& label) {
    FreeReader r(in, label);
    int32_t unused = 0;
    r.record("record 1", {FI("first item (not used)", unused), FI("NCPT", st.NCPT)});
    check_count(label, "record 1", "NCPT", st.NCPT, 0, MAX_CPT);
    // Rows are stored as read; English cone resistances stay in psf.
    for (int k = 1; k <= st.NCPT; ++k)
        r.record("record 1a row " + num(k),
                 {FR("CPT_Z(" + num(k) + ")", st.CPT_Z(k)), FR("CPT_QC(" + num(k) + ")", st.CPT_QC(k))});
}

}  // namespace torva
