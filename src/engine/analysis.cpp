// The results API: one analysis from files or from text, and the input check.
#include "torva/analysis.h"

#include <filesystem>
#include <memory>
#include <sstream>

#include "cpt/source.h"
#include "engine/run.h"
#include "model/freeformat.h"
#include "results/recorder.h"

#ifndef TORVA_VERSION
#define TORVA_VERSION "0"
#endif

namespace torva {

namespace {

// A missing CPT data file is an empty table: no rows.
constexpr const char* EMPTY_CPT_TABLE = "0 0\n";

// A CPT data file of any accepted format: a sounding is converted to the
// CPT table once the unit system is known, and a note says how.
class CptConversion {
public:
    CptConversion(std::string format, std::string test) : format_(std::move(format)), test_(std::move(test)) {}
    std::istream* table(AnalysisState& st, std::istream* opened) {
        cpt::Format format = cpt::Format::automatic;
        if (!cpt::parse_format(format_, format))
            throw RunStop{"the CPT data file format '" + format_ + "' is not one of auto, table, gef, ags4, csv"};
        std::string text, error;
        if (!cpt::read_all(*opened, text, error, st.CPT_FILE)) throw RunStop{error};
        cpt::Prepared p = cpt::prepare_table(text, st.CPT_FILE, format, test_, st.NUNIT);
        if (!p.ok) throw RunStop{p.error};
        if (p.converted) {
            RUN_NOTE(st, p.note);
            if (st.RESULTS) cpt::capture_sounding(p.sounding, st.NUNIT, st.RESULTS->cpt);
        }
        table_.str(p.table);
        return &table_;
    }

private:
    std::string format_, test_;
    std::istringstream table_;
};

// The named files; an empty CPT name reads an empty table.
class ApiFileChannels : public FileChannels {
public:
    ApiFileChannels(const AnalysisState& st, const AnalysisFiles& files, bool write_outputs)
        : FileChannels(st, write_outputs),
          no_cpt_(st.CPT_FILE.empty()),
          conversion_(files.cpt_format, files.cpt_test),
          driven_(files.driven_capacity) {}
    bool driven_wanted() const override { return driven_; }
    std::istream* open_cpt() override {
        if (!no_cpt_) return FileChannels::open_cpt();
        empty_.str(EMPTY_CPT_TABLE);
        return &empty_;
    }
    std::istream* cpt_table(AnalysisState& st, std::istream* opened) override {
        return no_cpt_ ? opened : conversion_.table(st, opened);
    }

private:
    bool no_cpt_;
    std::istringstream empty_;
    CptConversion conversion_;
    bool driven_;
};

// Reads a text in place, without a copy: an input as large as memory allows
// costs no second block of that size.
class ViewBuffer : public std::streambuf {
public:
    explicit ViewBuffer(std::string_view text) {
        char* p = const_cast<char*>(text.data());  // only ever read
        setg(p, p, p + text.size());
    }
};

class ViewStream : public std::istream {
public:
    explicit ViewStream(std::string_view text) : std::istream(nullptr), buffer_(text) { rdbuf(&buffer_); }

private:
    ViewBuffer buffer_;
};

// Everything in memory.
class TextChannels : public RunChannels {
public:
    TextChannels(std::string_view input, std::string_view cpt, const std::string& format = "",
                 const std::string& test = "", bool cpt_is_a_file = false, bool text = true, bool driven = true)
        : input_(input),
          cpt_(cpt.empty() && !cpt_is_a_file ? std::string_view(EMPTY_CPT_TABLE) : cpt),
          no_cpt_(cpt.empty() && !cpt_is_a_file),
          conversion_(format, test),
          text_(text),
          driven_(driven) {}
    bool text_wanted() const override { return text_; }
    bool driven_wanted() const override { return driven_; }
    std::istream* cpt_table(AnalysisState& st, std::istream* opened) override {
        return no_cpt_ ? opened : conversion_.table(st, opened);
    }
    std::ostream* open_report() override { return &report_; }
    std::ostream* open_plot() override { return &plot_; }
    std::istream* open_input() override { return &input_; }
    std::istream* open_cpt() override { return &cpt_; }
    void close_inputs() override {}
    void close_all() override {}
    std::string take_report() { return report_.take(); }
    std::string take_plot() { return plot_.take(); }

private:
    ViewStream input_, cpt_;
    bool no_cpt_;
    CptConversion conversion_;
    TextBuffer report_, plot_;
    bool text_, driven_;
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

void out_of_memory(Results& r) {
    r.result_code = 1;
    if (r.stop_message.empty()) r.stop_message = OUT_OF_MEMORY;
}

TextRun run_text(std::string_view input_text, std::string_view cpt_text, std::string_view input_name,
                 std::string_view cpt_name, const std::string& cpt_format, const std::string& cpt_test,
                 bool cpt_is_a_file, bool text, bool driven);

// One run of named files; `write_outputs` false keeps the report and plot
// data in memory only.
TextRun run_files(const AnalysisFiles& files, const RunStreams& streams, bool write_outputs) {
    TextRun out;
    try {
        ApiRun run(out.results, streams);
        AnalysisState& st = *run.st;
        st.INPUT_FILE = files.input;
        st.REPORT_FILE = files.report;
        st.PLOT_FILE = files.plot;
        st.CPT_FILE = files.cpt;
        ApiFileChannels ch(st, files, write_outputs);
        RUN_ANALYSIS(st, ch);
        out.report = ch.take_report_text();
        out.plot = ch.take_plot_text();
    } catch (const std::bad_alloc&) {
        out_of_memory(out.results);
    } catch (const std::exception& e) {
        internal_failure(out.results, e.what());
    } catch (...) {
        internal_failure(out.results, "unknown");
    }
    return out;
}

}  // namespace

const char* version() { return TORVA_VERSION; }

Results run_analysis(const AnalysisFiles& files, const RunStreams& streams) {
    return run_files(files, streams, true).results;
}

TextRun run_analysis_files(const AnalysisFiles& files, const RunStreams& streams) {
    return run_files(files, streams, true);
}

TextRun run_analysis_read(const std::string& input_path, const std::string& cpt_path, const std::string& cpt_format,
                          const std::string& cpt_test) {
    const std::filesystem::path name(input_path);
    AnalysisFiles files{input_path,
                        cpt_path,
                        std::filesystem::path(name).replace_extension(".out").string(),
                        std::filesystem::path(name).replace_extension(".plt").string(),
                        cpt_format,
                        cpt_test};
    return run_files(files, {}, false);
}

std::size_t input_read_limit() { return MAX_FILE_CHARS + MAX_LINE_CHARS + 2; }

Results run_analysis(const std::string& input_path, const std::string& cpt_path, const std::string& report_path,
                     const std::string& plot_path) {
    return run_analysis(AnalysisFiles{input_path, cpt_path, report_path, plot_path, "", ""});
}

TextRun run_analysis_text(std::string_view input_text, std::string_view cpt_text, std::string_view input_name,
                          std::string_view cpt_name) {
    return run_analysis_text(input_text, cpt_text, input_name, cpt_name, "", "");
}

TextRun run_analysis_text(std::string_view input_text, std::string_view cpt_text, std::string_view input_name,
                          std::string_view cpt_name, const std::string& cpt_format, const std::string& cpt_test,
                          bool cpt_is_a_file) {
    return run_text(input_text, cpt_text, input_name, cpt_name, cpt_format, cpt_test, cpt_is_a_file, true, true);
}

Results run_analysis_results(std::string_view input_text, std::string_view cpt_text, std::string_view input_name,
                             std::string_view cpt_name, bool driven_capacity) {
    return run_text(input_text, cpt_text, input_name, cpt_name, "", "", false, false, driven_capacity).results;
}

namespace {

// One run of texts; `text` false formats no report or plot line, `driven`
// false leaves the driven capacity out.
TextRun run_text(std::string_view input_text, std::string_view cpt_text, std::string_view input_name,
                 std::string_view cpt_name, const std::string& cpt_format, const std::string& cpt_test,
                 bool cpt_is_a_file, bool text, bool driven) {
    TextRun out;
    try {
        ApiRun run(out.results, {});
        AnalysisState& st = *run.st;
        std::filesystem::path name{std::string(input_name)};
        st.INPUT_FILE = name.string();
        st.REPORT_FILE = std::filesystem::path(name).replace_extension(".out").string();
        st.PLOT_FILE = std::filesystem::path(name).replace_extension(".plt").string();
        st.CPT_FILE = std::string(cpt_name);
        TextChannels ch(input_text, cpt_text, cpt_format, cpt_test, cpt_is_a_file, text, driven);
        RUN_ANALYSIS(st, ch);
        out.report = ch.take_report();
        out.plot = ch.take_plot();
    } catch (const std::bad_alloc&) {
        out_of_memory(out.results);
    } catch (const std::exception& e) {
        internal_failure(out.results, e.what());
    } catch (...) {
        internal_failure(out.results, "unknown");
    }
    return out;
}

}  // namespace

}  // namespace torva
