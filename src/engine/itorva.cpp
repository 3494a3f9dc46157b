// The exported entry point of the engine.
#include <cstdint>

#include "engine/run.h"
#include "model/arrays.h"
#include "model/state.h"

namespace torva {

AnalysisState& the_state() {
    // Lives as long as the library: fields carry over between calls.
    static AnalysisState* state = new AnalysisState();
    return *state;
}

void index_out_of_range(const char* what, int i, int n) {
    throw std::out_of_range(std::string(what) + " index " + std::to_string(i) + " outside 1.." + std::to_string(n));
}

}  // namespace torva

extern "C" __attribute__((visibility("default"))) int32_t ITORVA(int32_t mode) {
    if (mode != 2) return 1;
    return torva::MAIN_RUN(torva::the_state());
}
