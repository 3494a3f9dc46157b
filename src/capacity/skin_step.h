// One step of the skin friction along the pile, shared by the methods that
// cap each step by the friction limits of its two points.
#pragma once

#include <algorithm>

#include "model/constants.h"
#include "model/segment_index.h"

namespace torva {

// Skin friction between output points i and i + 1 (one increment DZ along a
// pile of perimeter P) by the trapezoid rule on the unit friction fs, capped
// by the same step taken over the maximum unit friction of the two points.
// Under tension the unit friction at the lower point takes the tension
// factor first; after the step it is held to its maximum, so the next step
// starts from the held value.
inline double CAPPED_SKIN_STEP(const AnalysisState& st, Vec& fs, int i, double P) {
    const double lim = FRICTION_LIMIT_AT(st, i), lim_next = FRICTION_LIMIT_AT(st, i + 1);
    if (st.LOAD_TYPE == 1) fs(i + 1) = fs(i + 1) * st.TENSION_FACTOR;
    double step = (fs(i) + fs(i + 1)) * (st.DZ / 2) * P;
    const double step_lim = (lim + lim_next) * (st.DZ / 2) * P;
    if (step - step_lim > TOL_1E6) step = step_lim;
    fs(i + 1) = std::min(fs(i + 1), lim_next);
    return step;
}

}  // namespace torva
