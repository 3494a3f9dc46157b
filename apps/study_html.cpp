/*
 * Builds the one-page HTML summary of a study from its finished cases. study_html gathers
 * everything the charts need into one JSON object: the kind of study, the units, the parameter
 * names, statistics per method for a Monte Carlo study, and per-case tip values for a grid. It
 * writes that object into the page next to the inline Chart.js and PAGE_SCRIPT, which draws the
 * charts in the browser. band_penetrations picks the penetrations for the fractile bands. Each
 * case's bands must be filled against that same list, method after method, because study_html
 * indexes them as method × count + penetration.
 */
#include "study_html.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

#include "html_text.h"

namespace torva_cli {

namespace {

using nlohmann::json;

// JSON has no NaN or infinity, so a value that did not run becomes null. The page script's fmt
// shows null as empty, and grid charts drop cases whose tip is null.
json number_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// Reads the study-data JSON. For a grid it draws one scatter per method, with one line for each
// combination of the parameters after the first and the first parameter on x. For Monte Carlo it
// draws a fractile table, a histogram, a stepped distribution function and a bands chart with
// penetration reversed on y. When every chart is drawn it sets data-rendered on the body.
constexpr std::string_view PAGE_SCRIPT = R"JS(
(function () {
  var d = JSON.parse(document.getElementById('study-data').textContent);
  var root = document.getElementById('charts');
  var colours = ['#1f77b4', '#d62728', '#2ca02c', '#9467bd', '#ff7f0e', '#8c564b', '#e377c2', '#17becf', '#7f7f7f'];
  function fmt(v) { return v === null ? '' : (Math.abs(v) >= 100 ? v.toFixed(1) : String(+v.toPrecision(4))); }
  function box(title) {
    var s = document.createElement('section');
    var h = document.createElement('h2'); h.textContent = title; s.appendChild(h);
    var c = document.createElement('canvas'); s.appendChild(c); root.appendChild(s);
    return { section: s, canvas: c };
  }
  function axis(title, reverse) { return { type: 'linear', reverse: !!reverse, title: { display: true, text: title } }; }
  var force = 'ultimate capacity (' + d.force_unit + ')';
  if (d.kind === 'grid') {
    d.methods.forEach(function (m, mi) {
      var groups = {};
      d.cases.forEach(function (c) {
        if (c.tip[mi] === null) return;
        var rest = c.values.slice(1).map(function (v, k) { return d.parameters[k + 1] + ' = ' + fmt(v); }).join(', ');
        (groups[rest] = groups[rest] || []).push({ x: c.values[0], y: c.tip[mi] });
      });
      var sets = Object.keys(groups).map(function (g, k) {
        var pts = groups[g].sort(function (a, b) { return a.x - b.x; });
        return { label: g || m.name, data: pts, borderColor: colours[k % colours.length],
                 backgroundColor: colours[k % colours.length], showLine: true, fill: false };
      });
      var b = box(m.name + ': ultimate capacity at the tip against ' + d.parameters[0]);
      new Chart(b.canvas, { type: 'scatter', data: { datasets: sets },
        options: { animation: false, scales: { x: axis(d.parameters[0]), y: axis(force) } } });
    });
  } else {
    d.methods.forEach(function (m) {
      var b = box(m.name + ': ultimate capacity at the tip, ' + m.count + ' cases');
      var t = document.createElement('table');
      t.innerHTML = '<tr><th>5 % fractile</th><th>median</th><th>95 % fractile</th><th>mean</th><th>standard deviation</th></tr>';
      var r = t.insertRow();
      [m.p05, m.p50, m.p95, m.mean, m.sd].forEach(function (v) { r.insertCell().textContent = fmt(v) + ' ' + d.force_unit; });
      b.section.insertBefore(t, b.canvas);
      new Chart(b.canvas, { type: 'bar', data: { labels: m.hist.centres.map(fmt),
          datasets: [{ label: 'cases per bin', data: m.hist.counts, backgroundColor: '#1f77b4' }] },
        options: { animation: false, scales: { x: { title: { display: true, text: force } },
                                               y: { title: { display: true, text: 'number of cases' } } } } });
      var c2 = box(m.name + ': empirical distribution function');
      new Chart(c2.canvas, { type: 'scatter', data: { datasets: [
          { label: 'fraction of cases at or below', data: m.ecdf, showLine: true, stepped: true, pointRadius: 0,
            borderColor: '#1f77b4' }] },
        options: { animation: false, scales: { x: axis(force), y: { min: 0, max: 1, title: { display: true, text: 'fraction of cases' } } } } });
      if (m.bands.length) {
        var c3 = box(m.name + ': fractile bands of capacity against penetration');
        function line(key, label, colour) {
          return { label: label, data: m.bands.map(function (p) { return { x: p[key], y: p.penetration }; })
                   .filter(function (p) { return p.x !== null; }), showLine: true, pointRadius: 0, borderColor: colour };
        }
        new Chart(c3.canvas, { type: 'scatter', data: { datasets: [
            line('p05', '5 % fractile', '#d62728'), line('p50', 'median', '#1f77b4'), line('p95', '95 % fractile', '#2ca02c')] },
          options: { animation: false, scales: { x: axis(force), y: axis('penetration (' + d.length_unit + ')', true) } } });
      }
    });
  }
  document.body.dataset.rendered = '1';
})();
)JS";

}  // namespace

