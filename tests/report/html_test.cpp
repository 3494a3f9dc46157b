// The HTML page: the results document and the text report survive the trip
// into the page unchanged, whatever markup their text holds, and the page
// refers to nothing outside itself.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "torva/html_report.h"

namespace {

// The text of the element that opens with `open`, up to `close`.
std::string element_text(const std::string& page, const std::string& open, const std::string& close) {
    const auto start = page.find(open);
    if (start == std::string::npos) return "<missing>";
    const auto from = start + open.size();
    return page.substr(from, page.find(close, from) - from);
}

std::string unescape(std::string s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 4, "&lt;") == 0) out += '<', i += 3;
        else if (s.compare(i, 4, "&gt;") == 0) out += '>', i += 3;
        else if (s.compare(i, 5, "&amp;") == 0) out += '&', i += 4;
        else out += s[i];
    }
    return out;
}

TEST(HtmlReport, MarkupInTheDataCannotLeaveItsElement) {
    const std::string title = "</script><script>alert(1)</script><!-- & </SCRIPT >";
    nlohmann::json doc = {{"format", "torva-results"}, {"result_code", 1}, {"title", title},
                          {"stop_message", "a <b>bold</b> stop"}};
    const std::string report = "\n first line is blank\n</pre><script>x()</script> &amp; R&D\n";
    const std::string page = torva::html_report_from_json(doc.dump(), report);

    // The page has exactly the script elements it writes itself.
    std::size_t closes = 0;
    for (auto at = page.find("</script>"); at != std::string::npos; at = page.find("</script>", at + 1)) ++closes;
    EXPECT_EQ(closes, 5u);  // error hook, Chart.js, report script, data, start
    EXPECT_EQ(page.find("<!--"), std::string::npos);

    const auto data = nlohmann::json::parse(element_text(page, "id=\"torva-results\">", "</script>"));
    EXPECT_EQ(data, doc);
    // The parser drops one newline after <pre>; the report starts after it.
    EXPECT_EQ(unescape(element_text(page, "id=\"torva-report-source\" hidden>\n", "</pre>")), report);
}

TEST(HtmlReport, NeedsNothingOutsideThePage) {
    const std::string page = torva::html_report_from_json(R"({"result_code":0})", "report");
    for (const char* external : {"<script src", "<link", "<img", "<iframe", "@import", "url("})
        EXPECT_EQ(page.find(external), std::string::npos) << external;
    EXPECT_NE(page.find("Chart.js v"), std::string::npos);
    EXPECT_NE(page.find("TorvaReport"), std::string::npos);
}

}  // namespace
