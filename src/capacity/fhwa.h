// FHWA method: unit side friction from displaced volume (cohesionless soil)
// and adhesion charts (cohesive soil), with its chart lookups.
#pragma once

#include "model/state.h"

namespace torva {

// delta/phi of the pile-soil interface by displaced volume V (ft3/ft) and pile
// type 1..7.
double FHWA_DELTA_RATIO(double V, int pile_type);

// Correction factor C_F by delta/phi and friction angle phi (degrees).
double FHWA_CORRECTION_FACTOR(double ratio, double phi);

// K_delta of the chart for phi_chart = 25, 30, 35 or 40 degrees, by taper angle
// omega (degrees) and displaced volume V (ft3/ft).
double FHWA_K_DELTA(int phi_chart, double omega, double V);

// Adhesion factor of chart `icase` (1 sand above, 2 soft clay above, 3 stiff
// clay above) by undrained strength su (ksf, or kPa when NUNIT = 2) and
// penetration ratio. Stores the result as the last adhesion factor; any other
// chart number returns the last adhesion factor unchanged.
double FHWA_ADHESION(AnalysisState& st, int icase, double su, double ratio);

}  // namespace torva
