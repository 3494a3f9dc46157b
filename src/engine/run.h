// The main run of one analysis.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "torva/output_files.h"

#include "model/state.h"

#include "engine/side_by_side.h"

namespace torva {

// The stop message of a run that ran out of memory (an input too large for
// the memory the program may have).
constexpr const char* OUT_OF_MEMORY =
    "there is not enough memory to analyse this input; its files may be too large";

// Performs one complete analysis on `st` in the current directory and
// returns the result code: 0 ran to its end, 1 stopped on input that cannot
// be analysed. The report and plot data files are closed on every path.
// The file names come from names.dat.
int32_t MAIN_RUN(AnalysisState& st);

// Where one run reads and writes. An open function returns nullptr when the
// stream cannot be opened; the run stops with a message naming the file.
class RunChannels {
public:
    virtual ~RunChannels() = default;
    // False: the run computes its results only; no report or plot line is
    // formatted and the open functions of the outputs are not called.
    virtual bool text_wanted() const { return true; }
    // True: the driven capacity beside the captured tables, for an output
    // that reads it (it analyses a shortened pile for every printed row,
    // many times the run itself).
    virtual bool driven_wanted() const { return false; }
    // The threads the run may start besides the calling one (null: none).
    virtual ThreadAllowance* threads() { return nullptr; }
    virtual std::ostream* open_report() = 0;
    virtual std::ostream* open_plot() = 0;
    virtual std::istream* open_input() = 0;
    virtual std::istream* open_cpt() = 0;
    // Refuses (RunStop) output names that would overwrite an input or each other.
    virtual void check_output_names() {}
    // The CPT table to read, once the input data file has given the unit
    // system: the stream opened, or one converted from a sounding file.
    // Throws RunStop when the file cannot be read.
    virtual std::istream* cpt_table(AnalysisState& /*st*/, std::istream* opened) { return opened; }
    virtual void close_inputs() = 0;  // after both data files are read
    // Close an output; false when it could not be written in full.
    virtual bool close_plot() { return true; }
    virtual bool close_report() { return true; }
    // Puts the closed outputs in place under their final names, after both
    // are closed; false with `error` set when one could not be.
    virtual bool put_outputs_in_place(std::string& /*error*/) { return true; }
    virtual void close_all() = 0;     // on every path at the end of the run
};

// The files named by INPUT_FILE, REPORT_FILE, PLOT_FILE and CPT_FILE. The
// report and plot data are kept in memory while the run writes them, written
// under temporary names when the run closes them and put in place together at
// its end, so that each file is complete (up to the stop, for a run that
// stops) or absent, never half-written. With `write_outputs` false they are
// kept in memory only.
class FileChannels : public RunChannels {
public:
    explicit FileChannels(const AnalysisState& st, bool write_outputs = true);
    std::ostream* open_report() override;
    std::ostream* open_plot() override;
    std::istream* open_input() override;
    std::istream* open_cpt() override;
    void check_output_names() override;
    void close_inputs() override;
    bool close_plot() override;
    bool close_report() override;
    bool put_outputs_in_place(std::string& error) override;
    void close_all() override;

    // The text of the report and plot data as the run wrote them.
    std::string report_text() const { return report_.str(); }
    std::string plot_text() const { return plot_.str(); }

private:
    const AnalysisState& st_;
    bool write_outputs_;
    std::ostringstream report_, plot_;
    std::optional<OutputFile> report_file_, plot_file_;
    std::ifstream input_, cpt_;
};

// Performs one complete analysis with the file names already in `st` and the
// streams of `ch`; returns the result code as MAIN_RUN does. Every stream is
// closed on every path.
int32_t RUN_ANALYSIS(AnalysisState& st, RunChannels& ch);

// Receives, in place of a capacity table, the switch slot of a method whose
// table the run would write at that moment.
using TableSink = void (*)(void* context, AnalysisState& st, int slot);

// The passes of the analysis, after the input echo and the segment count.
// With a sink the pass computes capacities only: the tables go to the sink,
// and nothing is written, handed over or analysed for settlement.
void RUN_PASS(AnalysisState& st, TableSink sink = nullptr, void* context = nullptr);

// The profile a pass prepares, as another analysis of the same input takes
// it over: the segments, soil values, stresses and the values the profile
// preparation carries, with what the first assemblies of the pass add to it
// (default bearing factors, the floor of the stress at the segments' bottoms).
struct PreparedProfile {
    static constexpr Vec AnalysisState::*ARRAYS[] = {
        &AnalysisState::ZTOP,   &AnalysisState::ZBOT,   &AnalysisState::STYPE,     &AnalysisState::KLAT,
        &AnalysisState::GAMMA,  &AnalysisState::PHI,    &AnalysisState::NQ,        &AnalysisState::FMAX,
        &AnalysisState::QMAX,   &AnalysisState::SU,     &AnalysisState::SUR,       &AnalysisState::NBLOW,
        &AnalysisState::PI,     &AnalysisState::QC,     &AnalysisState::LRFD_F,    &AnalysisState::LRFD_Q,
        &AnalysisState::USER_F, &AnalysisState::USER_Q, &AnalysisState::TZ_PARM17, &AnalysisState::TZ_P17B,
        &AnalysisState::SEG_LEN};
    Vec arrays[std::size(ARRAYS)];
    Node SIGV, SIGV_CRIT;
    double CRIT_DEPTH = 0, PHI_LAST = 0;
    int32_t PHI_LAST_SET = 0;

    // The profile as `st` holds it.
    static std::unique_ptr<PreparedProfile> KEEP(const AnalysisState& st);
};

// The same pass of the whole analysis, keeping the profile it prepares for
// the driven capacity; `kept` (may be empty) is called once it is kept.
void RUN_PASS_KEEPING_PROFILE(AnalysisState& st, std::unique_ptr<PreparedProfile>& profile,
                              const std::function<void()>& kept = {});

// A capacities-only pass (a sink is required) of a pile that shares its
// prepared profile with another analysis of the same input.
struct PassShortcut {
    TableSink sink = nullptr;
    void* context = nullptr;
    // The profile as this pass prepares it (and as the first assemblies of
    // the pass leave it): copied in instead of preparing it again.
    const PreparedProfile* profile = nullptr;
    // Where to keep the profile this pass prepares (nullptr: none kept).
    std::unique_ptr<PreparedProfile>* keep_profile = nullptr;
    const std::function<void()>* kept = nullptr;  // called once the profile is kept
    // With `only` set, just the methods whose switch slot bit (1 << slot) is
    // set are run, and of the first group's opening assemblies only theirs;
    // the profile must then be given. The other methods' results are left
    // undefined, and no method outside the set may be captured.
    bool only = false;
    unsigned slots = 0;
};
void RUN_PASS(AnalysisState& st, const PassShortcut& shortcut);

// Copies a prepared profile into `st`, with the output points of `st`'s own
// embedded length.
void TAKE_PROFILE(AnalysisState& st, const PreparedProfile& from);

// The records of the selected method in switch slot `slot` that the hand-over
// reads, made when its table is written: FS_REC at every output point; at the
// printed points (FOR_PRINTED_POINTS) the general method's QS_REC and
// TIP_REC_USER, and, for API or a CPT-based method named by LT_METHOD, its
// side and tip copied into SKIN_GENERAL and TIP_GENERAL.
void RECORD_HANDOVER(AnalysisState& st, int slot);

// Copies the records of the method named by LT_METHOD into QS, TIP_OUT and
// FS_TZ for the load-settlement analysis.
void LOAD_TRANSFER_HANDOVER(AnalysisState& st);

}  // namespace torva
