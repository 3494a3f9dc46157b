// The results recorder: captures the results of a run into the results sink
// (st.RESULTS), called where the report tables are written. Every function
// but RUN_NOTE requires st.RESULTS; the sink is the caller's, so a writer
// that takes a const state may still record into it.
#pragma once

#include <string>

#include "model/state.h"
#include "model/warnings.h"
#include "torva/results.h"

namespace torva {

// Titles, unit system and options, once the input data file is read.
void CAPTURE_RUN_HEAD(AnalysisState& st);

// Opens the captured table of the method in switch slot `slot`, known to the
// results by `key`.
MethodResult& CAPTURE_TABLE(const AnalysisState& st, int slot, const char* key, const char* title, bool tension,
                            bool battered, bool plug);

// The soil profile as just prepared (each pass's replaces the one before).
void CAPTURE_PROFILE(const AnalysisState& st);

// The stop of the run (the first one counts) and the result code.
void CAPTURE_STOP(AnalysisState& st, const RunStop& stop);
void CAPTURE_RESULT_CODE(AnalysisState& st, int result);

// RUN_NOTE, RUN_WARNING and RUN_WARNING_RANGE: declared in model/warnings.h.

// The gathered warnings become notes of the run, on the error stream too.
void FINISH_WARNINGS(AnalysisState& st);

}  // namespace torva
