#include "engine/run.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "capacity/capacity.h"
#include "capacity/methods.h"
#include "cpt/source.h"
#include "engine/control.h"
#include "engine/driven.h"
#include "engine/plausibility.h"
#include "engine/rule_warnings.h"
#include "engine/summary.h"
#include "model/complete.h"
#include "model/freeformat.h"
#include "model/grid.h"
#include "model/input.h"
#include "model/output.h"
#include "model/profile.h"
#include "model/segment_index.h"
#include "report/echo.h"
#include "report/head.h"
#include "report/tables.h"
#include "results/recorder.h"
#include "settlement/settlement.h"

namespace torva {

namespace {

void restore_zout(AnalysisState& st) {
    st.ZOUT(1) = 0.0;
    for (int j = 1; j <= st.NOUT - 1; ++j) st.ZOUT(j + 1) = j * st.DZ;
}

const MethodRow& user_row() {
    for (const MethodRow& row : METHODS())
        if (row.group == MethodGroup::USER) return row;
    return METHODS().back();
}

void assemble(AnalysisState& st, int method) {
    st.METHOD = method;
    ASSEMBLE_CAPACITY(st);
}

// Second group, after each assembly: restore the output grid, factor the tip
// and form the ultimate capacity.
void post_assembly(AnalysisState& st) {
    restore_zout(st);
    const int slot = METHOD_ROW(st.METHOD)->slot;
    for (int j = 1; j <= st.NOUT; ++j) {
        st.TIP_UNFACTORED(j, slot) = st.TIP_OUT(j);
        st.TIP_OUT(j) = st.TIP_OUT(j) * st.LRFD_Q(SEGMENT_AT(st, j));
        st.ULT_OUT(j) = st.QS(j) + st.TIP_OUT(j);
    }
}

void first_group_tip_factoring(AnalysisState& st) {
    for (int j = 1; j <= st.NOUT; ++j) {
        const double q = st.LRFD_Q(SEGMENT_AT(st, j));
        st.TIP_UNFACTORED(j, 1) = st.TIP_FHWA(j);
        st.TIP_UNFACTORED(j, 2) = st.TIP_USACE(j);
        st.TIP_UNFACTORED(j, 3) = st.TIP_OUT(j);
        st.TIP_OUT(j) = st.TIP_OUT(j) * q;
        st.TIP_FHWA(j) = st.TIP_FHWA(j) * q;
        st.TIP_USACE(j) = st.TIP_USACE(j) * q;
        st.TIP_LAMBDA(j) = st.TIP_OUT(j);
        st.ULT_FHWA(j) = st.SKIN_FHWA(j) + st.TIP_FHWA(j);
        st.ULT_USACE(j) = st.QS(j) + st.TIP_USACE(j);
        st.ULT_LAMBDA(j) = st.SKIN_LAMBDA(j) + st.TIP_OUT(j);
    }
}

// Number of result rows for the output interval NPRINT.
void compute_nrows(AnalysisState& st) {
    st.NPRINT = PRINT_INTERVAL(st.NPRINT);
    // In 64 bits: an interval near the largest integer must not wrap round.
    const int64_t q = OUTPUT_STEPS(st);
    const int64_t nprint = st.NPRINT;
    int64_t nrows = (q + nprint) / nprint;
    if ((nrows - 1) * nprint + 1 < q + 1) nrows += 1;
    st.NROWS = static_cast<int>(nrows);
}

bool any_user_values(AnalysisState& st) {
    for (int j = 1; j <= st.NSEG; ++j)
        if (st.USER_F(j) != 0.0 || st.USER_Q(j) != 0.0) return true;
    return false;
}

// The readers' notes of misaligned records, once each, before anything else
// the run says about its input.
void flush_read_notes(AnalysisState& st) {
    for (const ReadNote& n : st.READ_NOTES) RUN_NOTE(st, "warning: " + n.message);
    st.READ_NOTES.clear();
}

void stop_message(AnalysisState& st, const RunStop& stop, bool to_report = true) {
    (st.ERRORS ? *st.ERRORS : std::cerr) << "torva: " << stop.message << std::endl;
    if (st.RESULTS) CAPTURE_STOP(st, stop);
    if (to_report && st.REPORT) {
        *st.REPORT << "\n ERROR - " << stop.message << "\n";
    }
}

void stop_message(AnalysisState& st, const std::string& message, bool to_report = true) {
    stop_message(st, RunStop{message}, to_report);
}

// Refuses, before anything is opened for writing, a report or plot file that
// would overwrite one of the run's inputs, the control file or the other output.
void check_output_names(const AnalysisState& st) {
    RunFiles files;
    files.add_input("the input data file", st.INPUT_FILE);
    files.add_input("the CPT data file", st.CPT_FILE);
    for (const auto& [what, name] : {std::pair{"report file", &st.REPORT_FILE}, {"plot data file", &st.PLOT_FILE}}) {
        std::string refusal = files.claim_output(what, *name);
        if (!refusal.empty()) throw RunStop{refusal};
    }
}

// The table of a selected method and the hand-over records made of it.
void table_and_records(AnalysisState& st, int slot) {
    WRITE_METHOD_TABLE(st, slot);
    RECORD_HANDOVER(st, slot);
}

}  // namespace

void RECORD_HANDOVER(AnalysisState& st, int slot) {
    const MethodRow* row = SLOT_ROW(slot);
    if (!row) throw std::logic_error("hand-over records for an unknown method slot " + std::to_string(slot));
    const bool user = row->group == MethodGroup::USER;
    const bool second_group = row->group == MethodGroup::SECOND || row->group == MethodGroup::CPT;
    FOR_PRINTED_POINTS(st, [&](int i) {
        if (second_group && st.LT_METHOD == slot) {
            st.SKIN_GENERAL(i) = st.QS(i);
            st.TIP_GENERAL(i) = st.TIP_OUT(i);
        }
        if (user) {
            st.QS_REC(i, slot) = (st.*row->skin)(i);
            st.TIP_REC_USER(i) = (st.*row->tip)(i);
        }
    });
    // The unit side friction record is kept at every output point.
    for (int i = 1; i <= st.NOUT; ++i) st.FS_REC(i, slot) = (st.*row->fifth)(i);
}

void LOAD_TRANSFER_HANDOVER(AnalysisState& st) {
    const int m = st.LT_METHOD;
    if (st.NOUT <= 0 || m < 1 || m > 9) return;
    for (int j = 1; j <= st.NOUT; ++j) {
        st.QS(j) = st.QS_REC(j, m);
        const double tip = (st.*SLOT_ROW(m)->handover_tip)(j);
        // The load-settlement analysis takes the tip before factoring; a
        // bearing factor of 0 leaves nothing to divide back, so the tip
        // recorded before the factor is handed over instead.
        const double q = st.LRFD_Q(SEGMENT_AT(st, j));
        st.TIP_OUT(j) = q == 0.0 ? st.TIP_UNFACTORED(j, m) : tip / q;
        st.FS_TZ(j) = st.FS_REC(j, m);
    }
}

namespace {

void run_pass(AnalysisState& st, const PassShortcut& how) {
    const TableSink sink = how.sink;
    auto table = [&](int slot) {
        if (sink)
            how.sink(how.context, st, slot);
        else
            table_and_records(st, slot);
    };
    auto wanted = [&](const MethodRow& row) { return !how.only || (how.slots >> row.slot & 1u); };
    if (how.profile)
        TAKE_PROFILE(st, *how.profile);
    else
        PREPARE_PROFILE(st);
    if (st.RESULTS && !sink) CAPTURE_PROFILE(st);
    if (st.PASS == 1 && !sink)
        for (const InputRuleWarning& w : INPUT_RULE_WARNINGS(st)) RUN_WARNING_RANGE(st, w.text, w.method, w.from, w.to);
    // The opening assemblies leave in the profile what the given one holds
    // already. Of their other results only the plug states of a method's own
    // assembly are read (by the FHWA rule of the displaced volume in sand)
    // before they are written again, so with some methods only, a method of
    // the first group that runs is assembled here first.
    for (const MethodRow& row : METHODS())
        if (row.group == MethodGroup::FIRST && (!how.only || (st.PASS == 1 && wanted(row)))) assemble(st, row.method);
    if (how.keep_profile) *how.keep_profile = PreparedProfile::KEEP(st);
    if (how.kept && *how.kept) (*how.kept)();
    compute_nrows(st);
    restore_zout(st);

    if (st.PASS == 1) {
        if (!sink) WRITE_PLOT_HEADER(st);
        // The user-specified method runs at most once, before the first group.
        if (!st.USER_DONE && any_user_values(st)) {
            st.USER_DONE = 1;
            const MethodRow& user = user_row();
            user.side(st, user);
            if (st.LOAD_TYPE == 1) assemble(st, user.method);
            for (int j = 1; j <= st.NOUT; ++j) {
                st.TIP_UNFACTORED(j, user.slot) = st.TIP_GENERAL(j);
                st.TIP_GENERAL(j) = st.TIP_GENERAL(j) * st.LRFD_Q(SEGMENT_AT(st, j));
                st.ULT_USER(j) = st.SKIN_GENERAL(j) + st.TIP_GENERAL(j);
            }
            // The user method leaves vertical depths in ZOUT; the table prints
            // pile lengths, so the grid is put back first as for every table
            // (only a battered pile sees the difference).
            restore_zout(st);
            if (st.METHOD_ON(user.slot) == 1) table(user.slot);
        }

        for (const MethodRow& row : METHODS()) {
            if (row.group != MethodGroup::FIRST || !wanted(row)) continue;
            row.side(st, row);
            assemble(st, row.method);
            if (!sink) LIMIT_WARNINGS(st, row);
            restore_zout(st);
        }
        // Every side routine of the first group leaves the grid's next point
        // below the tip in ZOUT, where the later methods read the segment top.
        if (how.only && st.NOUT + 1 <= Vec::size) st.ZOUT(st.NOUT + 1) = static_cast<float>(st.NOUT) * st.DZV;
        first_group_tip_factoring(st);
        restore_zout(st);
        for (const MethodRow& row : METHODS())
            if (row.group == MethodGroup::FIRST && st.METHOD_ON(row.slot) == 1 && wanted(row)) table(row.slot);
        return;
    }

    // Pass 2: the first group is rebuilt from its unit values of pass 1.
    if (!how.only) first_group_tip_factoring(st);

    for (const MethodRow& row : METHODS()) {
        if (row.group != MethodGroup::SECOND && !(row.group == MethodGroup::CPT && st.CPT_METHODS == 1)) continue;
        if (!wanted(row)) continue;
        row.side(st, row);
        assemble(st, row.method);
        if (!sink) LIMIT_WARNINGS(st, row);
        post_assembly(st);
        if (st.METHOD_ON(row.slot) == 1) table(row.slot);
    }
    if (sink) return;

    LOAD_TRANSFER_HANDOVER(st);
    LOAD_SETTLEMENT_SECTION(st);
    if (st.NTZ > 0) TZ_LISTING(st);
}

}  // namespace

void RUN_PASS(AnalysisState& st, TableSink sink, void* context) {
    PassShortcut how;
    how.sink = sink;
    how.context = context;
    run_pass(st, how);
}

void RUN_PASS_KEEPING_PROFILE(AnalysisState& st, std::unique_ptr<PreparedProfile>& profile,
                              const std::function<void()>& kept) {
    PassShortcut how;
    how.keep_profile = &profile;
    how.kept = &kept;
    run_pass(st, how);
}

void RUN_PASS(AnalysisState& st, const PassShortcut& shortcut) {
    if (!shortcut.sink || (shortcut.only && !shortcut.profile))
        throw std::logic_error("a shortened pass needs a table sink, and a prepared profile to run some methods only");
    run_pass(st, shortcut);
}

std::unique_ptr<PreparedProfile> PreparedProfile::KEEP(const AnalysisState& st) {
    auto p = std::make_unique<PreparedProfile>();
    for (std::size_t i = 0; i < std::size(ARRAYS); ++i) p->arrays[i] = st.*ARRAYS[i];
    p->SIGV = st.SIGV;
    p->SIGV_CRIT = st.SIGV_CRIT;
    p->CRIT_DEPTH = st.CRIT_DEPTH;
    p->PHI_LAST = st.PHI_LAST;
    p->PHI_LAST_SET = st.PHI_LAST_SET;
    return p;
}

void TAKE_PROFILE(AnalysisState& st, const PreparedProfile& from) {
    for (std::size_t i = 0; i < std::size(PreparedProfile::ARRAYS); ++i) st.*PreparedProfile::ARRAYS[i] = from.arrays[i];
    st.SIGV = from.SIGV;
    st.SIGV_CRIT = from.SIGV_CRIT;
    st.CRIT_DEPTH = from.CRIT_DEPTH;
    st.PHI_LAST = from.PHI_LAST;
    st.PHI_LAST_SET = from.PHI_LAST_SET;
    st.NOUT = OUTPUT_POINTS(st);
}

int32_t RUN_ANALYSIS(AnalysisState& st, RunChannels& ch) {
    int32_t result = 0;
    std::unique_ptr<AnalysisState> input_state;  // as read and echoed, for the driven capacity
    std::unique_ptr<PreparedProfile> profiles[2];  // each pass's prepared profile, for the driven capacity
    ThreadAllowance none;
    ThreadAllowance& threads = ch.threads() ? *ch.threads() : none;
    // The driven capacity's sweeps, started beside the second pass once it
    // has prepared its profile (declared after what they read: they end first).
    std::unique_ptr<DrivenAhead> ahead;
    bool reading_input = false;  // the input data file stopped the run while it was read
    st.REPORT = nullptr;
    st.PLOT = nullptr;
    try {
        st.WATER_TABLE = 99999.0;
        st.TENSION_FACTOR = 1.0;
        st.PHI_LAST_SET = 0;
        st.USER_DONE = 0;

        ch.check_output_names();
        const bool text = ch.text_wanted();
        st.REPORT = text ? ch.open_report() : nullptr;
        if (text && !st.REPORT) throw RunStop{"cannot open the report file '" + st.REPORT_FILE + "'"};
        WRITE_REPORT_HEADER(st);

        std::istream* input = ch.open_input();
        if (!input) throw RunStop{"cannot open the input data file '" + st.INPUT_FILE + "'"};
        st.PLOT = text ? ch.open_plot() : nullptr;
        if (text && !st.PLOT) throw RunStop{"cannot open the plot data file '" + st.PLOT_FILE + "'"};
        std::istream* cpt = ch.open_cpt();
        if (!cpt) throw RunStop{"cannot open the CPT data file '" + st.CPT_FILE + "'"};

        reading_input = true;
        READ_INPUT_FILE(st, *input, "input data file " + st.INPUT_FILE);
        reading_input = false;
        SET_LABELS(st);
        if (st.RESULTS) {
            CAPTURE_RUN_HEAD(st);
            fill_input_summary(st, *st.RESULTS);
        }
        cpt = ch.cpt_table(st, cpt);
        READ_CPT_FILE(st, *cpt, "CPT data file " + st.CPT_FILE);
        if (st.RESULTS) cpt::capture_table(st, st.RESULTS->cpt);
        flush_read_notes(st);
        ch.close_inputs();
        CHECK_INPUT(st, "input data file " + st.INPUT_FILE, "CPT data file " + st.CPT_FILE);
        for (const Problem& w : PLAUSIBILITY_WARNINGS(st, "input data file " + st.INPUT_FILE,
                                                      "CPT data file " + st.CPT_FILE))
            RUN_WARNING(st, w.message, 0, -1);

        COMPLETE_INPUT(st);
        DEPTH_CHECKS(st);
        WRITE_CONSOLE(st, "/, /, 9X, \"COMPUTATION IS PROCEEDING........\"");
        WRITE_INPUT_ECHO(st);
        st.ULT_LAMBDA.fill(0.0);
        st.ULT_USACE.fill(0.0);
        // The driven capacity starts every shortened pile from this input.
        if (st.RESULTS && ch.driven_wanted()) input_state = std::make_unique<AnalysisState>(st);
        SEGMENT_COUNT(st);
        for (st.PASS = 1; st.PASS <= 2; ++st.PASS) {
            if (input_state)
                RUN_PASS_KEEPING_PROFILE(st, profiles[st.PASS - 1], [&] {
                    if (st.PASS == 2 && profiles[0] && profiles[1])
                        ahead = std::make_unique<DrivenAhead>(*input_state, st, *profiles[0], *profiles[1], threads);
                });
            else
                RUN_PASS(st);
        }
        st.PASS = 2;
    } catch (const RunStop& stop) {
        flush_read_notes(st);
        stop_message(st, stop, !stop.in_report);
        result = 1;
    } catch (const std::bad_alloc&) {
        stop_message(st, OUT_OF_MEMORY);
        result = 1;
    } catch (const std::exception& e) {
        stop_message(st, std::string("internal error: ") + e.what());
        result = 1;
    }
    // Beside every captured table, also when a later step stopped the run.
    if (input_state) {
        try {
            DRIVEN_CAPACITY(*input_state, st, profiles, ahead.get(), threads);
        } catch (const std::exception& e) {
            RUN_NOTE(st, std::string("driven capacity not computed: internal error: ") + e.what());
        }
        ahead.reset();
        input_state.reset();
        profiles[0].reset();
        profiles[1].reset();
    }
    // An input data file that stopped the reader still names the run: the
    // titles and units read so far go to the results.
    if (reading_input && st.RESULTS) CAPTURE_RUN_HEAD(st);
    // A report or plot data file that could not be written in full is a
    // failed run, whatever the analysis gave. The plot file is closed first so
    // that its loss can still be written into the report.
    if (!ch.close_plot()) {
        stop_message(st, "the plot data file '" + st.PLOT_FILE + "' could not be written in full");
        result = 1;
    }
    st.PLOT = nullptr;
    st.REPORT = nullptr;
    auto after_report = [&](const std::string& message) {
        (st.ERRORS ? *st.ERRORS : std::cerr) << "torva: " << message << std::endl;
        if (st.RESULTS) CAPTURE_STOP(st, RunStop{message});
        result = 1;
    };
    if (!ch.close_report()) after_report("the report file '" + st.REPORT_FILE + "' could not be written in full");
    std::string in_place_error;
    if (!ch.put_outputs_in_place(in_place_error)) after_report(in_place_error);
    ch.close_all();
    if (st.RESULTS) CAPTURE_RESULT_CODE(st, result);
    return result;
}

FileChannels::FileChannels(const AnalysisState& st, bool write_outputs) : st_(st), write_outputs_(write_outputs) {}

// Opening an output creates its temporary file (or opens the pipe or device it
// names), so that an output that cannot be written stops the run before any
// work is done; the text goes into memory until the output is closed.
std::ostream* FileChannels::open_report() {
    if (write_outputs_) {
        std::string error;
        report_file_.emplace("report file", st_.REPORT_FILE, true);
        if (!report_file_->open(error)) return nullptr;
    }
    return &report_;
}
std::ostream* FileChannels::open_plot() {
    if (write_outputs_) {
        std::string error;
        plot_file_.emplace("plot data file", st_.PLOT_FILE, true);
        if (!plot_file_->open(error)) return nullptr;
    }
    return &plot_;
}
std::istream* FileChannels::open_input() {
    REFUSE_DIRECTORY(st_.INPUT_FILE, "the input data file");
    input_.open(st_.INPUT_FILE);
    return input_ ? &input_ : nullptr;
}
std::istream* FileChannels::open_cpt() {
    REFUSE_DIRECTORY(st_.CPT_FILE, "the CPT data file");
    cpt_.open(st_.CPT_FILE);
    return cpt_ ? &cpt_ : nullptr;
}
void FileChannels::close_inputs() {
    if (input_.is_open()) input_.close();
    if (cpt_.is_open()) cpt_.close();
}
void FileChannels::check_output_names() {
    if (write_outputs_) torva::check_output_names(st_);
}
bool FileChannels::close_plot() {
    std::string error;
    return !plot_file_ || plot_file_->write(plot_.str(), error);
}
bool FileChannels::close_report() {
    std::string error;
    return !report_file_ || report_file_->write(report_.str(), error);
}
bool FileChannels::put_outputs_in_place(std::string& error) {
    bool ok = !plot_file_ || plot_file_->commit(error);
    if (report_file_ && !report_file_->commit(error)) ok = false;
    return ok;
}
void FileChannels::close_all() {
    close_inputs();
    // Whatever was not put in place is removed: no temporary outlives the run.
    if (plot_file_) plot_file_->discard();
    if (report_file_) report_file_->discard();
}

int32_t MAIN_RUN(AnalysisState& st) {
    try {
        READ_CONTROL_FILE(st);
    } catch (const RunStop& stop) {
        stop_message(st, stop);
        return 1;
    } catch (const std::exception& e) {
        stop_message(st, std::string("internal error: ") + e.what());
        return 1;
    }
    FileChannels files(st);
    return RUN_ANALYSIS(st, files);
}

}  // namespace torva
