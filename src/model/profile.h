// Depth checks, snapping of the soil data, segment count and preparation of
// the soil profile into equal segments.
#pragma once

#include "model/state.h"

namespace torva {

// The two soil-depth checks. A profile too shallow for the pile stops the
// run: its text goes to the report and a RunStop marked in_report is thrown.
void DEPTH_CHECKS(AnalysisState& st);

// Snaps the soil data depths to the increment, counts the segments and sets
// DZV. More than 500 segments stop the run: the text goes to the console and
// the report, and a RunStop marked in_report is thrown. Counts the grid
// cannot hold and soil data ending too high throw a plain RunStop.
void SEGMENT_COUNT(AnalysisState& st);

// Builds the segments, interpolated properties, effective stresses, friction
// angles from blow counts, default undrained strengths, critical depths and
// NOUT. Runs at the start of each pass.
void PREPARE_PROFILE(AnalysisState& st);

// Friction angle (degrees) from a blow count N and an effective vertical
// stress s (psi). `result` holds the caller's previous value on entry.
void PHI_FROM_N(AnalysisState& st, double N, double s, double& result);

}  // namespace torva
