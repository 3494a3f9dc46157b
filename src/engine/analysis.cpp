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
// Fallback when the build defines no TORVA_VERSION; both version() and each ApiRun's VERSION_LABEL
// report this value.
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
    // The format and test names are kept as given and parsed only in table(), so a bad format name
    // stops the run when the CPT table is asked for, not when the channels are built.
    CptConversion(std::string format, std::string test) : format_(std::move(format)), test_(std::move(test)) {}
    std::istream* table(AnalysisState& st, std::istream* opened) {
        cpt::Format format = cpt::Format::automatic;
        if (!cpt::parse_format(format_, format))
            throw RunStop{"the CPT data file format '" + format_ + "' is not one of auto, table, gef, ags4, csv"};
        std::string text, error;
        // The whole text is read before it is prepared; a failed read becomes a RunStop carrying
        // the reader's message.
        if (!cpt::read_all(*opened, text, error, st.CPT_FILE)) throw RunStop{error};
        // The conversion depends on st.NUNIT, so the input file must already have set the unit
        // system when the run asks for the CPT table.
        cpt::Prepared p = cpt::prepare_table(text, st.CPT_FILE, format, test_, st.NUNIT);
        if (!p.ok) throw RunStop{p.error};
        // Only a converted sounding adds a note and captures its readings; a file already in table
        // form is passed on as p.table with no note.
        if (p.converted) {
            RUN_NOTE(st, p.note);
            // With no RESULTS attached, nothing is captured, but the table is still converted and
            // returned.
            if (st.RESULTS) {
                cpt::capture_sounding(p.sounding, st.NUNIT, st.RESULTS->cpt);
                cpt::capture_table_readings(p, st.RESULTS->cpt);
            }
        }
        // The table lives in the member stream, so the returned pointer stays valid while this
        // object lives; a second call replaces its text.
        table_.str(p.table);
        return &table_;
    }

private:
    std::string format_, test_;
    std::istringstream table_;
};

// What a request asks of every run, whatever its channels: the driven
// capacity and the threads.
class RequestWants {
public:
    // Both channel classes hold one of these, so each run gets its own thread allowance built from
    // the request's count and callback.
    explicit RequestWants(const AnalysisRequest& request)
        : driven_(request.driven_capacity), threads_(request.threads, request.on_thread) {}
    bool driven() const { return driven_; }
    ThreadAllowance* threads() { return &threads_; }

private:
    bool driven_;
    ThreadAllowance threads_;
};

// The named files; an empty CPT name reads an empty table.
class ApiFileChannels : public FileChannels {
public:
    // no_cpt_ is decided from st.CPT_FILE, so analyse sets CPT_FILE before it builds these
    // channels.
    ApiFileChannels(const AnalysisState& st, const AnalysisRequest& request)
        : FileChannels(st, request.write_files),
          no_cpt_(st.CPT_FILE.empty()),
          conversion_(request.cpt_format, request.cpt_test),
          wants_(request),
          text_(request.report_text) {}
    bool text_wanted() const override { return text_; }
    bool driven_wanted() const override { return wants_.driven(); }
    ThreadAllowance* threads() override { return wants_.threads(); }
    std::istream* open_cpt() override {
        if (!no_cpt_) return FileChannels::open_cpt();
        // Refilled on each call, so a second open starts again from the beginning of the empty
        // table.
        empty_.str(EMPTY_CPT_TABLE);
        return &empty_;
    }
    std::istream* cpt_table(AnalysisState& st, std::istream* opened) override {
        // The empty table skips the conversion, so cpt_format is not checked at all when no CPT
        // file is named.
        return no_cpt_ ? opened : conversion_.table(st, opened);
    }

private:
    bool no_cpt_;
    std::istringstream empty_;
    CptConversion conversion_;
    RequestWants wants_;
    bool text_;
};

// Reads a text in place, without a copy: an input as large as memory allows
// costs no second block of that size.
class ViewBuffer : public std::streambuf {
public:
    explicit ViewBuffer(std::string_view text) {
        // The viewed text must outlive the buffer; in analyse, the request's input_text and
        // cpt_text do.
        char* p = const_cast<char*>(text.data());  // only ever read
        setg(p, p, p + text.size());
    }
};

