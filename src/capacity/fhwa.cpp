// FHWA method: unit side friction of every segment and total skin friction at
// every output point.
//
// Cohesionless soil: the interface friction angle follows from the displaced
// volume and the pile type, the lateral pressure coefficient K_delta from the
// charts of friction angle, taper and displaced volume.
// Cohesive soil: an adhesion factor read from one of three charts, chosen by
// the soil above the layer.
#include "capacity/fhwa.h"

#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "capacity/methods.h"
#include "capacity/skin_step.h"
#include "model/constants.h"
#include "model/grid.h"
#include "model/segment_index.h"
#include "model/segment_walk.h"

namespace torva {

namespace {

double lookup(const float* xs, const float* ys, int n, double x) { return LOOKUP(xs, ys, n, x); }

// ---- delta/phi by displaced volume and pile type ---------------------------
constexpr int DR_ROWS = 13;
const float DR_V[DR_ROWS] = {0.08f, 0.1f, 0.2f, 0.3f, 0.4f, 0.52f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.9f};
// One column per pile type: pipe / non-tapered monotube, timber, precast
// concrete, step-taper, uniform taper, H-pile, tapered monotube.
const float DR_TAB[7][DR_ROWS] = {
    {0.342f, 0.342f, 0.342f, 0.342f, 0.41f, 0.476f, 0.516f, 0.593f, 0.652f, 0.697f, 0.733f, 0.763f, 0.798f},
    {0.404f, 0.404f, 0.404f, 0.404f, 0.466f, 0.527f, 0.562f, 0.637f, 0.693f, 0.734f, 0.766f, 0.793f, 0.825f},
    {0.466f, 0.466f, 0.466f, 0.466f, 0.525f, 0.59f, 0.63f, 0.708f, 0.767f, 0.813f, 0.848f, 0.877f, 0.914f},
    {0.571f, 0.571f, 0.571f, 0.571f, 0.637f, 0.699f, 0.736f, 0.814f, 0.873f, 0.917f, 0.953f, 0.985f, 1.024f},
    {0.801f, 0.801f, 0.801f, 0.801f, 0.845f, 0.895f, 0.925f, 0.994f, 1.053f, 1.11f, 1.159f, 1.207f, 1.27f},
    {0.727f, 0.747f, 0.827f, 0.8875f, 0.933f, 0.972f, 0.98f, 0.98f, 0.98f, 0.98f, 0.98f, 0.98f, 0.98f},
    {0.643f, 0.643f, 0.643f, 0.643f, 0.696f, 0.757f, 0.792f, 0.86f, 0.916f, 0.958f, 0.994f, 1.024f, 1.062f},
};

// ---- correction factor C_F by friction angle and delta/phi -----------------
constexpr int CF_ROWS = 9;
constexpr int CF_COLS = 7;
const float CF_PHI[CF_ROWS] = {14.0f, 18.0f, 22.0f, 26.0f, 30.0f, 34.0f, 38.0f, 42.0f, 45.0f};
const float CF_RATIO[CF_COLS] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f};
const float CF_TAB[CF_COLS][CF_ROWS] = {
    {0.83f, 0.77f, 0.71f, 0.64f, 0.58f, 0.5f, 0.42f, 0.32f, 0.24f},
    {0.9f, 0.85f, 0.8f, 0.74f, 0.69f, 0.63f, 0.56f, 0.49f, 0.43f},
    {0.95f, 0.92f, 0.89f, 0.85f, 0.82f, 0.77f, 0.72f, 0.66f, 0.62f},
    {0.99f, 0.98f, 0.97f, 0.95f, 0.94f, 0.92f, 0.9f, 0.87f, 0.84f},
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
    {1.01f, 1.02f, 1.02f, 1.02f, 1.03f, 1.05f, 1.07f, 1.09f, 1.12f},
    {1.02f, 1.03f, 1.03f, 1.04f, 1.06f, 1.08f, 1.1f, 1.13f, 1.16f},
};

// ---- K_delta charts by taper angle (rows) and displaced volume 0.1, 1, 10 --
struct KChart {
    int rows;
    float omega[14];
    float k[3][14];
};

const KChart K25 = {10,
                    {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f, 1.2f},
                    {{0.7f, 0.739f, 0.817f, 0.922f, 1.042f, 1.194f, 1.4f, 1.808f, 2.322f, 2.917f},
                     {0.85f, 0.902f, 0.992f, 1.085f, 1.206f, 1.353f, 1.536f, 1.886f, 2.337f, 2.917f},
                     {1.0f, 1.05f, 1.136f, 1.237f, 1.349f, 1.478f, 1.646f, 1.944f, 2.316f, 2.917f}}};

const KChart K30 = {
    14,
    {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.8f, 1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 1.9f},
    {{0.85f, 1.043f, 1.26f, 1.551f, 2.017f, 2.56f, 3.18f, 4.332f, 5.36f, 5.934f, 6.244f, 6.399f, 6.487f, 6.494f},
     {1.15f, 1.408f, 1.629f, 1.958f, 2.435f, 2.928f, 3.444f, 4.421f, 5.36f, 5.934f, 6.244f, 6.399f, 6.487f, 6.494f},
     {1.45f, 1.745f, 1.978f, 2.339f, 2.746f, 3.18f, 3.638f, 4.499f, 5.36f, 5.934f, 6.244f, 6.399f, 6.487f,
      6.494f}}};

const KChart K35 = {13,
                    {0.0f, 0.1f, 0.2f, 0.25f, 0.3f, 0.4f, 0.5f, 0.6f, 0.75f, 0.88f, 1.0f, 1.11f, 2.0f},
                    {{1.15f, 1.47f, 2.0f, 2.32f, 2.9f, 4.18f, 5.42f, 6.81f, 8.55f, 9.75f, 10.18f, 10.34f, 10.34f},
                     {1.75f, 2.01f, 2.59f, 2.98f, 3.56f, 4.66f, 5.65f, 6.85f, 8.55f, 9.75f, 10.18f, 10.34f, 10.34f},
                     {2.35f, 2.76f, 3.37f, 3.72f, 4.26f, 5.19f, 6.08f, 7.12f, 8.55f, 9.75f, 10.18f, 10.34f, 10.34f}}};

const KChart K40 = {10,
                    {0.0f, 0.1f, 0.15f, 0.22f, 0.3f, 0.4f, 0.43f, 0.5f, 0.56f, 2.0f},
                    {{1.7f, 5.12f, 7.36f, 10.56f, 13.6f, 15.84f, 16.64f, 17.28f, 17.54f, 17.54f},
                     {3.0f, 6.352f, 8.0f, 10.56f, 13.6f, 15.84f, 16.64f, 17.28f, 17.54f, 17.54f},
                     {4.3f, 7.04f, 8.48f, 10.56f, 13.6f, 15.84f, 16.64f, 17.28f, 17.54f, 17.54f}}};

// ---- adhesion charts by undrained strength (ksf) ----------------------------
constexpr int AD_ROWS = 10;
const float AD_SU[AD_ROWS] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f, 4.5f};
// Sand above: curves for R < 10, R = 20, R >= 40.
const float AD1_A[AD_ROWS] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
const float AD1_B[AD_ROWS] = {1.0f, 1.0f, 1.0f, 1.0f, 0.95f, 0.875f, 0.75f, 0.75f, 0.75f, 0.75f};
const float AD1_C[AD_ROWS] = {1.0f, 1.0f, 0.9f, 0.815f, 0.68f, 0.5f, 0.44f, 0.4f, 0.4f, 0.4f};
// Soft cohesive soil above: curves for R < 10 and R >= 20.
const float AD2_A[AD_ROWS] = {0.7f, 0.519f, 0.398f, 0.334f, 0.298f, 0.272f, 0.246f, 0.226f, 0.206f, 0.186f};
const float AD2_B[AD_ROWS] = {0.97f, 0.84f, 0.746f, 0.694f, 0.675f, 0.656f, 0.626f, 0.599f, 0.568f, 0.54f};
// Stiff cohesive soil above: curves for R < 10 and R >= 40.
const float AD3_A[AD_ROWS] = {1.0f, 0.984f, 0.923f, 0.829f, 0.688f, 0.443f, 0.303f, 0.245f, 0.238f, 0.238f};
const float AD3_B[AD_ROWS] = {1.0f, 1.0f, 1.0f, 1.0f, 0.9f, 0.701f, 0.502f, 0.388f, 0.315f, 0.299f};

