// Load-transfer (t-z) curves along the shaft and the tip load-movement (q-w)
// curve of the load-settlement analysis.
//
// Working units: English lb, inches, psi (depths in inches); SI kN, m, kPa.
// OD and ID are expected in inches or metres (the section converts SI
// millimetres before anything here runs).
#pragma once

#include "model/state.h"

namespace torva {

// Unit side resistance at depth z below ground (English: inches), from the
// hand-over arrays (ZOUT, FS_TZ); English results in psi, SI in kPa.
double TZ_TMAX_AT(const AnalysisState& st, double z);

// Residual ratio t_res/t_max (soil column 19) and movement at peak side
// resistance (column 18) at depth z below ground (English: inches), taken
// within the input layer that holds z.
double TZ_RESIDUAL_AT(const AnalysisState& st, double z);
double TZ_ZPEAK_AT(const AnalysisState& st, double z);

// Fill curve c from STA_TMAX(c) (and STA_PHI(c) for the hyperbolic sand form).
void TZ_CURVE_COHESIVE(AnalysisState& st, int c, double r, double zpk);
void TZ_CURVE_COHESIONLESS(AnalysisState& st, int c, double zpk);

// Tip load-movement curve QW_Q/QW_W from TIP_OUT(NOUT).
void QW_CURVE(AnalysisState& st);

// Vertical stickup in the working length unit (inches or m).
double STICKUP_WORKING(const AnalysisState& st);

// Printed station set: a stickup triple (when the pile has a stickup) and one
// triple per input layer at least 0.11 thick. Fills the station records and
// curves; returns the number of stations, stickup triple included.
int PRINTED_STATIONS(AnalysisState& st);

// Solver station set: NROWS stations from the ground surface to the tip.
// Returns the number of stations.
int SOLVER_STATIONS(AnalysisState& st);

// Builds the curves (printing the t-z curves when print_curves = 1), the tip
// curve and its table, and runs the 13 assumed tip movements (TIP_W, TIP_Q,
// TOP_Q, TOP_W), writing one plot line per converged segment.
void LOAD_SETTLEMENT_SOLVE(AnalysisState& st, int print_curves);


}  // namespace torva
