/*
 * Builds one self-contained HTML page from a results JSON text and the plain-text report. The head
 * holds the error-recording script, the embedded stylesheet and two embedded scripts. The body
 * holds the results JSON in a data script element, the escaped report in a hidden pre element, and
 * finally the boot script, which parses the JSON, removes the pre and passes both to
 * TorvaReport.render. The error script comes before every other script so that failures while the
 * embedded assets load are recorded. The boot script comes last so that every element it looks up
 * by id already exists.
 */
#include <string>
#include <string_view>

#include "torva/html_report.h"

namespace torva {

namespace assets {
// Each asset is a byte array with its count beside it, so its length never depends on a
// terminating null.
extern const char chart_js[];
extern const std::size_t chart_js_size;
extern const char report_js[];
extern const std::size_t report_js_size;
extern const char report_css[];
extern const std::size_t report_css_size;
}  // namespace assets

namespace {

std::string_view asset(const char* data, std::size_t size) { return {data, size}; }

// Text as the content of an element: the markup characters as references,
// every other byte unchanged.
void append_escaped(std::string& out, std::string_view text) {
    // Quotes pass through unchanged, which is enough between tags; for example "a<b & c" becomes
    // "a&lt;b &amp; c".
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
}

// A JSON document inside a script element: '<', '>' and '&' occur only
// within strings, where their escapes mean the same character, so no
// "</script" or "<!--" can end or change the element.
void append_json(std::string& out, std::string_view json) {
    for (char c : json) {
        switch (c) {
            case '<': out += "\\u003c"; break;
            case '>': out += "\\u003e"; break;
            case '&': out += "\\u0026"; break;
            default: out += c;
        }
    }
}

// Records script errors and console errors in the page, where a reader and
// an automatic check both see them.
constexpr std::string_view ERROR_HOOK = R"(<script>
(function () {
  var errors = window.torvaErrors = [];
  function note(text) {
    errors.push(String(text));
    var box = document.getElementById('torva-errors');
    if (box) box.textContent = 'Script errors:\n' + errors.join('\n');
  }
  window.addEventListener('error', function (e) {
    note((e.message || 'error') + (e.filename ? ' (' + e.filename + ':' + e.lineno + ')' : ''));
  });
  window.addEventListener('unhandledrejection', function (e) { note('unhandled rejection: ' + e.reason); });
  var consoleError = console.error;
  console.error = function () {
    note('console: ' + Array.prototype.join.call(arguments, ' '));
    return consoleError.apply(console, arguments);
  };
  window.torvaNoteError = note;
})();
</script>
)";

// Any exception from parsing or rendering goes to the hook's note function. The error count and
// the rendered marker are set on the body in both cases, so a check can tell a finished page from
// one still loading.
constexpr std::string_view BOOT = R"(<script>
(function () {
  try {
    var doc = JSON.parse(document.getElementById('torva-results').textContent);
    var source = document.getElementById('torva-report-source');
    var text = source.textContent;
    source.parentNode.removeChild(source);
    TorvaReport.render(document.getElementById('torva-report-root'), doc, text);
  } catch (e) {
    window.torvaNoteError('page: ' + (e && e.stack ? e.stack : e));
  }
  var box = document.getElementById('torva-errors');
  if (window.torvaErrors.length) box.textContent = 'Script errors:\n' + window.torvaErrors.join('\n');
  document.body.setAttribute('data-torva-errors', String(window.torvaErrors.length));
  document.body.setAttribute('data-torva-rendered', 'yes');
})();
</script>
)";

}  // namespace

// Neither input is checked here; an invalid JSON text only shows up when the page runs, as an
// entry in the error box.
std::string html_report_from_json(std::string_view results_json_text, std::string_view report_text) {
    const std::string_view chart_js = asset(assets::chart_js, assets::chart_js_size);
    const std::string_view report_js = asset(assets::report_js, assets::report_js_size);
    const std::string_view report_css = asset(assets::report_css, assets::report_css_size);

    std::string page;
    // The report gets a tenth extra for its escapes, and 4096 bytes cover the fixed markup. For a
    // 10000-byte report that is 11000 bytes plus the assets and the JSON; a larger page only costs
    // a reallocation.
    page.reserve(chart_js.size() + report_js.size() + report_css.size() + results_json_text.size() +
                 report_text.size() * 11 / 10 + 4096);
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>Pile analysis</title>\n";
    page += ERROR_HOOK;
    page += "<style>\n";
    page += report_css;
    page += "</style>\n<script>\n";
    page += chart_js;
    page += "\n</script>\n<script>\n";
    page += report_js;
    page += "\n</script>\n</head>\n<body>\n<main id=\"torva-report-root\"></main>\n"
            "<pre id=\"torva-errors\"></pre>\n<div id=\"torva-render-summary\" hidden></div>\n"
            "<script type=\"application/json\" id=\"torva-results\">\n";
    append_json(page, results_json_text);
    // The parser drops one newline right after <pre>: it is written so the
    // report keeps its first byte.
    page += "\n</script>\n<noscript><style>#torva-report-source[hidden] { display: block; }</style>"
            "<p>The charts of this page need JavaScript; the text report follows.</p></noscript>\n"
            "<pre id=\"torva-report-source\" hidden>\n";
    // Escaped so that a "</pre>" inside the report cannot close the element early.
    append_escaped(page, report_text);
    page += "</pre>\n";
    page += BOOT;
    page += "</body>\n</html>\n";
    return page;
}

// Serializes the results with results_json first, then builds the same page.
std::string html_report(const Results& results, std::string_view report_text) {
    return html_report_from_json(results_json(results), report_text);
}

}  // namespace torva