double k_chart(const KChart& c, double omega, double V) {
    const double k01 = lookup(c.omega, c.k[0], c.rows, omega);
    const double k1 = lookup(c.omega, c.k[1], c.rows, omega);
    const double k10 = lookup(c.omega, c.k[2], c.rows, omega);
    if (V <= 0.1f) return k01;
    if (V < 1) return k1 - (1 - V) * (k1 - k01) / (1 - static_cast<double>(0.1f));
    if (V < 10) return k10 - (10 - V) * (k10 - k1) / (10 - 1);
    return k10;
}

}  // namespace

double FHWA_DELTA_RATIO(double V, int pile_type) {
    // Pile types outside 1..7 are read from the nearest column.
    const int col = std::clamp(pile_type, 1, 7);
    return lookup(DR_V, DR_TAB[col - 1], DR_ROWS, V);
}

double FHWA_CORRECTION_FACTOR(double ratio, double phi) {
    if (ratio <= CF_RATIO[0]) return lookup(CF_PHI, CF_TAB[0], CF_ROWS, phi);
    if (ratio >= CF_RATIO[CF_COLS - 1]) return lookup(CF_PHI, CF_TAB[CF_COLS - 1], CF_ROWS, phi);
    int c = 1;
    while (ratio > CF_RATIO[c]) ++c;
    const double yc = lookup(CF_PHI, CF_TAB[c], CF_ROWS, phi);
    const double yq = lookup(CF_PHI, CF_TAB[c - 1], CF_ROWS, phi);
    const double rc = CF_RATIO[c], rq = CF_RATIO[c - 1];
    return yc - (rc - ratio) * (yc - yq) / (rc - rq);
}

