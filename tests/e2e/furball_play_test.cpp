// Both furball programs played with real input: Space starts play with its sample,
// the mouse turns the view, a held button kills balls, Y finishes, Esc quits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "furball_sandbox.h"
#include "harness.h"
#include "music_match.h"
#include "x_windows.h"

namespace {

constexpr double start_timeout = 45;
// Bounds for what a loaded machine merely makes slow: frames, sound.
constexpr double slow_timeout = 60;
// The youknow sample's length in stereo samples: the span over which the
// music and the sample are compared.
constexpr size_t sample_window = 2 * rate * 85 / 100;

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

// The glyph pixels in the box, of the counter's ink colour exactly: in a, in
// b, in both. What passes behind the counter is not that colour: the sky is
// darker, a ball's eyes are pure white, fogged ones yellower.
struct white_counts {
    int in_a = 0, in_b = 0, in_both = 0;
};

white_counts count_white(const screenshot& a, const screenshot& b, int x0, int y0, int x1, int y1)
{
    auto white = [](const uint8_t* p) { return near(p, 255, 250, 230, 3); };
    white_counts n;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const bool wa = white(a.at(x, y)), wb = white(b.at(x, y));
            n.in_a += wa;
            n.in_b += wb;
            n.in_both += wa && wb;
        }
    return n;
}

// Of the light glyph pixels of a in the box, the share still white in b.
double white_kept(const screenshot& a, const screenshot& b, int x0, int y0, int x1, int y1)
{
    const white_counts n = count_white(a, b, x0, y0, x1, y1);
    return n.in_a ? double(n.in_both) / n.in_a : 0;
}

// Of the light glyph pixels of a or b in the box, the share white in both: 1
// for the same glyph, well under 0.9 for two different digits (in nums.tga
// the closest pair, 6 and 8, share about three quarters).
double white_shared(const screenshot& a, const screenshot& b, int x0, int y0, int x1, int y1)
{
    const white_counts n = count_white(a, b, x0, y0, x1, y1);
    const int in_either = n.in_a + n.in_b - n.in_both;
    return in_either ? double(n.in_both) / in_either : 1;
}

// The median, over the 32-pixel blocks of the lower part of the view (from the
// far scenery at the horizon down to the near grass), of the difference of the
// blocks' mean colours. A turn moves the whole landscape, so most blocks
// change; a ball changes the few blocks it crosses, and the head bob only
// shifts grass detail within a block.
double median_block_difference(const screenshot& a, const screenshot& b)
{
    constexpr int side = 32;
    std::vector<double> blocks;
    for (int y0 = 288; y0 < 480; y0 += side)
        for (int x0 = 0; x0 < 640; x0 += side) {
            double d = 0;
            for (int c = 0; c < 3; c++) {
                double sum_a = 0, sum_b = 0;
                for (int y = y0; y < y0 + side; y++)
                    for (int x = x0; x < x0 + side; x++) {
                        sum_a += a.at(x, y)[c];
                        sum_b += b.at(x, y)[c];
                    }
                d += std::abs(sum_a - sum_b);
            }
            blocks.push_back(d / (3 * side * side));
        }
    std::nth_element(blocks.begin(), blocks.begin() + blocks.size() / 2, blocks.end());
    return blocks[blocks.size() / 2];
}

// The share of the picture box's pixels (title-picture coordinates) that
// have the pictures' purple band colour exactly: an opaque band shows it all
// over, the world's shading never over a box.
double band_share(const screenshot& s, int px0, int py0, int px1, int py1)
{
    int band = 0, all = 0;
    for (int y = py0 * 480 / 512; y < py1 * 480 / 512; y++)
        for (int x = px0 * 640 / 512; x < px1 * 640 / 512; x++, all++) {
            const uint8_t* p = s.at(x, y);
            band += p[0] == 70 && p[1] == 30 && p[2] == 110;
        }
    return double(band) / all;
}

