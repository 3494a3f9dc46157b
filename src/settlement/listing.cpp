// t-z curve verification listing at the depths the user asks for.
#include "model/finite.h"
#include "model/input.h"
#include "model/output.h"
#include "settlement/curves.h"
#include "settlement/settlement.h"
#include "torva/results.h"

namespace torva {

namespace {

// A code far outside every set (or not a number) reads as 0, no soil type:
// converting it to an integer would be undefined.
int soil_code(const AnalysisState& st, int i) {
    const double c = st.SOIL(i, COL_TYPE);
    return c > -1e9 && c < 1e9 ? static_cast<int>(c) : 0;
}

struct Deciding {
    int kind;
    double phi;
};

// Curve kind and friction angle of a listing depth d (ft or m): the first
// input pair at least 0.11 thick whose lower point is not above d decides:
// cohesionless when both points are sand. The friction angle is the upper
// point's. A depth below every such pair takes the nearest (the deepest) one;
// a profile with no such pair at all takes its last pair.
Deciding decide(const AnalysisState& st, double d) {
    const int n = st.NSOIL;
    if (n < 2) return {2, n >= 1 ? st.SOIL(1, COL_FRICTION_ANGLE) : 0.0};
    int chosen = 0, last = 0;
    for (int u = 1; u < n; ++u) {
        if (st.SOIL_Z(u + 1) - st.SOIL_Z(u) < 0.11f) continue;
        last = u;
        if (d <= st.SOIL_Z(u + 1)) {
            chosen = u;
            break;
        }
    }
    if (chosen == 0) chosen = last != 0 ? last : n - 1;
    const int kind = soil_code(st, chosen) == 1 && soil_code(st, chosen + 1) == 1 ? 1 : 2;
    return {kind, st.SOIL(chosen, COL_FRICTION_ANGLE)};
}

}  // namespace

void TZ_LISTING(AnalysisState& st) {
    WRITE_REPORT(st,
                 "/, /, 16X, 49(\"*\"), /, 16X, \"* COMPUTE INTERNALLY-GENERATED LOAD-TRANSFER    *\", /, 16X, "
                 "\"* (t-z) CURVES FOR VERIFICATION                 *\", /, 16X, 49(\"*\"), /, /");
    SET_LABELS(st);  // the unit labels are set again for this section
    const bool eng = st.NUNIT == 1;
    const int ntz = st.NTZ;
    const double deepest = st.NSOIL >= 1 ? st.SOIL_Z(st.NSOIL) : 0.0;

    Arr1<int32_t, MAX_TZ> in_range;
    int count = 0;
    for (int k = 1; k <= ntz; ++k) {
        const double d = st.TZ_DEPTH(k);
        in_range(k) = d >= 0 && d <= deepest ? 1 : 0;
        count += in_range(k);
    }

    for (int k = 1; k <= ntz; ++k) {
        st.STA_NPTS(k) = 10;
        if (in_range(k) == 0) {
            // Not listed: no curve is generated for it.
            st.STA_KIND(k) = 0;
            st.STA_TMAX(k) = 0.0;
            continue;
        }
        const double d = st.TZ_DEPTH(k);
        const Deciding dec = decide(st, d);
        const double z = eng ? d * 12 : d;  // working unit
        st.STA_DEPTH(k) = z;
        st.STA_KIND(k) = dec.kind;
        st.STA_PHI(k) = dec.phi;
        st.STA_TMAX(k) = TZ_TMAX_AT(st, z);
        const double zpk = TZ_ZPEAK_AT(st, z);
        const double r = TZ_RESIDUAL_AT(st, z);
        if (dec.kind == 1)
            TZ_CURVE_COHESIONLESS(st, k, zpk);
        else
            TZ_CURVE_COHESIVE(st, k, r, zpk);
    }

    WRITE_REPORT(st, "8X, \"T-Z CURVE   NO. OF   DEPTH TO CURVE   LOAD \", \"TRANSFER   PILE MOVEMENT\"");
    WRITE_REPORT(st, "11X, \"NO.\", 6X, \"POINTS\", 8X, A3, 14X, A3, 13X, A3, /",
                 {eng ? "FT." : "M. ", eng ? "PSI" : "KPA", eng ? "IN." : "M. "});
    WRITE_PLOT_LIST(st, {count});

    for (int k = 1; k <= ntz; ++k) {
        const double d = st.TZ_DEPTH(k);
        TzCurve* captured = nullptr;
        if (st.RESULTS) {
            st.RESULTS->tz_listing.push_back({k, d, in_range(k) != 0, {}});
            captured = &st.RESULTS->tz_listing.back();
        }
        if (in_range(k) == 0) {
            // The heading still shows the ten points a listed curve has.
            WRITE_REPORT(st, "8X, I5, I11, E16.4", {k, 10, d});
            WRITE_REPORT(st, "15X, \"CURVE NOT PRINTED SINCE DEPTH OUTSIDE SOIL RANGE\"");
            continue;
        }
        WRITE_TZ_CURVE(st, k, k, d, true, true, captured, true);
    }
}

}  // namespace torva
