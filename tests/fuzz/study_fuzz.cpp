// Fuzz target: the study-file reader on arbitrary text, with the English
// example's folder as the study's folder (its job.in is the usual base).
//
// The reader must refuse with a message naming the study file, never the JSON
// library's wording, or give a study whose case count lies within the ceiling
// and whose first and last cases carry finite values only (no range or
// distribution lets an infinity into the rows).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "torva/study.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // File names stay inside the example's folder: a study naming a device
    // (/dev/stdin) would wait on it, as it should for a person.
    if (text.find('/') != std::string_view::npos || text.find('\\') != std::string_view::npos) return 0;
    torva::Study s;
    std::string error;
    if (!torva::read_study(text, TORVA_FUZZ_STUDY_DIR, "fuzz.json", s, error)) {
        if (error.rfind("study file fuzz.json: ", 0) != 0) std::abort();
        // The library's wording, unless the file holds it too: a message
        // names the key the user gave, whatever that key says.
        for (const char* library : {"json.exception", "parse error", "syntax error", "type must be", "type_error"})
            if (error.find(library) != std::string::npos && text.find(library) == std::string_view::npos) std::abort();
        return 0;
    }
    const int64_t n = torva::case_count(s);
    if (n < 1 || n > torva::MAX_STUDY_CASES) std::abort();
    for (int64_t i : {int64_t{0}, n - 1}) {
        const torva::StudyCase c = torva::make_case(s, i);
        if (c.values.size() != s.parameters.size()) std::abort();
        for (double v : c.values)
            if (!std::isfinite(v)) std::abort();
    }
    (void)torva::study_columns(s);
    return 0;
}
