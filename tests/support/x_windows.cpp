/*
 * Answers the tests' questions about windows and drawing by asking the X server over xcb each
 * time. The place and picture queries open a fresh connection per call, read places in root
 * coordinates with place_of, and walk the window tree from the root. game_shot and wait_for_shot
 * retry until the window stands still at 640x480. A screen_watch keeps one connection open:
 * watch_screen subscribes to the root's child events and to DAMAGE on shown windows, and
 * count_pending turns the pending events into the created, mapped and drawn counters that catch_up
 * and wait_for_count read; end_watch closes it.
 */
#include "x_windows.h"

#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

// A reply owned; null when the request failed (the window is gone, say).
template <class T>
using reply = std::unique_ptr<T, decltype(&free)>;

// A null reply gives an empty owner, which callers test instead of an error object.
template <class T>
reply<T> own(T* r)
{
    return reply<T>(r, &free);
}

// xcb_connect hands back an error-marked connection rather than null, and that one must still be
// disconnected before throwing.
struct connection {
    xcb_connection_t* c;
    explicit connection(const std::string& display) : c(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            throw std::runtime_error("cannot connect to the X display " + display);
        }
    }
    ~connection() { xcb_disconnect(c); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }
};

// Places are in root coordinates, from translating the window's (0,0); p is left untouched when
// false is returned.
bool place_of(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, window_place& p)
{
    auto attributes = own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    auto at = own(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
    // Viewable means the window and every ancestor are mapped; any missing reply, as for a window
    // gone meanwhile, also counts as not shown.
    if (!attributes || !geometry || !at || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    p = {at->dst_x, at->dst_y, geometry->width, geometry->height};
    return true;
}

// The shown windows below window, each before its own children.
void list_shown(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, std::vector<shown_window>& shown)
{
    // A window that vanished during the walk yields no tree and ends only that branch.
    auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); i++) {
        window_place p;
        // An unviewable child's subtree is skipped too, since nothing under it can be viewable.
        if (!place_of(c, root, children[i], p)) continue;
        // Ids are decimal strings, parsed back with stoul by shown_place and shown_picture.
        shown.push_back({std::to_string(children[i]), p});
        list_shown(c, root, children[i], shown);
    }
}

xcb_connection_t* xcb_of(screen_watch& w)
{
    return static_cast<xcb_connection_t*>(w.connection);
}

void watch_drawing(screen_watch& w, xcb_window_t window)
{
    xcb_connection_t* c = xcb_of(w);
    // The damage object is not freed here; the server drops it with the watch's connection.
    // NON_EMPTY reports once when the damaged region turns from empty to non-empty.
    xcb_damage_create(c, xcb_generate_id(c), window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
}

void count(screen_watch& w, const xcb_generic_event_t* e)
{
    // 0x7f strips the bit marking events sent by another client.
    const int type = e->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
        if (reinterpret_cast<const xcb_create_notify_event_t*>(e)->parent == w.root) w.created++;
    } else if (type == XCB_MAP_NOTIFY) {
        auto map = reinterpret_cast<const xcb_map_notify_event_t*>(e);
        // Only maps of the root's children come through the root's selection, so only top-level
        // windows are counted and watched.
        if (map->event == w.root) {
            w.mapped++;
            watch_drawing(w, map->window);
        }
    } else if (type == w.damage_event + XCB_DAMAGE_NOTIFY) {
        w.drawn++;
        // The next drawing is reported only once this one is taken off.
        xcb_damage_subtract(xcb_of(w), reinterpret_cast<const xcb_damage_notify_event_t*>(e)->damage,
                            XCB_NONE, XCB_NONE);
    }
    // Errors: a window or its damage gone by the time a request reached it.
}

void count_pending(screen_watch& w)
{
    while (xcb_generic_event_t* e = xcb_poll_for_event(xcb_of(w))) {
        count(w, e);
        free(e);
    }
    // Sends the damage requests queued while counting.
    xcb_flush(xcb_of(w));
}

}  // namespace

bool shown_place(const std::string& display, const std::string& window, window_place& p)
{
    connection x(display);
    // stoul throws on an id that is not a number, such as the "" from a timed-out
    // wait_for_game_window.
    return place_of(x.c, x.root(), xcb_window_t(std::stoul(window)), p);
}

std::vector<shown_window> shown_windows(const std::string& display)
{
    connection x(display);
    std::vector<shown_window> shown;
    list_shown(x.c, x.root(), x.root(), shown);
    return shown;
}

std::string wait_for_game_window(const std::string& display, double timeout_seconds)
{
    const double end = now_seconds() + timeout_seconds;
    // do-while: at least one look even with a zero timeout.
    do {
        for (const shown_window& s : shown_windows(display))
            if (s.place.w == 640 && s.place.h == 480) return s.id;
        sleep_seconds(0.05);
    } while (now_seconds() < end);
    return "";
}

