// Independent pieces of one analysis run side by side.
#pragma once

#include <cstddef>
#include <functional>

// Whether this build can start threads: a WebAssembly module built without
// them cannot.
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define TORVA_THREADS 1
#else
#define TORVA_THREADS 0
#endif

namespace torva {

// Runs task(0) .. task(n - 1), each once, on as many threads as the process
// has cores to run on (at most n), the calling thread among them, handing out the
// tasks in their order; the tasks must share nothing they write. Where no
// thread can be started the calling thread runs them one after the other.
// Returns when every task has ended; an exception of a task is rethrown here
// (the first one caught) once all have ended.
void SIDE_BY_SIDE(std::size_t n, const std::function<void(std::size_t)>& task);

}  // namespace torva