double FHWA_K_DELTA(int phi_chart, double omega, double V) {
    switch (phi_chart) {
        case 25: return k_chart(K25, omega, V);
        case 30: return k_chart(K30, omega, V);
        case 35: return k_chart(K35, omega, V);
        default: return k_chart(K40, omega, V);
    }
}

double FHWA_ADHESION(AnalysisState& st, int icase, double su, double ratio) {
    if (icase < 1 || icase > 3) return st.FHWA_ALPHA;
    // The charts are in ksf; any unit system other than English is taken as SI.
    const double s = st.NUNIT == 1 ? su : su / KPA_PER_KSF;
    const double R = ratio;
    double alpha = 0.0;
    if (icase == 1) {
        const double A = lookup(AD_SU, AD1_A, AD_ROWS, s);
        const double B = lookup(AD_SU, AD1_B, AD_ROWS, s);
        const double C = lookup(AD_SU, AD1_C, AD_ROWS, s);
        if (R < 10)
            alpha = A;
        else if (R < 20)
            alpha = B + (20 - R) * (A - B) / 10;
        else if (R < 40)
            alpha = C + (40 - R) * (B - C) / 20;
        else
            alpha = C;
    } else if (icase == 2) {
        const double A = lookup(AD_SU, AD2_A, AD_ROWS, s);
        const double B = lookup(AD_SU, AD2_B, AD_ROWS, s);
        if (R < 10)
            alpha = A;
        else if (R < 20)
            alpha = A + (R - 10) * (B - A) / 10;
        else
            alpha = B;
    } else {
        const double A = lookup(AD_SU, AD3_A, AD_ROWS, s);
        const double B = lookup(AD_SU, AD3_B, AD_ROWS, s);
        if (R < 10)
            alpha = A;
        else if (R < 40)
            alpha = A + (R - 10) * (B - A) / 30;
        else
            alpha = B;
    }
    st.FHWA_ALPHA = alpha;
    return alpha;
}

