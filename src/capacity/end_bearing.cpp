// Unit end bearing at the top and bottom of every segment, by method, and the
// cone resistance helpers it shares with the CPT-based methods.
#include "capacity/end_bearing.h"

#include <algorithm>
#include <cmath>

#include "capacity/capacity.h"
#include "capacity/methods.h"
#include "model/constants.h"
#include "model/grid.h"
#include "model/segment_index.h"

namespace torva {

namespace {

template <int N>
double lookup(const double (&xs)[N], const double (&ys)[N], double x) {
    return LOOKUP(xs, ys, N, x);
}

constexpr double NO_LIMIT = 9999999.0;

}  // namespace

double DEFAULT_NQ(double delta) {
    static const double xs[] = {15, 20, 25, 30, 35};
    static const double ys[] = {8, 12, 20, 40, 50};
    return lookup(xs, ys, delta);
}

double USACE_NQ(double phi) {
    static const double xs[] = {0, 5, 10, 15, 20, 30, 32, 36, 38, 39, 40, 45, 50};
    static const double ys[] = {1.0f, 1.6f, 2.7f, 4.4f, 7.4f, 23, 30, 56, 68, 79, 88, 200, 415.1f};
    return lookup(xs, ys, phi);
}

double FHWA_NQ(double phi) {
    static const double xs[] = {15, 17.5f, 20, 22.5f, 25, 27.5f, 30, 32.5f, 35, 37.5f, 40, 42.5f, 45};
    static const double ys[] = {4.8f, 6.2f, 8.2f, 12, 15, 21, 30, 43, 64, 98, 160, 265, 475};
    return lookup(xs, ys, phi);
}

double FHWA_TIP_LIMIT(double phi) {
    static const double xs[] = {30, 31.25f, 32.5f, 33.75f, 35, 36.25f, 37.5f, 38.75f, 40, 41.25f, 42.5f, 43.75f};
    static const double ys[] = {6.66f, 11.25f, 20,     32.5f,  53.8f,  81.3f,
                                117.5f, 159.5f, 208.8f, 262.5f, 318.8f, 368.8f};
    return lookup(xs, ys, phi);
}

FhwaTipCurves FHWA_TIP_CURVES(double phi) {
    static const double ph[] = {20, 20.5f, 22.5f, 25, 27.5f, 30, 32.5f, 35, 36.5f, 37.5f, 40, 42.5f, 45};
    static const double c20[] = {0.365f, 0.375f, 0.416f, 0.47f, 0.525f, 0.58f, 0.637f,
                                 0.68f,  0.7f,   0.715f, 0.75f, 0.78f,  0.8f};
    static const double c30[] = {0.256f, 0.267f, 0.319f, 0.389f, 0.4f,  0.52f, 0.605f,
                                 0.67f,  0.7f,   0.715f, 0.75f,  0.78f, 0.8f};
    static const double c45[] = {0.177f, 0.19f, 0.242f, 0.318f, 0.4f,  0.49f, 0.578f,
                                 0.66f,  0.7f,  0.715f, 0.75f,  0.78f, 0.8f};
    return {lookup(ph, c20, phi), lookup(ph, c30, phi), lookup(ph, c45, phi)};
}

double FhwaTipCurves::at(double x) const {
    if (x <= 20) return a20;
    if (x < 30) return a30 - (30 - x) * (a30 - a20) / 10;
    if (x < 45) return a45 - (45 - x) * (a45 - a30) / 15;
    return a45;
}

double FHWA_ALPHA_T(double phi, double x) { return FHWA_TIP_CURVES(phi).at(x); }

FhwaSandTip FHWA_SAND_TIP(const AnalysisState& st, int j) {
    const double phi = st.PHI(j);
    const double ql = st.NUNIT == 1 ? FHWA_TIP_LIMIT(phi) * 2 : FHWA_TIP_LIMIT(phi) * (2 * KPA_PER_KSF);
    return {FHWA_TIP_CURVES(phi), FHWA_NQ(phi), std::min(st.QMAX(j), ql)};
}

double FHWA_EMBEDMENT_RATIO(const AnalysisState& st) { return st.L_EMB / (st.OD / (st.NUNIT == 1 ? 12.0 : 1000.0)); }

double TIP_PA(const AnalysisState& st) {
    if (st.NUNIT == 1) return 2.1168f;
    if (st.NUNIT == 2) return 100.0;
    return 0.0;
}

double TIP_QC_PER_BLOW(const AnalysisState& st) { return QC_BLOW_FACTOR * TIP_PA(st); }

double SIDE_QC_PER_BLOW(const AnalysisState& st) {
    return st.NUNIT == 1 ? SIDE_QC_PER_BLOW_ENGLISH : SIDE_QC_PER_BLOW_SI;
}

bool SEGMENT_QC_FROM_CONE(const AnalysisState& st, int j) { return st.QC(j) >= TOL_1E5 || st.NCPT > 0; }

double SEGMENT_QC(const AnalysisState& st, int j, double per_blow) {
    if (st.QC(j) >= TOL_1E5) return st.QC(j);
    if (st.NCPT > 0) {
        const double z = SEGMENT_TOP(st, j);
        if (j < 1 || j > MAX_SEG + 2) return INTERPOLATE_CPT(st, z);
        AnalysisState::ConeAtTops& at = st.CONE_AT_TOPS;
        if (at.z[j - 1] != z) {
            at.qc[j - 1] = INTERPOLATE_CPT(st, z);
            at.z[j - 1] = z;
        }
        return at.qc[j - 1];
    }
    return per_blow * st.NBLOW(j);
}

double SEGMENT_QC(const AnalysisState& st, int j) { return SEGMENT_QC(st, j, SIDE_QC_PER_BLOW(st)); }

double SEGMENT_QC_STRESS(const AnalysisState& st, int j, double per_blow) {
    double qc = SEGMENT_QC(st, j, per_blow);
    if (st.NUNIT == 1 && SEGMENT_QC_FROM_CONE(st, j)) qc = qc / 1000;
    return qc;
}

double INTERPOLATE_CPT(const AnalysisState& st, double z) {
    if (st.NCPT < 1) return 0.0;
    if (z <= st.CPT_Z(1)) return st.CPT_QC(1);
    // The first row at or below z; the reader keeps the depths non-decreasing,
    // so a binary search finds the row a scan from the top would.
    int lo = 2, hi = st.NCPT + 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (z <= st.CPT_Z(mid)) hi = mid;
        else lo = mid + 1;
    }
    if (lo > st.NCPT) return st.CPT_QC(st.NCPT);
    const int r = lo;
    return st.CPT_QC(r) - (st.CPT_Z(r) - z) * (st.CPT_QC(r) - st.CPT_QC(r - 1)) / (st.CPT_Z(r) - st.CPT_Z(r - 1));
}

