#include "x_display.h"

#include "end_signals.h"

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

// A new open file of stdout's pipe or terminal that never blocks: a write
// that cannot go on at once stops there. Its own O_NONBLOCK leaves the file
// shared with the shell and other processes as it is. False where there is
// none (a socket, or no /proc).
static bool stdout_made_nonblocking()
{
    int fd = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool moved = dup2(fd, 1) == 1;
    close(fd);
    return moved;
}

// Whether bytes fit into stdout's pipe: its size less what it holds.
static bool fits_in_pipe(size_t bytes)
{
    int size = fcntl(1, F_GETPIPE_SZ), queued = 0;
    return size > 0 && ioctl(1, FIONREAD, &queued) == 0 && bytes <= size_t(size - queued);
}

// Writes what stdout's buffer holds when all of it fits now, and never waits
// on a reader (the caller holds stdout's lock). A regular file has no reader.
// A pipe takes it when it fits into the room left (poll says only that a
// page is free); a terminal, whose room cannot be known, when poll says it
// takes more (one stopped by Ctrl-S says no). Even then the room can be less
// (a page a reader took part of still fills its slot), so these are written
// without blocking: at worst the tail is lost.
static void flush_stdout_if_it_fits()
{
    const size_t pending = __fpending(stdout);
    struct stat s;
    if (pending == 0 || fstat(1, &s) != 0) return;
    if (!S_ISREG(s.st_mode) && (!writable_now(1) || (S_ISFIFO(s.st_mode) && !fits_in_pipe(pending)) ||
                                !stdout_made_nonblocking()))
        return;
    fflush_unlocked(stdout);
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
// the check and the flush) and all of it fits now. Otherwise that is dropped.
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
        flush_stdout_if_it_fits();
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
    int result = allegro_init_catching_end_signals();
    if (result != 0) say_why_no_display();
    return result;
}
