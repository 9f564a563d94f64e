#include "x_display.h"

#include <allegro.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

// True when poll says fd takes more now, without SIGPIPE: on a pipe that is a
// free page; a pipe nobody can read any more reports POLLERR instead.
static bool writable_now(int fd)
{
    pollfd p = {fd, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && p.revents == POLLOUT;
}

// True when all that stdout's buffer holds can be written now without
// waiting on a reader (the caller holds stdout's lock). A regular file has no
// reader. A pipe, when all of it fits into the pipe's size less what it
// holds; poll says only that a page is free (and partly filled pages make the
// true room smaller still). Elsewhere, as on a terminal or a socket, the room
// cannot be known and poll's word is taken: a terminal stopped by Ctrl-S says
// no.
static bool stdout_takes_its_buffer()
{
    size_t pending = __fpending(stdout);
    struct stat s;
    if (pending == 0 || fstat(1, &s) != 0) return false;
    if (S_ISREG(s.st_mode)) return true;
    if (!writable_now(1)) return false;
    if (!S_ISFIFO(s.st_mode)) return true;
    int size = fcntl(1, F_GETPIPE_SZ), queued = 0;
    return size > 0 && ioctl(1, FIONREAD, &queued) == 0 && pending <= size_t(size - queued);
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
// the check and the flush) and stdout can take all of it at once. Otherwise
// that is dropped. O_NONBLOCK is no way out: the open file is shared with the
// shell and other processes.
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
        if (stdout_takes_its_buffer()) fflush_unlocked(stdout);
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
