#include "capacity/cpt_common.h"

#include "capacity/capacity.h"
#include "capacity/end_bearing.h"
#include "model/constants.h"
#include "model/segment_index.h"

namespace torva {

double CPT_PA(const AnalysisState& st) { return CPT_ENGLISH(st) ? CPT_PA_ENGLISH : 100.0; }

bool CPT_IS_SAND(const AnalysisState& st, int i) {
    if (CPT_ENGLISH(st)) return st.STYPE(i) - 1 <= 0.0;
    return st.STYPE(i) - 1 <= TOL_1E6;
}

double CPT_SEGMENT_TOP(const AnalysisState& st, int i) {
    // The segment top is read from the output grid as the run leaves it,
    // (j - 1)·DZ at the output points, and continued below the grid.
    return SEGMENT_TOP(st, i);
}

// The cone resistance rule is the one of the end bearing, with the side
// resistance's resistance per blow.
double CPT_SEGMENT_QC(const AnalysisState& st, int i) { return SEGMENT_QC(st, i, SIDE_QC_PER_BLOW(st)); }

double CPT_SEGMENT_QC_STRESS(const AnalysisState& st, int i) {
    return SEGMENT_QC_STRESS(st, i, SIDE_QC_PER_BLOW(st));
}

bool OPEN_ENDED(const AnalysisState& st) { return st.ENH_ID > TOL_1E5; }

double CPT_TIP_DISTANCE(const AnalysisState& st, int i) {
    const double h = st.L_EMB - CPT_SEGMENT_TOP(st, i);
    return CPT_ENGLISH(st) ? h * 12 : h * 1000;
}

const CptLengthRule* CPT_LENGTH_RULE(const MethodRow& row) {
    switch (row.sand_tip) {
        case SandTipRule::NGI: return &NGI_LENGTH_RULE;
        case SandTipRule::ICP: return &ICP_LENGTH_RULE;
        case SandTipRule::FUGRO: return &FUGRO_LENGTH_RULE;
        case SandTipRule::UWA: return &UWA_LENGTH_RULE;
        default: return nullptr;
    }
}

}  // namespace torva