// Runs the base input once as a case and keeps the longest penetration column among its curves.
std::vector<double> band_penetrations(const torva::Study& s) {
    torva::StudyCase base;
    base.input = s.base;
    // Gives one NaN value per parameter, so the case has a study case's shape while its input
    // stays the base input.
    base.values.assign(s.parameters.size(), std::nan(""));
    const torva::StudyRow row = torva::run_case(s, base);
    std::vector<double> pen;
    for (const auto& c : row.curves)
        if (c.penetration.size() > pen.size()) pen = c.penetration;
    // An empty result (no curves) leaves no band penetrations, and study_html then draws no bands.
    if (pen.size() <= 60) return pen;
    std::vector<double> out;
    // Keeps 60 points spread evenly, including the first and the last. Example: with 120
    // penetrations, k = 1 picks index 119/59 = 2 and k = 59 picks index 119.
    for (std::size_t k = 0; k < 60; ++k) out.push_back(pen[k * (pen.size() - 1) / 59]);
    return out;
}

std::string study_html(const torva::Study& s, const std::vector<SummaryCase>& cases, const std::vector<double>& band_pen,
                       int64_t total, const std::string& study_name) {
    // NUNIT 1 selects kips and ft; any other value selects kN and m.
    const bool en = s.base.NUNIT == 1;
    json d;
    d["kind"] = s.monte_carlo ? "monte_carlo" : "grid";
    d["force_unit"] = en ? "kips" : "kN";
    d["length_unit"] = en ? "ft" : "m";
    const std::vector<std::string> columns = torva::study_columns(s);
    json params = json::array();
    // Column 0 of study_columns is not a parameter name, so the names start at index 1.
    for (std::size_t k = 0; k < s.parameters.size(); ++k) params.push_back(columns[k + 1]);
    d["parameters"] = params;
    const std::vector<int> methods = torva::study_methods(s);
    int64_t refused = 0;
    // A case counts as refused when its result_code is nonzero; it still counts among the finished
    // cases.
    for (const SummaryCase& c : cases) refused += c.result_code != 0;

    json jm = json::array();
    for (std::size_t mi = 0; mi < methods.size(); ++mi) {
        json m;
        m["name"] = torva::method_key(methods[mi]);
        if (s.monte_carlo) {
            std::vector<double> v;
            for (const SummaryCase& c : cases)
                if (std::isfinite(c.tip[mi])) v.push_back(c.tip[mi]);
            // Only finite tips are kept. Sorting is needed because fractile, the histogram's range
            // (front and back) and the distribution function all read the values in order.
            std::sort(v.begin(), v.end());
            m["count"] = v.size();
            m["p05"] = number_or_null(torva::fractile(v, 0.05));
            m["p50"] = number_or_null(torva::fractile(v, 0.50));
            m["p95"] = number_or_null(torva::fractile(v, 0.95));
            double mean = 0, sq = 0;
            for (double x : v) mean += x;
            // With no values the mean is NaN and becomes null.
            mean = v.empty() ? std::nan("") : mean / static_cast<double>(v.size());
            for (double x : v) sq += (x - mean) * (x - mean);
            m["mean"] = number_or_null(mean);
            // Sample standard deviation with divisor n − 1; with fewer than two values it is null.
            m["sd"] = number_or_null(v.size() > 1 ? std::sqrt(sq / static_cast<double>(v.size() - 1)) : std::nan(""));
            // Histogram of 20 equal bins over the range of the values.
            json centres = json::array(), counts = json::array();
            if (!v.empty()) {
                // When every value is equal, the width falls back to 1 so that the division stays
                // finite and every value lands in bin 0.
                const double lo = v.front(), hi = v.back(), w = hi > lo ? (hi - lo) / 20 : 1;
                std::vector<int64_t> n(20, 0);
                // The largest value would fall into bin 20, so it is clamped to bin 19. Example:
                // lo = 100 and hi = 300 give w = 10; x = 300 gives 20, which becomes 19. The
                // centres run 105, 115, … 295.
                for (double x : v) n[std::min<std::size_t>(19, static_cast<std::size_t>((x - lo) / w))]++;
                for (std::size_t k = 0; k < 20; ++k) {
                    centres.push_back(lo + (static_cast<double>(k) + 0.5) * w);
                    counts.push_back(n[k]);
                }
            }
            m["hist"] = {{"centres", centres}, {"counts", counts}};
            json ecdf = json::array();
            // Thins the distribution function to about 500 points. Example: 1200 values give step
            // 2, so 600 points at y = (k + 1)/1200.
            const std::size_t step = std::max<std::size_t>(1, v.size() / 500);
            for (std::size_t k = 0; k < v.size(); k += step)
                ecdf.push_back({{"x", v[k]}, {"y", static_cast<double>(k + 1) / static_cast<double>(v.size())}});
            // Thinning can skip the largest value, so a last point at the maximum with y = 1
            // closes the curve.
            if (!v.empty()) ecdf.push_back({{"x", v.back()}, {"y", 1.0}});
            m["ecdf"] = ecdf;
            json bands = json::array();
            for (std::size_t b = 0; b < band_pen.size(); ++b) {
                std::vector<double> at;
                for (const SummaryCase& c : cases) {
                    // Cases that carry no band values are left out of every band.
                    if (c.bands.empty()) continue;
                    // Bands are stored method-major: method mi, penetration b.
                    const float x = c.bands[mi * band_pen.size() + b];
                    if (std::isfinite(x)) at.push_back(x);
                }
                // A penetration that no case reaches is left out, so the bands list can be shorter
                // than band_pen.
                if (at.empty()) continue;
                bands.push_back({{"penetration", band_pen[b]},
                                 {"p05", number_or_null(torva::fractile(at, 0.05))},
                                 {"p50", number_or_null(torva::fractile(at, 0.50))},
                                 {"p95", number_or_null(torva::fractile(at, 0.95))}});
            }
            m["bands"] = bands;
        }
        jm.push_back(m);
    }
    d["methods"] = jm;
    // A grid sends each case's parameter values and tips; the page script groups them into lines.
    if (!s.monte_carlo) {
        json jc = json::array();
        for (const SummaryCase& c : cases) {
            json tip = json::array(), vals = json::array();
            for (double t : c.tip) tip.push_back(number_or_null(t));
            for (double x : c.values) vals.push_back(number_or_null(x));
            jc.push_back({{"values", vals}, {"tip", tip}});
        }
        d["cases"] = jc;
    }

    bool factored = false;
    // SOIL[14] and SOIL[15] are the soil columns 15 and 16 named in the text below. One soil point
    // with either factor different from 1 marks the whole page as factored.
    for (const auto& p : s.base.soil_points) factored |= p.SOIL[14] != 1.0 || p.SOIL[15] != 1.0;

    // The study name and, below, the input title pass through escaped before they go into the
    // markup.
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Study " +
                       escaped(study_name) + "</title>\n<style>\n"
                       "body { font-family: sans-serif; max-width: 60rem; margin: 1rem auto; padding: 0 1rem; }\n"
                       "section { margin: 2rem 0; } canvas { max-height: 26rem; }\n"
                       "table { border-collapse: collapse; margin: 0.5rem 0; } td, th { border: 1px solid #bbb; padding: 0.2rem 0.6rem; text-align: right; }\n"
                       "</style>\n<script>\n";
    // Chart.js is copied into the page, so the charts can be drawn without fetching the library.
    page.append(torva::assets::chart_js, torva::assets::chart_js_size);
    page += "\n</script>\n</head>\n<body>\n<h1>Study " + escaped(study_name) + "</h1>\n<p>";
    page += s.monte_carlo ? "Monte Carlo sample of " + std::to_string(total) + " cases (seed " + std::to_string(s.seed) + ")"
                          : "Grid of " + std::to_string(total) + " cases";
    page += " on the base input " + escaped(s.base.TITLE) + ". " + std::to_string(cases.size()) + " cases finished";
    // Fewer finished cases than total means the study was interrupted; the rows counted are the
    // ones that finished.
    if (static_cast<int64_t>(cases.size()) < total) page += " (the study was stopped before the others ran)";
    page += "; " + std::to_string(refused) + " of them refused by the engine (their messages are in the rows). ";
    page += factored ? "The base input gives LRFD resistance factors other than 1 (soil columns 15 and 16): the "
                       "capacities are factored as in the report."
                     : "Capacities are ultimate capacities, unfactored.";
    page += " Forces in " + std::string(en ? "kips" : "kN") + ", penetrations in " + (en ? "ft" : "m") + ".";
    if (s.monte_carlo)
        page += std::string(" Fractiles are read between order statistics (rank p(n-1) of the sorted values); bands are the "
                            "fractiles, over the cases whose pile reaches it, of the capacity at each penetration ") +
                (s.driven ? "of the pile driven to that penetration."
                          : "read from the final pile's table (its distribution, not a shorter pile's capacity, for "
                            "methods whose friction depends on the pile's length).");
    page += "</p>\n<div id=\"charts\"></div>\n<script type=\"application/json\" id=\"study-data\">";
    // The data goes into an application/json script block, which PAGE_SCRIPT parses. The block
    // must come before the page script, and the charts div before both.
    page += script_json(d);
    page += "</script>\n<script>";
    page += PAGE_SCRIPT;
    page += "</script>\n</body>\n</html>\n";
    return page;
}

}  // namespace torva_cli
