#include "engine/run.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "capacity/capacity.h"
#include "capacity/methods.h"
#include "engine/control.h"
#include "engine/summary.h"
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

void stop_message(AnalysisState& st, const std::string& message, bool to_report = true) {
    (st.ERRORS ? *st.ERRORS : std::cerr) << "torva: " << message << std::endl;
    if (st.RESULTS) CAPTURE_STOP(st, message);
    if (to_report && st.REPORT) {
        *st.REPORT << "\n ERROR - " << message << "\n";
    }
}

// Refuses, before anything is opened for writing, a report or plot file that
// would overwrite one of the run's inputs or the other output.
void check_output_names(const AnalysisState& st) {
    namespace fs = std::filesystem;
    auto same = [](const std::string& a, const std::string& b) {
        if (a.empty() || b.empty()) return false;
        std::error_code e1, e2, e3;
        if (fs::equivalent(a, b, e3) && !e3) return true;  // links to one file
        const fs::path ca = fs::weakly_canonical(a, e1), cb = fs::weakly_canonical(b, e2);
        return !e1 && !e2 && ca == cb;
    };
    const struct {
        const char* what;
        const std::string& name;
    } inputs[] = {{"the input data file", st.INPUT_FILE}, {"the CPT data file", st.CPT_FILE}};
    for (const auto* out : {&st.REPORT_FILE, &st.PLOT_FILE}) {
        const char* kind = out == &st.REPORT_FILE ? "report file" : "plot data file";
        for (const auto& in : inputs)
            if (same(*out, in.name))
                throw RunStop{std::string("the ") + kind + " '" + *out + "' is " + in.what +
                              "; name another file so that the input is not overwritten"};
        if (same(*out, "names.dat"))
            throw RunStop{std::string("the ") + kind + " '" + *out +
                          "' is the control file names.dat; name another file so that it is not overwritten"};
    }
    if (same(st.REPORT_FILE, st.PLOT_FILE))
        throw RunStop{"the report file and the plot data file are both '" + st.REPORT_FILE +
                      "'; name two different files"};
}

}  // namespace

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

void RUN_PASS(AnalysisState& st) {
    PREPARE_PROFILE(st);
    for (const MethodRow& row : METHODS())
        if (row.group == MethodGroup::FIRST) assemble(st, row.method);
    compute_nrows(st);
    restore_zout(st);

    if (st.PASS == 1) {
        WRITE_PLOT_HEADER(st);
        // The user-specified method runs at most once, before the first group.
        if (!st.USER_DONE && any_user_values(st)) {
            st.USER_DONE = 1;
            const MethodRow& user = user_row();
            user.side(st);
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
            if (st.METHOD_ON(user.slot) == 1) WRITE_METHOD_TABLE(st, user.slot);
        }

        for (const MethodRow& row : METHODS()) {
            if (row.group != MethodGroup::FIRST) continue;
            row.side(st);
            assemble(st, row.method);
            restore_zout(st);
        }
        first_group_tip_factoring(st);
        restore_zout(st);
        for (const MethodRow& row : METHODS())
            if (row.group == MethodGroup::FIRST && st.METHOD_ON(row.slot) == 1) WRITE_METHOD_TABLE(st, row.slot);
        return;
    }

    // Pass 2: the first group is rebuilt from its unit values of pass 1.
    first_group_tip_factoring(st);

    for (const MethodRow& row : METHODS()) {
        if (row.group != MethodGroup::SECOND && !(row.group == MethodGroup::CPT && st.CPT_METHODS == 1)) continue;
        row.side(st);
        assemble(st, row.method);
        post_assembly(st);
        if (st.METHOD_ON(row.slot) == 1) WRITE_METHOD_TABLE(st, row.slot);
    }

    LOAD_TRANSFER_HANDOVER(st);
    LOAD_SETTLEMENT_SECTION(st);
    if (st.NTZ > 0) TZ_LISTING(st);
}

