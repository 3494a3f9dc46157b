// Unit end bearing: lookup tables and the cone resistance of a segment,
// shared with the CPT-based side-resistance methods.
#pragma once

#include "model/state.h"

namespace torva {

// Default bearing capacity factor against delta = PHI - 5 (degrees).
double DEFAULT_NQ(double delta);
// Bearing capacity factor of the Corps of Engineers chart against PHI.
double USACE_NQ(double phi);
// Bearing capacity factor Nq' of the highway chart against PHI.
double FHWA_NQ(double phi);
// Limiting unit tip resistance of the highway chart (tsf) against PHI.
double FHWA_TIP_LIMIT(double phi);
// Tip coefficient alpha_t of the highway chart against PHI and the
// embedment ratio x = L/D.
double FHWA_ALPHA_T(double phi, double x);

// The chart's three curves of alpha_t read at one friction angle, for the
// embedment ratios 20, 30 and 45; at(x) interpolates between them.
struct FhwaTipCurves {
    double a20, a30, a45;
    double at(double x) const;
};
FhwaTipCurves FHWA_TIP_CURVES(double phi);

// What the FHWA unit end bearing of sand segment j takes from its soil: the
// alpha_t curves, Nq' and the limit (QMAX or the chart's). The bearing at a
// node is min(limit, alpha_t(L/D) Nq' SIGV); only L/D depends on the pile.
struct FhwaSandTip {
    FhwaTipCurves curves;
    double nq, limit;
};
FhwaSandTip FHWA_SAND_TIP(const AnalysisState& st, int j);

// The embedment ratio L/D of the FHWA end bearing.
double FHWA_EMBEDMENT_RATIO(const AnalysisState& st);

// The limit of the unit end bearing of segment j under the method in
// METHOD, and where it comes from: the maximum unit end bearing of soil
// column 7, the method's own limit by friction angle (Revised Lambda and API
// where column 7 is 0, FHWA's chart), or none.
enum class TipLimitSource { NONE, COLUMN_7, METHOD };
struct TipLimit {
    double value;
    TipLimitSource source;
};
TipLimit END_BEARING_LIMIT(const AnalysisState& st, int j);

// Atmospheric pressure of the end-bearing rules: 2.1168 ksf, 100 kPa, and 0
// for any other unit flag.
double TIP_PA(const AnalysisState& st);

// Cone resistance per blow of the blow-count fallback (2.8 pa):
// end bearing, 2.8 x 2.1168 ksf or 2.8 x 100 kPa ...
double TIP_QC_PER_BLOW(const AnalysisState& st);
// ... and side resistance of the CPT-based methods, with their own pa.
double SIDE_QC_PER_BLOW(const AnalysisState& st);

// Cone resistance of segment j before any unit conversion: QC(j) when given
// (at least 1e-5), else the CPT table at the segment top ZOUT(j) when a
// table exists, else per_blow * NBLOW(j).
double SEGMENT_QC(const AnalysisState& st, int j, double per_blow);
// The same with the side-resistance fallback SIDE_QC_PER_BLOW.
double SEGMENT_QC(const AnalysisState& st, int j);
// True when SEGMENT_QC(j) comes from QC or the CPT table (held in psf with
// English units), false for the blow-count fallback (already ksf / kPa).
bool SEGMENT_QC_FROM_CONE(const AnalysisState& st, int j);
// SEGMENT_QC in stress units: cone values divided by 1000 with English units,
// the blow-count fallback as it is.
double SEGMENT_QC_STRESS(const AnalysisState& st, int j, double per_blow);

}  // namespace torva
