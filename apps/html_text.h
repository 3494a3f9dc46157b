// Text that goes into the command's HTML pages (study and calibration): the
// page's words escaped, a JSON document inside a script element, and the
// chart library embedded at build time.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace torva {
namespace assets {
extern const char chart_js[];
extern const std::size_t chart_js_size;
}  // namespace assets
}  // namespace torva

namespace torva_cli {

// Text as HTML: the characters that could open or close markup are written
// as entities.
inline std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A JSON document inside a script element: no "</script" or "<!--" can end
// it. Bytes that are not UTF-8 are replaced.
inline std::string script_json(const nlohmann::json& j) {
    std::string out;
    for (char c : j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) {
        switch (c) {
            case '<': out += "\\u003c"; break;
            case '>': out += "\\u003e"; break;
            case '&': out += "\\u0026"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace torva_cli