int32_t RUN_ANALYSIS(AnalysisState& st, RunChannels& ch) {
    int32_t result = 0;
    bool reading_input = false;  // the input data file stopped the run while it was read
    st.REPORT = nullptr;
    st.PLOT = nullptr;
    try {
        st.WATER_TABLE = 99999.0;
        st.TENSION_FACTOR = 1.0;
        st.PHI_LAST_SET = 0;
        st.USER_DONE = 0;

        ch.check_output_names();
        st.REPORT = ch.open_report();
        if (!st.REPORT) throw RunStop{"cannot open the report file '" + st.REPORT_FILE + "'"};
        WRITE_REPORT_HEADER(st);

        std::istream* input = ch.open_input();
        if (!input) throw RunStop{"cannot open the input data file '" + st.INPUT_FILE + "'"};
        st.PLOT = ch.open_plot();
        if (!st.PLOT) throw RunStop{"cannot open the plot data file '" + st.PLOT_FILE + "'"};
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
        READ_CPT_FILE(st, *cpt, "CPT data file " + st.CPT_FILE);
        ch.close_inputs();
        CHECK_INPUT(st, "input data file " + st.INPUT_FILE, "CPT data file " + st.CPT_FILE);

        DEPTH_CHECKS(st);
        WRITE_CONSOLE(st, "/, /, 9X, \"COMPUTATION IS PROCEEDING........\"");
        WRITE_INPUT_ECHO(st);
        st.ULT_LAMBDA.fill(0.0);
        st.ULT_USACE.fill(0.0);
        SEGMENT_COUNT(st);
        for (st.PASS = 1; st.PASS <= 2; ++st.PASS) RUN_PASS(st);
        st.PASS = 2;
    } catch (const RunStop& stop) {
        stop_message(st, stop.message, !stop.in_report);
        result = 1;
    } catch (const std::exception& e) {
        stop_message(st, std::string("internal error: ") + e.what());
        result = 1;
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
    if (!ch.close_report()) {
        const std::string message = "the report file '" + st.REPORT_FILE + "' could not be written in full";
        (st.ERRORS ? *st.ERRORS : std::cerr) << "torva: " << message << std::endl;
        if (st.RESULTS) CAPTURE_STOP(st, message);
        result = 1;
    }
    ch.close_all();
    if (st.RESULTS) CAPTURE_RESULT_CODE(st, result);
    return result;
}

FileChannels::FileChannels(const AnalysisState& st) : st_(st) {}

std::ostream* FileChannels::open_report() {
    report_.open(st_.REPORT_FILE, std::ios::out | std::ios::trunc);
    return report_ ? &report_ : nullptr;
}
std::ostream* FileChannels::open_plot() {
    plot_.open(st_.PLOT_FILE, std::ios::out | std::ios::trunc);
    return plot_ ? &plot_ : nullptr;
}
std::istream* FileChannels::open_input() {
    input_.open(st_.INPUT_FILE);
    return input_ ? &input_ : nullptr;
}
std::istream* FileChannels::open_cpt() {
    cpt_.open(st_.CPT_FILE);
    return cpt_ ? &cpt_ : nullptr;
}
void FileChannels::close_inputs() {
    if (input_.is_open()) input_.close();
    if (cpt_.is_open()) cpt_.close();
}
void FileChannels::check_output_names() { torva::check_output_names(st_); }
bool FileChannels::close_plot() {
    if (!plot_.is_open()) return true;
    plot_.close();
    return !plot_.fail();
}
bool FileChannels::close_report() {
    if (!report_.is_open()) return true;
    report_.close();
    return !report_.fail();
}
void FileChannels::close_all() {
    close_inputs();
    close_plot();
    close_report();
}

int32_t MAIN_RUN(AnalysisState& st) {
    try {
        READ_CONTROL_FILE(st);
    } catch (const RunStop& stop) {
        stop_message(st, stop.message);
        return 1;
    } catch (const std::exception& e) {
        stop_message(st, std::string("internal error: ") + e.what());
        return 1;
    }
    FileChannels files(st);
    return RUN_ANALYSIS(st, files);
}

}  // namespace torva
