// The torva command.
//   torva                 runs ITORVA(2) in the current directory, as the graphical front end does
//   torva run JOB.in      one analysis without names.dat; report, plot data, JSON and CSV
//   torva check JOB.in    reads and validates the input without analysing it
//   torva html JOB.in     one analysis with its HTML report JOB.html beside the input
//   torva cpt import SRC  a GEF, AGS4 or CSV sounding converted to a CPT data file
//   torva convert JOB.in  the input as JSON (and back); run and check take a .json input too
//   torva run JOB.in --load-test TEST.csv   the analysis beside a static load test
//   torva calibrate C.json  resistance factors from load tests: measured / predicted per method
//   torva study S.json    a grid or Monte Carlo study on every core: rows as CSV and .xlsx, an HTML summary
// Exit status: 0 the run completed (check: the input can be analysed), 1 the
// input cannot be analysed, 2 usage error.
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sched.h>
#endif

#include <CLI/CLI.hpp>
#include <array>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "export.h"
#include "calibrate.h"
#include "input_cli.h"
#include "stop_signals.h"
#include "load_test_cli.h"
#include "study.h"
#include "workbook.h"
#include "torva/analysis.h"
#include "torva/design.h"
#include "torva/driveability.h"
#include "torva/output_files.h"

#include "torva.h"

namespace fs = std::filesystem;

