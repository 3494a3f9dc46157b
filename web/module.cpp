// The engine as a WebAssembly module for the web page: one analysis from the
// bytes of an input data file and a CPT data file, nothing read or written
// outside memory. The page calls torva_web_run, then copies the report, the
// plot data file and the results JSON out with torva_web_output*.
#include <emscripten/emscripten.h>

#include <array>
#include <exception>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "torva/analysis.h"
#include "torva/driveability.h"
#include "torva/design.h"
#include "torva/input.h"
#include "torva/load_test.h"

namespace {

constexpr const char* OUT_OF_MEMORY_TEXT =
    "there is not enough memory in this page to analyse this input; its files may be too large";

// The outputs of the last run: report, plot data file, results JSON.
std::array<std::string, 3> outputs;

// What the design summary of the next run's results document is asked for.
torva::DesignOptions design;
unsigned design_given_zero = 0;

// The refusal of design options the summary cannot use, named as the form's
// fields are; empty when they can be used (or nothing was asked for).
std::string design_refusal(std::string_view input_text) {
    if (design.at.empty() && design.design_load == 0 && design.safety_factor == 0 && design.resistance_factor == 0 &&
        design_given_zero == 0)
        return {};
    static const torva::DesignOptionNames FORM_NAMES = {"penetration", "design load Q", "safety factor F",
                                                        "resistance factor phi"};
    torva::Input in;
    std::string error;
    torva::DesignPile pile;
    pile.embedded_length = std::numeric_limits<double>::quiet_NaN();
    pile.factored = true;  // an input that cannot be read is left to the run, which names its fault
    if (torva::read_input(input_text, std::nullopt, in, error)) pile = torva::design_pile(in);
    return torva::check_design_options(design, pile, FORM_NAMES, design_given_zero);
}

// Whether the next runs' results carry the soil resistance to driving, and its options.
bool srd_on = false;
torva::SrdOptions srd_options;

// The static load test set beside the next runs (empty name: none) and how it is read.
std::string load_test_text, load_test_name;
torva::LoadTestOptions load_test_options;

}  // namespace