namespace {

// Limit of the unit end bearing in sand for the Revised Lambda and API rules
// when no maximum unit bearing was given, by friction angle.
double sand_tip_limit(int nunit, double phi) {
    if (nunit == 1) {
        if (phi <= 20) return 40;
        if (phi <= 25) return 40 + (phi - 20) * 20 / 5;
        if (phi <= 30) return 60 + (phi - 25) * 40 / 5;
        if (phi <= 35) return 100 + (phi - 30) * 100 / 5;
        if (phi <= 40) return 200 + (phi - 35) * 50 / 5;
        return 250;
    }
    if (phi <= 20) return 1900;
    if (phi <= 25) return 1900 + (phi - 20) * 1000 / 5;
    if (phi <= 30) return 2900 + (phi - 25) * 1900 / 5;
    if (phi <= 35) return 4800 + (phi - 30) * 4800 / 5;
    if (phi <= 40) return 9600 + (phi - 35) * 2400 / 5;
    return 12000;
}

// Revised Lambda and API in sand: the maximum unit bearing where given, else
// the limit by friction angle.
double lambda_api_tip_limit(const AnalysisState& st, int j) {
    return st.QMAX(j) == NO_LIMIT ? sand_tip_limit(st.NUNIT, st.PHI(j)) : st.QMAX(j);
}

// What the end-bearing rules of one call share: the method, the
// atmospheric pressure, the cone resistance per blow, the length unit, the
// critical depths of the Corps rule and the stresses latched there.
struct Bearing {
    AnalysisState& st;
    int method;
    double pa, per_blow, c;
    double d10, d15, d20;
    bool latch;
    double pc = 0, l15 = 0, l20 = 0;
    bool cone_clay_tip = false;  // the method's clay tip bears on the cone resistance
};

// The maximum unit bearing caps the sand rules where it is given and not
// almost zero.
bool qmax_caps_sand(double qm) { return qm != NO_LIMIT && !(qm <= 0.001f); }

void qmax_cap(AnalysisState& st, int j) {
    auto& Q = st.QUNIT;
    const double qm = st.QMAX(j);
    if (qmax_caps_sand(qm)) {
        Q(1, j) = std::min(qm, Q(1, j));
        Q(2, j) = std::min(qm, Q(2, j));
    }
}

// FHWA: bearing factors by friction angle and embedment, limited by angle.
void sand_fhwa(Bearing& b, int j) {
    AnalysisState& st = b.st;
    auto& Q = st.QUNIT;
    const FhwaSandTip tip = FHWA_SAND_TIP(st, j);
    const double n = tip.curves.at(FHWA_EMBEDMENT_RATIO(st)) * tip.nq;
    Q(1, j) = std::min(tip.limit, n * st.SIGV(1, j));
    Q(2, j) = std::min(tip.limit, n * st.SIGV(2, j));
}

// Corps of Engineers: the stress is held at the critical depth.
void sand_usace(Bearing& b, int j) {
    AnalysisState& st = b.st;
    auto& Q = st.QUNIT;
    const double phi = st.PHI(j);
    const double d10 = b.d10;
    const double d15 = b.d15;
    const double d20 = b.d20;
    const bool latch = b.latch;
    double& pc = b.pc;
    double& l15 = b.l15;
    double& l20 = b.l20;
    const double n = USACE_NQ(phi);
    const double z = SEGMENT_TOP(st, j);
    if (latch) {
        if (phi <= 33 && z > d10 && pc < TOL_1E5) pc = st.SIGV_CRIT(2, j);
        if (phi > 33 && z > d15) {
            if (phi <= 36 && l15 < TOL_1E5) l15 = st.SIGV_CRIT(2, j);
            pc = l15;
        }
        if (phi > 36 && z > d20) {
            if (l20 < TOL_1E5) l20 = st.SIGV_CRIT(2, j);
            pc = l20;
        }
    }
    double q1 = n * st.SIGV(1, j);
    double q2 = n * st.SIGV(2, j);
    if (st.SIGV(2, j) > pc && pc > TOL_1E5) q1 = q2 = n * pc;
    Q(1, j) = q1;
    Q(2, j) = q2;
    qmax_cap(st, j);
}

// Revised Lambda and API: NQ times the stress, limited by angle or QMAX.
void sand_lambda_api(Bearing& b, int j) {
    AnalysisState& st = b.st;
    auto& Q = st.QUNIT;
    const double qlim = lambda_api_tip_limit(st, j);
    Q(1, j) = std::min(qlim, st.NQ(j) * st.SIGV(1, j));
    Q(2, j) = std::min(qlim, st.NQ(j) * st.SIGV(2, j));
}

// NGI: from the cone resistance and the relative density.
void sand_ngi(Bearing& b, int j) {
    AnalysisState& st = b.st;
    auto& Q = st.QUNIT;
    const double pa = b.pa;
    const double per_blow = b.per_blow;
    const double qc = SEGMENT_QC_STRESS(st, j, per_blow);
    for (int k = 1; k <= 2; ++k) {
        // A cone resistance of zero (or less) bears nothing; the
        // logarithm of the relative density is not formed for it.
        if (!(qc > 0)) {
            Q(k, j) = 0;
            continue;
        }
        const double dr = 0.4f * std::log(qc / (22 * std::sqrt(pa * st.SIGV(k, j))));
        Q(k, j) = st.ENH_ID <= TOL_1E4 ? 0.8f * qc / (1 + dr * dr) : 0.7f * qc / (1 + 3 * (dr * dr));
    }
    qmax_cap(st, j);
}

// ICP: from the cone resistance and the diameter.
void sand_icp(Bearing& b, int j) {
    AnalysisState& st = b.st;
    auto& Q = st.QUNIT;
    const double per_blow = b.per_blow;
    const double qc = SEGMENT_QC_STRESS(st, j, per_blow);
    const double d = st.NUNIT == 1 ? MM_PER_INCH * st.OD : st.OD;
    const double r = d / 36;
    double q;
    if (st.ENH_ID < TOL_1E4) {
        q = (1 - 0.5f * std::log10(r)) * qc;
        if (d > 900) q = std::max(q, 0.3f * qc);
    } else {
        q = (0.5f - 0.25f * std::log10(r)) * qc;
        if (d > 900) q = std::max(q, 0.15f * qc);
        if (st.PLUG_OPTION == 2) q = qc;
    }
    Q(1, j) = Q(2, j) = q;
    qmax_cap(st, j);
}

// Fugro: from the cone resistance and the area ratio.
void sand_fugro(Bearing& b, int j) {
    AnalysisState& st = b.st;
    auto& Q = st.QUNIT;
    const double pa = b.pa;
    const double per_blow = b.per_blow;
    const double qc = SEGMENT_QC_STRESS(st, j, per_blow);
    const double ratio = st.ENH_ID / st.OD;
    const double ar = 1 - ratio * ratio;
    Q(1, j) = Q(2, j) = 8.5f * pa * std::pow(ar, 0.25f) * std::sqrt(qc / pa);
    qmax_cap(st, j);
}

// UWA: from the cone resistance and the effective area ratio.
void sand_uwa(Bearing& b, int j) {
    AnalysisState& st = b.st;
    auto& Q = st.QUNIT;
    const double per_blow = b.per_blow;
    const double qc = SEGMENT_QC_STRESS(st, j, per_blow);
    const double di = st.NUNIT == 1 ? METRES_PER_INCH * st.ENH_ID : st.ENH_ID / 1000;
    const double ffr = std::min(1.0, std::pow(di / 1.5f, 0.2f));
    const double ratio = st.ENH_ID / st.OD;
    const double arb = 1 - ffr * (ratio * ratio);
    double q = (0.15f + 0.45f * arb) * qc;
    if (st.ENH_ID < TOL_1E4 || st.PLUG_OPTION == 1)
        q = std::max(q, 0.3f * qc);
    else
        q = std::max(q, 0.15f * qc);
    Q(1, j) = Q(2, j) = q;
    qmax_cap(st, j);
}

// Cohesive segment.
void cohesive(Bearing& b, int j) {
    AnalysisState& st = b.st;
    auto& Q = st.QUNIT;
    const double per_blow = b.per_blow;
    Q(1, j) = Q(2, j) = 9 * st.SU(j);
    if (b.cone_clay_tip) {
        const double qc = SEGMENT_QC_STRESS(st, j, per_blow);
        const bool drained = st.DRAINED == 1;
        double q = Q(1, j);
        if (st.ENH_ID < TOL_1E6 || st.PLUG_OPTION == 1) {
            if (drained)
                q = st.PLUG_OPTION == 1 ? 0.65f * qc : 1.3f * qc;
            else
                q = st.PLUG_OPTION == 1 ? 0.4f * qc : 0.8f * qc;
        } else if (st.PLUG_OPTION == 2) {
            q = drained ? 1.6f * qc : qc;
        }
        Q(1, j) = Q(2, j) = q;
    }
    if (st.QMAX(j) != NO_LIMIT) {
        Q(1, j) = std::min(st.QMAX(j), Q(1, j));
        Q(2, j) = std::min(st.QMAX(j), Q(2, j));
    }
}

}  // namespace

