// The engine as a WebAssembly module for the web page: one analysis from the
// bytes of an input data file and a CPT data file, nothing read or written
// outside memory. The page calls torva_web_run, then copies the report, the
// plot data file and the results JSON out with torva_web_output*.
#include <emscripten/emscripten.h>

#include <array>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "torva/analysis.h"
#include "torva/driveability.h"

namespace {

constexpr const char* OUT_OF_MEMORY_TEXT =
    "there is not enough memory in this page to analyse this input; its files may be too large";

// The outputs of the last run: report, plot data file, results JSON.
std::array<std::string, 3> outputs;

// What the design summary of the next run's results document is asked for.
torva::DesignOptions design;

// Whether the next runs' results carry the soil resistance to driving, and its options.
bool srd_on = false;
torva::SrdOptions srd_options;

}  // namespace

extern "C" {

// The design summary's inputs for the runs that follow (0: left out): design
// load, safety factor, resistance factor and `count` penetrations at `at`.
EMSCRIPTEN_KEEPALIVE void torva_web_set_design(double design_load, double safety_factor, double resistance_factor,
                                               const double* at, int count) {
    design = {};
    design.design_load = design_load > 0 ? design_load : 0;
    design.safety_factor = safety_factor > 0 ? safety_factor : 0;
    design.resistance_factor = resistance_factor > 0 ? resistance_factor : 0;
    for (int i = 0; at && i < count; ++i)
        if (at[i] >= 0) design.at.push_back(at[i]);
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

// Runs one analysis; returns its result code (0 ran to its end, 1 stopped).
// The CPT data file may be the engine's table or a GEF, AGS4 or CSV sounding;
// `cpt_test` picks one test of an AGS4 file holding several (empty: the only one).
// A cpt_size below 0 means no CPT data file (an empty table); 0 is a CPT data
// file that is empty, refused as the command refuses one.
EMSCRIPTEN_KEEPALIVE int torva_web_run(const char* input, int input_size, const char* cpt, int cpt_size,
                                       const char* input_name, const char* cpt_name, const char* cpt_test) {
    for (auto& o : outputs) o.clear();
    try {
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
