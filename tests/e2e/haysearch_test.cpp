// haysearch_game as a player runs it: from a copy of its asset directory in a
// private X server, with ALSA's default device routed to a file so that the
// music it really plays can be compared with the decoded music files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"
#include "music_match.h"
#include "x_windows.h"

namespace {

constexpr double start_timeout = 45;

bool near(const uint8_t* p, int r, int g, int b, int tolerance)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
           std::abs(p[2] - b) <= tolerance;
}

// Pixels of the title's lettering: straw gold shown without blue.
int title_pixels(const screenshot& win)
{
    int n = 0;
    for (int y = 40; y < 95; y++)
        for (int x = 60; x < 580; x++) {
            const uint8_t* p = win.at(x, y);
            n += p[0] >= 200 && p[1] >= 140 && p[2] <= 8;
        }
    return n;
}

// Pixels that differ between two screenshots in the clear middle of the intro picture.
int changed_pixels(const screenshot& a, const screenshot& b)
{
    int n = 0;
    for (int y = 200; y < 400; y++)
        for (int x = 100; x < 540; x++) n += !near(a.at(x, y), b.at(x, y)[0], b.at(x, y)[1], b.at(x, y)[2], 24);
    return n;
}

struct haysearch_run : ::testing::Test {
    xvfb x;
    std::string dir, pcm, home, window;
    void SetUp() override
    {
        x = start_xvfb();
        dir = make_temp_dir("haysearch_e2e");
        copy_game_assets("haysearch", dir);
        pcm = dir + "/played.raw";
        home = make_capture_home(dir, pcm);
    }
    void TearDown() override
    {
        stop_xvfb(x);
        remove_tree(dir);
    }
    game_process start(const std::vector<std::string>& env)
    {
        return start_game(game_binary("haysearch_game"), dir, env);
    }
    void open_window(game_process& g)
    {
        window = wait_for_window(x.display, "haysearch", start_timeout);
        ASSERT_NE(window, "") << read_file(g.err_file);
        // The pointer in the window gives it the focus.
        xdotool(x.display, {"mousemove", "--window", window, "320", "240"});
    }
    screenshot shot() { return game_shot(x.display, window); }
};

TEST_F(haysearch_run, IntroOrbitSpaceStartsPlayWithTheThemeAndEscQuits)
{
    game_process g = start({"DISPLAY=" + x.display, "HOME=" + home});
    open_window(g);
    ASSERT_FALSE(HasFailure());
    // The intro picture over the orbiting camera: the title in the top band,
    // the scene seen through the clear middle, moving.
    screenshot first;
    auto titled = [](const screenshot& s) { return title_pixels(s) > 3000; };
    EXPECT_TRUE(wait_for_shot(x.display, window, titled, 30, first));
    // Until the camera has moved on: an intro frame may take half a second
    // under software GL, more on a loaded machine.
    screenshot second;
    EXPECT_TRUE(wait_for_shot(
        x.display, window, [&](const screenshot& s) { return changed_pixels(first, s) > 10000; }, 60, second))
        << "the scene moves";
    EXPECT_GT(title_pixels(second), 3000);
    if (HasFailure()) save_png(second, "/tmp/haysearch_intro.png");

    // Everything captured so far was played before Space was pressed.
    EXPECT_TRUE(wait_for_capture(pcm, 2 * rate, g, 60)) << "two seconds of the intro";
    const size_t at_space = captured_frames(pcm);
    // Ticks run after each frame, and an intro frame may take half a second
    // under software GL, more on a loaded machine: held until the intro
    // picture is gone.
    screenshot playing;
    const int title_left = title_pixels(second) / 4;
    EXPECT_TRUE(hold_key_until(
        x.display, window, "space", [title_left](const screenshot& s) { return title_pixels(s) < title_left; }, 30,
        playing))
        << "the intro picture is gone";
    EXPECT_TRUE(wait_for_capture(pcm, at_space + 3 * rate, g, 60)) << "three seconds more of sound";

    // Held until the game ends: it looks at Esc once per pass of its loop.
    xdotool(x.display, {"keydown", "Escape"});
    EXPECT_EQ(wait_game_end(g), 0) << read_file(g.err_file);
    xdotool(x.display, {"keyup", "Escape"});

    std::vector<float> capture = mono_capture(pcm);
    ASSERT_GT(capture.size(), at_space + 2 * rate);
    std::vector<float> intro = decoded_mono(dir + "/intro.mp3", capture.size() + rate);
    std::vector<float> theme = decoded_mono(dir + "/theme.mp3", 4 * rate);

    // The intro from its start, up to the press and on until the switch.
    size_t first_sound = 0;
    while (first_sound < capture.size() && capture[first_sound] == 0) first_sound++;
    ASSERT_LT(first_sound + rate, at_space);
    const size_t from = first_sound + rate / 2;
    double best;
    size_t q = find_in(capture, from, intro, 0, rate / 2 + 8192, best);
    ASSERT_GT(best, 0.9) << "the intro music is not what plays first";
    int glitches = 0;
    size_t switched = follow(capture, from, capture.size(), intro, q, glitches);
    EXPECT_GE(switched + rate / 4, at_space) << "the intro stopped before Space was pressed";
    ASSERT_LT(switched + rate, capture.size()) << "the intro never stopped";

    // Then the theme from its beginning, begun after the press.
    size_t theme_start =
        find_start(capture, switched > rate / 2 ? switched - rate / 2 : 0, switched + span, theme, best);
    EXPECT_GT(best, 0.9) << "no theme after the press";
    EXPECT_GE(theme_start, at_space) << "the theme began before Space was pressed";
    size_t theme_end = std::min(capture.size(), theme_start + 2 * rate);
    EXPECT_EQ(follow(capture, theme_start + 8192, theme_end, theme, 8192, glitches), theme_end);
    printf("intro until frame %zu, theme from %zu (Space at %zu); %d skipped or repeated buffers\n",
           switched, theme_start, at_space, glitches);
}

TEST_F(haysearch_run, MissingAssetIsNamedAndEndsInOrder)
{
    for (const char* file : {"outro.mp3", "clouda.tga"}) {
        std::string saved = dir + "/" + file + ".away";
        ASSERT_EQ(rename((dir + "/" + file).c_str(), saved.c_str()), 0);
        game_process g = start({"DISPLAY=" + x.display, "HOME=" + make_silent_home(dir)});
        int status = wait_game_end(g);
        EXPECT_GT(status, 0) << file << ": a plain non-zero exit, no signal, no hang";
        EXPECT_NE(read_file(g.err_file).find(file), std::string::npos)
            << file << " not named in: " << read_file(g.err_file);
        rename(saved.c_str(), (dir + "/" + file).c_str());
    }
}

}  // namespace