// The title's name band, above the name (picture rows 38 to 54).
bool title_band_shown(const screenshot& s)
{
    return band_share(s, 0, 38, 512, 54) > 0.95;
}

// The finish picture's band in its plain margins beside the lettering.
bool finish_band_shown(const screenshot& s)
{
    return band_share(s, 8, 186, 72, 326) > 0.95 && band_share(s, 440, 186, 504, 326) > 0.95;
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
    screen_watch screen;  // counts the frames the game draws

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
        screenshot title;
        ASSERT_TRUE(wait_for_shot(x.display, window, furball_title_shown, 30, title));
        screen = watch_screen(x.display);
        // The pointer in the window gives it the focus.
        xdotool(x.display, {"mousemove", "--window", window, "320", "240"});
        // Enough title music to measure its level over three sample spans.
        ASSERT_TRUE(wait_for_capture(pcm, 3 * sample_window / 2, game, slow_timeout));
    }
    void TearDown() override
    {
        end_watch(screen);
        if (game_running(game)) wait_game(game, 0.1);
        stop_xvfb(x);
        remove_tree(dir);
    }
    screenshot shot() { return game_shot(x.display, window); }
    // Waits for three more frames: the ticks that run after each frame take
    // in the input sent before it, and the frame after them shows it.
    void frames_pass()
    {
        catch_up(screen);
        EXPECT_TRUE(wait_for_count(screen, screen.drawn, screen.drawn + 3, slow_timeout)) << "frames drawn";
    }
    // The game reads keys once per tick (Y once per frame), and the ticks run
    // in a batch after each frame: a press shorter than a slow frame can fall
    // between two reads. So a key stays held until the screen shows that the
    // game took it; that screenshot is returned.
    screenshot hold_until(const std::string& name, const std::function<bool(const screenshot&)>& taken)
    {
        screenshot s;
        EXPECT_TRUE(hold_key_until(x.display, window, name, taken, slow_timeout, s)) << name << " taken";
        return s;
    }
    // Held over frames, where the screen cannot show that the game took it.
    void hold_key_over_frames(const std::string& name)
    {
        xdotool(x.display, {"keydown", name});
        frames_pass();
        xdotool(x.display, {"keyup", name});
    }
    // Ten steps of the pointer to the right, then frames that take them in;
    // steps of 0 take as long for a baseline.
    screenshot view_after_steps(int step)
    {
        for (int i = 0; i < 10; i++) {
            xdotool(x.display, {"mousemove_relative", "--", std::to_string(step), "0"});
            sleep_seconds(0.05);
        }
        frames_pass();
        return shot();
    }
};

