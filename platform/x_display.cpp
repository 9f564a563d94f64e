#include "x_display.h"

#include <allegro.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

// True when fd takes a write of up to a page now, without waiting and
// without SIGPIPE: on a pipe POLLOUT means a free slot, and a slot holds a
// page; a pipe nobody can read any more also reports POLLERR.
static bool writable_now(int fd)
{
    pollfd p = {fd, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && p.revents == POLLOUT;
}

// Xlib's own reaction to a lost server is exit(1), and the exit handlers then
// hang: allegro_exit -> remove_sound waits for a lock while Allegro's
// background thread waits for the display lock that the thread in here
// holds. There is no game state to save, so the process ends with _exit and
// runs no exit handler. Only the first thread to find the loss reports it;
// any other waits for the end.
//
// Nothing here may wait on a reader: when stdout (or stderr) is a pipe whose
// reader has stopped, as a paused `game | less`, that would keep the process
// for ever. So the line goes first, when stderr can take it (far below
// PIPE_BUF, it goes whole); then what stdout still holds, when this thread
// gets stdout's lock at once (another may hold it, stuck writing into that
// pipe; held here, it keeps the other threads from filling the pipe between
// the poll and the flush) and stdout can take stdio's buffer, a page on a
// pipe. Otherwise that is dropped. O_NONBLOCK is no way out: the open file
// is shared with the shell and other processes.
static int display_lost(Display* d)
{
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set()) {
        for (;;) pause();
    }
    char line[256];
    int n = snprintf(line, sizeof line, "%s: the connection to the X display \"%s\" was lost\n",
                     program_invocation_short_name, DisplayString(d));
    if (writable_now(2) && write(2, line, n < int(sizeof line) ? n : int(sizeof line) - 1) < 0) {
        // Nowhere left to say it; the exit status still tells.
    }
    if (ftrylockfile(stdout) == 0) {
        if (writable_now(1)) fflush_unlocked(stdout);
        funlockfile(stdout);
    }
    _exit(1);
}

void end_on_lost_display()
{
    XSetIOErrorHandler(display_lost);
}

static void say_why_no_display()
{
    const char* name = getenv("DISPLAY");
    if (!name || !*name) {
        fprintf(stderr, "%s: cannot open an X display: DISPLAY is not set\n",
                program_invocation_short_name);
        return;
    }
    if (Display* d = XOpenDisplay(nullptr)) {
        // The display opens: Allegro failed for a reason of its own.
        XCloseDisplay(d);
        return;
    }
    fprintf(stderr, "%s: cannot open the X display \"%s\"\n", program_invocation_short_name, name);
}

int allegro_init_on_x()
{
    // Before Allegro opens its display, so that no moment of it is uncovered.
    end_on_lost_display();
    int result = allegro_init();
    if (result != 0) say_why_no_display();
    return result;
}
