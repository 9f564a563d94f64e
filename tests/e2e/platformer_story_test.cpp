// The platform game driven for real: Space skips the intro, the first room
// replaces the intro picture, the arrow keys move Pim, Esc ends the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <string>

#include "harness.h"
#include "x_windows.h"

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
    // The full-screen mode's drawing area, wherever it stands at each look.
    const std::string window = wait_for_game_window(x.display, 30);
    ASSERT_NE(window, "") << read_file(g.err_file);
    screenshot intro, room, walked;
    EXPECT_TRUE(wait_for_shot(x.display, window, [](const screenshot& s) { return hint_pixels(s) > 50; }, 30, intro))
        << "PRESS [SPACE] TO SKIP";

    xdotool(x.display, {"mousemove", "--window", window, "320", "240"});
    xdotool(x.display, {"keydown", "space"});
    bool room_made = wait_for_output(g, "Generating level...", 30);
    xdotool(x.display, {"keyup", "space"});
    ASSERT_TRUE(room_made) << read_file(g.out_file);
    EXPECT_TRUE(wait_for_shot(
        x.display, window, [](const screenshot& s) { return hint_pixels(s) == 0 && pim_column(s) >= 0; }, 30, room))
        << "the intro picture and its hint give way to the first room, with Pim in it";
    EXPECT_GT(playfield_differences(intro, room), 40000);
    double before = pim_column(room);
    ASSERT_GE(before, 0) << "Pim is drawn in the first room";

    // Walk right; if a wall stands there, walk left instead.
    auto moved = [before](const screenshot& s) {
        double after = pim_column(s);
        return after < 0 || std::abs(after - before) >= 4;
    };
    // Without a window manager the keyboard focus follows the pointer.
    xdotool(x.display, {"mousemove", "--window", window, "320", "240"});
    if (!hold_key_until(x.display, window, "Right", moved, 10, walked))
        hold_key_until(x.display, window, "Left", moved, 10, walked);
    EXPECT_TRUE(moved(walked)) << "Pim moved (or walked into the next room): " << before << " -> "
                               << pim_column(walked);
    if (HasFailure()) {
        save_png(intro, dir + "/intro.png");
        save_png(room, dir + "/room.png");
        save_png(walked, dir + "/walked.png");
    }

    // Held until the game ends: the main loop looks at Esc once per pass, and
    // a pass can take longer than a short press on a busy machine.
    xdotool(x.display, {"mousemove", "--window", window, "320", "240"});
    xdotool(x.display, {"keydown", "Escape"});
    EXPECT_EQ(wait_game_end(g), 0) << read_file(g.err_file);
    xdotool(x.display, {"keyup", "Escape"});
    if (!HasFailure()) remove_tree(dir);
}