namespace {

// The pair of soil points (u, u + 1) whose interval holds the bottom of
// segment j, within the depth tolerance: SI segment bottoms summed from
// inexact steps land a hair past the layer bottom they stand for. 0 when none.

// Cohesive segment j: adhesion factor from the penetration ratio into its
// layer and the chart chosen by the soil above (or by the user).
// `u`: the layer holding the segment's bottom, as FHWA_LAYER_PAIR gives it.
void clay_segment(AnalysisState& st, const FhwaPile& p, int j, int u, FhwaClayCarry& c) {
    Node& FO = st.WORK.FO;
    double z_top = -0.1f;
    // Segments whose bottom lies within 0.95 ft of the layer bottom count the
    // layer thickness again; the window is a length, 0.28956 m in SI.
    const double window = p.english ? 0.95f : 0.28956f;
    if (u) {
        z_top = st.SOIL_Z(u);
        c.z_bot = st.SOIL_Z(u + 1);
        if (std::fabs(st.SOIL_Z(u + 1) - st.ZBOT(j)) < window) c.sumthk += st.SOIL_Z(u + 1) - st.SOIL_Z(u);
    }
    const double Lp = std::min(c.z_bot, st.L_EMB);
    const double R = (c.sumthk - z_top + Lp) / (p.D - p.tan_taper * (z_top + c.z_bot + 2 * st.PSL));
    c.z_bot = Lp;

    // Chart chosen by the soil above the layer.
    if (c.icase == 10 && st.NSEG > 2 && j > 1) {
        const double su_above = p.english ? st.SU(j - 1) : st.SU(j - 1) / KPA_PER_KSF;
        if (st.STYPE(j - 1) - 1 < TOL_1E10)
            c.icase = 1;
        else if (su_above >= 0.8f)
            c.icase = 3;
        else
            c.icase = 2;
    }
    // The user's chart choice overrides the soil above, on every cohesive
    // segment.
    if (const int chart = FHWA_CHART_OF_COLUMN_17(st, j)) c.icase = chart;

    const double alpha = FHWA_ADHESION(st, c.icase, st.SU(j), R);
    FO(1, j) = alpha * st.SU(j);
    FO(2, j) = FO(1, j);
    st.FS_FHWA(1, j) = alpha * st.SUR(j);
    st.FS_FHWA(2, j) = st.FS_FHWA(1, j);
}

// Cohesionless segment j: interface friction and lateral pressure from the
// displaced volume per foot of pile.
void sand_segment(AnalysisState& st, const MethodRow& row, const FhwaPile& p, int j) {
    Node& FO = st.WORK.FO;
    const double steel = QUARTER_PI_7 * (st.OD * st.OD - st.ID * st.ID) / p.area_div;
    double V = st.TIP_AREA > TOL_1E6 ? st.TIP_AREA : steel;
    if (st.PLUG_FLAG(j, row.method) == 1)
        V = QUARTER_PI_7 * (st.OD * st.OD) / p.area_div;
    else if (st.PLUG_FLAG(j, row.method) == 2)
        V = steel;
    if (st.ENH_LEN > 0.001f && st.ENH_ID < TOL_1E5) {
        if (st.TAPER_ANGLE > 0) {
            const double dt = p.D - 2 * p.tan_taper * (st.PSL + st.ZBOT(j));
            V = QUARTER_PI_7 * (dt * dt);
        } else {
            V = QUARTER_PI_4 * (st.OD * st.OD) / p.area_div;
        }
    }
    if (st.PILE_TYPE == 6 && st.TIP_AREA > TOL_1E6) V = st.TIP_AREA;
    if (!p.english) V = V / 0.0929f;

    const double phi = st.PHI(j);
    const double ratio = FHWA_DELTA_RATIO(V, st.PILE_TYPE);
    const double delta = phi * ratio;
    const double cf = FHWA_CORRECTION_FACTOR(ratio, phi);

    const double w = st.TAPER_ANGLE;
    double kd;
    if (phi < 25) {
        kd = FHWA_K_DELTA(25, w, V);
    } else if (phi < 30) {
        const double a = FHWA_K_DELTA(25, w, V), b = FHWA_K_DELTA(30, w, V);
        kd = a + (b - a) * (phi - 25) / 5;
    } else if (phi < 35) {
        const double a = FHWA_K_DELTA(30, w, V), b = FHWA_K_DELTA(35, w, V);
        kd = a + (b - a) * (phi - 30) / 5;
    } else if (phi < 40) {
        const double a = FHWA_K_DELTA(35, w, V), b = FHWA_K_DELTA(40, w, V);
        kd = a + (b - a) * (phi - 35) / 5;
    } else {
        kd = FHWA_K_DELTA(40, w, V);
    }

    const double dr = delta / DEGREES_PER_RADIAN;
    const double wr = w / DEGREES_PER_RADIAN;
    for (int k = 1; k <= 2; ++k) {
        const double f = st.SIGV(k, j) * cf * std::sin(dr + wr) * kd / std::cos(wr);
        FO(k, j) = f;
        st.FS_FHWA(k, j) = f;
    }
}

// Unit friction at the output points, then the skin friction step by step
// along the pile (per pile length DZ).
void skin_friction(AnalysisState& st, const MethodRow& row, const FhwaPile& p) {
    const Node& FO = st.WORK.FO;
    const int nout = OUTPUT_POINTS(st);
    st.ZOUT(1) = 0.0;
    SegmentWalk walk(st);
    for (int i = 1; i <= nout; ++i) {
        const double z = st.ZOUT(i);
        if (z - st.ZFL <= -TOL_1E6)
            st.FS_OUT_FHWA(i) = 0.0;
        else
            st.FS_OUT_FHWA(i) = SIDE_VALUE_AT(st, FO, z, walk);
        st.ZOUT(i + 1) = static_cast<float>(i) * st.DZV;
    }

    st.SKIN_FHWA(1) = 0.0;
    double S = 0.0;  // running sum without the LRFD factors
    for (int i = 1; i <= nout - 1; ++i) {
        double P = PI_5 * p.D;
        if (st.TAPER_ANGLE > 0) P = PI_5 * (p.D - 2 * (st.ZOUT(i + 1) + st.PSL) * p.tan_taper);
        // Capped by the maximum unit friction of the segment with the same
        // index as each point.
        const double dF = CAPPED_SKIN_STEP(st, st.FS_OUT_FHWA, i, P);
        S = S + dF;
        st.SKIN_FHWA(i + 1) = st.SKIN_FHWA(i) + dF * st.LRFD_F(SEGMENT_AT(st, i + 1));
        if (st.LRFD_SWITCH == 0)
            st.QS_REC(i + 1, row.slot) = S;
        else if (st.LRFD_SWITCH == 1)
            st.QS_REC(i + 1, row.slot) = st.SKIN_FHWA(i + 1);
    }
}

}  // namespace

