// The platform game driven for real: Space skips the intro, the first room
// replaces the intro picture, the arrow keys move Pim, Esc ends the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <string>

#include "harness.h"

namespace {

// Pim's body colour in the generated tile sheet; nothing else on screen in
// play has it.
bool is_pim(const uint8_t* p) { return p[0] == 90 && p[1] == 200 && p[2] == 120; }

// Mean column of Pim's pixels, or -1 when none shows.
double pim_column(const screenshot& s)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++)
            if (is_pim(s.at(x, y))) sum += x, n++;
    return n ? sum / n : -1;
}

// Bright pixels of the skip hint's row, under the playfield.
int hint_pixels(const screenshot& s)
{
    int n = 0;
    for (int y = 455; y < 475; y++)
        for (int x = 200; x < 440; x++) {
            const uint8_t* p = s.at(x, y);
            n += p[0] > 180 && p[1] > 180 && p[2] > 180;
        }
    return n;
}

int playfield_differences(const screenshot& a, const screenshot& b)
{
    int n = 0;
    for (int y = 40; y < 440; y++)
        for (int x = 120; x < 520; x++) n += memcmp(a.at(x, y), b.at(x, y), 3) != 0;
    return n;
}

void hold_key(const std::string& display, const std::string& key, double seconds)
{
    xdotool(display, {"keydown", key});
    sleep_seconds(seconds);
    xdotool(display, {"keyup", key});
}

// Ends the game and the X server however the test ends, early failures too.
struct session_end {
    xvfb& x;
    game_process& g;
    ~session_end()
    {
        if (game_running(g)) {
            kill(g.pid, SIGKILL);
            waitpid(g.pid, nullptr, 0);
        }
        stop_xvfb(x);
    }
};

}  // namespace

TEST(platformer_story, space_skips_the_intro_arrows_move_pim_and_esc_exits)
{
    xvfb x = start_xvfb();
    std::string dir = make_temp_dir("platformer_story");
    copy_game_assets("platformer", dir);
    std::string home = make_silent_home(dir);
    game_process g = start_game(game_binary("platform_game"), dir,
                                {"DISPLAY=" + x.display, "HOME=" + home});
    session_end end{x, g};
    // The full-screen mode shows as a 640x480 area centred on the larger
    // virtual screen; it is there once its middle is no longer black.
    int wx = -1, wy = -1;
    for (int i = 0; i < 150 && wx < 0; i++, sleep_seconds(0.2)) {
        screenshot root = take_screenshot(x.display);
        const uint8_t* middle = root.at(root.w / 2, root.h / 2);
        if (middle[0] || middle[1] || middle[2]) wx = (root.w - 640) / 2, wy = (root.h - 480) / 2;
    }
    ASSERT_GE(wx, 0) << read_file(g.err_file);
    // Without a window manager the keyboard focus follows the pointer.
    xdotool(x.display, {"mousemove", std::to_string(wx + 320), std::to_string(wy + 240)});
    sleep_seconds(1.5);
    screenshot intro = crop(take_screenshot(x.display), wx, wy, 640, 480);
    EXPECT_GT(hint_pixels(intro), 50) << "PRESS [SPACE] TO SKIP";

    xdotool(x.display, {"keydown", "space"});
    bool room_made = wait_for_output(g, "Generating level...", 10);
    xdotool(x.display, {"keyup", "space"});
    ASSERT_TRUE(room_made) << read_file(g.out_file);
    sleep_seconds(0.5);
    screenshot room = crop(take_screenshot(x.display), wx, wy, 640, 480);
    EXPECT_EQ(hint_pixels(room), 0) << "the intro picture and its hint are gone";
    EXPECT_GT(playfield_differences(intro, room), 40000);
    double before = pim_column(room);
    ASSERT_GE(before, 0) << "Pim is drawn in the first room";

    // Walk right; if a wall stands there, walk left instead.
    hold_key(x.display, "Right", 0.6);
    sleep_seconds(0.3);
    screenshot walked = crop(take_screenshot(x.display), wx, wy, 640, 480);
    double after = pim_column(walked);
    if (after >= 0 && std::abs(after - before) < 4) {
        hold_key(x.display, "Left", 0.6);
        sleep_seconds(0.3);
        walked = crop(take_screenshot(x.display), wx, wy, 640, 480);
        after = pim_column(walked);
    }
    EXPECT_TRUE(after < 0 || std::abs(after - before) >= 4)
        << "Pim moved (or walked into the next room): " << before << " -> " << after;
    if (HasFailure()) {
        save_png(intro, dir + "/intro.png");
        save_png(room, dir + "/room.png");
        save_png(walked, dir + "/walked.png");
    }

    // Held until the game ends: the main loop looks at Esc once per pass, and
    // a pass can take longer than a short press on a busy machine.
    xdotool(x.display, {"keydown", "Escape"});
    EXPECT_EQ(wait_game(g, 15), 0) << read_file(g.err_file);
    xdotool(x.display, {"keyup", "Escape"});
    if (!HasFailure()) remove_tree(dir);
}
