#include "x_display.h"

#include "end_signals.h"

#include <allegro.h>
#include <xalleg.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Writes to fd what it takes of bytes at once, and never waits on a reader;
// returns as write does. A regular file has none. A socket is sent to
// without waiting. A pipe or a terminal is written through a new open file of
// its own that never blocks, which leaves the file shared with the shell and
// other processes as it is; a pipe then takes what fits into its last page or
// a free one, a terminal stopped by Ctrl-S nothing. (poll is no guide: on a
// pipe it says writable only when a whole page slot is free.) Without /proc,
// nothing is written.
static ssize_t write_without_waiting(int fd, const char* bytes, size_t n)
{
    struct stat s;
    if (fstat(fd, &s) != 0) return -1;
    if (S_ISREG(s.st_mode)) return write(fd, bytes, n);
    if (S_ISSOCK(s.st_mode)) return send(fd, bytes, n, MSG_DONTWAIT);
    char path[32];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    int own = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (own < 0) return -1;
    ssize_t written = write(own, bytes, n);
    close(own);
    return written;
}

// Whether bytes fit into stdout's pipe: its size less what it holds.
static bool fits_in_pipe(size_t bytes)
{
    int size = fcntl(1, F_GETPIPE_SZ), queued = 0;
    return size > 0 && ioctl(1, FIONREAD, &queued) == 0 && bytes <= size_t(size - queued);
}

// Writes what stdout's buffer holds (the caller holds stdout's lock). A pipe,
// whose room is known, gets it only when all of it fits; even then the room
// can be less (a page a reader took part of still fills its slot), and the
// tail is lost. glibc keeps what is not written yet from _IO_write_base to
// _IO_write_ptr.
static void write_held_stdout()
{
    const char* held = stdout->_IO_write_base;
    const size_t pending = size_t(stdout->_IO_write_ptr - held);
    struct stat s;
    if (pending == 0 || fstat(1, &s) != 0) return;
    if (!S_ISFIFO(s.st_mode) || fits_in_pipe(pending)) write_without_waiting(1, held, pending);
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
// for ever. So the line goes first, when stderr takes it at once (far below
// PIPE_BUF, it goes whole into a pipe or not at all); then what stdout still
// holds, when this thread gets stdout's lock at once (another may hold it,
// stuck writing into that pipe; held here, it keeps the other threads from
// filling the pipe between the check and the write). A reader that is gone
// must not end the process by SIGPIPE first: blocked, the write fails with
// EPIPE and the signal stays pending until _exit.
static int display_lost(Display* d)
{
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set()) {
        for (;;) pause();
    }
    sigset_t broken_pipe;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &broken_pipe, nullptr);
    char line[256];
    int n = snprintf(line, sizeof line, "%s: the connection to the X display \"%s\" was lost\n",
                     program_invocation_short_name, DisplayString(d));
    write_without_waiting(2, line, size_t(n < int(sizeof line) ? n : int(sizeof line) - 1));
    if (ftrylockfile(stdout) == 0) {
        write_held_stdout();
        funlockfile(stdout);
    }
    _exit(1);
}

// The process's X connections by file descriptor, -1 in a free slot: the
// game's own and the Esc layer's two.
static std::atomic<int> x_connections[4] = {-1, -1, -1, -1};
static_assert(std::atomic<int>::is_always_lock_free, "read inside a signal handler");

void watch_x_connection(Display* d)
{
    for (std::atomic<int>& slot : x_connections) {
        int free = -1;
        if (slot.compare_exchange_strong(free, ConnectionNumber(d))) return;
    }
}

static bool x_connection_hung_up()
{
    for (const std::atomic<int>& slot : x_connections) {
        struct pollfd p = {slot, 0, 0};
        if (p.fd >= 0 && poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR))) return true;
    }
    return false;
}

// A thread that writes to a lost X server before any thread has read the
// loss gets SIGPIPE, whose default action would end the process with no
// line. When an X connection is hung up, the handler returns instead: the
// write fails with EPIPE and Xlib reports the loss as any other. Any other
// broken pipe (a reader of stdout gone) ends the process by the signal, as a
// shell pipeline expects.
static void on_broken_pipe(int)
{
    const int saved_errno = errno;
    if (!x_connection_hung_up()) die_of(SIGPIPE);
    errno = saved_errno;
}

void end_on_lost_display()
{
    XSetIOErrorHandler(display_lost);
    // Once only; a SIGPIPE ignored from the start stays ignored.
    struct sigaction broken_pipe;
    sigaction(SIGPIPE, nullptr, &broken_pipe);
    if (broken_pipe.sa_handler != SIG_DFL) return;
    broken_pipe.sa_handler = on_broken_pipe;
    broken_pipe.sa_flags = SA_RESTART;
    sigemptyset(&broken_pipe.sa_mask);
    sigaction(SIGPIPE, &broken_pipe, nullptr);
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
    else watch_x_connection(_xwin.display);
    return result;
}