TEST_P(furball_play, TitlePlayTurnShootFinishAndQuit)
{
    const screenshot title = shot();
    ASSERT_TRUE(title_band_shown(title));

    // Space: play starts with the youknow sample, louder than the music.
    const size_t before_space = file_size(pcm) / 2;
    hold_until("space", [](const screenshot& s) { return !title_band_shown(s); });
    // The sample began before the key was let go; two and a half seconds of
    // sound from then hold all of it, however fast the machine lets it play.
    ASSERT_TRUE(wait_for_capture(pcm, captured_frames(pcm) + 5 * rate / 2, game, slow_timeout));
    const screenshot playing = shot();
    const std::vector<int16_t> sound = read_pcm(pcm);
    ASSERT_GT(sound.size(), before_space + 3 * sample_window);
    double music = 0, loudest_after = 0;
    for (size_t at = before_space - std::min(before_space, 3 * sample_window);
         at + sample_window <= before_space; at += sample_window / 4)
        music = std::max(music, pcm_rms(sound, at, at + sample_window));
    for (size_t at = before_space; at + sample_window <= sound.size(); at += sample_window / 8)
        loudest_after = std::max(loudest_after, pcm_rms(sound, at, at + sample_window));
    EXPECT_GT(loudest_after, 1.5 * music + 200) << "music " << music;

    // The title picture is gone; the counter reads 666:666 at the top left.
    EXPECT_FALSE(title_band_shown(playing));

    // Mouse motion to the right turns the view: 150 mickeys, about 84 degrees.
    // The baseline spans the same time without motion (the balls hop on and
    // the head bobs). Under load the game's pointer warp every tick can swallow
    // a step; half of the motion still changes most blocks. A ball hopping up
    // close changes most blocks on its own: then the trial is made again, as
    // it soon hops on.
    screenshot before = playing, turned;
    double still = 0, turn = 0;
    for (int trial = 0; trial < 3 && !(turn > 2 * still + 5); trial++) {
        const screenshot unturned = view_after_steps(0);
        still = median_block_difference(before, unturned);
        turned = view_after_steps(15);
        turn = median_block_difference(unturned, turned);
        before = turned;
    }
    EXPECT_GT(turn, 2 * still + 5) << "still " << still;

    // Look level (pointer row 320), whistle the balls in (the cool-down is long
    // over), then hold the button and sweep the aim round. The row is sent
    // three times: a move to it that the warp swallowed is made again, and
    // one that arrived changes nothing. Space is held over a few frames, so
    // that ticks see it, seldom for the 100 ticks before a second whistle.
    for (int i = 0; i < 3; i++) {
        xdotool(x.display, {"mousemove", "--window", window, "320", "320"});
        sleep_seconds(0.2);
    }
    hold_key_over_frames("space");
    xdotool(x.display, {"mousedown", "1"});
    const std::string out_before = read_file(game.out_file);
    // Until it has killed and missed: with the balls close, the first shots
    // may all kill.
    auto swept = [&] {
        const std::string o = read_file(game.out_file);
        return count_lines(o, "Hit at ") >= 3 && count_lines(o, "No hit!") >= 1;
    };
    for (const double end = now_seconds() + slow_timeout; now_seconds() < end && !swept();) {
        xdotool(x.display, {"mousemove_relative", "--", "4", "0"});
        sleep_seconds(0.1);
    }
    xdotool(x.display, {"mouseup", "1"});
    const std::string out = read_file(game.out_file);
    EXPECT_GE(count_lines(out, "Hit at "), 1) << out.substr(out_before.size());
    EXPECT_GE(count_lines(out, "hit with rdist: "), count_lines(out, "Hit at "));
    EXPECT_GE(count_lines(out, "No hit!"), 1);
    // One of the counter's first three glyphs changed (fewer than 666 alive);
    // the total behind the colon did not (a ball may pass behind it). Each
    // glyph (32 pixels apart) is compared on its own: a held button kills a
    // varying number of balls per batch of ticks, and a 6 that became a 0 or
    // an 8 keeps most of its white, so the three together could look the same.
    auto least_shared = [&](const screenshot& s) {
        double least = 1;
        for (int k = 0; k < 3; k++) least = std::min(least, white_shared(playing, s, 32 * k, 0, 32 * k + 32, 24));
        return least;
    };
    screenshot after_kills;
    EXPECT_TRUE(wait_for_shot(
        x.display, window, [&](const screenshot& s) { return least_shared(s) < 0.9; }, slow_timeout, after_kills))
        << "the counter shows the kills: " << least_shared(after_kills);
    EXPECT_GT(white_kept(playing, after_kills, 134, 0, 230, 24), 0.9);

    // Y: the finish picture's band across the middle of the view.
    const screenshot finished = hold_until("y", finish_band_shown);
    if (HasFailure()) {
        const std::string stem = std::string("/tmp/") + GetParam();
        save_png(title, stem + "_title.png");
        save_png(playing, stem + "_playing.png");
        save_png(turned, stem + "_turned.png");
        save_png(after_kills, stem + "_kills.png");
        save_png(finished, stem + "_finished.png");
    }

    xdotool(x.display, {"key", "Escape"});
    EXPECT_EQ(wait_game_end(game), 0);
}

INSTANTIATE_TEST_SUITE_P(furball, furball_play,
                         ::testing::Values("furball_game", "furball_game_lowdetail"));

}  // namespace
