// Where a game's window is and what is drawn, asked of the X server itself
// (xcb) each time: a window may still be resized or moved after it first
// shows (the platform game's full-screen mode gets its size and place in
// separate requests, and a window manager or a busy server can hold any of
// them for a while), so no test keeps a place it saw once.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "harness.h"

struct window_place {
    int x = 0, y = 0;  // on the root window
    int w = 0, h = 0;
};

// The window's place now; false when it is not shown (unmapped, in an
// unmapped parent, or gone).
bool shown_place(const std::string& display, const std::string& window, window_place& p);

struct shown_window {
    std::string id;
    window_place place;
};
// Every window shown now, each before its own children.
std::vector<shown_window> shown_windows(const std::string& display);

// Waits until a window of the games' 640x480 size is shown, wherever it
// stands: the 3D games' own window, the platform game's drawing area inside
// its full-screen window. Returns its id, or "" on timeout.
std::string wait_for_game_window(const std::string& display, double timeout_seconds);

// The window's 640x480 area where the window stands at the moment of the
// screenshot: it is shown at that size and in the same place before and
// after the root window is captured. Tries again until it is; throws when it
// is not within 30 s.
screenshot game_shot(const std::string& display, const std::string& window);
// The window's place and what it shows there, both at one moment (the
// server held for the few requests), asked of the server directly: quick
// even on a loaded machine, where xwd and convert can take a second or
// more. False when the window is not shown.
bool shown_picture(const std::string& display, const std::string& window, window_place& p, screenshot& shot);
// Takes such screenshots until one shows what is waited for; false on
// timeout. The last one is left in shot.
bool wait_for_shot(const std::string& display, const std::string& window,
                   const std::function<bool(const screenshot&)>& shows, double timeout_seconds,
                   screenshot& shot);

// Holds the key down until a screenshot shows what is waited for (a game
// reads keys once per pass of its loop, and on a busy machine a pass can
// outlast a short press), then lets it go; false on timeout. The last
// screenshot is left in shot.
bool hold_key_until(const std::string& display, const std::string& window, const std::string& key,
                    const std::function<bool(const screenshot&)>& shows, double timeout_seconds,
                    screenshot& shot);

// Watches what the X server does from now on: top-level windows created and
// shown, and drawing into the shown ones (the DAMAGE extension), counted as
// the server reports them.
struct screen_watch {
    void* connection = nullptr;  // the watch's own xcb connection
    unsigned root = 0;
    int damage_event = 0;  // the first event number of DAMAGE
    int created = 0, mapped = 0, drawn = 0;
};
screen_watch watch_screen(const std::string& display);
void end_watch(screen_watch& w);
// Counts everything the server has done up to now (a round trip).
void catch_up(screen_watch& w);
// Waits until the counter (one of w's) reaches at_least; false on timeout.
bool wait_for_count(screen_watch& w, const int& counter, int at_least, double timeout_seconds);
