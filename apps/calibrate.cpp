/*
 * Runs a calibration. read_calibration parses the JSON file into cases, resolving their paths
 * against the file's folder. do_calibrate then claims every input and output path with
 * torva::RunFiles before any case runs. Next, run_case analyses each case on the worker pool and
 * reads the chosen interpretation's failure load and each method's prediction and ratio. The
 * results are gathered per method key into columns aligned with the case order, and
 * ratio_statistics turns each column into a mean, spread and resistance factors. Everything goes
 * out in one write_outputs call, and a failing case becomes a row with a message rather than
 * stopping the run.
 */
#include "calibrate.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "html_text.h"
#include "input_cli.h"
#include "study_pool.h"
#include "torva/analysis.h"
#include "torva/input.h"
#include "torva/load_test.h"
#include "torva/output_files.h"
#include "workbook.h"

#ifdef TORVA_HAVE_XLSX
#include "xlsx_sheet.h"
#endif

namespace torva_cli {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Marks "no value" throughout; num writes it as an empty cell and the workbook and statistics
// receive it as is.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Applied only in run_case when the analysis reports unit_system 1, so a failure load of 100 kips
// is tabulated as 444.8222 kN.
constexpr float KN_PER_KIP = 4.448222f;  // the calibration's tables are in kN whatever each analysis' units

// The keys accepted for "interpretation", matched exactly and case-sensitively; run_case looks the
// chosen key up among the comparison's interpretations.
const char* const INTERPRETATIONS[] = {"davisson", "chin", "decourt", "hansen_80", "ten_percent"};

// One load test: after read_calibration the paths are absolute or relative to the calibration
// file's folder, cpt may stay empty, and options carry the per-case offsets, width and fitting
// points.
struct CalCase {
    std::string name, input, cpt, load_test;
    torva::LoadTestOptions options;
};

struct Calibration {
    std::string interpretation = "davisson";
    torva::ReliabilityOptions reliability;
    std::vector<CalCase> cases;
    std::string output;
};

// One method's result in one case; ratio is the comparison's ratio for the chosen interpretation
// only, and predicted is already in kN.
struct MethodValue {
    std::string key, display_name;
    double predicted = NaN;  // kN
    double ratio = NaN;
};

// ok is set only when the interpretation reached a failure load; otherwise message says why,
// measured stays NaN and methods stays empty.
struct CaseResult {
    bool ok = false;
    std::string message;
    std::string interpretation_name;
    double measured = NaN;  // kN
    std::vector<MethodValue> methods;
};

// Shortest text that reads back as the same double; NaN and infinities give an empty string so
// they appear as empty CSV cells.
std::string num(double v) {
    if (!std::isfinite(v)) return "";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// A target reliability index as people write it (2.33, not its single-precision digits).
std::string beta_text(double b) {
    // %.3g keeps three significant digits and drops trailing zeros, so 3.5 prints as 3.5 and
    // 2.3299999 as 2.33.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", b);
    return buf;
}

// Wraps a CSV field in double quotes, first turning its own double quotes into single ones, so
// commas inside stay in one field without any escaping.
std::string quoted(std::string s) {
    for (char& c : s)
        if (c == '"') c = '\'';
    return "\"" + s + "\"";
}

// Reads the calibration file; false with a message naming the file and item.
bool read_calibration(const std::string& path, Calibration& cal, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    // A directory is refused with the same message as a file that cannot be opened.
    if (!in || fs::is_directory(path, ec)) {
        error = "calibration file " + path + ": cannot be opened";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    json doc;
    try {
        doc = json::parse(text.str());
    } catch (const json::parse_error& e) {
        error = "calibration file " + path + ": not JSON: " + e.what();
        return false;
    }
    // The base for relative case and output paths; empty when the calibration path has no folder,
    // leaving those paths relative to the working directory.
    const fs::path dir = fs::path(path).parent_path();
    auto where = [&](const std::string& item) { return "calibration file " + path + ", item " + item + ": "; };
    // An absent key succeeds and leaves out untouched; a present one must be a finite number of 0
    // or more, so -1 is refused and error names the item, such as "cases[0].pile_width".
    auto number = [&](const json& o, const char* key, double& out, const std::string& at) {
        if (!o.contains(key)) return true;
        if (!o[key].is_number()) {
            error = where(at + key) + "not a number";
            return false;
        }
        out = o[key].get<double>();
        if (!std::isfinite(out) || out < 0) {
            error = where(at + key) + "must be a number of 0 or more";
            return false;
        }
        return true;
    };
    if (!doc.is_object()) {
        error = "calibration file " + path + ": not a JSON object";
        return false;
    }
    if (doc.contains("interpretation")) {
        if (!doc["interpretation"].is_string()) {
            error = where("interpretation") + "not a text";
            return false;
        }
        cal.interpretation = doc["interpretation"].get<std::string>();
        if (std::find(std::begin(INTERPRETATIONS), std::end(INTERPRETATIONS), cal.interpretation) ==
            std::end(INTERPRETATIONS)) {
            error = where("interpretation") + "'" + cal.interpretation +
                    "' is none of davisson, chin, decourt, hansen_80, ten_percent";
            return false;
        }
    }
    if (doc.contains("reliability")) {
        const json& r = doc["reliability"];
        if (!r.is_object()) {
            error = where("reliability") + "not an object";
            return false;
        }
        torva::ReliabilityOptions& o = cal.reliability;
        // Each reliability key is optional and read through number, so every given value must be 0
        // or more; absent keys keep the ReliabilityOptions defaults.
        const std::pair<const char*, double*> items[] = {
            {"gamma_dead", &o.gamma_dead}, {"gamma_live", &o.gamma_live}, {"lambda_dead", &o.lambda_dead},
            {"lambda_live", &o.lambda_live}, {"cov_dead", &o.cov_dead},   {"cov_live", &o.cov_live},
            {"dead_to_live", &o.dead_to_live}};
        for (const auto& [key, value] : items)
            if (!number(r, key, *value, "reliability.")) return false;
        if (r.contains("beta")) {
            // An empty list is refused, so when beta is given the summary always has at least one
            // resistance factor column.
            if (!r["beta"].is_array() || r["beta"].empty()) {
                error = where("reliability.beta") + "not a list of numbers";
                return false;
            }
            // The given list replaces the default targets rather than adding to them.
            o.beta.clear();
            for (const json& b : r["beta"]) {
                // Written as !(x > 0) so zero and negative values are both refused.
                if (!b.is_number() || !(b.get<double>() > 0)) {
                    error = where("reliability.beta") + "each target reliability index must be a number above 0";
                    return false;
                }
                o.beta.push_back(b.get<double>());
            }
        }
    }
    if (!doc.contains("cases") || !doc["cases"].is_array() || doc["cases"].empty()) {
        error = where("cases") + "a list of cases (input and load_test each) is needed";
        return false;
    }
    // Empty stays empty (an absent cpt), absolute paths are kept, and others are joined to the
    // calibration file's folder: "tests/p1.csv" beside "runs/cal.json" becomes
    // "runs/tests/p1.csv".
    auto rel = [&](const std::string& p) { return p.empty() || fs::path(p).is_absolute() ? p : (dir / p).string(); };
    int k = 0;
    for (const json& c : doc["cases"]) {
        // A prefix such as "cases[2]." for error messages; where the whole case is wrong the
        // trailing dot is cut off.
        const std::string at = "cases[" + std::to_string(k++) + "].";
        if (!c.is_object()) {
            error = where(at.substr(0, at.size() - 1)) + "not an object";
            return false;
        }
        CalCase cc;
        // All four keys are optional text here; input and load_test are checked for presence just
        // after.
        for (const auto& [key, out] : {std::pair<const char*, std::string*>{"input", &cc.input},
                                       {"load_test", &cc.load_test},
                                       {"cpt", &cc.cpt},
                                       {"name", &cc.name}}) {
            if (!c.contains(key)) continue;
            if (!c[key].is_string()) {
                error = where(at + key) + "not a text";
                return false;
            }
            *out = c[key].get<std::string>();
        }
        if (cc.input.empty() || cc.load_test.empty()) {
            error = where(at + (cc.input.empty() ? "input" : "load_test")) + "missing";
            return false;
        }
        if (!number(c, "davisson_offset", cc.options.davisson_offset, at) ||
            !number(c, "pile_width", cc.options.width, at))
            return false;
        // Point numbers arrive as doubles: 3.0 becomes 3, while 2.5 and anything above 100000 are
        // refused, which keeps the int cast in range. An absent key leaves v at 0, so that point
        // is set to 0.
        for (const auto& [key, point] : {std::pair<const char*, int*>{"fit_first", &cc.options.fit_first},
                                         {"fit_last", &cc.options.fit_last},
                                         {"decourt_first", &cc.options.decourt_first},
                                         {"decourt_last", &cc.options.decourt_last},
                                         {"hansen_first", &cc.options.hansen_first},
                                         {"hansen_last", &cc.options.hansen_last}}) {
            double v = 0;
            if (!number(c, key, v, at)) return false;
            if (v != std::floor(v) || v > 100000) {
                error = where(at + key) + "must be a point number (a whole number)";
                return false;
            }
            *point = static_cast<int>(v);
        }
        // The case name defaults to the load-test file's stem as written, so "tests/p12.csv"
        // becomes "p12"; it is taken before the path is resolved.
        if (cc.name.empty()) cc.name = fs::path(cc.load_test).stem().string();
        cc.input = rel(cc.input);
        cc.load_test = rel(cc.load_test);
        // The CPT data file: the one given, else JOB.cpt beside the input when present.
        if (cc.cpt.empty() && !is_json_input(cc.input)) {
            const fs::path beside = fs::path(cc.input).replace_extension(".cpt");
            // Any filesystem error leaves cpt empty, so the case runs without CPT data. JSON
            // inputs and explicitly given files take the other branch, where an empty cpt stays
            // empty.
            if (fs::is_regular_file(beside, ec)) cc.cpt = beside.string();
        } else {
            cc.cpt = rel(cc.cpt);
        }
        cal.cases.push_back(cc);
    }
    // A non-string output is ignored, leaving the prefix to the command line or the calibration
    // file's name.
    if (doc.contains("output") && doc["output"].is_string()) cal.output = rel(doc["output"].get<std::string>());
    return true;
}

bool read_text(const std::string& path, std::string& text, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    if (!in || fs::is_directory(path, ec)) {
        error = path + ": cannot be opened";
        return false;
    }
    // No more than the engine reads of a file: one that never ends is cut there and refused by it.
    text.assign(torva::input_read_limit() + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Shrinks to the bytes actually read: a 120-byte file leaves text 120 characters long.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

// Runs on a worker thread and touches only its own result. The load test is read first, then a
// JSON input is turned into the engine's input and CPT texts, then the analysis runs and
// compare_load_test fills r.load_test. The first failure becomes the case's message.
CaseResult run_case(const CalCase& c, const std::string& interpretation) {
    CaseResult out;
    const torva::LoadTestRead test = torva::read_load_test_file(c.load_test);
    if (!test.ok) {
        out.message = test.error;
        return out;
    }
    std::string input_text, cpt_text, error;
    if (is_json_input(c.input)) {
        torva::Input in;
        std::string json_text;
        if (!read_text(c.input, json_text, error) || !torva::input_from_json(json_text, in, error) ||
            !torva::write_input_text(in, input_text, error) || !torva::write_cpt_text(in, cpt_text, error)) {
            out.message = c.input + ": " + error;
            return out;
        }
    } else if (!read_text(c.input, input_text, error) || (!c.cpt.empty() && !read_text(c.cpt, cpt_text, error))) {
        out.message = error;
        return out;
    }
    torva::Results r = torva::run_analysis_results(input_text, cpt_text, c.input, c.cpt, false);
    if (r.result_code != 0) {
        out.message = r.stop_message.empty() ? "the analysis stopped" : r.stop_message;
        return out;
    }
    if (!torva::compare_load_test(r, test.test, c.options, error)) {
        out.message = error;
        return out;
    }
    const torva::LoadTestComparison& cmp = r.load_test;
    // k is the position of the chosen interpretation; the same index picks each prediction's ratio
    // below.
    std::size_t k = 0;
    while (k < cmp.interpretations.size() && cmp.interpretations[k].key != interpretation) ++k;
    const torva::Interpretation& it = cmp.interpretations[k];
    out.interpretation_name = it.name;
    if (!it.reached) {
        out.message = it.name + ": " + it.note;
        return out;
    }
    // Loads are converted to kN, while ratios are unitless and stay as they are.
    const double to_kn = r.unit_system == 1 ? double{KN_PER_KIP} : 1.0;
    out.measured = it.load * to_kn;
    for (const torva::LoadTestPrediction& p : cmp.predictions)
        out.methods.push_back({p.key, p.display_name, p.predicted * to_kn, p.ratio[k]});
    out.ok = true;
    return out;
}

// Reads the embedded data and, for each method with points, draws a scatter of measured against
// predicted with a 1:1 line and a histogram of the ratios. Both axes stop 10% above the largest
// load. The body's data attributes then list what was drawn.
constexpr std::string_view PAGE_SCRIPT = R"JS(
(function () {
  var d = JSON.parse(document.getElementById('calibration-data').textContent);
  var root = document.getElementById('charts');
  var drawn = [];
  function box(title) {
    var s = document.createElement('section');
    var h = document.createElement('h2'); h.textContent = title; s.appendChild(h);
    var holder = document.createElement('div'); holder.style.height = '24rem';
    var c = document.createElement('canvas'); holder.appendChild(c); s.appendChild(holder); root.appendChild(s);
    return c;
  }
  d.methods.forEach(function (m) {
    if (!m.points.length) return;
    var hi = 0;
    m.points.forEach(function (p) { hi = Math.max(hi, p.x, p.y); });
    hi *= 1.1;
    var c = box(m.name + ': measured against predicted, ' + m.points.length + ' tests');
    new Chart(c, { type: 'scatter', data: { datasets: [
        { label: 'tests', data: m.points, backgroundColor: '#1f77b4', pointRadius: 4 },
        { label: '1:1 line (measured = predicted)', data: [{ x: 0, y: 0 }, { x: hi, y: hi }], showLine: true,
          pointRadius: 0, borderColor: '#7f7f7f', borderDash: [6, 4] }] },
      options: { animation: false, maintainAspectRatio: false, scales: {
        x: { type: 'linear', min: 0, max: hi, title: { display: true, text: 'predicted unfactored capacity (kN)' } },
        y: { type: 'linear', min: 0, max: hi, title: { display: true, text: 'measured failure load, ' + d.interpretation + ' (kN)' } } } } });
    drawn.push({ id: 'scatter-' + m.key, series: 2, points: m.points.length });
    var h = box(m.name + ': histogram of measured / predicted');
    new Chart(h, { type: 'bar', data: { labels: m.hist.labels,
        datasets: [{ label: 'tests per bin', data: m.hist.counts, backgroundColor: '#2ca02c' }] },
      options: { animation: false, maintainAspectRatio: false, scales: {
        x: { title: { display: true, text: 'measured / predicted' } },
        y: { beginAtZero: true, ticks: { precision: 0 }, title: { display: true, text: 'number of tests' } } } } });
    drawn.push({ id: 'histogram-' + m.key, series: 1, points: m.hist.counts.reduce(function (a, b) { return a + b; }, 0) });
  });
  document.body.dataset.drawn = JSON.stringify(drawn);
  document.body.dataset.rendered = 'yes';
})();
)JS";

// Columns indexed like cal.cases, with NaN where a case has no value for this method.
struct MethodSummary {
    std::string key, name;
    std::vector<double> ratio, predicted, measured;
    torva::RatioStatistics stats;
};

std::string html_page(const Calibration& cal, const std::string& title, const std::vector<CalCase>& cases,
                      const std::vector<CaseResult>& results, const std::vector<MethodSummary>& methods) {
    json d;
    d["interpretation"] = results.empty() ? cal.interpretation : cal.interpretation;
    // The last non-empty display name from the results wins; with none, the key from the
    // calibration file is shown.
    for (const CaseResult& r : results)
        if (!r.interpretation_name.empty()) d["interpretation"] = r.interpretation_name;
    json jm = json::array();
    for (const MethodSummary& m : methods) {
        json pts = json::array();
        for (std::size_t i = 0; i < m.ratio.size(); ++i)
            if (std::isfinite(m.ratio[i])) pts.push_back({{"x", m.predicted[i]}, {"y", m.measured[i]}});
        // Bins of 0.1 in measured / predicted over the range of the ratios.
        json labels = json::array(), counts = json::array();
        double lo = INFINITY, hi = -INFINITY;
        for (double x : m.ratio)
            if (std::isfinite(x)) lo = std::min(lo, x), hi = std::max(hi, x);
        // With no finite ratio the method gets no bins and an empty histogram.
        if (std::isfinite(lo)) {
            // Bins are 0.1 wide by floor(ratio × 10): ratios 0.87 and 1.12 give bins 8 to 11, that
            // is 0.8-0.9 up to 1.1-1.2. Empty bins in between are kept with a count of 0.
            const int first = static_cast<int>(std::floor(lo * 10)), last = static_cast<int>(std::floor(hi * 10));
            for (int b = first; b <= last; ++b) {
                int n = 0;
                for (double x : m.ratio)
                    if (std::isfinite(x) && static_cast<int>(std::floor(x * 10)) == b) ++n;
                char label[48];
                std::snprintf(label, sizeof label, "%.1f-%.1f", b / 10.0, (b + 1) / 10.0);
                labels.push_back(label);
                counts.push_back(n);
            }
        }
        jm.push_back({{"key", m.key}, {"name", m.name}, {"points", pts}, {"hist", {{"labels", labels}, {"counts", counts}}}});
    }
    d["methods"] = jm;
    const torva::ReliabilityOptions& o = cal.reliability;
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Calibration " +
                       escaped(title) + "</title>\n<style>\n"
                       "body { font-family: sans-serif; max-width: 64rem; margin: 1rem auto; padding: 0 1rem; }\n"
                       "section { margin: 2rem 0; }\n"
                       "table { border-collapse: collapse; margin: 0.5rem 0; } td, th { border: 1px solid #bbb; "
                       "padding: 0.2rem 0.6rem; } td.num { text-align: right; }\n</style>\n<script>\n";
    // The chart library is written into the page itself, so the page draws without fetching
    // anything.
    page.append(torva::assets::chart_js, torva::assets::chart_js_size);
    page += "\n</script>\n</head>\n<body>\n<h1>Calibration " + escaped(title) + "</h1>\n";
    int refused = 0;
    for (const CaseResult& r : results) refused += r.ok ? 0 : 1;
    page += "<p>" + std::to_string(cases.size()) + " load tests, " + std::to_string(refused) +
            " without a value (their messages are below). Failure load by " + escaped(d["interpretation"].get<std::string>()) +
            "; predicted: each method's unfactored capacity of the pile as tested. Loads in kN.</p>\n";
    page += "<p>Resistance factor by the first-order second-moment method with lognormal resistance and loads: "
            "&gamma;<sub>D</sub> = " + num(o.gamma_dead) + ", &gamma;<sub>L</sub> = " + num(o.gamma_live) +
            ", &lambda;<sub>D</sub> = " + num(o.lambda_dead) + ", &lambda;<sub>L</sub> = " + num(o.lambda_live) +
            ", COV<sub>D</sub> = " + num(o.cov_dead) + ", COV<sub>L</sub> = " + num(o.cov_live) +
            ", Q<sub>D</sub>/Q<sub>L</sub> = " + num(o.dead_to_live) + ".</p>\n";
    page += "<table id=\"calibration-summary\"><tr><th>Method</th><th>n</th><th>mean &lambda;<sub>R</sub></th>"
            "<th>standard deviation</th><th>COV<sub>R</sub></th>";
    for (double b : o.beta) page += "<th>&phi; for &beta;<sub>T</sub> = " + beta_text(b) + "</th>";
    page += "</tr>\n";
    // Shows three decimals but keeps the shortest exact value in data-value; NaN shows a dash and
    // an empty data-value.
    auto cell = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.3f", v);
        return "<td class=\"num\" data-value=\"" + num(v) + "\">" + (std::isfinite(v) ? std::string(b) : "&mdash;") + "</td>";
    };
    for (const MethodSummary& m : methods) {
        page += "<tr><td>" + escaped(m.name) + "</td><td class=\"num\">" + std::to_string(m.stats.n) + "</td>" +
                cell(m.stats.mean) + cell(m.stats.sd) + cell(m.stats.cov);
        for (double p : m.stats.phi) page += cell(p);
        page += "</tr>\n";
    }
    page += "</table>\n";
    if (refused > 0) {
        page += "<h2>Tests without a value</h2>\n<ul id=\"calibration-refused\">\n";
        for (std::size_t i = 0; i < results.size(); ++i)
            if (!results[i].ok) page += "<li>" + escaped(cases[i].name) + ": " + escaped(results[i].message) + "</li>\n";
        page += "</ul>\n";
    }
    // The data element and the script come after the charts div, because the script looks both up
    // by id as soon as it runs.
    page += "<div id=\"charts\"></div>\n<script type=\"application/json\" id=\"calibration-data\">" + script_json(d) +
            "</script>\n<script>" + std::string(PAGE_SCRIPT) + "</script>\n</body>\n</html>\n";
    return page;
}

}  // namespace

int do_calibrate(const CalibrateArgs& a) {
    Calibration cal;
    std::string error;
    if (!read_calibration(a.file, cal, error)) {
        std::cerr << "torva: " << error << "\n";
        return 1;
    }
    // Output prefix: --output first, then the file's "output", else the calibration path without
    // its extension, so "runs/cal.json" gives "runs/cal_cases.csv".
    std::string prefix = !a.output.empty() ? a.output
                         : !cal.output.empty() ? cal.output
                                               : fs::path(a.file).replace_extension("").string();
    const std::string cases_csv = prefix + "_cases.csv", summary_csv = prefix + "_summary.csv",
                      html = prefix + ".html", xlsx = prefix + ".xlsx";
    // Every output passes the one guard before anything runs.
    torva::RunFiles files;
    // Inputs are all added before any output is claimed; an empty CPT path is passed as well.
    files.add_input("the calibration file", a.file);
    for (const CalCase& c : cal.cases) {
        files.add_input("the input data file of case " + c.name, c.input);
        files.add_input("the CPT data file of case " + c.name, c.cpt);
        files.add_input("the load-test file of case " + c.name, c.load_test);
    }
    std::vector<std::pair<std::string, std::string>> outputs = {
        {"CSV file", cases_csv}, {"CSV file", summary_csv}, {"HTML page", html}};
    // The workbook path is claimed only when workbook_supported() reports that this build writes
    // workbooks.
    if (workbook_supported()) outputs.emplace_back("workbook", xlsx);
    for (const auto& [what, path] : outputs)
        if (const std::string refusal = files.claim_output(what, path); !refusal.empty()) {
            std::cerr << "torva: " << refusal << "\n";
            return 1;
        }

    // The cases on every core, as a study runs.
    std::vector<CaseResult> results(cal.cases.size());
    // A jobs value of 0 or less means one worker per core, with at least one, since
    // hardware_concurrency may report 0.
    const int jobs = a.jobs > 0 ? a.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::atomic<bool> stop{false};
    std::atomic<int64_t> done{0};
    // results is sized beforehand, so each worker writes only its own slot and the vector never
    // reallocates.
    run_cases(static_cast<int64_t>(cal.cases.size()), jobs, stop, done,
              [&](int64_t i) { results[i] = run_case(cal.cases[i], cal.interpretation); });

    // The methods in the order they first appear.
    std::vector<MethodSummary> methods;
    // Collects each method key once, in order of first appearance, so a method missing from the
    // early cases still gets a column.
    for (const CaseResult& r : results)
        for (const MethodValue& m : r.methods)
            if (std::none_of(methods.begin(), methods.end(), [&](const MethodSummary& s) { return s.key == m.key; }))
                methods.push_back({m.key, m.display_name, {}, {}, {}, {}});
    // Every case adds exactly one entry to each column, NaN where that case lacks the method,
    // which keeps the columns aligned with cal.cases.
    for (MethodSummary& s : methods) {
        for (const CaseResult& r : results) {
            double ratio = NaN, predicted = NaN;
            for (const MethodValue& m : r.methods)
                if (m.key == s.key) ratio = m.ratio, predicted = m.predicted;
            s.ratio.push_back(ratio);
            s.predicted.push_back(predicted);
            s.measured.push_back(r.measured);
        }
        s.stats = torva::ratio_statistics(s.ratio, cal.reliability);
    }

    std::ostringstream c1;
    c1 << "case,input,load_test,status,measured_failure_load [kN]";
    // Two columns per method, in the order methods was built, matching the values written per row
    // below.
    for (const MethodSummary& m : methods) c1 << ",predicted_" << m.key << " [kN],ratio_" << m.key;
    c1 << ",message\n";
    for (std::size_t i = 0; i < results.size(); ++i) {
        const CaseResult& r = results[i];
        // Status is "refused" for every case whose result is not ok, whatever stopped it.
        c1 << quoted(cal.cases[i].name) << "," << quoted(cal.cases[i].input) << "," << quoted(cal.cases[i].load_test)
           << "," << (r.ok ? "ok" : "refused") << "," << num(r.measured);
        for (const MethodSummary& m : methods) c1 << "," << num(m.predicted[i]) << "," << num(m.ratio[i]);
        c1 << "," << quoted(r.message) << "\n";
    }
    std::ostringstream c2;
    c2 << "method,method_name,n,mean,standard_deviation,cov";
    for (double b : cal.reliability.beta) c2 << ",phi_beta_" << beta_text(b);
    c2 << "\n";
    // Keys go out unquoted; names are quoted because they may hold commas.
    for (const MethodSummary& m : methods) {
        c2 << m.key << "," << quoted(m.name) << "," << m.stats.n << "," << num(m.stats.mean) << "," << num(m.stats.sd)
           << "," << num(m.stats.cov);
        for (double p : m.stats.phi) c2 << "," << num(p);
        c2 << "\n";
    }
    // The writer takes views: the texts live until everything is written.
    const std::string cases_text = c1.str(), summary_text = c2.str(),
                      page = html_page(cal, fs::path(a.file).stem().string(), cal.cases, results, methods);
    // Declared outside the workbook block, because texts refers to it until write_outputs has
    // finished.
    std::string bytes;
    std::vector<torva::OutputText> texts = {{"CSV file", cases_csv, cases_text},
                                            {"CSV file", summary_csv, summary_text},
                                            {"HTML page", html, page}};
#ifdef TORVA_HAVE_XLSX
    {
        XlsxWorkbook book;
        std::vector<std::string> head = {"method", "method name", "n", "mean", "standard deviation", "COV"};
        for (double b : cal.reliability.beta) head.push_back("phi for beta " + beta_text(b));
        // Row 0 holds the header, so method rows start at 1.
        const int s1 = book.add_sheet("Resistance factors", head);
        int row = 1;
        for (const MethodSummary& m : methods) {
            book.text(s1, row, 0, m.key);
            book.text(s1, row, 1, m.name);
            book.number(s1, row, 2, m.stats.n);
            book.number(s1, row, 3, m.stats.mean);
            book.number(s1, row, 4, m.stats.sd);
            book.number(s1, row, 5, m.stats.cov);
            // Resistance factors start at column 6, after the six fixed columns.
            for (std::size_t k = 0; k < m.stats.phi.size(); ++k) book.number(s1, row, 6 + static_cast<int>(k), m.stats.phi[k]);
            ++row;
        }
        std::vector<std::string> h2 = {"case", "input", "load test", "status", "measured failure load [kN]"};
        for (const MethodSummary& m : methods) {
            h2.push_back("predicted " + m.name + " [kN]");
            h2.push_back("measured / predicted " + m.name);
        }
        h2.push_back("message");
        const int s2 = book.add_sheet("Cases", h2);
        for (std::size_t i = 0; i < results.size(); ++i) {
            // Case rows also start at 1, below the header.
            const int rr = static_cast<int>(i) + 1;
            book.text(s2, rr, 0, cal.cases[i].name);
            book.text(s2, rr, 1, cal.cases[i].input);
            book.text(s2, rr, 2, cal.cases[i].load_test);
            book.text(s2, rr, 3, results[i].ok ? "ok" : "refused");
            book.number(s2, rr, 4, results[i].measured);
            int col = 5;
            for (const MethodSummary& m : methods) {
                book.number(s2, rr, col++, m.predicted[i]);
                book.number(s2, rr, col++, m.ratio[i]);
            }
            book.text(s2, rr, col, results[i].message);
        }
        // A workbook that cannot be built ends the command before any file has been written.
        if (!book.finish(bytes, error)) {
            std::cerr << "torva: " << xlsx << ": " << error << "\n";
            return 1;
        }
        texts.push_back({"workbook", xlsx, bytes});
    }
#endif
    if (!torva::write_outputs(texts, error)) {
        std::cerr << "torva: " << error << "\n";
        return 1;
    }
    // Case messages go to stderr only after every file is in place.
    for (std::size_t i = 0; i < results.size(); ++i)
        if (!results[i].ok) std::cerr << "torva: case " << cal.cases[i].name << ": " << results[i].message << "\n";
    for (const MethodSummary& m : methods) {
        std::cout << m.name << ": n " << m.stats.n << ", mean " << num(m.stats.mean) << ", COV " << num(m.stats.cov);
        for (std::size_t k = 0; k < m.stats.phi.size(); ++k)
            std::cout << ", phi(beta " << beta_text(cal.reliability.beta[k]) << ") " << num(m.stats.phi[k]);
        std::cout << "\n";
    }
    std::cout << "cases " << cases_csv << ", summary " << summary_csv << ", HTML " << html;
    if (workbook_supported()) std::cout << ", workbook " << xlsx;
    std::cout << "\n";
    return 0;
}

}  // namespace torva_cli
