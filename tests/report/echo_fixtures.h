// Analysis states as the input reader leaves them for the reference analyses,
// built by hand so that the input echo can be checked on its own.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/state.h"

namespace torva_test {

// Stored value of a maximum entered as zero; put_soil compares fmax and qmax to it exactly to set
// the flags.
constexpr double NO_LIMIT = 9999999.0;

// One soil data point in stored form: stresses in ksf (English) or kPa (SI),
// sand blow count in column 10; a maximum of NO_LIMIT was given as zero.
struct StoredSoil {
    double z, type, klat, gamma, phi, nq, fmax, qmax, su, sur, c10, pi_raw, qc_raw, user_f, user_q, lrfd_f, lrfd_q;
};

// Writes the rows into the 1-based soil arrays, one index per row, in the order given; an empty
// list sets NSOIL to 0 and touches nothing else.
inline void put_soil(torva::AnalysisState& st, const std::vector<StoredSoil>& rows) {
    st.NSOIL = static_cast<int>(rows.size());
    for (int i = 1; i <= st.NSOIL; ++i) {
        const StoredSoil& r = rows[i - 1];
        // Columns 1 to 16 take the fields from type to lrfd_q in declaration order, which puts c10
        // in column 10; columns 17 to 19 are always zeroed.
        const double cols[19] = {r.type, r.klat, r.gamma,  r.phi,    r.nq,     r.fmax, r.qmax, r.su, r.sur, r.c10,
                                 r.pi_raw, r.qc_raw, r.user_f, r.user_q, r.lrfd_f, r.lrfd_q, 0.0,    0.0,  0.0};
        st.SOIL_Z(i) = r.z;
        for (int k = 1; k <= 19; ++k) st.SOIL(i, k) = cols[k - 1];
        // The raw PI and cone values also go to their own arrays, besides columns 11 and 12.
        st.SOIL_PI_RAW(i) = r.pi_raw;
        st.SOIL_QC_RAW(i) = r.qc_raw;
        // The flag is 1 exactly when the stored maximum equals NO_LIMIT, so a finite maximum such
        // as 2.0 leaves it 0.
        st.FMAX_SET(i) = r.fmax == NO_LIMIT ? 1 : 0;
        st.QMAX_SET(i) = r.qmax == NO_LIMIT ? 1 : 0;
    }
}

inline void english_labels(torva::AnalysisState& st) {
    st.LBL_LEN = "FT.";
    st.LBL_DIAM = "IN.";
    st.LBL_FORCE = "KIP";
    st.LBL_STRESS = "KSF";
    st.LBL_UWT = "LB/CF";
    st.LBL_AREA = "IN2";
}

// Each label has the same length in both unit sets, three characters or five for unit weight, so
// the SI names are padded with a trailing space.
inline void si_labels(torva::AnalysisState& st) {
    st.LBL_LEN = "M. ";
    st.LBL_DIAM = "MM.";
    st.LBL_FORCE = "KN.";
    st.LBL_STRESS = "KPA";
    st.LBL_UWT = "KN/CM";
    st.LBL_AREA = "M2 ";
}

// Sets METHOD_ON from index 1 in list order; switches past the end of the list keep whatever they
// held.
inline void set_switches(torva::AnalysisState& st, std::initializer_list<int> on) {
    int s = 1;
    for (int v : on) st.METHOD_ON(s++) = v;
}

// Pile data common to a circular pile without enhanced end section.
inline void put_pile(torva::AnalysisState& st, int type, double od, double id, double tl, double psl, double dz) {
    st.PILE_TYPE = type;
    st.OD = st.OD_INPUT = od;
    st.ID = id;
    st.TL = tl;
    st.PSL = psl;
    st.DZ = dz;
    // The enhanced section ends just short of the pile length, e.g. just under 80 for TL 80; the
    // offset is a float literal, so it is close to but not exactly 1e-7.
    st.ENH_LEN = tl - 0.0000001f;  // no enhanced end section given
    st.ENH_ID = id;
}

// Open steel pipe, 24 in OD, in layered sand and clay (pipe_open_layered_en).
inline void open_pipe_layered(torva::AnalysisState& st) {
    st.TITLE = "STEEL PIPE PILE 24 IN OD, OPEN-ENDED, LAYERED SAND AND CLAY";
    st.DESIGNER = "DESIGN OFFICE";
    st.JOB_NUMBER = "2024-017";
    st.NUNIT = 1;
    st.NPRINT = 3;
    english_labels(st);
    put_pile(st, 1, 24.0, 23.0, 80.0, 0.0, 0.5);
    st.EPILE = 29000000.0;
    st.LT_METHOD = 4;
    // Only the first four of the nine switches are on.
    set_switches(st, {1, 1, 1, 1, 0, 0, 0, 0, 0});
    st.PROFILE_DEPTH = 100.0;
    // Each layer is given by a row at its top and one at its bottom, so boundary depths such as
    // 8.0 and 20.0 appear twice, with the values of the layer above and then below.
    put_soil(st, {
                     {0.0, 1, 0.8, 115.0, 30.0, 20.0, NO_LIMIT, NO_LIMIT, 0, 0, 10.0, 0, 0, 0, 0, 1, 1},
                     {8.0, 1, 0.8, 115.0, 30.0, 20.0, NO_LIMIT, NO_LIMIT, 0, 0, 10.0, 0, 0, 0, 0, 1, 1},
                     {8.0, 1, 0.8, 57.6, 31.0, 20.0, NO_LIMIT, NO_LIMIT, 0, 0, 12.0, 0, 0, 0, 0, 1, 1},
                     {20.0, 1, 0.8, 57.6, 32.0, 20.0, NO_LIMIT, NO_LIMIT, 0, 0, 15.0, 0, 0, 0, 0, 1, 1},
                     {20.0, 2, 1.0, 50.0, 0, 0, NO_LIMIT, NO_LIMIT, 0.8, 0.4, 2.0, 30, 0, 0, 0, 1, 1},
                     {45.0, 2, 1.0, 50.0, 0, 0, NO_LIMIT, NO_LIMIT, 1.3, 0.65, 1.5, 30, 0, 0, 0, 1, 1},
                     {45.0, 1, 0.8, 62.0, 34.0, 40.0, 2.0, 100.0, 0, 0, 25.0, 0, 0, 0, 0, 1, 1},
                     {70.0, 1, 0.8, 62.0, 36.0, 40.0, 2.0, 100.0, 0, 0, 35.0, 0, 0, 0, 0, 1, 1},
                     {70.0, 2, 1.0, 55.0, 22.0, 0, NO_LIMIT, NO_LIMIT, 2.0, 1.0, 3.0, 25, 0, 0, 0, 1, 1},
                     {100.0, 2, 1.0, 55.0, 22.0, 0, NO_LIMIT, NO_LIMIT, 2.6, 1.3, 2.5, 25, 0, 0, 0, 1, 1},
                 });
}

// Battered pipe pile with stickup under tension (pipe_batter_tension_api_en).
inline void batter_pipe_tension(torva::AnalysisState& st) {
    st.TITLE = "BATTERED PIPE PILE 1H:4V UNDER UPLIFT - API RP-2A";
    st.DESIGNER = "DESIGN OFFICE";
    st.JOB_NUMBER = "WO 3390-12";
    st.NUNIT = 1;
    st.NPRINT = 5;
    english_labels(st);
    put_pile(st, 1, 18.0, 17.0, 70.0, 5.0, 0.5);
    st.EPILE = 29000000.0;
    // 1H:4V is atan(1/4), about 14.04 degrees from vertical.
    st.BATTER_DEG = 14.04;
    st.LT_METHOD = 4;
    // Only switches 2 and 4 are on.
    set_switches(st, {0, 1, 0, 1, 0, 0, 0, 0, 0});
    st.PROFILE_DEPTH = 90.0;
    // The steel ring of the pipe: pi/4 * (18^2 - 17^2) = pi/4 * 35, about 27.49 in2.
    st.CROSS_AREA = 27.49;
    st.AREA_MODE = 1;
    st.LOAD_TYPE = 1;
    st.TENSION_FACTOR = 0.8;
    put_soil(st, {
                     {0.0, 2, 1.0, 115.0, 0, 0, NO_LIMIT, NO_LIMIT, 1.2, 0.6, 4.0, 30, 0, 0, 0, 1, 1},
                     {10.0, 2, 1.0, 115.0, 0, 0, NO_LIMIT, NO_LIMIT, 1.0, 0.5, 3.5, 30, 0, 0, 0, 1, 1},
                     {10.0, 2, 1.0, 52.0, 0, 0, NO_LIMIT, NO_LIMIT, 0.8, 0.4, 1.8, 28, 0, 0, 0, 1, 1},
                     {30.0, 2, 1.0, 52.0, 0, 0, NO_LIMIT, NO_LIMIT, 1.4, 0.7, 1.5, 28, 0, 0, 0, 1, 1},
                     {30.0, 1, 0.8, 62.0, 33.0, 20.0, 1.7, 60.0, 0, 0, 25.0, 0, 0, 0, 0, 1, 1},
                     {55.0, 1, 0.8, 62.0, 33.0, 20.0, 1.7, 60.0, 0, 0, 30.0, 0, 0, 0, 0, 1, 1},
                     {55.0, 1, 0.8, 65.0, 35.0, 40.0, 2.0, 100.0, 0, 0, 35.0, 0, 0, 0, 0, 1, 1},
                     {90.0, 1, 0.8, 65.0, 36.0, 40.0, 2.0, 100.0, 0, 0, 45.0, 0, 0, 0, 0, 1, 1},
                 });
}

// Square precast concrete pile in clay, SI units (concrete_square_clay_si).
inline void concrete_square_si(torva::AnalysisState& st) {
    st.TITLE = "PRECAST CONCRETE PILE 400 MM SQUARE IN SOFT TO STIFF CLAY";
    st.DESIGNER = "DESIGN OFFICE";
    st.JOB_NUMBER = "P/2024/07";
    // 2 selects the SI labels set below, where the other fixtures use 1 with the English ones.
    st.NUNIT = 2;
    st.NPRINT = 5;
    st.CLOSED_END = 1;
    si_labels(st);
    put_pile(st, 3, 400.0, 0.0, 18.0, 0.0, 0.25);
    // The perimeter of a 400 mm square, 4 * 400.
    st.PERIMETER = 1600.0;
    // 1600 / 3.1416 is about 509.3 mm, the diameter of a circle with that perimeter; it replaces
    // the 400 that put_pile stored in OD, while OD_INPUT keeps 400.
    st.OD = st.PERIMETER / 3.1416f;  // the reader's equivalent diameter
    // 0.4 m * 0.4 m, in the square metres of the SI area label.
    st.TIP_AREA = 0.16;
    st.EPILE = 30000000.0;
    st.LT_METHOD = 2;
    set_switches(st, {1, 1, 1, 1, 0, 0, 0, 0, 0});
    st.PROFILE_DEPTH = 26.0;
    put_soil(st, {
                     {0.0, 2, 1.0, 18.5, 0, 0, NO_LIMIT, NO_LIMIT, 60, 30, 6.0, 35, 0, 0, 0, 1, 1},
                     {2.0, 2, 1.0, 18.5, 0, 0, NO_LIMIT, NO_LIMIT, 45, 22, 4.0, 35, 0, 0, 0, 1, 1},
                     {2.0, 2, 1.0, 7.5, 0, 0, NO_LIMIT, NO_LIMIT, 18, 8, 1.5, 40, 0, 0, 0, 1, 1},
                     {9.0, 2, 1.0, 7.5, 0, 0, NO_LIMIT, NO_LIMIT, 32, 14, 1.2, 40, 0, 0, 0, 1, 1},
                     {9.0, 2, 1.0, 8.5, 0, 0, NO_LIMIT, NO_LIMIT, 40, 18, 1.4, 30, 0, 0, 0, 1, 1},
                     {16.0, 2, 1.0, 8.5, 0, 0, NO_LIMIT, NO_LIMIT, 70, 30, 1.3, 30, 0, 0, 0, 1, 1},
                     {16.0, 2, 1.0, 9.5, 0, 0, NO_LIMIT, NO_LIMIT, 110, 55, 2.5, 20, 0, 0, 0, 1, 1},
                     {26.0, 2, 1.0, 9.5, 0, 0, NO_LIMIT, NO_LIMIT, 150, 75, 2.0, 20, 0, 0, 0, 1, 1},
                 });
}

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Drops a carriage return before the newline, so CRLF and LF files give the same lines; a
        // last line without a newline is still kept, and empty text gives no lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Lines first..last (1-based, inclusive) of a reference report.
inline std::vector<std::string> golden_lines(const std::string& folder, int first, int last) {
    // A missing file leaves a failed stream that reads as no text, so the size check below returns
    // an empty vector.
    std::ifstream f(std::filesystem::path(TORVA_GOLDEN_DIR) / folder / "job.out");
    std::vector<std::string> all = split_lines(std::string(std::istreambuf_iterator<char>(f), {}));
    // Fewer than last lines gives an empty vector rather than a partial range; first must be from
    // 1 to last + 1. For first 3 and last 5 the result is all[2] through all[4].
    if (static_cast<int>(all.size()) < last) return {};
    return std::vector<std::string>(all.begin() + (first - 1), all.begin() + last);
}

}  // namespace torva_test
