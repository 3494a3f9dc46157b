// Depth checks, snapping of the soil data to the increment, segment count
// and preparation of the soil profile into equal segments.
#include "model/profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "model/constants.h"
#include "model/grid.h"
#include "model/output.h"
#include "model/warnings.h"

namespace torva {

namespace {

// Depth of the pile tip plus two diameters (vertical; ft or m).
double tip_depth_plus_two_diameters(const AnalysisState& st) {
    const double c = std::cos(st.BATTER_DEG * PI_7 / 180);
    if (st.NUNIT == 1) return (st.TL - st.PSL) * c + 2 * st.OD / 12;
    if (st.NUNIT == 2) return (st.TL - st.PSL) * c + 2 * st.OD / 1000;
    return 0.0;
}

// Piecewise linear curve through (x, y) points, holding the end values outside.
template <std::size_t K>
double curve(const double (&x)[K], const double (&y)[K], double n) {
    return LOOKUP_FORWARD(x, y, static_cast<int>(K), n);
}

// Friction angle against blow count at 0, 20 and 40 psi.
constexpr double N0[] = {0, 2, 4, 6, 10, 15, 20};
constexpr double PHI0[] = {0, 32, 34, 36, 38, 42, 45};
constexpr double N20[] = {6, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55};
constexpr double PHI20[] = {30, 32, 34, 36, 37, 39, 40, 41, 42, 44, 45};
constexpr double N40[] = {10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90};
constexpr double PHI40[] = {31, 32, 34, 35, 36, 36, 37, 38, 39, 39, 40, 41, 42, 42, 43, 44, 44};
// Upper (0 psi) and lower (40 psi) limits of the friction angle.
constexpr double NCAP[] = {3, 4, 10, 30, 60};
constexpr double CAP0[] = {30, 32, 35, 40, 43};
constexpr double CAP40[] = {25, 27, 30, 35, 38};

// Critical depth of a sand segment from its friction angle: 10, 15 or 20 diameters.
double density_critical_depth(const AnalysisState& st, int j) {
    const double units = st.NUNIT < 2 ? 12.0 : 1000.0;
    if (st.PHI(j) < 33) return 10 * st.OD / units;
    if (st.PHI(j) < 36) return 15 * st.OD / units;
    return 20 * st.OD / units;
}

// A depth for a stop message, in full whatever its size (a report field
// would show asterisks).
std::string depth_in_full(double z, const std::string& unit) {
    char b[400];
    std::snprintf(b, sizeof b, "%.2f", z);
    return std::string(b) + " " + rtrim(unit);
}

}  // namespace

void DEPTH_CHECKS(AnalysisState& st) {
    const double d = tip_depth_plus_two_diameters(st);
    if (d > st.SOIL_Z(st.NSOIL)) {
        WRITE_CONSOLE(st,
                      "/, /, /, 10X, \"COMPUTATION DOES NOT PROCEED BECAUSE NO SOIL\", \" INFORMATION\", /, 10X, "
                      "\"WAS PROVIDED AT THE DEPTH \", F10.2, 1X, A3, /, 10X, "
                      "\"PLEASE NOTE THAT SOIL SHOULD EXTEND AT LEAST THE \", /, 10X, "
                      "\" PILE LENGTH PLUS TWO PILE DIAMETERS\"",
                      {d, st.LBL_LEN});
        // The run goes on: the deepest data point holds below it.
        RUN_WARNING(st,
                    "no soil information was provided at the depth of the embedded length plus two pile diameters; "
                    "the soil data should extend at least that deep",
                    0, d);
    }
    if (d > st.PROFILE_DEPTH) {
        WRITE_REPORT(st,
                     "/, /, 10X, \"COMPUTATION DOES NOT PROCEED BECAUSE THE \", \"DEEPEST SOIL PROFILE \", F7.2, "
                     "1X, A3, /, 10X, \"IS LESS THAN PILE \", "
                     "\"EMBEDDED LENGTH PLUS TWO TIMES THE PILE DIAMETER \", F10.2, 1X, A3",
                     {st.PROFILE_DEPTH, st.LBL_LEN, d, st.LBL_LEN});
        auto depth = [&](double z) { return depth_in_full(z, st.LBL_LEN); };
        throw STOP_AT("input data file " + st.INPUT_FILE, "record 9", "PROFILE_DEPTH",
                      "the value " + depth(st.PROFILE_DEPTH) + " is less than the embedded length plus two pile diameters " +
                          depth(d) + "; computation does not proceed",
                      true);
    }
}

void SEGMENT_COUNT(AnalysisState& st) {
    // Snap the soil data depths to the increment: a point closer than half an
    // increment joins the point above (a step change), one closer than a full
    // increment is moved to one increment below it.
    for (int i = 1; i <= st.NSOIL - 1; ++i) {
        const double g = st.SOIL_Z(i + 1) - st.SOIL_Z(i);
        if (g < st.DZ / 2) {
            st.SOIL_Z(i + 1) = st.SOIL_Z(i);
        } else if (g < st.DZ) {
            st.SOIL_Z(i + 1) = st.SOIL_Z(i) + st.DZ;
        }
    }

    // Counts far beyond the limits are held at the largest integer, so that
    // they are refused below instead of wrapping round.
    auto count = [](double ratio) {
        if (!(ratio < 2147483647.0)) return 2147483647;
        if (!(ratio > -2147483647.0)) return -2147483647;
        return static_cast<int>(ratio);
    };
    st.NSEG = count(GRID_RATIO(st, st.PROFILE_DEPTH));
    if (st.NSEG > MAX_SEG) {
        static constexpr const char* msg =
            "/, /, 1X, \"YOUR NUMBERS OF SEGMENT \", I4, \" IS LARGER THAN\", /, 1X, "
            "\"DEFAULT VALUE 500. YOU MIGHT WANT TO CHANGE THE LENGTH OF \", /, 1X, "
            "\"SEGMENT OR CONSULT KELDAR, INC. FOR CHANGING THE DEFAULT VALUE\"";
        WRITE_CONSOLE(st, msg, {st.NSEG});
        WRITE_REPORT(st, msg, {st.NSEG});
        // The report's field holds four digits; stderr gives the count in full.
        throw STOP_AT("input data file " + st.INPUT_FILE, "record 7", "DZ",
                      "the profile depth PROFILE_DEPTH / DZ gives " + std::to_string(st.NSEG) + " segments; at most " +
                          std::to_string(MAX_SEG) + " are allowed",
                      true);
    }

    // The per-point result arrays hold 500 output points; a battered pile
    // longer than its vertical profile can need more.
    const int increments = count(GRID_RATIO(st, st.L_EMB));
    if (increments < 0)
        throw STOP_AT("input data file " + st.INPUT_FILE, "record 5", "TL",
                      "the embedded length TL - PSL must be greater than 0");
    if (st.NSEG < 1)
        throw STOP_AT("input data file " + st.INPUT_FILE, "record 7", "DZ",
                      "the increment is larger than the profile depth PROFILE_DEPTH; the allowed range is greater "
                      "than 0 and at most the profile depth");
    if (increments >= MAX_OUT)
        throw RunStop{"the pile needs " + std::to_string(static_cast<long long>(increments) + 1) +
                      " output points; at most " + std::to_string(MAX_OUT) + " are allowed"};

    st.DZV = st.DZ * std::cos(st.BATTER);

    // The segment walk needs a soil data point below the top of every segment.
    double ztop = 0.0;
    for (int j = 2; j <= st.NSEG; ++j) ztop = ztop + st.DZV;
    if (st.NSEG >= 1 && st.SOIL_Z(st.NSOIL) - ztop <= TOL_1E6) {
        auto depth = [&](double z) { return depth_in_full(z, st.LBL_LEN); };
        // Named at the profile depth: the one value that sets how deep the soil must reach.
        throw STOP_AT("input data file " + st.INPUT_FILE, "record 9", "PROFILE_DEPTH",
                      "the soil data points end at " + depth(st.SOIL_Z(st.NSOIL)) + " above the profile depth " +
                          depth(st.PROFILE_DEPTH) + "; the last point must lie below the top of the last segment at " +
                          depth(ztop));
    }
}

void PHI_FROM_N(AnalysisState& st, double N, double s, double& result) {
    const double l0 = curve(NCAP, CAP0, N);
    const double l40 = curve(NCAP, CAP40, N);
    double cap;
    if (s <= 0) {
        cap = l0;
    } else if (s < 40) {
        cap = l0 + (l40 - l0) * s / 40;
    } else {
        cap = l40;
    }

    bool defined = true;
    double phi = 0.0;
    if (s <= 20 && N < 6) {
        const double p0 = curve(N0, PHI0, N);
        phi = p0 + (30 - p0) * s / 20;
    } else if (s <= 20 && N < 20) {
        const double p0 = curve(N0, PHI0, N);
        phi = p0 - (p0 - curve(N20, PHI20, N)) * s / 20;
    } else if (s <= 20 && N < 55) {
        const double p20 = curve(N20, PHI20, N);
        phi = p20 + (45 - p20) * (20 - s) / 20;
    } else if (s <= 20 && N == 55) {
        phi = 45 + 6 * (20 - s) / 20;
    } else if (s < 40 && N > 55 && N < 90) {
        const double p40 = curve(N40, PHI40, N);
        phi = p40 + (45 - p40) * (40 - s) / 20;
    } else if (s <= 20) {  // N >= 90
        phi = 50;
    } else if (s < 40 && N <= 6) {
        phi = 30;
    } else if (s < 40 && N < 10) {
        phi = 30 + 0.5f * (N - 6);
    } else if (s < 40 && N <= 55) {
        const double p20 = curve(N20, PHI20, N);
        phi = p20 - (p20 - curve(N40, PHI40, N)) * (s - 20) / 20;
    } else if (s < 40 && N > 90) {
        phi = 50;
    } else if (s >= 40 && N > 10 && N < 90) {
        phi = curve(N40, PHI40, N);
    } else {
        // No curve value (s >= 40 psi with N <= 10 or N >= 90, or N = 90 between
        // 20 and 40 psi): the previous result, capped; the cap alone when no
        // angle has been produced yet in this run.
        defined = false;
    }

    if (defined) {
        result = std::min(phi, cap);
    } else if (st.PHI_LAST_SET) {
        result = std::min(result, cap);
    } else {
        result = cap;
    }
    st.PHI_LAST = result;
    st.PHI_LAST_SET = 1;
}

void PREPARE_PROFILE(AnalysisState& st) {
    // Segments and properties interpolated to each segment's middle depth.
    int v = 1;
    for (int j = 1; j <= st.NSEG; ++j) {
        st.ZTOP(j) = j == 1 ? 0.0 : st.ZBOT(j - 1);
        while (st.SOIL_Z(v + 1) - st.ZTOP(j) <= TOL_1E6) v = v + 1;
        st.ZBOT(j) = st.ZTOP(j) + st.DZV;
        st.STYPE(j) = st.SOIL(v, COL_TYPE);
        const double t = (st.ZTOP(j) + st.DZV / 2 - st.SOIL_Z(v)) / (st.SOIL_Z(v + 1) - st.SOIL_Z(v));
        auto p = [&](int k) { return st.SOIL(v, k) + t * (st.SOIL(v + 1, k) - st.SOIL(v, k)); };
        st.KLAT(j) = p(COL_K);
        st.GAMMA(j) = p(COL_UNIT_WEIGHT);
        st.PHI(j) = p(COL_FRICTION_ANGLE);
        st.NQ(j) = p(COL_NQ);
        st.FMAX(j) = p(COL_MAX_SIDE);
        st.QMAX(j) = p(COL_MAX_BEARING);
        st.SU(j) = p(COL_UNDRAINED);
        st.SUR(j) = p(COL_REMOLDED);
        st.NBLOW(j) = p(COL_YIELD_RATIO);
        st.PI(j) = p(COL_PLASTICITY);
        st.QC(j) = p(COL_CONE);
        st.USER_F(j) = p(COL_USER_SIDE);
        st.USER_Q(j) = p(COL_USER_BEARING);
        st.LRFD_F(j) = p(COL_LRFD_SIDE);
        st.LRFD_Q(j) = p(COL_LRFD_TIP);
        st.TZ_PARM17(j) = p(COL_ADHESION_CHART);
        st.TZ_P17B(j) = p(COL_ADHESION_CHART);
        // User unit values: reduced by the tension factor under tension only,
        // in every unit system; English values then go from psf to ksf,
        // evaluated left to right as (x*TF)/1000.
        if (st.LOAD_TYPE == 1) {
            st.USER_F(j) = st.USER_F(j) * st.TENSION_FACTOR;
            st.USER_Q(j) = st.USER_Q(j) * st.TENSION_FACTOR;
        }
        if (st.NUNIT == 1) {
            st.USER_F(j) = st.USER_F(j) / 1000;
            st.USER_Q(j) = st.USER_Q(j) / 1000;
        }
    }

    st.NOUT = OUTPUT_POINTS(st);
    if (st.CRIT_DEPTH_OPTION == 1) st.CRIT_DEPTH = 0.0;

    // Effective vertical stresses, friction angles from blow counts, default
    // undrained strengths and the critical depth by stress, top down.
    st.SIGV(1, 1) = 0.0;
    for (int j = 1; j <= st.NSEG; ++j) {
        if (st.NUNIT < 2) {
            st.SIGV(2, j) = st.SIGV(1, j) + (st.ZBOT(j) - st.ZTOP(j)) * st.GAMMA(j) / 1000;
        } else {
            st.SIGV(2, j) = st.SIGV(1, j) + (st.ZBOT(j) - st.ZTOP(j)) * st.GAMMA(j);
        }
        if (j < st.NSEG) st.SIGV(1, j + 1) = st.SIGV(2, j);
        const double s = st.NUNIT < 2 ? st.SIGV(2, j) * 1000 / 144 : st.SIGV(2, j) / KPA_PER_PSI;

        if (st.PHI(j) < TOL_1E10) {
            if (st.NBLOW(j) > 0) {
                PHI_FROM_N(st, st.NBLOW(j), s, st.PHI_LAST);
                st.PHI(j) = st.PHI_LAST;
            } else {
                // No angle and no blow count: the angle most recently derived
                // in this run, 0 before any has been derived.
                st.PHI(j) = st.PHI_LAST_SET ? st.PHI_LAST : 0.0;
            }
        }
        if (st.SU(j) < TOL_1E10) {
            // English cone resistance is held in psf when the CPT-based methods
            // are on, while strengths are in ksf.
            if (st.NUNIT == 1 && st.CPT_METHODS >= 1)
                st.SU(j) = (st.QC(j) / 15) / 1000;
            else
                st.SU(j) = st.QC(j) / 15;
        }
        if (j >= 2 && st.CRIT_DEPTH_OPTION == 1 && st.CRIT_DEPTH < 0.00001f) {
            const bool past = st.NUNIT < 2 ? st.SIGV(2, j) > 3.5f : st.SIGV(2, j) > 167.58f;
            if (past) st.CRIT_DEPTH = st.ZBOT(j);
        }
    }

    // Critical depth by density: before the first sand segment the deepest
    // sand segment's value holds (0 without sand).
    double zc_density = 0.0;
    for (int j = 1; j <= st.NSEG; ++j)
        if (st.STYPE(j) < 1.5f) zc_density = density_critical_depth(st, j);

    // Effective stress held constant below the critical depth.
    st.SIGV_CRIT(1, 1) = 0.0;
    st.SIGV_CRIT(2, 1) = st.SIGV(2, 1);
    for (int j = 2; j <= st.NSEG; ++j) {
        if (st.STYPE(j) < 1.5f) zc_density = density_critical_depth(st, j);
        const double zc = st.CRIT_DEPTH_OPTION >= 1 ? st.CRIT_DEPTH : zc_density;
        if (zc < 0.00001f) {
            // No critical depth was found: the stress is not limited.
            st.SIGV_CRIT(2, j) = st.SIGV(2, j);
        } else if (zc <= st.ZBOT(j)) {
            int k = 2;
            while (zc > st.ZBOT(k)) ++k;
            if (st.NUNIT == 1) {
                st.SIGV_CRIT(2, j) = st.SIGV(1, k - 1) + (zc - st.ZTOP(k - 1)) * st.GAMMA(k - 1) / 1000;
            } else if (st.NUNIT == 2) {
                st.SIGV_CRIT(2, j) = st.SIGV(1, k - 1) + (zc - st.ZTOP(k - 1)) * st.GAMMA(k - 1);
            } else {
                st.SIGV_CRIT(2, j) = st.SIGV(2, j);
            }
        } else {
            st.SIGV_CRIT(2, j) = st.SIGV(2, j);
        }
    }
    for (int j = 2; j <= st.NSEG; ++j) st.SIGV_CRIT(1, j) = st.SIGV_CRIT(2, j - 1);
}

}  // namespace torva
