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
// the run's warnings.
void ICP_COHESIVE_SIDE_RESISTANCE(AnalysisState& st, int i, int method = 0);

// The unit side resistance of a sand segment at its two nodes (top, bottom).
struct NodePair {
    double top, bottom;
};

// The segment loop ICP-05, Fugro-04 and UWA-05 share: clay and silt by the
// ICP-05 rule, sand by the method's own rule `sand(i)`, which returns the
// unit side resistance of sand segment i and writes nothing; each segment
// goes into FS_SEG and the method's record `fs`, and the side resistance is
// integrated into the method's record slot.
template <class SandRule>
void CPT_SIDE_LOOP(AnalysisState& st, Node AnalysisState::*fs, int slot, SandRule sand) {
    for (int i = 1; i <= SWEPT_SEGMENTS(st); ++i) {
        if (!CPT_IS_SAND(st, i)) {
            ICP_COHESIVE_SIDE_RESISTANCE(st, i, SLOT_ROW(slot)->method);
        } else {
            const NodePair f = sand(i);
            st.FS_SEG(1, i) = f.top;
            st.FS_SEG(2, i) = f.bottom;
        }
        (st.*fs)(1, i) = st.FS_SEG(1, i);
        (st.*fs)(2, i) = st.FS_SEG(2, i);
    }
    SIDE_RESISTANCE_INTEGRATION(st, slot, false, false);
}

}  // namespace torva
