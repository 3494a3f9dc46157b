// The stops a user can give the command (Ctrl-C, kill, a closed terminal):
// an unfinished output never leaves its temporary file behind, and a study
// may take the first stop as "finish the running cases and write the rows".
#pragma once

#include <atomic>

namespace torva_cli {

// Called first in main, before any thread starts. SIGINT, SIGTERM and SIGHUP
// are taken by one thread of their own: it removes the temporary files of
// the outputs not yet in place (the old files stay whole) and ends the
// program by the same signal, so that the shell sees what stopped it. A
// signal the command was started with ignored (nohup) stays ignored. A
// file-size limit (SIGXFSZ) is ignored, so that a write past it fails and
// the writer says so and removes its temporary file.
void watch_stop_signals();

// While `flag` is given, the first stop sets it instead of ending the
// program (a second stop ends it); nullptr gives the stops back their effect.
void stop_gently(std::atomic<bool>* flag);

// The signal that set the flag of stop_gently (0: none yet).
int gentle_stop_signal();

}  // namespace torva_cli