FhwaSegmentLoop::FhwaSegmentLoop(AnalysisState& st, const MethodRow& row)
    : st_(st),
      row_(row),
      // English units when NUNIT = 1; every other value is worked in SI.
      p_{ENGLISH(st), ENGLISH(st) ? st.OD / 12 : st.OD / 1000, ENGLISH(st) ? 144.0 : 1000000.0,
         std::tan(RADIANS_PER_DEGREE * st.TAPER_ANGLE)} {
    st.METHOD = row.method;
}

void FhwaSegmentLoop::step(int j) {
    if (clay_.icase <= 0) clay_.icase = 10;
    if (st_.STYPE(j) - 1 > 0) {
        clay_segment(st_, p_, j, layers_ ? layers_[j] : FHWA_LAYER_PAIR(st_, j), clay_);
    } else {
        sand_segment(st_, row_, p_, j);
        clay_.icase = 10;
    }
}

FhwaSegmentLoop::Carry FhwaSegmentLoop::carry() const { return {clay_, st_.FHWA_ALPHA}; }

void FhwaSegmentLoop::resume(const Carry& c) {
    clay_ = c.clay;
    st_.FHWA_ALPHA = c.alpha;
}

int FHWA_CHART_OF_COLUMN_17(const AnalysisState& st, int j) {
    // The column also holds the tip movement at failure, so only a chart
    // number 1, 2 or 3 as written (SI values were divided by 1000 on
    // reading) selects a chart; any other value is ignored.
    const double written = st.NUNIT == 2 ? 1000 * st.TZ_P17B(j) : st.TZ_P17B(j);
    int selected = 0;
    for (int chart = 1; chart <= 3; ++chart)
        if (std::abs(written - chart) <= TOL_1E6) selected = chart;
    return selected;
}

int FHWA_LAYER_PAIR(const AnalysisState& st, int j) {
    for (int u = 1; u <= st.NSOIL - 1; ++u)
        if (st.ZBOT(j) - st.SOIL_Z(u) > 0.000001f && st.ZBOT(j) - st.SOIL_Z(u + 1) <= 0.000001f) return u;
    return 0;
}

void FHWA_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row) {
    // Unit friction at the segment nodes, outside (FO) and inside the plug.
    FhwaSegmentLoop loop(st, row);
    for (int j = 1; j <= SWEPT_SEGMENTS(st); ++j) loop.step(j);
    skin_friction(st, row, loop.pile());
}

}  // namespace torva
