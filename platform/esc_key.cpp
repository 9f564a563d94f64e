// Esc from X itself rather than from the game's window: a watcher thread with
// its own display connection takes XInput2 raw key presses from the root
// window (they arrive whatever window has the focus) and latches them; the
// query adds the key's state right now from XQueryKeymap.
#include "esc_key.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "x_display.h"

static Display* query_display;  // the caller's thread only
static Display* watch_display;  // the watcher thread only, once started
static int esc_keycode;
static std::atomic<bool> pressed_since_query{false};
static std::atomic<bool> stopping{false};
static std::thread watcher;
static int wake_pipe[2] = {-1, -1};

static void watch_raw_presses(int xi_opcode)
{
    struct pollfd fds[2] = {{ConnectionNumber(watch_display), POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    while (!stopping) {
        while (XPending(watch_display)) {
            XEvent ev;
            XNextEvent(watch_display, &ev);
            XGenericEventCookie* cookie = &ev.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != xi_opcode ||
                !XGetEventData(watch_display, cookie))
                continue;
            if (cookie->evtype == XI_RawKeyPress &&
                static_cast<XIRawEvent*>(cookie->data)->detail == esc_keycode)
                pressed_since_query = true;
            XFreeEventData(watch_display, cookie);
        }
        poll(fds, 2, -1);
    }
}

static void stop_watcher()
{
    stopping = true;
    if (write(wake_pipe[1], "x", 1) < 0) {
        // The thread also ends on its next event; nothing more to do.
    }
    watcher.join();
    XCloseDisplay(watch_display);
    XCloseDisplay(query_display);
}

// Opens both connections and starts the watcher; false without a display.
static bool start_watching()
{
    // Watching starts before the game opens its own display: a server lost
    // from here on ends the process.
    end_on_lost_display();
    query_display = XOpenDisplay(nullptr);
    if (!query_display) return false;
    watch_x_connection(query_display);
    esc_keycode = XKeysymToKeycode(query_display, XK_Escape);
    watch_display = XOpenDisplay(nullptr);
    int xi_opcode, event, error, major = 2, minor = 0;
    if (!watch_display || !XQueryExtension(watch_display, "XInputExtension", &xi_opcode, &event, &error) ||
        XIQueryVersion(watch_display, &major, &minor) != Success || pipe(wake_pipe) != 0) {
        // Only the state right now can be told.
        if (watch_display) XCloseDisplay(watch_display);
        watch_display = nullptr;
        return true;
    }
    watch_x_connection(watch_display);
    unsigned char mask_bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(mask_bits, XI_RawKeyPress);
    XIEventMask mask = {XIAllMasterDevices, sizeof mask_bits, mask_bits};
    XISelectEvents(watch_display, DefaultRootWindow(watch_display), &mask, 1);
    XFlush(watch_display);
    watcher = std::thread(watch_raw_presses, xi_opcode);
    atexit(stop_watcher);
    return true;
}

// Watching starts when the program loads, so a press during start-up counts
// at the first query; without a display then, the first query tries again.
static bool watching = start_watching();
static bool tried_at_query;

short GetAsyncKeyState(int vkey)
{
    if (!watching && !tried_at_query) {
        tried_at_query = true;
        watching = start_watching();
    }
    if (vkey != VK_ESCAPE || !watching) return 0;
    char keys[32] = {};
    XQueryKeymap(query_display, keys);
    bool down = keys[esc_keycode / 8] & (1 << (esc_keycode % 8));
    bool pressed = pressed_since_query.exchange(false);
    return (down ? 0x8000 : 0) | (pressed ? 1 : 0);
}
