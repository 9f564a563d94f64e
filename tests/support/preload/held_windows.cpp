// Loaded into a game under test (LD_PRELOAD) to hold back what it asks of
// its windows, as HOLD_WINDOWS says ("moves=1.5 resizes=1", in seconds;
// unnamed: at once): every move or resize takes effect that much later.
// Meanwhile the window stays where and as large as it was. Two ways:
// - as under a slow window manager, the game goes on and draws into the
//   window where it stands; the held change is made later through a
//   connection of this library's own, by a thread that holds every signal,
//   so the game's connection, error handlers and signals are its own as
//   before. The hold counts from the game's first picture in that window
//   when it comes later than the request: a game slow to start (a loaded
//   machine) still draws where the window stands, as the trial means it to;
// - with "game_waits" in HOLD_WINDOWS, as on a loaded machine or a busy
//   server, the game's own call waits out the hold (the longest of its
//   parts) and then goes through: nothing the game does after it happens
//   before it.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

struct held_change {
    clock_type::time_point asked;
    clock_type::duration hold;
    Window window;
    uint16_t mask;       // CWX, CWY, CWWidth, CWHeight: the protocol's own bits
    uint32_t values[4];  // in the order of the mask's bits
};

struct held_state {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<held_change> held;
    std::map<Window, clock_type::time_point> pictured;  // when each window got its first picture
    std::string display_name;
    bool applier_started = false;
};

// Never destroyed: the program's exit must not tear it down under the
// thread that waits on it (that exit then hangs).
held_state& state = *new held_state;

// The number after name= in HOLD_WINDOWS; 0 when it is not there. A name
// alone counts as 1.
double hold_setting(const char* name)
{
    const char* settings = getenv("HOLD_WINDOWS");
    const char* at = settings ? strstr(settings, name) : nullptr;
    if (!at) return 0;
    at += strlen(name);
    return *at == '=' ? atof(at + 1) : 1;
}

// When the change is due; false while its window has no picture yet.
// Called with state.lock held.
bool due_time(const held_change& change, clock_type::time_point& due)
{
    auto pictured = state.pictured.find(change.window);
    if (pictured == state.pictured.end()) return false;
    due = std::max(change.asked, pictured->second) + change.hold;
    return true;
}

void* apply_held_changes(void*)
{
    std::unique_lock<std::mutex> guard(state.lock);
    xcb_connection_t* c = xcb_connect(state.display_name.c_str(), nullptr);
    for (;;) {
        // Moves and resizes wait for different times: the earliest first.
        auto next = state.held.end();
        clock_type::time_point next_due, due;
        for (auto i = state.held.begin(); i != state.held.end(); ++i)
            if (due_time(*i, due) && (next == state.held.end() || due < next_due)) {
                next = i;
                next_due = due;
            }
        if (next == state.held.end()) {
            state.changed.wait(guard);
            continue;
        }
        if (state.changed.wait_until(guard, next_due) != std::cv_status::timeout) continue;
        const held_change change = *next;
        state.held.erase(next);
        xcb_configure_window(c, uint32_t(change.window), change.mask, change.values);
        // A window gone meanwhile answers with an error, which nobody waits for.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) free(e);
        xcb_flush(c);
    }
    return nullptr;
}

void hold(Display* d, Window window, unsigned part, const XWindowChanges* changes, double seconds)
{
    const auto held_for = std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(seconds));
    held_change change = {clock_type::now(), held_for, window, uint16_t(part), {}};
    const int fields[] = {changes->x, changes->y, changes->width, changes->height};
    int n = 0;
    for (int bit = 0; bit < 4; bit++)
        if (part & (1u << bit)) change.values[n++] = uint32_t(fields[bit]);
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.applier_started) {
        state.display_name = DisplayString(d);
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        pthread_t thread;
        pthread_create(&thread, nullptr, apply_held_changes, nullptr);
        pthread_detach(thread);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        state.applier_started = true;
    }
    state.held.push_back(change);
    state.changed.notify_one();
}

typedef int (*configure_function)(Display*, Window, unsigned, XWindowChanges*);

