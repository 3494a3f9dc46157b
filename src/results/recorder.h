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

// The soil profile as just prepared (each pass's replaces the one before).
void CAPTURE_PROFILE(const AnalysisState& st);

// The stop of the run (the first one counts) and the result code.
void CAPTURE_STOP(AnalysisState& st, const RunStop& stop);
void CAPTURE_RESULT_CODE(AnalysisState& st, int result);

// A note of the run: to the error stream, and to the results when captured.
void RUN_NOTE(AnalysisState& st, const std::string& note);

// One firing of a warning rule: `text` as printed, the method index it
// concerns (0: the run as a whole) and the depth (negative: none). Firings
// of one rule for one method are gathered into one warning of the results.
void RUN_WARNING(AnalysisState& st, const std::string& text, int method, double depth);

// A warning that holds over one depth range (from..to), kept apart from every
// other: a rule that holds in two separate ranges gives two warnings.
void RUN_WARNING_RANGE(AnalysisState& st, const std::string& text, int method, double from, double to);

// The gathered warnings become notes of the run, on the error stream too.
void FINISH_WARNINGS(AnalysisState& st);

}  // namespace torva
