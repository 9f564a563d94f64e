// haysearch_game as a player runs it: from a copy of its asset directory in a
// private X server, with ALSA's default device routed to a file so that the
// music it really plays can be compared with the decoded music files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "harness.h"
#include "mp3_decoder.h"

namespace {

constexpr double start_timeout = 45;
constexpr size_t rate = 44100;
constexpr size_t span = 4096;  // frames compared at a time

size_t captured_frames(const std::string& pcm)
{
    struct stat st;
    return stat(pcm.c_str(), &st) == 0 ? size_t(st.st_size) / 4 : 0;
}

std::vector<float> mono_capture(const std::string& pcm)
{
    std::vector<int16_t> s = read_pcm(pcm);
    std::vector<float> mono(s.size() / 2);
    for (size_t i = 0; i < mono.size(); i++) mono[i] = float(s[2 * i]) + s[2 * i + 1];
    return mono;
}

// The file decoded as the layer plays it, looping, for frames frames.
std::vector<float> decoded_mono(const std::string& file, size_t frames)
{
    mp3_decoder d;
    EXPECT_TRUE(open_mp3_decoder(d, file.c_str(), true));
    std::vector<uint16_t> pcm(2 * frames);
    decode_mp3(d, pcm.data(), frames);
    close_mp3_decoder(d);
    std::vector<float> mono(frames);
    for (size_t i = 0; i < frames; i++)
        mono[i] = float(int(pcm[2 * i]) - 0x8000) + float(int(pcm[2 * i + 1]) - 0x8000);
    return mono;
}

// Normalised correlation of a window of a at p with a window of b at q.
double correlation(const std::vector<float>& a, size_t p, const std::vector<float>& b, size_t q)
{
    if (p + span > a.size() || q + span > b.size()) return 0;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < span; i++) {
        ab += double(a[p + i]) * b[q + i];
        aa += double(a[p + i]) * a[p + i];
        bb += double(b[q + i]) * b[q + i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Where the captured window at p lies in music, between q_lo and q_hi.
size_t find_in(const std::vector<float>& capture, size_t p, const std::vector<float>& music,
               size_t q_lo, size_t q_hi, double& best)
{
    best = -1;
    size_t at = q_lo;
    for (size_t q = q_lo; q <= q_hi; q++) {
        double c = correlation(capture, p, music, q);
        if (c > best) best = c, at = q;
    }
    return at;
}

// Follows the music through the capture from p (music offset q) in quarter
// seconds while it matches, up to the capture position end. Re-finds the
// offset when the output skipped or repeated a buffer (counted in glitches;
// the window over such a seam matches nowhere). Returns where the music
// stopped matching, or end.
size_t follow(const std::vector<float>& capture, size_t p, size_t end,
              const std::vector<float>& music, size_t q, int& glitches)
{
    const size_t step = rate / 4, reach = 65536;
    size_t miss = end;
    for (; p + span < end; p += step, q += step) {
        if (correlation(capture, p, music, q) > 0.9) {
            miss = end;
            continue;
        }
        double best;
        size_t found = find_in(capture, p, music, q > reach ? q - reach : 0, q + reach, best);
        if (best > 0.9) {
            q = found;
            glitches++;
            miss = end;
        } else if (miss != end) {
            return miss;
        } else {
            miss = p;
        }
    }
    return miss;
}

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
    int wx = 0, wy = 0;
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
        int w = 0, h = 0;
        ASSERT_TRUE(window_geometry(x.display, window, wx, wy, w, h));
        // The pointer in the window gives it the focus.
        xdotool(x.display, {"mousemove", "--window", window, "320", "240"});
    }
    screenshot shot() { return crop(take_screenshot(x.display), wx, wy, 640, 480); }
    // Held long enough for a tick and a frame to see it, however slow the frames.
    void hold_key(const std::string& name, double seconds)
    {
        xdotool(x.display, {"keydown", name});
        sleep_seconds(seconds);
        xdotool(x.display, {"keyup", name});
    }
};

TEST_F(haysearch_run, IntroOrbitSpaceStartsPlayWithTheThemeAndEscQuits)
{
    game_process g = start({"DISPLAY=" + x.display, "HOME=" + home});
    open_window(g);
    ASSERT_FALSE(HasFailure());
    sleep_seconds(2);

    // The intro picture over the orbiting camera: the title in the top band,
    // the scene seen through the clear middle, moving.
    screenshot first = shot();
    sleep_seconds(1.5);
    screenshot second = shot();
    EXPECT_GT(title_pixels(second), 3000);
    EXPECT_GT(changed_pixels(first, second), 10000);
    if (HasFailure()) save_png(second, "/tmp/haysearch_intro.png");

    // Everything captured so far was played before Space was pressed.
    while (captured_frames(pcm) < 2 * rate && game_running(g)) sleep_seconds(0.1);
    const size_t at_space = captured_frames(pcm);
    hold_key("space", 0.5);
    sleep_seconds(2);
    EXPECT_LT(title_pixels(shot()), title_pixels(second) / 4);  // the intro picture is gone
    while (captured_frames(pcm) < at_space + 3 * rate && game_running(g)) sleep_seconds(0.1);

    hold_key("Escape", 1);
    EXPECT_EQ(wait_game(g, 15), 0) << read_file(g.err_file);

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
    size_t theme_start = 0;
    best = -1;
    for (size_t p = switched > rate / 2 ? switched - rate / 2 : 0; p < switched + span; p++) {
        double c = correlation(capture, p + 8192, theme, 8192);
        if (c > best) best = c, theme_start = p;
    }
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
        int status = wait_game(g, start_timeout);
        EXPECT_GT(status, 0) << file << ": a plain non-zero exit, no signal, no hang";
        EXPECT_NE(read_file(g.err_file).find(file), std::string::npos)
            << file << " not named in: " << read_file(g.err_file);
        rename(saved.c_str(), (dir + "/" + file).c_str());
    }
}

TEST_F(haysearch_run, NoDisplayGivesTheModeError)
{
    game_process g = start({"DISPLAY=", "HOME=" + make_silent_home(dir)});
    EXPECT_EQ(wait_game(g, 20), 255);
    std::string all = read_file(g.out_file) + read_file(g.err_file);
    EXPECT_TRUE(std::regex_search(
        all, std::regex("Error setting OpenGL graphics mode:\n[^\n]*\nAllegro GL error : [^\n]*\n")))
        << "got: " << all;
}

}  // namespace