screenshot game_shot(const std::string& display, const std::string& window)
{
    const double end = now_seconds() + 30;
    do {
        window_place before, after;
        // Place is read before and after the capture; if the window moved, e.g. from (0,0) to
        // (100,50), or changed size in between, the shot is dropped and retried.
        if (shown_place(display, window, before) && before.w == 640 && before.h == 480) {
            screenshot root = take_screenshot(display);
            if (shown_place(display, window, after) && after.x == before.x && after.y == before.y &&
                after.w == 640 && after.h == 480)
                return crop(root, before.x, before.y, 640, 480);
        }
        sleep_seconds(0.05);
    } while (now_seconds() < end);
    throw std::runtime_error("window " + window + " was not shown steadily at 640x480 for 30 s");
}

bool shown_picture(const std::string& display, const std::string& window, window_place& p, screenshot& shot)
{
    connection x(display);
    // With the server grabbed, no other client's request runs between the place query and the
    // image read.
    xcb_grab_server(x.c);
    const bool shown = place_of(x.c, x.root(), xcb_window_t(std::stoul(window)), p);
    auto image = shown ? own(xcb_get_image_reply(x.c,
                                                 xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), int16_t(p.x),
                                                               int16_t(p.y), uint16_t(p.w), uint16_t(p.h), ~0u),
                                                 nullptr))
                       : own<xcb_get_image_reply_t>(nullptr);
    xcb_ungrab_server(x.c);
    xcb_flush(x.c);
    // Xvfb's 24-bit screen: 4 bytes a pixel, blue first.
    if (!image || xcb_get_image_data_length(image.get()) != p.w * p.h * 4) return false;
    const uint8_t* data = xcb_get_image_data(image.get());
    shot.w = p.w;
    shot.h = p.h;
    shot.rgb.resize(size_t(p.w) * p.h * 3);
    for (size_t i = 0; i < size_t(p.w) * p.h; i++)
        for (int c = 0; c < 3; c++) shot.rgb[i * 3 + c] = data[i * 4 + 2 - c];
    return true;
}

bool wait_for_shot(const std::string& display, const std::string& window,
                   const std::function<bool(const screenshot&)>& shows, double timeout_seconds,
                   screenshot& shot)
{
    const double end = now_seconds() + timeout_seconds;
    for (;;) {
        // game_shot may throw after 30 s, which ends this wait too.
        shot = game_shot(display, window);
        if (shows(shot)) return true;
        // Checked after the shot, so one shot is taken even when the time is already up.
        if (now_seconds() > end) return false;
        sleep_seconds(0.1);
    }
}

bool hold_key_until(const std::string& display, const std::string& window, const std::string& key,
                    const std::function<bool(const screenshot&)>& shows, double timeout_seconds,
                    screenshot& shot)
{
    xdotool(display, {"keydown", key});
    const bool shown = wait_for_shot(display, window, shows, timeout_seconds, shot);
    // Released on timeout as well, so no key stays held for the next step.
    xdotool(display, {"keyup", key});
    return shown;
}

screen_watch watch_screen(const std::string& display)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const xcb_query_extension_reply_t* damage =
        xcb_connection_has_error(c) ? nullptr : xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        xcb_disconnect(c);
        throw std::runtime_error("no X display " + display + " with the DAMAGE extension");
    }
    // DAMAGE requires the client to announce its version before any other request; the reply
    // itself is not used.
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    screen_watch w;
    w.connection = c;
    w.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    w.damage_event = damage->first_event;
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, w.root, XCB_CW_EVENT_MASK, &events);
    // The windows already shown are watched from now on too.
    auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, w.root), nullptr));
    const xcb_window_t* children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
    for (int i = 0; tree && i < xcb_query_tree_children_length(tree.get()); i++) {
        window_place p;
        if (place_of(c, w.root, children[i], p)) watch_drawing(w, children[i]);
    }
    catch_up(w);
    return w;
}

void end_watch(screen_watch& w)
{
    if (w.connection) xcb_disconnect(xcb_of(w));
    w.connection = nullptr;
}

void catch_up(screen_watch& w)
{
    xcb_connection_t* c = xcb_of(w);
    // A round trip: once its reply is back, every event the server sent before it has arrived too.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    count_pending(w);
}

bool wait_for_count(screen_watch& w, const int& counter, int at_least, double timeout_seconds)
{
    const double end = now_seconds() + timeout_seconds;
    for (;;) {
        count_pending(w);
        // counter refers into w, so it sees the increments count_pending just made.
        if (counter >= at_least) return true;
        const double left = end - now_seconds();
        if (left <= 0 || xcb_connection_has_error(xcb_of(w))) return false;
        pollfd fd = {xcb_get_file_descriptor(xcb_of(w)), POLLIN, 0};
        // The extra millisecond stops a left of, say, 0.0004 s from rounding to a zero-timeout
        // poll that spins.
        poll(&fd, 1, int(left * 1000) + 1);
    }
}
