// The notes and warnings of a run, as the steps below the results recorder
// raise them. Declared here so that the profile, the methods and the
// load-settlement solver need not reach up into results/; the recorder
// (results/recorder.cpp) defines them and gathers them into the results.
#pragma once

#include <string>

#include "model/state.h"

namespace torva {

// A note of the run: to the error stream, and to the results when captured.
void RUN_NOTE(AnalysisState& st, const std::string& note);

// One firing of a warning rule: `text` as printed, the method index it
// concerns (0: the run as a whole) and the depth (negative: none). Firings
// of one rule for one method are gathered into one warning of the results.
void RUN_WARNING(AnalysisState& st, const std::string& text, int method, double depth);

// A warning that holds over one depth range (from..to), kept apart from every
// other: a rule that holds in two separate ranges gives two warnings.
void RUN_WARNING_RANGE(AnalysisState& st, const std::string& text, int method, double from, double to);

}  // namespace torva
