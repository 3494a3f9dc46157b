// The exported entry point of the engine.
#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/run.h"
#include "torva.h"
#include "model/arrays.h"
#include "model/state.h"

namespace torva {

void index_out_of_range(const char* what, int i, int n) {
    throw std::out_of_range(std::string(what) + " index " + std::to_string(i) + " outside 1.." + std::to_string(n));
}

}  // namespace torva

extern "C" TORVA_API int32_t TORVA_CALL ITORVA(int32_t mode) {
    if (mode != 2) {
        std::fprintf(stderr, "torva: ITORVA was called with mode %d; only mode 2 runs an analysis\n",
                     static_cast<int>(mode));
        return 1;
    }
    // Every call analyses from the state of a fresh process: nothing of an
    // earlier analysis in the same host may change this one's results.
    try {
        auto st = std::make_unique<torva::AnalysisState>();
        return torva::MAIN_RUN(*st);
    } catch (...) {
        // nothing may leave the library: the host may be a GUI
        std::fputs("torva: the analysis stopped on an internal error\n", stderr);
        return 1;
    }
}
