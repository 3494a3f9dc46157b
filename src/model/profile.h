// Depth checks, snapping of the soil data, segment count and preparation of
// the soil profile into equal segments.
#pragma once

#include "model/state.h"

namespace torva {

// The two soil-depth checks. Returns false when the run must stop (the stop
// message has been written to the report).
bool DEPTH_CHECKS(AnalysisState& st);

// Snaps the soil data depths to the increment, counts the segments and sets
// DZV. Returns false when there are more than 500 segments (the message has
// been written to the console and the report).
bool SEGMENT_COUNT(AnalysisState& st);

// Builds the segments, interpolated properties, effective stresses, friction
// angles from blow counts, default undrained strengths, critical depths and
// NOUT. Runs at the start of each pass.
void PREPARE_PROFILE(AnalysisState& st);

// Friction angle (degrees) from a blow count N and an effective vertical
// stress s (psi). `result` holds the caller's previous value on entry.
void PHI_FROM_N(AnalysisState& st, double N, double s, double& result);

}  // namespace torva