class ViewStream : public std::istream {
public:
    // The base is built with no buffer because buffer_ is constructed after the base; rdbuf
    // attaches it once it exists.
    explicit ViewStream(std::string_view text) : std::istream(nullptr), buffer_(text) { rdbuf(&buffer_); }

private:
    ViewBuffer buffer_;
};

// Everything in memory.
class TextChannels : public RunChannels {
public:
    // An absent cpt_text views the static empty table and sets no_cpt_, so it is never converted.
    // A present but empty text is still converted.
    explicit TextChannels(const AnalysisRequest& request)
        : input_(request.input_text.value_or(std::string_view())),
          cpt_(request.cpt_text ? *request.cpt_text : std::string_view(EMPTY_CPT_TABLE)),
          no_cpt_(!request.cpt_text),
          conversion_(request.cpt_format, request.cpt_test),
          wants_(request),
          text_(request.report_text) {}
    bool text_wanted() const override { return text_; }
    bool driven_wanted() const override { return wants_.driven(); }
    ThreadAllowance* threads() override { return wants_.threads(); }
    std::istream* cpt_table(AnalysisState& st, std::istream* opened) override {
        return no_cpt_ ? opened : conversion_.table(st, opened);
    }
    // The report and plot stay in memory; report() and plot() read them back after the run.
    std::ostream* open_report() override { return &report_; }
    std::ostream* open_plot() override { return &plot_; }
    std::istream* open_input() override { return &input_; }
    std::istream* open_cpt() override { return &cpt_; }
    // Nothing here owns a file, so there is nothing to close.
    void close_inputs() override {}
    void close_all() override {}
    std::string report() const { return report_.str(); }
    std::string plot() const { return plot_.str(); }

private:
    ViewStream input_, cpt_;
    bool no_cpt_;
    CptConversion conversion_;
    std::ostringstream report_, plot_;
    RequestWants wants_;
    bool text_;
};

// A fresh state for one API run: its own console and error streams, no
// console questions, results captured into `r`.
struct ApiRun {
    std::unique_ptr<AnalysisState> st = std::make_unique<AnalysisState>();
    std::ostringstream console, errors;
    std::istringstream no_answers;

    ApiRun(Results& r, const RunStreams& streams) {
        st->VERSION_LABEL = TORVA_VERSION;
        // The caller's streams are used when given; otherwise console and error text is kept
        // locally and dropped with the ApiRun.
        st->CONSOLE = streams.console ? streams.console : &console;
        st->ERRORS = streams.errors ? streams.errors : &errors;
        // The empty stream gives every console question an immediate end of input instead of
        // waiting on standard input.
        st->CONSOLE_IN = &no_answers;
        // r must outlive the run; in analyse it is the returned TextRun's results.
        st->RESULTS = &r;
    }
};

// A stop message the run already set is kept, so the first reason survives; the result code
// becomes 1 either way.
void internal_failure(Results& r, const char* what) {
    r.result_code = 1;
    if (r.stop_message.empty()) r.stop_message = std::string("internal error: ") + what;
}

void out_of_memory(Results& r) {
    r.result_code = 1;
    if (r.stop_message.empty()) r.stop_message = OUT_OF_MEMORY;
}

// An output named after the input where the request names none.
std::string named_after_input(const std::string& given, const std::string& input, const char* extension) {
    // For example, input "site/p1.dat" with ".out" gives "site/p1.out"; a name the request gives
    // is used as it is.
    return given.empty() ? std::filesystem::path(input).replace_extension(extension).string() : given;
}

}  // namespace

const char* version() { return TORVA_VERSION; }

