/*
 * Fills the run's Results record as the analysis goes: the run's head, one MethodResult per
 * capacity table, the first stop, the result code, notes, merged warnings and the soil profile.
 * RUN_NOTE and the two warning functions leave Results alone when st.RESULTS is null, while the
 * others expect it to be set. CAPTURE_RESULT_CODE closes the warnings by turning each one into a
 * note.
 */
#include "results/recorder.h"

#include <iostream>

#include "capacity/methods.h"
#include "text/layout.h"

namespace torva {

namespace {

// The title inside its frame of stars.
std::string bare_title(const char* title) {
    std::string t(title);
    const auto first = t.find_first_not_of("* ");
    // A title of only stars and blanks gives an empty name. "** ARMY CORPS METHOD **" gives "ARMY
    // CORPS METHOD".
    if (first == std::string::npos) return {};
    const auto last = t.find_last_not_of("* ");
    return t.substr(first, last - first + 1);
}

// The method of a results key as engineers write it ("ICP-05"); the key
// itself for an unknown one.
std::string display_name(const std::string& key) {
    for (const MethodRow& row : METHODS())
        if (key == row.key) return row.display_name;
    return key;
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
    m.display_name = display_name(key);
    m.tension = tension;
    m.battered = battered;
    m.plug_column = plug;
    // The returned reference holds only until the next push onto methods, because the vector may
    // move its elements as it grows.
    st.RESULTS->methods.push_back(std::move(m));
    return st.RESULTS->methods.back();
}

void CAPTURE_STOP(AnalysisState& st, const RunStop& stop) {
    Results& r = *st.RESULTS;
    // Only the first stop is kept.
    if (!r.stop_message.empty()) return;
    r.stop_message = stop.message;
    r.stop_file = stop.file;
    r.stop_record = stop.record;
    r.stop_item = stop.item;
}

void CAPTURE_RESULT_CODE(AnalysisState& st, int result) {
    st.RESULTS->result_code = result;
    FINISH_WARNINGS(st);
}

void RUN_NOTE(AnalysisState& st, const std::string& note) {
    (st.ERRORS ? *st.ERRORS : std::cerr) << "torva: " << note << std::endl;
    if (st.RESULTS) st.RESULTS->notes.push_back(note);
}

}  // namespace torva

namespace torva {

void RUN_WARNING(AnalysisState& st, const std::string& text, int method, double depth) {
    if (!st.RESULTS) return;
    const MethodRow* row = method > 0 ? METHOD_ROW(method) : nullptr;
    const std::string key = row ? row->key : "";
    auto& list = st.RESULTS->warnings;
    RunWarning* w = nullptr;
    for (RunWarning& x : list)
        if (x.text == text && x.method == key) w = &x;
    if (!w) {
        // Count starts at 0 and is raised below. Both depths start at `depth`, so they stay
        // negative, meaning no range, when no depth was given. Depths 12.5, 8.0 and 20.0 end as
        // the range 8.0 to 20.0 with a count of 3.
        list.push_back({text, key, depth, depth, 0, {}});
        w = &list.back();
    }
    ++w->count;
    if (depth >= 0) {
        if (w->depth_from < 0 || depth < w->depth_from) w->depth_from = depth;
        if (depth > w->depth_to) w->depth_to = depth;
    }
}

void RUN_WARNING_RANGE(AnalysisState& st, const std::string& text, int method, double from, double to) {
    if (!st.RESULTS) return;
    const MethodRow* row = method > 0 ? METHOD_ROW(method) : nullptr;
    // Ranged warnings are never merged and always count once.
    st.RESULTS->warnings.push_back({text, row ? row->key : "", from, to, 1, {}});
}

void FINISH_WARNINGS(AnalysisState& st) {
    Results& r = *st.RESULTS;
    auto depth = [&](double z) {
        // The depth is written with two decimals in a 12-wide field, then its leading blanks are
        // cut, so 8 becomes "8.00".
        const std::string f = format_F(z, 12, 2);
        return f.substr(f.find_first_not_of(' '));
    };
    for (RunWarning& w : r.warnings) {
        // Warnings that already have a note are skipped, so a second call adds no notes twice.
        if (!w.note.empty()) continue;
        std::string where;
        if (!w.method.empty()) where = display_name(w.method);
        if (w.depth_from >= 0) {
            if (!where.empty()) where += ", ";
            where += w.depth_to > w.depth_from ? "depths " + depth(w.depth_from) + " to " + depth(w.depth_to)
                                               : "depth " + depth(w.depth_from);
            where += " " + r.units.length;
        }
        if (w.count > 1) where += (where.empty() ? "" : ", ") + std::to_string(w.count) + " times";
        // For example: "warning: ICP-05, depths 8.00 to 20.00 m, 3 times: " followed by the text.
        w.note = "warning: " + (where.empty() ? "" : where + ": ") + w.text;
        (st.ERRORS ? *st.ERRORS : std::cerr) << "torva: " << w.note << std::endl;
        r.notes.push_back(w.note);
    }
}

}  // namespace torva

namespace torva {

void CAPTURE_PROFILE(const AnalysisState& st) {
    std::vector<ProfileSegment>& out = st.RESULTS->profile;
    // Clearing first makes a later capture replace the profile. Segments are indexed from 1 to
    // NSEG.
    out.clear();
    for (int j = 1; j <= st.NSEG; ++j)
        out.push_back({st.ZTOP(j), st.ZBOT(j), static_cast<int>(st.STYPE(j)), st.PHI(j), st.SIGV(1, j), st.SIGV(2, j)});
}

}  // namespace torva