namespace {

constexpr int EXIT_USAGE = 2;

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

// The CPT data file of a run: the one given, else JOB.cpt beside the input
// when present, else none (an empty CPT table).
std::string cpt_for(const fs::path& input, const std::string& given) {
    if (!given.empty()) return given;
    fs::path beside = fs::path(input).replace_extension(".cpt");
    std::error_code ec;
    return fs::is_regular_file(beside, ec) ? beside.string() : std::string();
}

// A one-line message when the input data file cannot be read at all.
bool input_readable(const std::string& input) {
    std::error_code ec;
    if (!fs::exists(input, ec)) {
        std::cerr << "torva: input data file " << input << ": not found\n";
        return false;
    }
    if (fs::is_directory(input, ec)) {
        std::cerr << "torva: input data file " << input << ": is a directory\n";
        return false;
    }
    std::FILE* f = std::fopen(input.c_str(), "rb");
    if (!f) {
        std::cerr << "torva: input data file " << input << ": cannot be opened\n";
        return false;
    }
    std::fclose(f);
    return true;
}

// A CPT table of more rows than the engine holds is usually a sounding
// exported as it was measured: say how to give it.
void long_table_hint(const std::string& message) {
    if (message.find("item NCPT") != std::string::npos && message.find("outside the allowed range") != std::string::npos)
        std::cerr << "torva: a longer sounding can be given as its GEF, AGS4 or CSV file (--cpt), or converted with "
                     "'torva cpt import', which reduces it to 1000 rows\n";
}

// The cores this process may run on: on Linux those of its affinity mask
// (taskset), elsewhere every core of the machine.
unsigned usable_cores() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

struct RunArgs {
    std::string input, cpt, report, plot, csv, json, html, cpt_format, cpt_test, xlsx;
    bool summary = false;        // the design summary on stdout (stderr when an output is stdout)
    torva::DesignOptions design;
    bool srd = false;            // the soil resistance to driving in the outputs that carry results
    torva::SrdOptions srd_options;
    unsigned design_given = 0;  // bits: --at, --design-load, --safety-factor, --resistance-factor
    torva_cli::LoadTestArgs load_test;
};

// Design options the summary cannot use are refused before the analysis, as
// a bad input item is. The input is read for its embedded length and LRFD
// factors; an input that cannot be read is left to the run, which names its
// fault.
bool design_options_usable(const RunArgs& a) {
    if (a.design_given == 0) return true;
    torva::Input in;
    std::string error;
    const bool read = torva_cli::is_json_input(a.input) ? torva_cli::load_input(a.input, "", in, error)
                                                       : torva::read_input_files(a.input, "", in, error);
    torva::DesignPile pile;
    pile.embedded_length = std::numeric_limits<double>::quiet_NaN();
    pile.factored = true;  // not known: the run will say what the input lacks
    if (read) pile = torva::design_pile(in);
    const std::string refusal =
        torva::check_design_options(a.design, pile, torva::COMMAND_OPTION_NAMES, a.design_given >> 1);
    if (refusal.empty()) return true;
    std::cerr << "torva: " << refusal << "\n";
    return false;
}

// The output names standard output ("-", /dev/stdout, or the file standard
// output is redirected to).
bool writes_stdout(const std::string& path) {
    if (path.empty()) return false;
    if (path == "-") return true;
#ifdef _WIN32
    return false;  // no inode to compare by
#else
    // By device and inode: std::filesystem::equivalent refuses pipes and terminals.
    struct stat named {}, out {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(1, &out) == 0 && named.st_dev == out.st_dev &&
           named.st_ino == out.st_ino;
#endif
}

struct ImportArgs {
    std::string source, output, test, units = "SI", format;
};

// Writes the CPT table of a sounding file; the summary goes to stderr.
int do_cpt_import(const ImportArgs& a) {
    const int nunit = a.units == "English" ? 1 : 2;
    std::error_code ec;
    torva::RunFiles run;
    run.add_input("the CPT source file", a.source);
    if (const std::string refusal = run.claim_output("CPT data file", a.output); !refusal.empty()) {
        std::cerr << "torva: " << refusal << "\n";
        return 1;
    }
    std::ifstream in(a.source, std::ios::binary);
    if (!in || fs::is_directory(a.source, ec)) {
        std::cerr << "torva: CPT source " << a.source << ": cannot be opened\n";
        return 1;
    }
    // No more than the engine reads of a file: a source that never ends
    // (/dev/zero) is refused with the engine's message on its bounds.
    std::string text;
    char buf[1 << 16];
    while (text.size() <= torva::input_read_limit() && (in.read(buf, sizeof buf) || in.gcount() > 0))
        text.append(buf, static_cast<std::size_t>(in.gcount()));
    const torva::CptImport p = torva::import_cpt(text, a.source, a.format, a.test, nunit);
    if (!p.ok) {
        std::cerr << "torva: " << p.error << "\n";
        return 1;
    }
    if (p.is_table) {
        std::cerr << "torva: CPT data file " << a.source
                  << ": this is already a CPT table (a row count, then depth and cone resistance); "
                     "use --format to read it as GEF, AGS4 or CSV\n";
        return 1;
    }
    std::string error;
    if (!torva::write_outputs({{"CPT data file", a.output, p.table}}, error)) {
        std::cerr << "torva: " << error << "\n";
        return 1;
    }
    std::cerr << "torva: " << p.summary << "\n";
    std::cerr << "torva: CPT data file " << a.output << " (" << (nunit == 1 ? "English: ft, psf" : "SI: m, kPa") << ")\n";
    return 0;
}


// Every output of the run passes the one guard before anything is analysed or
// written: none may name an input, names.dat or another output of the run.
std::string refuse_outputs(const torva::AnalysisFiles& files, const RunArgs& a) {
    torva::RunFiles run;
    run.add_input("the input data file", files.input);
    run.add_input("the CPT data file", files.cpt);
    run.add_input("the load-test file", a.load_test.file);
    std::vector<std::pair<std::string, std::string>> outputs = {{"report file", files.report},
                                                                {"plot data file", files.plot}};
    if (!a.json.empty()) outputs.emplace_back("JSON file", a.json);
    if (!a.csv.empty())
        for (const auto& name : torva_cli::csv_file_names(a.srd))
            outputs.emplace_back("CSV file", (fs::path(a.csv) / name).string());
    if (!a.csv.empty() && !a.load_test.file.empty())
        for (const auto& name : torva_cli::load_test_csv_file_names())
            outputs.emplace_back("CSV file", (fs::path(a.csv) / name).string());
    if (!a.html.empty()) outputs.emplace_back("HTML report", a.html);
    if (!a.xlsx.empty()) outputs.emplace_back("workbook", a.xlsx);
    for (auto& [what, path] : outputs) {
        std::string refusal = run.claim_output(what, path);
        if (!refusal.empty()) return refusal;
    }
    return {};
}

// The soil resistance to driving goes into the outputs that carry results;
// asked for without one of them, or with options out of range, it is refused
// before anything is analysed.
std::string refuse_srd(const RunArgs& a) {
    if (!a.srd) return {};
    if (a.json.empty() && a.csv.empty() && a.html.empty() && a.xlsx.empty())
        return "--srd: the soil resistance to driving is written into --json, --csv, --html or --xlsx; name one";
    const std::string why = torva::check_srd_options(a.srd_options);
    return why.empty() ? why : "--srd: " + why;
}

int do_run(const RunArgs& a) {
    if (!input_readable(a.input)) return 1;
    const fs::path in(a.input);
    torva::AnalysisFiles files;
    files.input = a.input;
    const bool json_input = torva_cli::is_json_input(a.input);  // carries its own CPT table
    files.cpt = json_input ? a.cpt : cpt_for(in, a.cpt);
    files.report = a.report.empty() ? fs::path(in).replace_extension(".out").string() : a.report;
    files.plot = a.plot.empty() ? fs::path(in).replace_extension(".plt").string() : a.plot;
    files.cpt_format = a.cpt_format;
    files.cpt_test = a.cpt_test;
    // The driven capacity only for the outputs that read it (the design
    // summary's one basis among them); the report and plot data file alone
    // need none of it.
    files.driven_capacity = !a.json.empty() || !a.csv.empty() || !a.html.empty() || !a.xlsx.empty() || a.summary;
    // One analysis at a time: it may have every core this process may use.
    files.threads = usable_cores() - 1;
    if (const std::string refusal = refuse_outputs(files, a); !refusal.empty()) {
        std::cerr << "torva: " << refusal << "\n";
        return 1;
    }
    if (const std::string refusal = refuse_srd(a); !refusal.empty()) {
        std::cerr << "torva: " << refusal << "\n";
        return 1;
    }
    if (!design_options_usable(a)) return 1;
    // A load test is read before the analysis: a bad file costs no run.
    torva::LoadTestRead test;
    if (!a.load_test.file.empty()) {
        test = torva::read_load_test_file(a.load_test.file);
        if (!test.ok) {
            std::cerr << "torva: " << test.error << "\n";
            return 1;
        }
    }

    const bool progress = stderr_is_terminal();
    if (progress) std::cerr << "torva: analysing " << a.input << " ..." << std::flush;
    torva::RunStreams streams;
    std::ostringstream console;
    std::ostringstream errors;
    streams.console = &console;
    streams.errors = &errors;
    torva::TextRun run =
        json_input ? torva_cli::run_json_input(files, errors) : torva::run_analysis_files(files, streams);
    run.results.design = a.design;
    if (a.srd && run.results.result_code == 0) {
        run.results.srd = torva::soil_resistance_to_driving(run.results, a.srd_options);
        for (const std::string& note : run.results.srd.notes) errors << "torva: " << note << "\n";
    }
    if (test.ok && run.results.result_code == 0) {
        std::string error;
        if (!torva::compare_load_test(run.results, test.test, a.load_test.options, error)) {
            std::cerr << "torva: " << error << "\n";
            return 1;
        }
    }
    const torva::Results& r = run.results;
    if (progress) std::cerr << "\r\033[K" << std::flush;  // the progress line is cleared
    std::cerr << errors.str();
    // Design options the results cannot answer (a factor on factored
    // resistances, a penetration between printed rows) are refused before any
    // output is written.
    if (r.result_code == 0)
        if (const std::string refusal = torva::design_refusal(r, r.design); !refusal.empty()) {
            std::cerr << "torva: " << refusal << "\n";
            return EXIT_USAGE;
        }

    std::string html_error;
    const bool html_ok = a.html.empty() || torva_cli::write_html(r, run.report, a.html, html_error);
    if (!html_ok) std::cerr << "torva: " << html_error << "\n";

    if (r.result_code != 0) {
        long_table_hint(r.stop_message);
        // Only the stop message; no JSON or CSV is written for a run that stopped.
        if (errors.str().empty())
            std::cerr << "torva: "
                      << (r.stop_message.empty() ? "the analysis stopped; see the report " + files.report
                                                 : r.stop_message)
                      << "\n";
        if (!a.html.empty() && html_ok) std::cerr << "torva: HTML report of the stopped run " << a.html << "\n";
        return 1;
    }
    if (!html_ok) return 1;
    if (a.summary) {
        // Standard output, unless an output of the run goes there.
        const bool stdout_taken = writes_stdout(a.json) || writes_stdout(a.html) || writes_stdout(a.xlsx) ||
                                  writes_stdout(files.report) || writes_stdout(files.plot);
        (stdout_taken ? std::cerr : std::cout) << torva::design_summary_text(torva::design_summary(r, r.design), r);
    }
    std::cerr << torva_cli::load_test_summary(r);
    std::string error;
    if (!a.json.empty() && !torva_cli::write_json(r, a.json, error)) {
        std::cerr << "torva: " << error << "\n";
        return 1;
    }
    if (!a.csv.empty() && !torva_cli::write_csv(r, a.csv, error)) {
        std::cerr << "torva: " << error << "\n";
        return 1;
    }
    if (!a.xlsx.empty() && !torva_cli::write_workbook(r, a.xlsx, error)) {
        std::cerr << "torva: " << error << "\n";
        return 1;
    }
    // What was written goes to stderr with the other messages, so that an
    // output named /dev/stdout is the only thing on standard output.
    std::cerr << "torva: report " << files.report << ", plot data " << files.plot;
    if (!a.json.empty()) std::cerr << ", JSON " << a.json;
    if (!a.csv.empty()) std::cerr << ", CSV in " << a.csv;
    if (!a.html.empty()) std::cerr << ", HTML " << a.html;
    if (!a.xlsx.empty()) std::cerr << ", workbook " << a.xlsx;
    std::cerr << "\n";
    return 0;
}

int do_check(const std::string& input, const std::string& cpt_given, const std::string& cpt_format,
             const std::string& cpt_test, const std::string& load_test) {
    if (!input_readable(input)) return 1;
    const bool json_input = torva_cli::is_json_input(input);
    if (json_input && torva_cli::is_study_file(input)) return torva_cli::check_study(input);
    const std::string cpt = json_input ? cpt_given : cpt_for(fs::path(input), cpt_given);
    torva::CheckResult c;
    if (json_input) {
        torva_cli::check_json_input(input, cpt, c, cpt_format, cpt_test);
    } else {
        c = torva::check_input(input, cpt, cpt_format, cpt_test);
    }
    std::cout << c.summary;
    if (cpt.empty() && !json_input) std::cout << "  (no CPT data file: the CPT table is empty)\n";
    for (const auto& w : c.warnings) std::cerr << "torva: warning: " << w.message << "\n";
    for (const auto& p : c.problems) {
        std::cerr << "torva: " << p.message << "\n";
        long_table_hint(p.message);
    }
    bool test_ok = true;
    if (!load_test.empty()) {
        const torva::LoadTestRead t = torva::read_load_test_file(load_test);
        test_ok = t.ok;
        if (t.ok) std::cout << "  " << t.test.note << "\n";
        else std::cerr << "torva: " << t.error << "\n";
    }
    std::cout << (c.ok ? "\nThe input can be analysed.\n" : "\nThe input cannot be analysed.\n");
    if (!test_ok) std::cout << "The load-test file cannot be read.\n";
    return c.ok && test_ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    torva_cli::watch_stop_signals();  // before any thread starts
    CLI::App app{"torva: axial capacity and settlement of one driven pile.\n"
                 "Without a subcommand: runs one analysis in the current directory from names.dat,\n"
                 "as the graphical front end does.",
                 "torva"};
    app.set_version_flag("--version", std::string("torva ") + torva::version());
    app.require_subcommand(0, 1);

    RunArgs ra;
    CLI::App* run = app.add_subcommand("run", "Run one analysis of an input data file (no names.dat needed)");
    run->add_option("input", ra.input, "Input data file (JOB.in) or JSON input (JOB.json)")->required();
    run->add_option("--cpt", ra.cpt,
                    "CPT data file: the engine's table or a GEF, AGS4 or CSV sounding (default: JOB.cpt beside the "
                    "input when present, else none)");
    run->add_option("--cpt-format", ra.cpt_format, "Read the CPT data file as: auto (default), table, gef, ags4, csv");
    run->add_option("--test", ra.cpt_test, "The test to read from an AGS4 file holding several: LOCA_ID or LOCA_ID/SCPG_TESN");
    run->add_option("--report", ra.report, "Report file (default: JOB.out beside the input)");
    run->add_option("--plot", ra.plot, "Plot data file (default: JOB.plt beside the input)");
    run->add_option("--csv", ra.csv, "Write one CSV file per result table into this directory");
    run->add_option("--json", ra.json, "Write every result into this JSON file");
    run->add_option("--html", ra.html, "Write the HTML report with charts into this file (also for a run that stops)");
    run->add_option("--xlsx", ra.xlsx,
                    "Write the results as an Excel workbook: summary, input, one sheet per method, "
                    "load-settlement, load distribution, t-z curves");
    // The design options, the same for run and html; their values are checked
    // as input items are, once the input is read and before it is analysed
    // (check_design_options).
    auto design_options = [](CLI::App* run, RunArgs& ra) {
        run->add_flag("--summary", ra.summary,
                      "Print the design summary on stdout (stderr when an output is stdout): per method at the tip (and "
                      "--at), the spread, and with --design-load the resistance, utilisation, pass or fail, the governing "
                      "method and the penetration from which every deeper printed row reaches the required capacity");
        auto* at = run->add_option("--at", ra.design.at,
                                   "A printed penetration for the design summary besides the tip (repeatable)");
        auto* dl = run->add_option("--design-load", ra.design.design_load,
                                   "Design load Q for the design summary (force unit)");
        auto* sf = run->add_option("--safety-factor", ra.design.safety_factor,
                                   "Safety factor F (1 or more): allowable resistance = capacity / F");
        auto* rf = run->add_option("--resistance-factor", ra.design.resistance_factor,
                                   "Resistance factor phi (over 0, at most 1): design resistance = phi x capacity");
        sf->excludes(rf);
        return std::array<CLI::Option*, 4>{at, dl, sf, rf};
    };
    // Which design options were given at all: bits --at, --design-load,
    // --safety-factor, --resistance-factor (a zero given is refused as a value).
    auto given = [](const std::array<CLI::Option*, 4>& o) {
        unsigned bits = 0;
        for (std::size_t k = 0; k < o.size(); ++k) bits |= (o[k]->count() > 0 ? 1u : 0u) << k;
        return bits;
    };
    const std::array<CLI::Option*, 4> run_design = design_options(run, ra);
    run->add_flag("--srd", ra.srd,
                  "Add the soil resistance to driving (from the cone, with friction fatigue) to the JSON, CSV "
                  "(srd.csv), HTML and workbook outputs");
    run->add_option("--srd-upper-factor", ra.srd_options.upper_factor,
                    "Upper bound of the soil resistance to driving / best estimate (default 1.25)");
    run->add_option("--srd-inside-factor", ra.srd_options.inside_factor,
                    "Inside / outside unit friction of a coring pipe (default 1)");
    run->add_option("--cone-area-ratio", ra.srd_options.area_ratio,
                    "The cone's net area ratio a for qt = qc + (1 - a) u2 (default: the file's, else 0.8)");
    auto load_test_options = [](CLI::App* app, torva_cli::LoadTestArgs& lt) {
        app->add_option("--load-test", lt.file,
                        "A static load test (CSV: load and head movement with units) set beside the analysis: "
                        "its interpreted failure loads against each method's capacity");
        app->add_option("--davisson-offset", lt.options.davisson_offset,
                        "Offset x of the Davisson line in the load test's movement unit (default 0.15 in, 3.81 mm)")
            ->check(CLI::PositiveNumber);
        app->add_option("--fit-first", lt.options.fit_first,
                        "First point of first loading the hyperbolic fits take (default: the points above a third "
                        "of the largest load)")
            ->check(CLI::PositiveNumber);
        app->add_option("--fit-last", lt.options.fit_last, "Last point of first loading the hyperbolic fits take")
            ->check(CLI::PositiveNumber);
        app->add_option("--decourt-first", lt.options.decourt_first, "First point of Decourt's fit (default: as Chin's)")
            ->check(CLI::PositiveNumber);
        app->add_option("--decourt-last", lt.options.decourt_last, "Last point of Decourt's fit (default: as Chin's)")
            ->check(CLI::PositiveNumber);
        app->add_option("--hansen-first", lt.options.hansen_first,
                        "First point of the Brinch Hansen fit (default: as Chin's)")
            ->check(CLI::PositiveNumber);
        app->add_option("--hansen-last", lt.options.hansen_last, "Last point of the Brinch Hansen fit (default: as Chin's)")
            ->check(CLI::PositiveNumber);
        app->add_option("--pile-width", lt.options.width,
                        "Width b of the pile for the Davisson line and the 10 % rule, in the load test's movement "
                        "unit (default: the diameter; a quarter of the perimeter for a pile given by it)")
            ->check(CLI::PositiveNumber);
    };
    load_test_options(run, ra.load_test);

    RunArgs ha;
    CLI::App* html = app.add_subcommand("html", "Run one analysis and write its HTML report JOB.html beside the input");
    html->add_option("input", ha.input, "Input data file (JOB.in) or JSON input (JOB.json)")->required();
    html->add_option("--cpt", ha.cpt, "CPT data file (default: JOB.cpt beside the input when present, else none)");
    html->add_option("--cpt-format", ha.cpt_format, "Read the CPT data file as: auto (default), table, gef, ags4, csv");
    html->add_option("--test", ha.cpt_test, "The test to read from an AGS4 file holding several");
    load_test_options(html, ha.load_test);
    const std::array<CLI::Option*, 4> html_design = design_options(html, ha);

    std::string check_input, check_cpt, check_format, check_test, check_load_test;
    CLI::App* check = app.add_subcommand("check", "Read and validate an input data file (or a study file) without analysing it");
    check->add_option("input", check_input, "Input data file (JOB.in), JSON input (JOB.json) or study file")->required();
    check->add_option("--cpt", check_cpt,
                      "CPT data file: the engine's table or a GEF, AGS4 or CSV sounding (default: JOB.cpt beside the "
                      "input when present)");
    check->add_option("--cpt-format", check_format, "Read the CPT data file as: auto (default), table, gef, ags4, csv");
    check->add_option("--test", check_test, "The test to read from an AGS4 file holding several");
    check->add_option("--load-test", check_load_test, "A static load test file to validate as well");

    ImportArgs ia;
    CLI::App* cpt = app.add_subcommand("cpt", "Cone penetration soundings");
    cpt->require_subcommand(1);
    CLI::App* import = cpt->add_subcommand(
        "import", "Convert a GEF, AGS4 or CSV sounding into a CPT data file (at most 1000 rows, in the analysis' units)");
    import->add_option("source", ia.source, "Sounding file (GEF, AGS4 or CSV with a header naming units)")->required();
    import->add_option("-o,--output", ia.output, "CPT data file to write (JOB.cpt)")->required();
    import->add_option("--test", ia.test, "The test to read from an AGS4 file holding several: LOCA_ID or LOCA_ID/SCPG_TESN");
    import->add_option("--units", ia.units, "Units of the analysis: SI (m, kPa; default) or English (ft, psf)")
        ->check(CLI::IsMember({"SI", "English"}));
    import->add_option("--format", ia.format, "Read the source as: auto (default), gef, ags4, csv");

    std::string conv_input, conv_cpt, conv_to, conv_output, conv_format, conv_test;
    CLI::App* convert = app.add_subcommand("convert", "Write an input as JSON, or a JSON input as an input data file");
    convert->add_option("input", conv_input, "Input data file (JOB.in, with JOB.cpt beside it when present) or JSON input")
        ->required();
    convert->add_option("--to", conv_to, "json or in")->required()->check(CLI::IsMember({"json", "in"}));
    convert->add_option("--output,-o", conv_output,
                        "Output file (default: the input's name with .json or .in; - for standard output)");
    convert->add_option("--cpt", conv_cpt,
                        "CPT data file: the engine's table or a GEF, AGS4 or CSV sounding (replaces the input's CPT "
                        "table; a sounding is converted and kept in a JSON input)");
    convert->add_option("--cpt-format", conv_format, "Read the CPT data file as: auto (default), table, gef, ags4, csv");
    convert->add_option("--test", conv_test, "The test to read from an AGS4 file holding several");

    torva_cli::StudyArgs sa;
    CLI::App* study = app.add_subcommand("study", "Run a grid or Monte Carlo study of one pile (see docs/studies.md)");
    study->add_option("study", sa.study, "Study file (STUDY.json)")->required();
    study->add_option("--jobs,-j", sa.jobs, "Cases run at once (default: every core)")->check(CLI::Range(1, 4096));
    study->add_flag("--keep-files", sa.keep_files, "Also write each case's report and plot data file");
    study->add_option("--output,-o", sa.output, "Prefix of the output files (default: from the study file)");

    torva_cli::CalibrateArgs ca;
    CLI::App* calibrate = app.add_subcommand(
        "calibrate", "Resistance factors from static load tests: measured / predicted per method (see docs/load-tests.md)");
    calibrate->add_option("calibration", ca.file, "Calibration file (CAL.json): cases of input and load test")->required();
    calibrate->add_option("--jobs,-j", ca.jobs, "Cases run at once (default: every core)")->check(CLI::Range(1, 4096));
    calibrate->add_option("--output,-o", ca.output, "Prefix of the output files (default: the calibration file's name)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        std::cerr << "torva: " << e.what() << " (see torva --help)\n";
        return EXIT_USAGE;
    }

    ra.design_given = given(run_design);
    ha.design_given = given(html_design);
    try {
        if (*run) return do_run(ra);
        if (*check) return do_check(check_input, check_cpt, check_format, check_test, check_load_test);
        if (*import) return do_cpt_import(ia);
        if (*study) return torva_cli::do_study(sa);
        if (*calibrate) return torva_cli::do_calibrate(ca);
        if (*convert) return torva_cli::do_convert(conv_input, conv_cpt, conv_to, conv_output, conv_format, conv_test);
        if (*html) {
            ha.html = fs::path(ha.input).replace_extension(".html").string();
            return do_run(ha);
        }
        return ITORVA(2);
    } catch (const std::exception& e) {
        std::cerr << "torva: " << e.what() << "\n";
        return 1;
    }
}
