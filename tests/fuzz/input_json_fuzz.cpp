// Fuzz target: the JSON input reader on arbitrary bytes.
//
// The reader must refuse with a message of its own, never the JSON library's
// wording, or give an input that is written back as JSON and read again to
// the same JSON (every number read back exactly).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "torva/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    torva::Input in;
    std::string error;
    if (!torva::input_from_json(text, in, error)) {
        if (error.empty()) std::abort();
        // The library's wording, unless the input holds it too: a message
        // names the key the user gave, whatever that key says.
        for (const char* library : {"json.exception", "parse error", "syntax error", "type must be", "type_error"})
            if (error.find(library) != std::string::npos && text.find(library) == std::string_view::npos) std::abort();
        return 0;
    }
    // What was read from UTF-8 text writes back as JSON, and reads back the same.
    std::string json, again;
    if (!torva::input_to_json(in, json, error)) std::abort();
    torva::Input back;
    if (!torva::input_from_json(json, back, error)) std::abort();
    if (!torva::input_to_json(back, again, error) || again != json) std::abort();
    // The text form may refuse a value (a title of two lines) but never fails otherwise.
    std::string input_text;
    (void)torva::write_input_text(in, input_text, error);
    return 0;
}
