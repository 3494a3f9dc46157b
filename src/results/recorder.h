// The results recorder: captures the results of a run into the results sink
// (st.RESULTS), called where the report tables are written. Every function
// but RUN_NOTE requires st.RESULTS; the sink is the caller's, so a writer
// that takes a const state may still record into it.
#pragma once

#include <string>

#include "model/state.h"
#include "torva/results.h"

namespace torva {

// Titles, unit system and options, once the input data file is read.
void CAPTURE_RUN_HEAD(AnalysisState& st);

// Opens the captured table of the method in switch slot `slot`, known to the
// results by `key`.
MethodResult& CAPTURE_TABLE(const AnalysisState& st, int slot, const char* key, const char* title, bool tension,
                            bool battered, bool plug);

// The stop of the run (the first one counts) and the result code.
void CAPTURE_STOP(AnalysisState& st, const RunStop& stop);
void CAPTURE_RESULT_CODE(AnalysisState& st, int result);

// A note of the run: to the error stream, and to the results when captured.
void RUN_NOTE(AnalysisState& st, const std::string& note);

}  // namespace torva
