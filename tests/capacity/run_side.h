// Runs a side resistance routine with its own method row, as the run does.
#pragma once

#include <gtest/gtest.h>

#include "capacity/capacity.h"
#include "capacity/methods.h"

namespace torva_test {

inline void run_side(torva::SideRoutine side, torva::AnalysisState& st) {
    for (const torva::MethodRow& row : torva::METHODS())
        if (row.side == side) return side(st, row);
    ADD_FAILURE() << "a side resistance routine without a method row";
}

}  // namespace torva_test
