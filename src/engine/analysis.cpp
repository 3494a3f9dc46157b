// The results API: one analysis from files or from text, and the input check.
#include "torva/analysis.h"

#include <filesystem>
#include <memory>
#include <sstream>

#include "engine/run.h"

#ifndef TORVA_VERSION
#define TORVA_VERSION "0"
#endif

namespace torva {

namespace {

// A missing CPT data file is an empty table: no rows.
constexpr const char* EMPTY_CPT_TABLE = "0 0\n";

// The named files; an empty CPT name reads an empty table.
class ApiFileChannels : public FileChannels {
public:
    explicit ApiFileChannels(const AnalysisState& st) : FileChannels(st), no_cpt_(st.CPT_FILE.empty()) {}
    std::istream* open_cpt() override {
        if (!no_cpt_) return FileChannels::open_cpt();
        empty_.str(EMPTY_CPT_TABLE);
        return &empty_;
    }

private:
    bool no_cpt_;
    std::istringstream empty_;
};

// Everything in memory.
class TextChannels : public RunChannels {
public:
    TextChannels(std::string_view input, std::string_view cpt)
        : input_(std::string(input)), cpt_(cpt.empty() ? std::string(EMPTY_CPT_TABLE) : std::string(cpt)) {}
    std::ostream* open_report() override { return &report_; }
    std::ostream* open_plot() override { return &plot_; }
    std::istream* open_input() override { return &input_; }
    std::istream* open_cpt() override { return &cpt_; }
    void close_inputs() override {}
    void close_all() override {}
    std::string report() const { return report_.str(); }
    std::string plot() const { return plot_.str(); }

private:
    std::istringstream input_, cpt_;
    std::ostringstream report_, plot_;
};

// A fresh state for one API run: its own console and error streams, no
// console questions, results captured into `r`.
struct ApiRun {
    std::unique_ptr<AnalysisState> st = std::make_unique<AnalysisState>();
    std::ostringstream console, errors;
    std::istringstream no_answers;

    ApiRun(Results& r, const RunStreams& streams) {
        st->VERSION_LABEL = TORVA_VERSION;
        st->CONSOLE = streams.console ? streams.console : &console;
        st->ERRORS = streams.errors ? streams.errors : &errors;
        st->CONSOLE_IN = &no_answers;
        st->RESULTS = &r;
    }
};

void internal_failure(Results& r, const char* what) {
    r.result_code = 1;
    if (r.stop_message.empty()) r.stop_message = std::string("internal error: ") + what;
}

}  // namespace

const char* version() { return TORVA_VERSION; }

Results run_analysis(const AnalysisFiles& files, const RunStreams& streams) {
    Results r;
    try {
        ApiRun run(r, streams);
        AnalysisState& st = *run.st;
        st.INPUT_FILE = files.input;
        st.REPORT_FILE = files.report;
        st.PLOT_FILE = files.plot;
        st.CPT_FILE = files.cpt;
        ApiFileChannels ch(st);
        RUN_ANALYSIS(st, ch);
    } catch (const std::exception& e) {
        internal_failure(r, e.what());
    } catch (...) {
        internal_failure(r, "unknown");
    }
    return r;
}

Results run_analysis(const std::string& input_path, const std::string& cpt_path, const std::string& report_path,
                     const std::string& plot_path) {
    return run_analysis(AnalysisFiles{input_path, cpt_path, report_path, plot_path});
}

TextRun run_analysis_text(std::string_view input_text, std::string_view cpt_text, std::string_view input_name,
                          std::string_view cpt_name) {
    TextRun out;
    try {
        ApiRun run(out.results, {});
        AnalysisState& st = *run.st;
        std::filesystem::path name{std::string(input_name)};
        st.INPUT_FILE = name.string();
        st.REPORT_FILE = std::filesystem::path(name).replace_extension(".out").string();
        st.PLOT_FILE = std::filesystem::path(name).replace_extension(".plt").string();
        st.CPT_FILE = std::string(cpt_name);
        TextChannels ch(input_text, cpt_text);
        RUN_ANALYSIS(st, ch);
        out.report = ch.report();
        out.plot = ch.plot();
    } catch (const std::exception& e) {
        internal_failure(out.results, e.what());
    } catch (...) {
        internal_failure(out.results, "unknown");
    }
    return out;
}

}  // namespace torva
