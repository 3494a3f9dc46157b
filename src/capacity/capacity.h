// Capacity against penetration: the method routines, the unit end bearing and
// the capacity assembly.
#pragma once

#include "model/state.h"

namespace torva {

// Assembly of tip resistance, plug behaviour and self weight for METHOD.
void ASSEMBLE_CAPACITY(AnalysisState& st);

// Unit end bearing QUNIT at the nodes for METHOD.
void UNIT_END_BEARING(AnalysisState& st);

// Cone resistance from the CPT table at depth z.
double INTERPOLATE_CPT(const AnalysisState& st, double z);

// Side resistance of the methods (unit values on the segments, integration
// to the output points, per-method records).
void FHWA_SIDE_RESISTANCE(AnalysisState& st);
void USACE_SIDE_RESISTANCE(AnalysisState& st);
void LAMBDA_SIDE_RESISTANCE(AnalysisState& st);
void USER_SIDE_RESISTANCE(AnalysisState& st);
void API_SIDE_RESISTANCE(AnalysisState& st);
void NGI_SIDE_RESISTANCE(AnalysisState& st);
void ICP_SIDE_RESISTANCE(AnalysisState& st);
void FUGRO_SIDE_RESISTANCE(AnalysisState& st);
void UWA_SIDE_RESISTANCE(AnalysisState& st);

// Shared integration of FS_SEG into FS_PT, FS_TZ, DQS, QS, QS_F and the
// record slot `slot` (switch order). `limits` applies FMAX limits (API only),
// `tension` the tension factor (API only).
void SIDE_RESISTANCE_INTEGRATION(AnalysisState& st, int slot, bool limits, bool tension);

}  // namespace torva
