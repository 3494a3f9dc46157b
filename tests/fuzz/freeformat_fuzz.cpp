// Fuzz target: the free-format record reader on arbitrary text.
//
// The first three bytes choose the record layout (how many items, which of
// them are integers) and whether each call reads a record or a text line; the
// rest is the file. The reader must stop only with RunStop and must never
// hand back a value that is not finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "model/freeformat.h"
#include "model/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t nfields = 1 + data[0] % 16;
    const unsigned types = data[1] | (static_cast<unsigned>(data[2]) << 8);
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    // Every token on its own must parse cleanly or be refused.
    int32_t iv = 0;
    double dv = 0.0;
    (void)torva::parse_free_int(text, iv);
    if (torva::parse_free_real(text, dv) && !std::isfinite(dv)) std::abort();

    std::vector<int32_t> ints(nfields, 7);
    std::vector<double> reals(nfields, 7.0);
    std::vector<torva::FreeField> fields;
    for (std::size_t i = 0; i < nfields; ++i) {
        if (types >> i & 1u)
            fields.push_back(torva::FI("I" + std::to_string(i + 1), ints[i]));
        else
            fields.push_back(torva::FR("R" + std::to_string(i + 1), reals[i]));
    }

    std::istringstream in(text);
    torva::FreeReader rd(in, "fuzz file");
    try {
        // Each record consumes at least one line, so this ends with the text.
        for (unsigned call = 0; !rd.at_end(); ++call) {
            if (types >> (15 - call % 16) & 1u && call % 3 == 2) {
                if (rd.text_line("text", 1 + call % 80).size() != 1 + call % 80) std::abort();
            } else {
                rd.record("record " + std::to_string(call + 1), fields);
                for (double r : reals)
                    if (!std::isfinite(r)) std::abort();
            }
        }
    } catch (const torva::RunStop& stop) {
        if (stop.message.find("fuzz file") != 0) std::abort();  // every stop names the file
    }
    return 0;
}
