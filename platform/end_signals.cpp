#include "end_signals.h"

#include <allegro.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

static const int end_signals[] = {SIGINT, SIGTERM, SIGHUP};

static std::atomic<bool> ordered{false};
static std::atomic<int> noted{0};  // the signal noted, 0 before any
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "touched inside a signal handler");

void die_of(int sig)
{
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    sigaction(sig, &default_action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    // Inside the handler the signal is held until it returns.
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
}

// Only what is safe inside a signal handler, on whichever thread it lands.
static void on_end_signal(int sig)
{
    int none = 0;
    if (ordered && noted.compare_exchange_strong(none, sig)) return;
    die_of(sig);
}

// The last exit handler (registered before Allegro's): Allegro is shut down
// by now. exit() would write what stdio holds only after it, so that is
// written here; a reader that has gone must not make it SIGPIPE instead.
static void die_of_noted_signal()
{
    const int sig = noted;
    if (sig == 0) return;
    signal(SIGPIPE, SIG_IGN);
    fflush(nullptr);
    die_of(sig);
}

int allegro_init_catching_end_signals()
{
    struct sigaction catching = {};
    catching.sa_handler = on_end_signal;
    catching.sa_flags = SA_RESTART;
    // Allegro catches SIGINT and SIGTERM even where they were ignored; a
    // hang-up ignored (nohup) stays ignored.
    struct sigaction hang_up;
    sigaction(SIGHUP, nullptr, &hang_up);
    const bool catch_hang_up = hang_up.sa_handler != SIG_IGN;
    sigset_t held, before;
    sigemptyset(&held);
    for (int sig : end_signals) {
        // Allegro's exit puts back the handlers it found: these.
        if (sig != SIGHUP || catch_hang_up) sigaction(sig, &catching, nullptr);
        sigaddset(&held, sig);
    }
    atexit(die_of_noted_signal);
    // Held while Allegro's handler stands in; a signal that comes meanwhile
    // reaches ours once they are let through again. The threads Allegro starts
    // here keep them held.
    pthread_sigmask(SIG_BLOCK, &held, &before);
    const int result = allegro_init();
    sigaction(SIGINT, &catching, nullptr);
    sigaction(SIGTERM, &catching, nullptr);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return result;
}

void end_in_order()
{
    ordered = true;
}

bool end_signalled()
{
    return noted != 0;
}
