// The shortest text of a double that reads back to the same value.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace torva {

// `fixed`: digits without an exponent while they stay short (values as a
// person writes them in an input file). Standard libraries without
// floating-point to_chars (the WebAssembly build's) take the shortest
// printf %g text that reads back.
inline std::string shortest_text(double v, bool fixed = false) {
    char b[400];
#if defined(__cpp_lib_to_chars)
    if (fixed) {
        auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed);
        if (r.ec == std::errc() && r.ptr - b <= 24) return std::string(b, r.ptr);
    }
    auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
#else
    (void)fixed;
    for (int p = 1; p <= 17; ++p) {
        std::snprintf(b, sizeof b, "%.*g", p, v);
        if (std::strtod(b, nullptr) == v) break;
    }
    return b;
#endif
}

}  // namespace torva
