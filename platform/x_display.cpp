#include "x_display.h"

#include <allegro.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Xlib's own reaction to a lost server is exit(1), and the exit handlers then
// hang: allegro_exit -> remove_sound waits for a lock while Allegro's
// background thread waits for the display lock that the thread in here
// holds. There is no game state to save, so the process ends with _exit and
// runs no exit handler. Only the first thread to find the loss reports it;
// any other waits for the end.
static int display_lost(Display* d)
{
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set()) {
        for (;;) pause();
    }
    char line[256];
    int n = snprintf(line, sizeof line, "%s: the connection to the X display \"%s\" was lost\n",
                     program_invocation_short_name, DisplayString(d));
    fflush(stdout);
    if (write(2, line, n < int(sizeof line) ? n : int(sizeof line) - 1) < 0) {
        // Nowhere left to say it; the exit status still tells.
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
