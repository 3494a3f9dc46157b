#include "engine/rule_warnings.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "capacity/capacity.h"
#include "capacity/end_bearing.h"
#include "capacity/fhwa.h"
#include "capacity/plug.h"
#include "model/constants.h"
#include "model/grid.h"
#include "model/segment_index.h"
#include "results/recorder.h"
#include "settlement/settlement.h"

namespace torva {

namespace {

// The value a rule writes where the engineer gave no limit (column 6 or 7 = 0).
constexpr double NO_LIMIT = 9999999.0;

const MethodRow& row_of(const std::string& key) {
    for (const MethodRow& r : METHODS())
        if (key == r.key) return r;
    return METHODS().front();
}

bool on(const AnalysisState& st, const MethodRow& row) { return st.METHOD_ON(row.slot) == 1; }

std::string num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, v >= 1000 || v <= -1000 ? "%.0f" : "%.4g", v);
    return b;
}

// "a" or "a to b", in the order of the depths.
std::string span(double lo, double hi) { return lo == hi ? num(lo) : num(lo) + " to " + num(hi); }

std::string list(const std::vector<int>& items) {
    std::string s;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k > 0) s += k + 1 == items.size() ? " and " : ", ";
        s += std::to_string(items[k]);
    }
    return s;
}

// Segments along the pile: those above the tip's output point.
int pile_segments(const AnalysisState& st) { return std::max(0, std::min(st.NSEG, st.NOUT - 1)); }

// USACE with API RP-2A on takes its default K on every sand and silt segment.
void usace_default_k(const AnalysisState& st, std::vector<InputRuleWarning>& out) {
    const MethodRow& usace = row_of("usace");
    if (!on(st, usace) || !on(st, row_of("api"))) return;
    std::vector<int> points;
    double from = -1, to = -1;
    int v = 1;
    for (int j = 1; j <= pile_segments(st); ++j) {
        // The soil points the segment's values are interpolated from.
        while (v + 1 < st.NSOIL && st.SOIL_Z(v + 1) - st.ZTOP(j) <= TOL_1E6) ++v;
        const bool frictional = st.STYPE(j) == 3.0 || st.STYPE(j) - 1 <= TOL_1E6;
        if (!frictional || st.KLAT(j) == 0.0) continue;
        for (int p : {v, v + 1})
            if (p <= st.NSOIL && st.SOIL(p, COL_K) != 0.0 && std::find(points.begin(), points.end(), p) == points.end())
                points.push_back(p);
        if (from < 0) from = st.ZTOP(j);
        to = st.ZBOT(j);
    }
    if (points.empty()) return;
    std::sort(points.begin(), points.end());
    const bool tension = st.LOAD_TYPE == 1;
    out.push_back({usace.method, from, to, "record 10a of soil point" + std::string(points.size() > 1 ? "s " : " ") + list(points),
                   "column 2",
                   "with API RP-2A on, USACE does not use the lateral earth pressure coefficient K given in soil "
                   "column 2 at soil point" +
                       std::string(points.size() > 1 ? "s " : " ") + list(points) + ": it takes K = " +
                       (tension ? "0.6, its value in tension," : "1.25, its value in compression,") +
                       " in every sand and silt segment"});
}

// Soil column 17 as FHWA's adhesion chart, per range of cohesive segments.
void fhwa_chart_choice(const AnalysisState& st, std::vector<InputRuleWarning>& out) {
    const MethodRow& fhwa = row_of("fhwa");
    if (!on(st, fhwa)) return;
    static const char* CHARTS[] = {"", "1 (sand above)", "2 (soft cohesive soil above)", "3 (stiff cohesive soil above)"};
    const int last = pile_segments(st);
    const bool en = st.NUNIT == 1;
    // Under the USACE load transfer a tip in sand or silt takes the same
    // column at the tip as its movement at failure.
    // The tip curve reads the column in the segment that begins at the tip.
    const int code = TIP_SOIL_CODE(st);
    const bool tip_movement = st.LT_METHOD == row_of("usace").slot && (code == 1 || code == 3);
    const int at_tip = SEGMENT_AT(st, st.NOUT);
    int first = 0, chart = 0;
    auto close = [&](int end) {
        if (!chart) return;
        std::string text = "soil column 17 = " + std::to_string(chart) +
                           " selects FHWA's adhesion chart " + CHARTS[chart] +
                           " for these cohesive segments, in place of the chart the soil above would choose";
        if (tip_movement && end == last && FHWA_CHART_OF_COLUMN_17(st, at_tip) == chart)
            text += "; at the tip the same value is also the tip movement at failure of the USACE load transfer (" +
                    std::to_string(chart) + (en ? " in)" : " mm)");
        out.push_back({fhwa.method, st.ZTOP(first), st.ZBOT(end), "record 10b", "column 17", text});
        chart = 0;
    };
    for (int j = 1; j <= last; ++j) {
        const int c = st.STYPE(j) - 1 > 0 ? FHWA_CHART_OF_COLUMN_17(st, j) : 0;
        if (c != chart) {
            close(j - 1);
            first = j;
            chart = c;
        }
    }
    close(last);
}