// What the game asks, less what is held, goes to the server at once; the
// held parts follow later.
int configure(Display* d, Window window, unsigned mask, XWindowChanges* changes)
{
    static const double move_seconds = hold_setting("moves");
    static const double resize_seconds = hold_setting("resizes");
    static const bool game_waits = hold_setting("game_waits") != 0;
    static const auto real_configure = configure_function(dlsym(RTLD_NEXT, "XConfigureWindow"));
    const unsigned moves = mask & (CWX | CWY), resizes = mask & (CWWidth | CWHeight);
    if (game_waits) {
        std::this_thread::sleep_for(std::chrono::duration<double>(
            std::max(moves ? move_seconds : 0, resizes ? resize_seconds : 0)));
        return real_configure(d, window, mask, changes);
    }
    unsigned now = mask;
    if (move_seconds > 0 && moves) {
        hold(d, window, moves, changes, move_seconds);
        now &= ~moves;
    }
    if (resize_seconds > 0 && resizes) {
        hold(d, window, resizes, changes, resize_seconds);
        now &= ~resizes;
    }
    return now ? real_configure(d, window, now, changes) : 1;
}

// A picture is anything but black: the library clears a new window's image
// to black before the game's first frame, and a slow start can come between.
bool shows_picture(const XImage* image, int x, int y, unsigned w, unsigned h)
{
    const int pixel_bytes = image->bits_per_pixel / 8;
    for (unsigned row = 0; row < h; row++) {
        const char* line = image->data + size_t(y + int(row)) * image->bytes_per_line + x * pixel_bytes;
        for (unsigned i = 0; i < w * pixel_bytes; i++)
            if (line[i]) return true;
    }
    return false;
}

// The platform game draws by putting images (Allegro's X driver); the 3D
// games draw with GL but never move or resize a window. Only the first
// picture in each window counts.
bool first_picture(Drawable d, const XImage* image, int x, int y, unsigned w, unsigned h)
{
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.pictured.count(d)) return false;
    }
    return image->data && image->bits_per_pixel % 8 == 0 && shows_picture(image, x, y, w, h);
}

// Noted once the server has drawn it: a game held up on a loaded machine
// may otherwise send it only after the hold is over.
void note_picture(Display* display, Drawable d)
{
    XSync(display, False);
    std::lock_guard<std::mutex> guard(state.lock);
    state.pictured.emplace(d, clock_type::now());
    state.changed.notify_one();
}

// The game's put of an image, through to the server; the first picture
// in each window noted.
template <typename P>
auto put_noting_picture(Display* d, Drawable drawable, const XImage* image, int x, int y, unsigned w,
                        unsigned h, P put)
{
    const bool first = first_picture(drawable, image, x, y, w, h);
    const auto put_result = put();
    if (first) note_picture(d, drawable);
    return put_result;
}

}  // namespace

extern "C" int XPutImage(Display* d, Drawable drawable, GC gc, XImage* image, int src_x, int src_y,
                         int dest_x, int dest_y, unsigned w, unsigned h)
{
    typedef int (*put_function)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
    static const auto real_put = put_function(dlsym(RTLD_NEXT, "XPutImage"));
    return put_noting_picture(d, drawable, image, src_x, src_y, w, h, [&] {
        return real_put(d, drawable, gc, image, src_x, src_y, dest_x, dest_y, w, h);
    });
}

extern "C" Bool XShmPutImage(Display* d, Drawable drawable, GC gc, XImage* image, int src_x, int src_y,
                             int dest_x, int dest_y, unsigned w, unsigned h, Bool send_event)
{
    typedef Bool (*put_function)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned,
                                 Bool);
    static const auto real_put = put_function(dlsym(RTLD_NEXT, "XShmPutImage"));
    return put_noting_picture(d, drawable, image, src_x, src_y, w, h, [&] {
        return real_put(d, drawable, gc, image, src_x, src_y, dest_x, dest_y, w, h, send_event);
    });
}

// Xlib's own move and resize calls do not go through XConfigureWindow: each
// is taken here.
extern "C" int XConfigureWindow(Display* d, Window window, unsigned mask, XWindowChanges* changes)
{
    return configure(d, window, mask, changes);
}

extern "C" int XMoveWindow(Display* d, Window window, int x, int y)
{
    XWindowChanges changes = {};
    changes.x = x;
    changes.y = y;
    return configure(d, window, CWX | CWY, &changes);
}

extern "C" int XResizeWindow(Display* d, Window window, unsigned w, unsigned h)
{
    XWindowChanges changes = {};
    changes.width = int(w);
    changes.height = int(h);
    return configure(d, window, CWWidth | CWHeight, &changes);
}

extern "C" int XMoveResizeWindow(Display* d, Window window, int x, int y, unsigned w, unsigned h)
{
    XWindowChanges changes = {};
    changes.x = x;
    changes.y = y;
    changes.width = int(w);
    changes.height = int(h);
    return configure(d, window, CWX | CWY | CWWidth | CWHeight, &changes);
}