// Every exception ends up in out.results, so a TextRun is always returned. bad_alloc is caught
// before std::exception because it derives from it.
TextRun analyse(const AnalysisRequest& request, const RunStreams& streams) {
    TextRun out;
    try {
        // Built inside the try, so a failed allocation of the state is reported as out of memory
        // too.
        ApiRun run(out.results, streams);
        AnalysisState& st = *run.st;
        st.INPUT_FILE = request.input;
        // The names are set even for a text run, where TextChannels never opens them.
        st.REPORT_FILE = named_after_input(request.report, request.input, ".out");
        st.PLOT_FILE = named_after_input(request.plot, request.input, ".plt");
        st.CPT_FILE = request.cpt;
        // Given input text takes precedence: the memory channels are used even when request.input
        // names a file.
        if (request.input_text) {
            TextChannels ch(request);
            RUN_ANALYSIS(st, ch);
            out.report = ch.report();
            out.plot = ch.plot();
        } else {
            ApiFileChannels ch(st, request);
            RUN_ANALYSIS(st, ch);
            out.report = ch.report_text();
            out.plot = ch.plot_text();
        }
    } catch (const std::bad_alloc&) {
        out_of_memory(out.results);
    } catch (const std::exception& e) {
        internal_failure(out.results, e.what());
    } catch (...) {
        internal_failure(out.results, "unknown");
    }
    return out;
}

// Only the results are kept; the report and plot texts are dropped.
Results run_analysis(const AnalysisRequest& files, const RunStreams& streams) {
    return analyse(files, streams).results;
}

TextRun run_analysis_files(const AnalysisRequest& files, const RunStreams& streams) { return analyse(files, streams); }

TextRun run_analysis_read(const std::string& input_path, const std::string& cpt_path, const std::string& cpt_format,
                          const std::string& cpt_test) {
    AnalysisRequest request;
    request.input = input_path;
    request.cpt = cpt_path;
    request.cpt_format = cpt_format;
    request.cpt_test = cpt_test;
    // write_files is passed to FileChannels as false; the report and plot come back as text in the
    // TextRun.
    request.write_files = false;
    return analyse(request);
}

std::size_t input_read_limit() { return MAX_FILE_CHARS + MAX_LINE_CHARS + 2; }

Results run_analysis(const std::string& input_path, const std::string& cpt_path, const std::string& report_path,
                     const std::string& plot_path) {
    // Empty report and plot names here become the input's name with ".out" and ".plt" in analyse.
    return run_analysis(AnalysisRequest{input_path, cpt_path, report_path, plot_path, "", ""});
}

TextRun run_analysis_text(std::string_view input_text, std::string_view cpt_text, std::string_view input_name,
                          std::string_view cpt_name) {
    return run_analysis_text(input_text, cpt_text, input_name, cpt_name, "", "");
}

namespace {

AnalysisRequest text_request(std::string_view input_text, std::string_view cpt_text, std::string_view input_name,
                             std::string_view cpt_name, bool cpt_is_a_file) {
    AnalysisRequest request;
    request.input = std::string(input_name);
    request.cpt = std::string(cpt_name);
    request.input_text = input_text;
    // An empty cpt_text means no CPT file unless cpt_is_a_file is set. With it set, the empty text
    // is passed on as the file's content and goes through conversion; without it, the empty table
    // is used.
    if (!cpt_text.empty() || cpt_is_a_file) request.cpt_text = cpt_text;
    return request;
}

}  // namespace

TextRun run_analysis_text(std::string_view input_text, std::string_view cpt_text, std::string_view input_name,
                          std::string_view cpt_name, const std::string& cpt_format, const std::string& cpt_test,
                          bool cpt_is_a_file) {
    // The format and test matter only when a CPT text is set; otherwise the conversion is skipped.
    AnalysisRequest request = text_request(input_text, cpt_text, input_name, cpt_name, cpt_is_a_file);
    request.cpt_format = cpt_format;
    request.cpt_test = cpt_test;
    return analyse(request);
}

Results run_analysis_results(std::string_view input_text, std::string_view cpt_text, std::string_view input_name,
                             std::string_view cpt_name, bool driven_capacity) {
    AnalysisRequest request = text_request(input_text, cpt_text, input_name, cpt_name, false);
    // With report_text false, text_wanted() is false for the run, and only the results are
    // returned.
    request.report_text = false;
    request.driven_capacity = driven_capacity;
    return analyse(request).results;
}

}  // namespace torva
