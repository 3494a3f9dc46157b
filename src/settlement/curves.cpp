#include "settlement/curves.h"

#include <algorithm>
#include <cmath>

#include "model/constants.h"
#include "model/grid.h"
#include "model/segment_index.h"
#include "settlement/settlement.h"

namespace torva {

namespace {

// A code far outside every set (or not a number) reads as 0, no soil type:
// converting it to an integer would be undefined.
int soil_code(const AnalysisState& st, int i) {
    const double c = st.SOIL(i, COL_TYPE);
    return c > -1e9 && c < 1e9 ? static_cast<int>(c) : 0;
}

struct LayerPos {
    int top;
    int bot;
};

// Input layer holding depth z (ft or m): the soil points are given as
// top/bottom pairs (2L-1, 2L); a layer holds the depths from its top down to,
// but not including, its bottom, both within the depth tolerance, so that a
// depth that went through inches (or had the stickup added and taken off)
// and lands a hair above a boundary still belongs to the layer below it. A
// depth inside no pair (points not given as pairs, or a gap between two
// layers) falls back to the consecutive points that bracket it, by the same
// rule. {n, n} when nothing brackets z.
LayerPos find_layer(const AnalysisState& st, double z) {
    const int n = st.NSOIL;
    const auto holds = [&](int a, int b) {
        return st.SOIL_Z(a) - 0.000001f <= z && z < st.SOIL_Z(b) - 0.000001f;
    };
    for (int l = 1; 2 * l <= n; ++l)
        if (holds(2 * l - 1, 2 * l)) return {2 * l - 1, 2 * l};
    for (int u = 1; u < n; ++u)
        if (holds(u, u + 1)) return {u, u + 1};
    return {n, n};
}

// Soil column col at depth z (ft or m), linear in depth within the layer that
// holds z; a depth on the layer's top takes the top point's value, and the
// end values are held outside the profile.
double layer_value(const AnalysisState& st, double z, int col) {
    const int n = st.NSOIL;
    if (n < 1) return 0.0;
    if (z <= 0 || z <= st.SOIL_Z(1)) return st.SOIL(1, col);
    if (z >= st.SOIL_Z(n) - 0.000001f) return st.SOIL(n, col);
    const LayerPos p = find_layer(st, z);
    if (p.top == p.bot) return st.SOIL(p.top, col);
    const double z1 = st.SOIL_Z(p.top), z2 = st.SOIL_Z(p.bot);
    if (std::fabs(z - z1) <= 0.000001f) return st.SOIL(p.top, col);
    return st.SOIL(p.top, col) + (st.SOIL(p.bot, col) - st.SOIL(p.top, col)) * (z - z1) / (z2 - z1);
}

// Curve kind of a solver station at depth z (ft or m): the soil type code of
// the lower point of the layer that holds it.
int solver_kind(const AnalysisState& st, double z) {
    const int n = st.NSOIL;
    if (n < 1) return 2;
    if (z <= 0 || z < st.SOIL_Z(1)) return soil_code(st, 1);
    if (z >= st.SOIL_Z(n) - 0.000001f) return soil_code(st, n);
    return soil_code(st, find_layer(st, z).bot);
}

// Depth below ground in the working unit to ft or m. Every look-up of a
// station goes through this one conversion, so its kind, friction angle and
// curve parameters all come from the same layer.
double to_soil_depth(const AnalysisState& st, double z) { return ENGLISH(st) ? z / 12 : z; }

// Maximum transfer, residual ratio, movement at peak and the curve of station c
// at depth z below ground (working unit).
void station_curve(AnalysisState& st, int c, double z, bool stickup_station) {
    st.STA_TMAX(c) = stickup_station ? 0.0 : TZ_TMAX_AT(st, z);
    const double r = TZ_RESIDUAL_AT(st, z);
    const double zpk = TZ_ZPEAK_AT(st, z);
    st.STA_NPTS(c) = 10;
    if (st.STA_KIND(c) == 2)
        TZ_CURVE_COHESIVE(st, c, r, zpk);
    else
        TZ_CURVE_COHESIONLESS(st, c, zpk);
}

// Pile movements (in) of the fixed curves of the USACE load transfer.
const double USACE_TZ_Z[10] = {0, 0.01f, 0.02f, 0.04f, 0.06f, 0.08f, 0.12f, 0.16f, 0.5f, 10};

}  // namespace

double STICKUP_WORKING(const AnalysisState& st) {
    const double sv = st.PSL * std::cos(st.BATTER);
    return ENGLISH(st) ? 12 * sv : sv;
}


double TZ_TMAX_AT(const AnalysisState& st, double z) {
    const int n = st.NOUT;
    if (n < 2) return 0.0;
    if (ENGLISH(st)) z = z / 12;
    double v = 0.0;
    if (z <= st.ZOUT(1)) {
        v = st.FS_TZ(1);
    } else if (z >= st.ZOUT(n)) {
        v = st.FS_TZ(n);
    } else {
        for (int j = 1; j < n; ++j) {
            if (z == st.ZOUT(j)) {
                v = st.FS_TZ(j);
                break;
            }
            if (z < st.ZOUT(j + 1)) {
                v = st.FS_TZ(j) + (st.FS_TZ(j + 1) - st.FS_TZ(j)) * (z - st.ZOUT(j)) / (st.ZOUT(j + 1) - st.ZOUT(j));
                break;
            }
        }
    }
    if (ENGLISH(st)) v = v * 1000 / 12 / 12;  // ksf to psi
    return v;
}

double TZ_RESIDUAL_AT(const AnalysisState& st, double z) {
    return layer_value(st, to_soil_depth(st, z), COL_RESIDUAL_RATIO);
}

double TZ_ZPEAK_AT(const AnalysisState& st, double z) {
    return layer_value(st, to_soil_depth(st, z), COL_PEAK_MOVEMENT);
}

void TZ_CURVE_COHESIVE(AnalysisState& st, int c, double r, double zpk) {
    const double tmax = st.STA_TMAX(c);
    if (st.LT_METHOD == 2) {
        // USACE: fixed curve in inches, softening to 0.93 of the peak.
        const double tr[10] = {0, 0.18f, 0.38f, 0.79f, 0.97f, 1.0, 0.97f, 0.93f, 0.93f, 0.93f};
        for (int k = 1; k <= 10; ++k) {
            st.TZ_T(k, c) = tr[k - 1] * tmax;
            st.TZ_Z(k, c) = ENGLISH(st) ? USACE_TZ_Z[k - 1] : USACE_TZ_Z[k - 1] / INCHES_PER_METRE;
        }
        return;
    }
    if (r <= 0) r = 0.9f;
    if (zpk <= 0) zpk = 0.01f * st.OD;
    const double zr[10] = {0, 0.16f, 0.31f, 0.57f, 0.8f, 1, 2, 3, 5, 20};
    const double tr[10] = {0, 0.3f, 0.5f, 0.75f, 0.9f, 1, r, r, r, r};
    for (int k = 1; k <= 10; ++k) {
        st.TZ_T(k, c) = tr[k - 1] * tmax;
        st.TZ_Z(k, c) = zr[k - 1] * zpk;
    }
}

void TZ_CURVE_COHESIONLESS(AnalysisState& st, int c, double zpk) {
    const double tmax = st.STA_TMAX(c);
    if (st.LT_METHOD == 2) {
        // USACE: hyperbolic curve, initial stiffness from the friction angle.
        const bool eng = ENGLISH(st);
        const double a = eng ? 144 * tmax : 20.89f * tmax;
        const double phi = st.STA_PHI(c);
        double e;
        if (phi <= 28)
            e = 6000;
        else if (phi <= 31)
            e = 6000 + 1333.3f * (phi - 28);
        else if (phi <= 32)
            e = 10000;
        else if (phi <= 34)
            e = 10000 + 1333.3f * (phi - 32);
        else if (phi <= 35)
            e = 14000;
        else if (phi <= 38)
            e = 14000 + 1333.3f * (phi - 35);
        else
            e = 18000;
        st.TZ_T(1, c) = 0.0;
        for (int k = 2; k <= 10; ++k) {
            const double zk = USACE_TZ_Z[k - 1];
            // No transfer at all gives a zero curve rather than a division by zero.
            st.TZ_T(k, c) = a <= 1e-9f ? 0.0 : (zk / (zk / a + 1.0 / e)) / (eng ? 144.0 : static_cast<double>(20.89f));
        }
        for (int k = 1; k <= 10; ++k) st.TZ_Z(k, c) = eng ? USACE_TZ_Z[k - 1] : USACE_TZ_Z[k - 1] / INCHES_PER_METRE;
        return;
    }
    if (zpk <= 0) zpk = 0.01f * st.OD;
    const double zr[10] = {0, 0.16f, 0.31f, 0.57f, 0.8f, 1, 2, 3, 5, 20};
    const double tr[10] = {0, 0.3f, 0.5f, 0.75f, 0.9f, 1, 1, 1, 1, 1};
    for (int k = 1; k <= 10; ++k) {
        st.TZ_T(k, c) = tr[k - 1] * tmax;
        st.TZ_Z(k, c) = zr[k - 1] * zpk;
    }
}

int TIP_SOIL_CODE(const AnalysisState& st) {
    // Soil at the tip: the first input point not above the embedded length.
    for (int i = 1; i <= st.NSOIL; ++i)
        if (st.SOIL_Z(i) >= st.L_EMB) return soil_code(st, i);
    return st.NSOIL >= 1 ? soil_code(st, st.NSOIL) : 2;
}

void QW_CURVE(AnalysisState& st) {
    const bool eng = ENGLISH(st);
    const double tip = st.NOUT >= 1 ? st.TIP_OUT(st.NOUT) : 0.0;
    const double qmax = eng ? tip * 1000 : tip;  // kip to lb
    if (st.LT_METHOD != 2) {
        const double wr[10] = {0, 0.0005f, 0.001f, 0.002f, 0.013f, 0.042f, 0.073f, 0.1f, 0.15f, 0.2f};
        const double qr[10] = {0, 0.0625f, 0.125f, 0.25f, 0.5f, 0.75f, 0.9f, 1, 1, 1};
        for (int k = 1; k <= 10; ++k) {
            st.QW_W(k) = wr[k - 1] * st.OD;
            st.QW_Q(k) = qr[k - 1] * qmax;
        }
        return;
    }
    const double win[10] = {0, 0.0001f, 0.005f, 0.01f, 0.05f, 0.1f, 0.2f, 0.5f, 1.0, 2.0};
    for (int k = 1; k <= 10; ++k) st.QW_W(k) = eng ? win[k - 1] : win[k - 1] / INCHES_PER_METRE;

    const int code = TIP_SOIL_CODE(st);
    st.QW_Q(1) = 0.0;
    if (code == 1 || code == 3) {
        double wc = st.NOUT >= 1 ? st.TZ_PARM17(SEGMENT_AT(st, st.NOUT)) : 0.0;
        if (wc <= 0) wc = 0.05f * st.OD;
        // The friction angle of the deepest solver station above the tip
        // (station NROWS - 1; station 1 when there is a single station).
        const double phi = st.STA_PHI(std::max(st.NROWS - 1, 1));
        const double p = phi <= 31 ? 0.5 : (phi <= 38 ? static_cast<double>(0.333f) : 0.25);
        for (int k = 2; k <= 10; ++k) st.QW_Q(k) = qmax * std::pow(st.QW_W(k) / wc, p);
    } else {
        for (int k = 2; k <= 10; ++k) st.QW_Q(k) = 0.5f * qmax * std::sqrt(st.QW_W(k) / (0.01f * st.OD));
    }
    // The tip never carries more than its capacity, in compression or tension.
    for (int k = 2; k <= 10; ++k)
        if (std::fabs(st.QW_Q(k)) > std::fabs(qmax)) st.QW_Q(k) = qmax;
}

int PRINTED_STATIONS(AnalysisState& st) {
    const bool eng = ENGLISH(st);
    const double s = STICKUP_WORKING(st);
    const bool stickup = st.PSL > TOL_1E6;
    int nc = 0;
    if (stickup) {
        const double d[3] = {0, s / 2, s - 0.1f};
        for (int c = 1; c <= 3; ++c) {
            st.STA_DEPTH(c) = d[c - 1];
            st.STA_KIND(c) = 2;
            st.STA_PHI(c) = 0.0;
        }
        nc = 3;
    }
    for (int u = 1; u < st.NSOIL; ++u) {
        const double d1 = st.SOIL_Z(u), d2 = st.SOIL_Z(u + 1);
        if (d2 - d1 < 0.11f) continue;  // too thin to carry its own curves
        const int kind = soil_code(st, u) == 1 && soil_code(st, u + 1) == 1 ? 1 : 2;
        double top, mid, bot;
        if (eng) {
            top = 12 * d1 + s;
            bot = 12 * d2 - 0.5f + s;
            mid = (12 * d1 + 1.1f + 12 * d2 - 0.5f) / 2 + s;
        } else {
            top = d1 + s;
            bot = d2 - 0.1f + s;
            mid = (d1 + 0.1f + d2 - 0.1f) / 2 + s;
        }
        const double depth[3] = {top, mid, bot};
        const double phi[3] = {st.SOIL(u, COL_FRICTION_ANGLE),
                               (st.SOIL(u, COL_FRICTION_ANGLE) + st.SOIL(u + 1, COL_FRICTION_ANGLE)) / 2,
                               st.SOIL(u + 1, COL_FRICTION_ANGLE)};
        for (int m = 0; m < 3; ++m) {
            ++nc;
            st.STA_DEPTH(nc) = depth[m];
            st.STA_KIND(nc) = kind;
            st.STA_PHI(nc) = phi[m];
        }
    }
    for (int c = 1; c <= nc; ++c) station_curve(st, c, st.STA_DEPTH(c) - s, stickup && c <= 3);
    return nc;
}

int SOLVER_STATIONS(AnalysisState& st) {
    const bool eng = ENGLISH(st);
    const double s = STICKUP_WORKING(st);
    const bool stickup = st.PSL > TOL_1E6;
    // A single result row gives a single station, at the ground surface.
    const int m = std::max(st.NROWS, 1);
    if (m > MAX_STA) throw RunStop{"too many result rows for the load-settlement analysis"};
    for (int c = 1; c <= m; ++c) {
        const double zv = m == 1 ? 0.0 : (c - 1) * std::cos(st.BATTER) * st.L_EMB / (m - 1);  // ft or m
        st.STA_DEPTH(c) = (eng ? zv * 12 : zv) + s;
        // Kind and friction angle (linear in depth) of the layer holding the
        // station, at the depth its curve parameters are looked up at.
        const double z = to_soil_depth(st, st.STA_DEPTH(c) - s);
        st.STA_KIND(c) = solver_kind(st, z);
        st.STA_PHI(c) = layer_value(st, z, COL_FRICTION_ANGLE);
    }
    for (int c = 1; c <= m; ++c) station_curve(st, c, st.STA_DEPTH(c) - s, stickup && c == 1);
    return m;
}

}  // namespace torva