extern "C" {

// The design summary's inputs for the runs that follow (0: left out): design
// load, safety factor, resistance factor and `count` penetrations at `at`,
// as typed; `given_zero` marks a 0 typed (bits 1 load, 2 safety factor, 4
// resistance factor). The next run checks them as the command does.
EMSCRIPTEN_KEEPALIVE void torva_web_set_design(double design_load, double safety_factor, double resistance_factor,
                                               const double* at, int count, int given_zero) {
    design = {};
    design_given_zero = static_cast<unsigned>(given_zero);
    design.design_load = design_load;
    design.safety_factor = safety_factor;
    design.resistance_factor = resistance_factor;
    for (int i = 0; at && i < count; ++i) design.at.push_back(at[i]);
}

// The soil resistance to driving in the runs that follow (`on` 0: left out),
// with its upper-bound factor, inside-friction factor and the cone's area
// ratio (below 0: the file's, else the default); options out of range leave
// it out with a note in the results.
EMSCRIPTEN_KEEPALIVE void torva_web_set_srd(int on, double upper_factor, double inside_factor, double area_ratio) {
    srd_on = on != 0;
    srd_options = {};
    if (upper_factor > 0) srd_options.upper_factor = upper_factor;
    if (inside_factor >= 0) srd_options.inside_factor = inside_factor;
    srd_options.area_ratio = area_ratio;
}

// A static load test (its CSV text) beside the runs that follow; a size below
// 0 clears it. The offset and width are in the test's movement unit (0: the
// defaults), first and last the points of the hyperbolic fits (0: the default).
EMSCRIPTEN_KEEPALIVE void torva_web_set_load_test(const char* text, int size, const char* name, double offset,
                                                  int first, int last, double width) {
    load_test_text.assign(text && size > 0 ? text : "", size > 0 ? static_cast<std::size_t>(size) : 0);
    load_test_name = size >= 0 && name ? name : "";
    load_test_options = {};
    load_test_options.davisson_offset = offset > 0 ? offset : 0;
    load_test_options.fit_first = first > 0 ? first : 0;
    load_test_options.fit_last = last > 0 ? last : 0;
    load_test_options.width = width > 0 ? width : 0;
}

// Runs one analysis; returns its result code (0 ran to its end, 1 stopped).
// The CPT data file may be the engine's table or a GEF, AGS4 or CSV sounding;
// `cpt_test` picks one test of an AGS4 file holding several (empty: the only one).
// A cpt_size below 0 means no CPT data file (an empty table); 0 is a CPT data
// file that is empty, refused as the command refuses one.
EMSCRIPTEN_KEEPALIVE int torva_web_run(const char* input, int input_size, const char* cpt, int cpt_size,
                                       const char* input_name, const char* cpt_name, const char* cpt_test) {
    for (auto& o : outputs) o.clear();
    try {
        const std::string refusal =
            design_refusal(std::string_view(input, input_size > 0 ? static_cast<std::size_t>(input_size) : 0));
        if (!refusal.empty()) {  // refused before analysing, as a bad input item is
            outputs[0] = "torva: " + refusal + "\n";
            torva::Results stopped;
            stopped.stop_message = refusal;
            outputs[2] = torva::results_json(stopped);
            return 1;
        }
        torva::AnalysisRequest request;
        request.input = input_name;
        request.cpt = cpt_name;
        request.input_text = std::string_view(input, input_size > 0 ? static_cast<std::size_t>(input_size) : 0);
        if (cpt_size >= 0) request.cpt_text = std::string_view(cpt, static_cast<std::size_t>(cpt_size));
        request.cpt_test = cpt_test ? cpt_test : "";
        // The page's charts draw the driven capacity; the page runs on one thread.
        request.driven_capacity = true;
        torva::TextRun run = torva::analyse(request);
        outputs[0] = std::move(run.report);
        outputs[1] = std::move(run.plot);
        run.results.design = design;
        if (srd_on && run.results.result_code == 0)
            run.results.srd = torva::soil_resistance_to_driving(run.results, srd_options);
        // A load test the page cannot read or interpret is said among the run's messages.
        if (!load_test_name.empty() && run.results.result_code == 0) {
            const torva::LoadTestRead test = torva::read_load_test(load_test_text, load_test_name);
            std::string error = test.error;
            if (test.ok) torva::compare_load_test(run.results, test.test, load_test_options, error);
            if (!error.empty()) run.results.notes.push_back("load test refused: " + error);
        }
        outputs[2] = torva::results_json(run.results);
        return run.results.result_code;
    } catch (const std::bad_alloc&) {
        for (auto& o : outputs) std::string().swap(o);
        outputs[0] = std::string("torva: ") + OUT_OF_MEMORY_TEXT + "\n";
        try {
            torva::Results stopped;  // the page shows a stopped run with its message
            stopped.stop_message = OUT_OF_MEMORY_TEXT;
            outputs[2] = torva::results_json(stopped);
        } catch (...) {
        }
    } catch (const std::exception& e) {
        outputs[0] = std::string("torva: internal error: ") + e.what() + "\n";
    } catch (...) {
        outputs[0] = "torva: internal error\n";
    }
    return 1;
}

// Start and length of output 0 (report), 1 (plot data file) or 2 (results JSON).
EMSCRIPTEN_KEEPALIVE const char* torva_web_output(int which) {
    return which >= 0 && which < 3 ? outputs[static_cast<std::size_t>(which)].data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int torva_web_output_size(int which) {
    return which >= 0 && which < 3 ? static_cast<int>(outputs[static_cast<std::size_t>(which)].size()) : 0;
}

// The most bytes of an input file the engine reads: the page passes no more,
// so that a file larger than the page's memory still gets the engine's own
// message about its length.
EMSCRIPTEN_KEEPALIVE int torva_web_read_limit() { return static_cast<int>(torva::input_read_limit()); }

EMSCRIPTEN_KEEPALIVE const char* torva_web_version() { return torva::version(); }

}  // extern "C"
