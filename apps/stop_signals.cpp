#include "stop_signals.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#include <unistd.h>
#endif

#include "torva/output_files.h"

namespace torva_cli {

namespace {

// The command's own state (the library keeps none of this): who wants the
// first stop, and which signal it was.
std::atomic<std::atomic<bool>*> gentle{nullptr};
std::atomic<int> gentle_signal{0};

// True when the stop was handed to a study that stops gently.
bool hand_over(int sig) {
    std::atomic<bool>* flag = gentle.load();
    if (!flag || flag->load()) return false;
    gentle_signal.store(sig);
    flag->store(true);
    return true;
}

[[noreturn]] void end_by(int sig) {
    torva::remove_temporaries();
    std::signal(sig, SIG_DFL);
#ifndef _WIN32
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
#endif
    std::raise(sig);
    std::_Exit(128 + sig);  // (a default action that did not end the program)
}

#ifdef _WIN32
// Windows runs a console stop's handler on a thread of its own.
extern "C" void on_stop(int sig) {
    if (hand_over(sig)) {
        std::signal(sig, on_stop);
        return;
    }
    end_by(sig);
}
#endif

}  // namespace

void watch_stop_signals() {
#ifdef _WIN32
    for (int sig : {SIGINT, SIGTERM, SIGBREAK}) std::signal(sig, on_stop);
#else
    std::signal(SIGXFSZ, SIG_IGN);
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored when the command started (nohup, a background job)
        // is left ignored.
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaddset(&set, sig);
    }
    // Blocked here, and so in every thread started later: only the watcher takes them.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    try {
        std::thread([set] {
            for (;;) {
                int sig = 0;
                if (sigwait(&set, &sig) != 0) continue;
                if (!hand_over(sig)) end_by(sig);
            }
        }).detach();
    } catch (const std::exception&) {
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // no watcher: the stops keep their plain effect
    }
#endif
}

void stop_gently(std::atomic<bool>* flag) {
    if (flag) gentle_signal.store(0);  // (kept after, for the exit status)
    gentle.store(flag);
}

int gentle_stop_signal() { return gentle_signal.load(); }

}  // namespace torva_cli
