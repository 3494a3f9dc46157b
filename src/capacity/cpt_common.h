// Shared frame of the side-resistance methods based on the cone penetration
// test (NGI-05, ICP-05, Fugro-04, UWA-05): soil class, cone resistance of a
// segment, reference pressure, open-ended test, distance to the tip and the
// ICP-05 rule for cohesive soil that three of the methods share.
#pragma once

#include "capacity/capacity.h"
#include "model/grid.h"
#include "capacity/methods.h"
#include "model/segment_index.h"
#include "model/state.h"

namespace torva {

// True for the English unit system (ft, in, kip, ksf).
inline bool CPT_ENGLISH(const AnalysisState& st) { return ENGLISH(st); }

// Reference (atmospheric) pressure of these methods: ksf or kPa.
double CPT_PA(const AnalysisState& st);

// Cohesionless segment: STYPE - 1 <= 0 in English units, <= 1e-6 otherwise.
bool CPT_IS_SAND(const AnalysisState& st, int i);

// Position of the top of segment i on the output grid that the run leaves
// in ZOUT (pile length below ground).
double CPT_SEGMENT_TOP(const AnalysisState& st, int i);

// Cone resistance of segment i as found (QC, then the CPT table at the
// segment top, then 2.8 pa NBLOW with the side-resistance pa), before any
// unit conversion.
double CPT_SEGMENT_QC(const AnalysisState& st, int i);

// The same in the stress unit of the run: in English units a value taken
// from QC or from the CPT table is in psf and is divided by 1000; the
// blow-count fallback is already in ksf.
double CPT_SEGMENT_QC_STRESS(const AnalysisState& st, int i);

// The pile counts as open-ended when an internal tip diameter is given
// (ENH_ID > 1e-5); CLOSED_END is not consulted.
bool OPEN_ENDED(const AnalysisState& st);

// Distance from the top of segment i to the pile tip in the diameter unit
// (in or mm), without a floor.
double CPT_TIP_DISTANCE(const AnalysisState& st, int i);

// ICP-05 unit side resistance of cohesive segment i (clay and silt): fills
// FS_SEG(1..2, i), raises SIGV(2, i) to 1e-10 and writes the plasticity-index
// error and the h/R warning to the report. Shared by ICP-05, Fugro-04 and
// UWA-05. `method` (the calling method's index, 0: none) names the method in
// the run's warnings. With `held` the distance term is *held and nothing is
// written to the report.
void ICP_COHESIVE_SIDE_RESISTANCE(AnalysisState& st, int i, int method = 0, const double* held = nullptr);

// The distance term of that rule, (h/R*)^-0.2 with h/R* at least 8, for a
// segment whose top lies h (in or mm) above the tip.
double ICP_CLAY_LENGTH_FACTOR(const AnalysisState& st, double h);

// The unit side resistance of a sand segment at its two nodes (top, bottom).
struct NodePair {
    double top, bottom;
};

// The segment loop ICP-05, Fugro-04 and UWA-05 share: clay and silt by the
// ICP-05 rule, sand by the method's own rule `sand(i)`, which returns the
// unit side resistance of sand segment i and writes nothing; each segment
// goes into FS_SEG and the method's record `fs` (the inside friction of its
// soil plug). `held` is passed on to the cohesive rule.
template <class SandRule>
void CPT_SIDE_LOOP(AnalysisState& st, Node AnalysisState::*fs, int method, const double* held, SandRule sand) {
    for (int i = 1; i <= SWEPT_SEGMENTS(st); ++i) {
        if (!CPT_IS_SAND(st, i)) {
            ICP_COHESIVE_SIDE_RESISTANCE(st, i, method, held);
        } else {
            const NodePair f = sand(i);
            st.FS_SEG(1, i) = f.top;
            st.FS_SEG(2, i) = f.bottom;
        }
        (st.*fs)(1, i) = st.FS_SEG(1, i);
        (st.*fs)(2, i) = st.FS_SEG(2, i);
    }
}

// How the pile's length enters the unit side resistance of a CPT-based
// method. On a straight pile it enters each segment through one factor only:
// the friction fatigue term of the distance h from the segment's top to the
// tip, or for NGI-05 in sand the depth ratio z/L. Every node value (outside
// and inside the plug) is then slope × factor + intercept, which the driven
// capacity takes apart once by running the segments with the factor held at
// two values, instead of working the whole method out again for every
// penetration.
struct CptLengthRule {
    // The method's segment loop with every length factor held at *held
    // (nullptr: the pile's own), filling FS_SEG and the method's record of
    // the swept segments; nothing is integrated or written to the report.
    void (*segments)(AnalysisState& st, const MethodRow& row, const double* held);
    // The factor of a sand and of a clay segment whose top lies h (in or
    // mm) above the tip; nullptr where the length does not enter.
    double (*sand_factor)(const AnalysisState& st, double h);
    double (*clay_factor)(const AnalysisState& st, double h);
    // NGI-05: the sand factor is the depth ratio ZTOP / L_EMB.
    bool depth_ratio;
};

extern const CptLengthRule NGI_LENGTH_RULE, ICP_LENGTH_RULE, FUGRO_LENGTH_RULE, UWA_LENGTH_RULE;

// The rule of a CPT-based method's row; nullptr for the other methods.
const CptLengthRule* CPT_LENGTH_RULE(const MethodRow& row);

}  // namespace torva
