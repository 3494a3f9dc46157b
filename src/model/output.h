// The writes of one analysis: its report, plot data file and console, each
// through the line writer. A stream the state does not hold takes no write;
// the console falls back to the standard output.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "model/state.h"
#include "text/layout.h"

namespace torva {

void WRITE_REPORT(const AnalysisState& st, Layout layout, std::initializer_list<Val> values = {});
void WRITE_PLOT(const AnalysisState& st, Layout layout, std::initializer_list<Val> values = {});
// Stops the run when a value of its report or plot data file did not fit its
// field (the line holds asterisks there), naming the quantity.
void OVERFLOW_STOP(const AnalysisState& st);
void WRITE_CONSOLE(const AnalysisState& st, Layout layout, std::initializer_list<Val> values = {});

// A free-format record of integers to the plot data file.
void WRITE_PLOT_LIST(const AnalysisState& st, std::initializer_list<int64_t> values);

}  // namespace torva
