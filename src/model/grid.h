// Small steps every part of the run shares: the unit system, the output grid
// and the print interval.
#pragma once

#include "model/state.h"

namespace torva {

// English units (feet, kips) rather than SI.
inline bool ENGLISH(const AnalysisState& st) { return st.NUNIT == 1; }

// A length in increments DZ, nudged up so that a whole number of increments
// computed a little short still counts in full.
inline double GRID_RATIO(const AnalysisState& st, double length) { return length / st.DZ + 1e-6f; }

// Increments of the embedded length, and the output points (one more).
inline int OUTPUT_STEPS(const AnalysisState& st) { return static_cast<int>(GRID_RATIO(st, st.L_EMB)); }
inline int OUTPUT_POINTS(const AnalysisState& st) { return OUTPUT_STEPS(st) + 1; }

// The output interval; below 1 it prints every point.
inline int PRINT_INTERVAL(int nprint) { return nprint < 1 ? 1 : nprint; }

}  // namespace torva