// USACE and Revised Lambda take the diameter at the head along the pile.
void taper_ignored(const AnalysisState& st, std::vector<InputRuleWarning>& out) {
    if (!(st.TAPER_ANGLE > 0)) return;
    for (const char* key : {"usace", "lambda"}) {
        const MethodRow& row = row_of(key);
        if (!on(st, row)) continue;
        const bool lambda = std::string(key) == "lambda";
        out.push_back({row.method, -1, -1, "record 7", "TAPER_ANGLE",
                       "the pile is tapered (" + num(st.TAPER_ANGLE) + " degrees) but " + row.display_name +
                           " takes no account of the taper: it uses the diameter at the head along the whole pile" +
                           (lambda ? " (perimeter and pile-soil stiffness)" : "") +
                           ", so its skin friction is that of a straight pile of the head diameter"});
    }
}

// The user method on, with no unit value anywhere.
void user_method_empty(const AnalysisState& st, std::vector<InputRuleWarning>& out) {
    const MethodRow& user = row_of("user");
    if (!on(st, user)) return;
    for (int j = 1; j <= st.NSEG; ++j)
        if (st.USER_F(j) != 0.0 || st.USER_Q(j) != 0.0) return;
    out.push_back({user.method, -1, -1, "record 8", "METHOD_ON(" + std::to_string(user.slot) + ")",
                   "the user method is on but soil columns 13 and 14 are zero at every soil point: it has no unit "
                   "values to use and gives no table"});
}

// Each run of consecutive output points with the same nonzero kind, as
// (first, last, kind).
void for_each_range(const std::vector<int>& kind, const std::function<void(int, int, int)>& emit) {
    const int n = static_cast<int>(kind.size()) - 1;
    int first = 1;
    for (int i = 2; i <= n + 1; ++i) {
        if (i <= n && kind[i] == kind[first]) continue;
        if (kind[first] != 0) emit(first, i - 1, kind[first]);
        first = i;
    }
}

// Smallest and largest of v over first..last.
std::string value_span(const std::vector<double>& v, int first, int last) {
    const auto [lo, hi] = std::minmax_element(v.begin() + first, v.begin() + last + 1);
    return span(*lo, *hi);
}

// The plug test of ICP-05 (Jardine et al. 2005): a plug forms during driving
// only where Di / DCPT < 0.083 qc / pa, with Di in metres, DCPT = 0.036 m,
// pa = 100 kPa and qc averaged over the tip zone as the end bearing is.
void icp_plug_test(AnalysisState& st, const MethodRow& row) {
    const bool open = st.ID >= TOL_1E10 && st.CLOSED_END != 1;
    if (std::string(row.key) != "icp" || st.LOAD_TYPE == 1 || !open) return;
    const bool en = st.NUNIT == 1;
    // Without an end section ENH_ID holds ID.
    const double di = en ? st.ENH_ID * METRES_PER_INCH : st.ENH_ID / 1000;
    const double ratio = di / 0.036f;
    const double h = PLUG_ZONE_HALF_WIDTH(st);
    const double per_blow = TIP_QC_PER_BLOW(st);
    const int nout = st.NOUT;
    std::vector<int> kind(nout + 1, 0);
    std::vector<double> needed(nout + 1, 0), tip(nout + 1, 0), annulus(nout + 1, 0);
    for (int i = 1; i <= nout; ++i) {
        if (st.PLUG_FLAG(i, row.method) != 1) continue;
        const double z = st.WORK.ZPT(i), u = std::max(0.0, z - h), l = z + h;
        double sum = 0;
        for (int j = 1; j <= SWEPT_SEGMENTS(st) && st.ZTOP(j) < l; ++j) {
            const double over = std::min(st.ZBOT(j), l) - std::max(st.ZTOP(j), u);
            if (over > 0) sum += SEGMENT_QC_STRESS(st, j, per_blow) * over;
        }
        // The divisor is the full zone, as for the end bearing.
        const double qc_kpa = sum / (2 * h) * (en ? static_cast<double>(KPA_PER_KSF) : 1.0);
        needed[i] = 0.083f * qc_kpa / 100;
        if (ratio < needed[i]) continue;
        kind[i] = 1;
        tip[i] = st.TIP_OUT(i);
        annulus[i] = st.WORK.QANN_OUT(i);
    }
    const char* force = en ? " kips" : " kN";
    for_each_range(kind, [&](int first, int last, int) {
        RUN_WARNING_RANGE(st,
                          "the plugged end bearing is taken where ICP-05's own test expects no plug during driving "
                          "(Di/DCPT = " + num(ratio) + ", not below 0.083 qc/pa = " + value_span(needed, first, last) +
                              "): on the steel annulus alone the end bearing is " + value_span(annulus, first, last) +
                              force + " against the plugged " + value_span(tip, first, last) + force +
                              " (unfactored)",
                          row.method, st.WORK.ZPT(first), st.WORK.ZPT(last));
    });
}

}  // namespace

