#include "results/recorder.h"

#include <iostream>

namespace torva {

namespace {

// The title inside its frame of stars.
std::string bare_title(const char* title) {
    std::string t(title);
    const auto first = t.find_first_not_of("* ");
    if (first == std::string::npos) return {};
    const auto last = t.find_last_not_of("* ");
    return t.substr(first, last - first + 1);
}

}  // namespace

void CAPTURE_RUN_HEAD(AnalysisState& st) {
    Results& r = *st.RESULTS;
    r.title = st.TITLE;
    r.designer = st.DESIGNER;
    r.job_number = st.JOB_NUMBER;
    r.unit_system = st.NUNIT;
    // Every unit system other than English takes the SI units, as the report does.
    const bool en = st.NUNIT == 1;
    r.units = en ? Units{"ft", "kips", "ksf", "in", "psi"} : Units{"m", "kN", "kPa", "m", "kPa"};
    r.tension = st.LOAD_TYPE == 1;
    r.load_transfer_method = st.LT_METHOD;
}

MethodResult& CAPTURE_TABLE(const AnalysisState& st, int slot, const char* key, const char* title, bool tension,
                            bool battered, bool plug) {
    MethodResult m;
    m.slot = slot;
    m.key = key;
    m.name = bare_title(title);
    m.tension = tension;
    m.battered = battered;
    m.plug_column = plug;
    st.RESULTS->methods.push_back(std::move(m));
    return st.RESULTS->methods.back();
}

void CAPTURE_STOP(AnalysisState& st, const RunStop& stop) {
    Results& r = *st.RESULTS;
    if (!r.stop_message.empty()) return;
    r.stop_message = stop.message;
    r.stop_file = stop.file;
    r.stop_record = stop.record;
    r.stop_item = stop.item;
}

void CAPTURE_RESULT_CODE(AnalysisState& st, int result) { st.RESULTS->result_code = result; }

void RUN_NOTE(AnalysisState& st, const std::string& note) {
    (st.ERRORS ? *st.ERRORS : std::cerr) << "torva: " << note << std::endl;
    if (st.RESULTS) st.RESULTS->notes.push_back(note);
}

}  // namespace torva
