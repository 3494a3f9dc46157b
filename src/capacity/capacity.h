// Capacity against penetration: the method routines, the unit end bearing and
// the capacity assembly.
#pragma once

#include "model/state.h"

namespace torva {

struct MethodRow;

// Assembly of tip resistance, plug behaviour and self weight for METHOD.
void ASSEMBLE_CAPACITY(AnalysisState& st);

// The assembly up to the plug decision: the unit end bearing, the annulus
// force, the inside friction and the plugged tip force averaged about every
// output point (st.WORK), without deciding the plug.
void ASSEMBLE_TIP_ZONE(AnalysisState& st);

// Unit end bearing QUNIT at the nodes for METHOD.
void UNIT_END_BEARING(AnalysisState& st);

// Cone resistance from the CPT table at depth z.
double INTERPOLATE_CPT(const AnalysisState& st, double z);

// Side resistance of the methods (unit values on the segments, integration
// to the output points, per-method records), each given its method's row.
void FHWA_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row);
void USACE_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row);
void LAMBDA_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row);
void USER_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row);
void API_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row);
void NGI_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row);
void ICP_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row);
void FUGRO_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row);
void UWA_SIDE_RESISTANCE(AnalysisState& st, const MethodRow& row);

// Shared integration of FS_SEG into FS_PT, FS_TZ, DQS, QS, QS_F and the
// record slot `slot` (switch order). `limits` applies FMAX limits (API only),
// `tension` the tension factor (API only).
void SIDE_RESISTANCE_INTEGRATION(AnalysisState& st, int slot, bool limits, bool tension);

}  // namespace torva