std::vector<InputRuleWarning> INPUT_RULE_WARNINGS(const AnalysisState& st) {
    std::vector<InputRuleWarning> out;
    usace_default_k(st, out);
    fhwa_chart_choice(st, out);
    taper_ignored(st, out);
    user_method_empty(st, out);
    return out;
}

std::string INPUT_RULE_MESSAGE(const InputRuleWarning& w, const std::string& in_label, int nunit) {
    std::string where;
    if (const MethodRow* row = METHOD_ROW(w.method)) where = row->display_name;
    if (w.from >= 0) {
        char b[128];
        std::snprintf(b, sizeof b, "%.2f to %.2f %s", w.from, w.to, nunit == 1 ? "ft" : "m");
        where += (where.empty() ? "depths " : ", depths ") + std::string(b);
    }
    return in_label + ", " + w.record + ", item " + w.item + ": " + (where.empty() ? "" : where + ": ") + w.text;
}

void LIMIT_WARNINGS(AnalysisState& st, const MethodRow& row) {
    if (!st.RESULTS || !on(st, row) || row.group == MethodGroup::USER) return;
    const bool en = st.NUNIT == 1;
    const int nout = st.NOUT;
    const std::string stress = en ? " ksf" : " kPa";
    std::vector<int> kind(nout + 1, 0);
    std::vector<double> limit(nout + 1, 0);
    // kind 1: the limit of soil column 6 or 7; kind 2: the method's own limit.
    auto emit = [&](const std::string& what, const char* column_limit) {
        const char* own = row.sand_tip == SandTipRule::FHWA ? "FHWA's limiting tip resistance by friction angle"
                                                            : "the limit by friction angle that applies where soil "
                                                              "column 7 is 0";
        for_each_range(kind, [&](int first, int last, int k) {
            RUN_WARNING_RANGE(st,
                              what + " is held at " + (k == 1 ? column_limit : own) + " (" +
                                  value_span(limit, first, last) + stress + ")",
                              row.method, st.WORK.ZPT(first), st.WORK.ZPT(last));
        });
    };

    // Soil column 6 limits the unit friction of FHWA, USACE, Revised Lambda
    // and API; the CPT-based methods do not apply it.
    if (row.group == MethodGroup::FIRST || row.group == MethodGroup::SECOND) {
        for (int i = 1; i <= nout; ++i) {
            const double fs = (st.*row.fifth)(i), lim = FRICTION_LIMIT_AT(st, i);
            kind[i] = lim > 0 && lim < NO_LIMIT && fs >= lim ? 1 : 0;
            limit[i] = lim;
        }
        emit("the unit side friction", "the maximum unit side friction of soil column 6");
    }

    // The unit end bearing at the tip, held at its limit where the node at the
    // tip's depth is; in tension the tip carries the self weight instead.
    if (st.LOAD_TYPE != 1) {
        const bool annulus_on_cone = row.annulus_on_cone && st.ENH_ID > TOL_1E4;
        for (int i = 1; i <= nout; ++i) {
            const int s = std::max(1, i - 1), k = i == 1 ? 1 : 2;
            kind[i] = 0;
            if (s > SWEPT_SEGMENTS(st)) continue;
            const TipLimit lim = END_BEARING_LIMIT(st, s);
            if (lim.source == TipLimitSource::NONE || !(st.QUNIT(k, s) >= lim.value)) continue;
            // Pushing the plug up, an annulus on the cone resistance bears
            // without the limit.
            if (st.PLUG_FLAG(i, row.method) == 2 && annulus_on_cone) continue;
            kind[i] = lim.source == TipLimitSource::COLUMN_7 ? 1 : 2;
            limit[i] = lim.value;
        }
        emit("the unit end bearing at the tip", "the maximum unit end bearing of soil column 7");
    }

    icp_plug_test(st, row);
}

}  // namespace torva
