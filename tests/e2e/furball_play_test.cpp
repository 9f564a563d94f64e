// Both furball programs played with real input: Space starts play with its sample,
// the mouse turns the view, a held button kills balls, Y finishes, Esc quits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"

namespace {

constexpr double start_timeout = 45;

// Line-buffered standard output (the game's lines appear as they are
// printed) and a clock that starts at a fixed date and runs on (a frozen one
// stops ALSA's output), so the seed and so the world repeat.
const char* const preload =
    "LD_PRELOAD=/usr/libexec/coreutils/libstdbuf.so "
    "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

size_t file_size(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? size_t(st.st_size) : 0;
}

double mean_difference(const screenshot& a, const screenshot& b, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            for (int c = 0; c < 3; c++) sum += std::abs(a.at(x, y)[c] - b.at(x, y)[c]);
    return sum / (double(x1 - x0) * (y1 - y0) * 3);
}

// Of the light glyph pixels of a in the box, the share still white in b.
double white_kept(const screenshot& a, const screenshot& b, int x0, int y0, int x1, int y1)
{
    auto white = [](const uint8_t* p) { return p[0] > 235 && p[1] > 235 && p[2] > 200; };
    int in_a = 0, in_both = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++)
            if (white(a.at(x, y))) {
                in_a++;
                in_both += white(b.at(x, y));
            }
    return in_a ? double(in_both) / in_a : 0;
}

int count_lines(const std::string& out, const std::string& start)
{
    int n = 0;
    for (size_t at = out.find(start); at != std::string::npos; at = out.find(start, at + 1))
        if (at == 0 || out[at - 1] == '\n') n++;
    return n;
}

struct furball_play : ::testing::TestWithParam<const char*> {
    xvfb x;
    std::string dir, pcm, window;
    game_process game;
    int wx = 0, wy = 0;

    void SetUp() override
    {
        x = start_xvfb();
        dir = make_temp_dir("furball_play");
        copy_game_assets("furball", dir);
        pcm = dir + "/played.raw";
        const std::string home = make_capture_home(dir, pcm);
        game = start_game(game_binary(GetParam()), dir,
                          {"DISPLAY=" + x.display, "HOME=" + home, preload,
                           "_STDBUF_O=L", "FAKETIME=@2020-01-01 00:00:00",
                           "FAKETIME_DONT_FAKE_MONOTONIC=1"});
        window = wait_for_window(x.display, "furball", start_timeout);
        ASSERT_NE(window, "") << read_file(game.err_file);
        ASSERT_TRUE(wait_for_output(game, "Loading die8.wav", start_timeout));
        int w = 0, h = 0;
        ASSERT_TRUE(window_geometry(x.display, window, wx, wy, w, h));
        // The pointer in the window gives it the focus.
        xdotool(x.display, {"mousemove", "--window", window, "320", "240"});
        sleep_seconds(1.5);
    }
    void TearDown() override
    {
        if (game_running(game)) wait_game(game, 0.1);
        stop_xvfb(x);
        remove_tree(dir);
    }
    screenshot shot() { return crop(take_screenshot(x.display), wx, wy, 640, 480); }
    // Held long enough for a tick to see it, whatever the frame rate.
    void hold_key(const std::string& name, double seconds)
    {
        xdotool(x.display, {"keydown", name});
        sleep_seconds(seconds);
        xdotool(x.display, {"keyup", name});
    }
};

TEST_P(furball_play, TitlePlayTurnShootFinishAndQuit)
{
    const screenshot title = shot();

    // Space: play starts with the youknow sample, louder than the music.
    const size_t before_space = file_size(pcm) / 2;
    hold_key("space", 0.5);
    sleep_seconds(2.5);
    const screenshot playing = shot();
    const std::vector<int16_t> sound = read_pcm(pcm);
    const size_t window_samples = 2 * 44100 * 85 / 100;  // the sample's length, stereo
    ASSERT_GT(sound.size(), before_space + 3 * window_samples);
    double music = 0, loudest_after = 0;
    for (size_t at = before_space - std::min(before_space, 3 * window_samples);
         at + window_samples <= before_space; at += window_samples / 4)
        music = std::max(music, pcm_rms(sound, at, at + window_samples));
    for (size_t at = before_space; at + window_samples <= sound.size(); at += window_samples / 8)
        loudest_after = std::max(loudest_after, pcm_rms(sound, at, at + window_samples));
    EXPECT_GT(loudest_after, 1.5 * music + 200) << "music " << music;

    // The title picture is gone; the counter reads 666:666 at the top left.
    EXPECT_GT(mean_difference(title, playing, 0, 0, 640, 480), 20);
    const screenshot playing_again = shot();
    const double still = mean_difference(playing, playing_again, 0, 100, 640, 480);

    // Mouse motion to the right turns the view.
    for (int i = 0; i < 10; i++) {
        xdotool(x.display, {"mousemove_relative", "--", "15", "0"});
        sleep_seconds(0.05);
    }
    sleep_seconds(1.5);
    const screenshot turned = shot();
    EXPECT_GT(mean_difference(playing_again, turned, 0, 100, 640, 480), 2 * still + 5)
        << "still " << still;

    // Look level (pointer row 320), whistle the balls in after the cool-down,
    // then hold the button and sweep the aim round.
    xdotool(x.display, {"mousemove_relative", "--", "0", "80"});
    sleep_seconds(2.5);
    hold_key("space", 0.4);
    xdotool(x.display, {"mousedown", "1"});
    const std::string out_before = read_file(game.out_file);
    for (int i = 0; i < 120 && count_lines(read_file(game.out_file), "Hit at ") < 3; i++) {
        xdotool(x.display, {"mousemove_relative", "--", "4", "0"});
        sleep_seconds(0.1);
    }
    xdotool(x.display, {"mouseup", "1"});
    sleep_seconds(1.5);
    const std::string out = read_file(game.out_file);
    EXPECT_GE(count_lines(out, "Hit at "), 1) << out.substr(out_before.size());
    EXPECT_GE(count_lines(out, "hit with rdist: "), count_lines(out, "Hit at "));
    EXPECT_GE(count_lines(out, "No hit!"), 1);
    const screenshot after_kills = shot();
    // The counter's first three glyphs changed (fewer than 666 alive); the
    // total behind the colon did not (a ball may pass behind it).
    EXPECT_LT(white_kept(playing, after_kills, 0, 0, 100, 24), 0.9);
    EXPECT_GT(white_kept(playing, after_kills, 134, 0, 230, 24), 0.9);

    // Y: the finish picture covers the view; play goes on behind it.
    hold_key("y", 0.5);
    sleep_seconds(1.5);
    const screenshot finished = shot();
    EXPECT_GT(mean_difference(after_kills, finished, 0, 0, 640, 480), 20);
    EXPECT_GT(mean_difference(title, finished, 0, 0, 640, 480), 10);
    if (HasFailure()) {
        const std::string stem = std::string("/tmp/") + GetParam();
        save_png(title, stem + "_title.png");
        save_png(playing, stem + "_playing.png");
        save_png(turned, stem + "_turned.png");
        save_png(after_kills, stem + "_kills.png");
        save_png(finished, stem + "_finished.png");
    }

    xdotool(x.display, {"key", "Escape"});
    EXPECT_EQ(wait_game(game, 10), 0);
}

INSTANTIATE_TEST_SUITE_P(furball, furball_play,
                         ::testing::Values("furball_game", "furball_game_lowdetail"));

}  // namespace
