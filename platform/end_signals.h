// Ctrl-C, kill and hang-up (SIGINT, SIGTERM, SIGHUP) end a game in order.
// Allegro's own handler shuts the library down inside the signal, while the
// game's other threads hold its locks: now and then that aborted, crashed or
// hung. Here a signal only ends the process at once, of that signal, while
// nothing needs restoring; from end_in_order() on it is noted, the main loop
// ends as Esc ends it, and once the program's exit has shut Allegro down the
// process dies of the noted signal, as a shell or script expects. A second
// signal while it ends ends it at once. A hang-up inherited as ignored
// (nohup) stays ignored.
#pragma once

// allegro_init() with these signals caught from before it to the process's
// end; returns its result.
int allegro_init_catching_end_signals();

// From here on a signal is noted, not acted on at once: call it where ending
// needs order (a full-screen mode to restore, the library to shut down).
void end_in_order();

// True once a signal has been noted: the main loop's test beside Esc.
bool end_signalled();

// The signal's default action, at once: for these signals and SIGPIPE the
// process ends, with no handler or exit work of its own. Safe inside a
// signal handler.
void die_of(int sig);