TipLimit END_BEARING_LIMIT(const AnalysisState& st, int j) {
    const double qm = st.QMAX(j);
    if (!(st.STYPE(j) - 1 <= TOL_1E6))
        return qm != NO_LIMIT ? TipLimit{qm, TipLimitSource::COLUMN_7} : TipLimit{0, TipLimitSource::NONE};
    const MethodRow* row = METHOD_ROW(st.METHOD);
    switch (row ? row->sand_tip : SandTipRule::NONE) {
        case SandTipRule::FHWA: {
            const double lim = FHWA_SAND_TIP(st, j).limit;
            return {lim, lim == qm ? TipLimitSource::COLUMN_7 : TipLimitSource::METHOD};
        }
        case SandTipRule::LAMBDA_API:
            return {lambda_api_tip_limit(st, j), qm == NO_LIMIT ? TipLimitSource::METHOD : TipLimitSource::COLUMN_7};
        case SandTipRule::USACE:
        case SandTipRule::NGI:
        case SandTipRule::ICP:
        case SandTipRule::FUGRO:
        case SandTipRule::UWA:
            return qmax_caps_sand(qm) ? TipLimit{qm, TipLimitSource::COLUMN_7} : TipLimit{0, TipLimitSource::NONE};
        case SandTipRule::NONE: break;
    }
    return {0, TipLimitSource::NONE};
}

void UNIT_END_BEARING(AnalysisState& st) {
    Bearing b{st, st.METHOD, TIP_PA(st), TIP_QC_PER_BLOW(st), st.NUNIT == 1 ? 12.0 : 1000.0, 0, 0, 0, false};
    const double c = b.c;
    // Critical depths of the Corps rule: 10, 15 and 20 diameters plus one
    // foot (0.3048 m), or the given critical depth.
    const double foot = st.NUNIT == 1 ? 1.0f : METRES_PER_FOOT;
    b.d10 = 10 * st.OD / c + foot;
    b.d15 = 15 * st.OD / c + foot;
    b.d20 = 20 * st.OD / c + foot;
    if (st.CRIT_DEPTH_OPTION > 0) b.d10 = b.d15 = b.d20 = st.CRIT_DEPTH;
    // A given or stress-found critical depth of zero means none was found:
    // nothing is latched and the end bearing stays unlimited.
    b.latch = !(st.CRIT_DEPTH_OPTION > 0 && st.CRIT_DEPTH < 0.00001f);

    // The sand rule of each method index. The user-specified method has none:
    // the nodes deliberately keep what the previous assembly call left in
    // them, which is deterministic. The assembly runs this method only under
    // tension, where the tip value is the self weight, so only the plug
    // comparison sees these values and the self-weight results do not depend
    // on them.
    const MethodRow* row = METHOD_ROW(st.METHOD);
    const SandTipRule rule = row ? row->sand_tip : SandTipRule::NONE;
    b.cone_clay_tip = row && row->cone_clay_tip;
    for (int j = 1; j <= SWEPT_SEGMENTS(st); ++j) {
        if (!(st.STYPE(j) - 1 <= TOL_1E6)) {
            cohesive(b, j);
            continue;
        }
        if (st.NQ(j) == 0) st.NQ(j) = DEFAULT_NQ(st.PHI(j) - 5);
        switch (rule) {
            case SandTipRule::FHWA: sand_fhwa(b, j); break;
            case SandTipRule::USACE: sand_usace(b, j); break;
            case SandTipRule::LAMBDA_API: sand_lambda_api(b, j); break;
            case SandTipRule::NGI: sand_ngi(b, j); break;
            case SandTipRule::ICP: sand_icp(b, j); break;
            case SandTipRule::FUGRO: sand_fugro(b, j); break;
            case SandTipRule::UWA: sand_uwa(b, j); break;
            case SandTipRule::NONE: break;
        }
    }
}

}  // namespace torva
