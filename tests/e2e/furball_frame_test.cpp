// Both furball programs as a player starts them: from a copy of their asset
// directory in a private X server, quit with a real Esc key press.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "furball_sandbox.h"
#include "harness.h"
#include "music_match.h"
#include "x_windows.h"

namespace {

// Generation, loading and the first frame under software GL.
constexpr double start_timeout = 45;

std::vector<std::string> loading_lines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Loading ", 0) == 0) lines.push_back(line);
    return lines;
}

std::vector<std::string> expected_loading_lines()
{
    std::vector<std::string> lines;
    for (int n = 1; n <= 8; n++) {
        lines.push_back("Loading fur" + std::to_string(n) + ".wav");
        lines.push_back("Loading die" + std::to_string(n) + ".wav");
    }
    return lines;
}

int count_in(const screenshot& win, int x0, int y0, int x1, int y1, int r, int g, int b)
{
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) n += near(win.at(x, y), r, g, b);
    return n;
}

// What only the title picture shows: its purple name band with the gold
// name in it and the red prompt band with light letters.
void expect_title_bands(const screenshot& win)
{
    const int purple[3] = {70, 30, 110}, red[3] = {150, 40, 30};
    for (auto [px, py] : {std::pair{256, 46}, {100, 150}, {400, 160}})
        EXPECT_TRUE(near(picture_point(win, px, py), purple[0], purple[1], purple[2]))
            << "name band at picture " << px << "," << py;
    for (auto [px, py] : {std::pair{20, 416}, {490, 464}, {256, 418}})
        EXPECT_TRUE(near(picture_point(win, px, py), red[0], red[1], red[2]))
            << "prompt band at picture " << px << "," << py;
    // "FURBALL" in gold across the band: many gold pixels, on both halves.
    EXPECT_GT(count_in(win, 110, 52, 320, 105, 255, 200, 40), 1500);
    EXPECT_GT(count_in(win, 320, 52, 530, 105, 255, 200, 40), 1500);
    // "PRESS SPACE" in light letters inside the red band.
    EXPECT_GT(count_in(win, 100, 395, 540, 428, 255, 250, 230), 1500);
}

// The share of the box's pixels that have its most common colour.
double commonest_share(const screenshot& win, int x0, int y0, int x1, int y1)
{
    std::map<uint32_t, int> counts;
    int most = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const uint8_t* p = win.at(x, y);
            most = std::max(most, ++counts[uint32_t(p[0]) << 16 | p[1] << 8 | p[2]]);
        }
    return double(most) / ((x1 - x0) * (y1 - y0));
}

// The world seen through the picture's clear middle (between the bands, picture
// rows 176 to 408): sky, grass and point clouds in many colours, even a ball up
// close, which shows as a few large squares of its shades. An opaque middle is
// one flat colour: the picture's own, or black where it is drawn unblended.
bool world_in_middle(const screenshot& win)
{
    return commonest_share(win, 0, 172, 640, 377) < 0.9;
}

struct furball_run : furball_sandbox {
    // Waits for the window and its first frame with the title picture; the
    // window's screenshot.
    screenshot title_screen(game_process& g, std::string& window)
    {
        screenshot win;
        window = wait_for_window(x.display, "furball", start_timeout);
        EXPECT_NE(window, "") << read_file(g.err_file);
        EXPECT_TRUE(wait_for_output(g, "Loading die8.wav", start_timeout));
        if (window.empty()) return win;
        EXPECT_TRUE(wait_for_shot(x.display, window, furball_title_shown, 30, win));
        sleep_seconds(0.3);  // past the first query of the loop
        return win;
    }
};

// What each program prints about its world: the ball models' sizes, the
// grass map (halved in the low-detail program) and the buffer uploads.
struct program {
    const char* name;
    int ultimate_points, casual_points;
    int map_divisor, blades;
    bool uploads;
};

int bmp_dimension(const std::string& file, int offset)
{
    std::string head = read_file(file).substr(0, 26);
    return int(uint8_t(head[offset]) | uint8_t(head[offset + 1]) << 8 | uint8_t(head[offset + 2]) << 16 |
               uint8_t(head[offset + 3]) << 24);
}

void expect_world_lines(const program& p, const std::string& out, const std::string& dir)
{
    EXPECT_NE(out.find("Created furball of " + std::to_string(p.ultimate_points) +
                       " points!\nCreated furball of " + std::to_string(p.casual_points) + " points!\n"),
              std::string::npos);
    int w = bmp_dimension(dir + "/grassmap.bmp", 18) / p.map_divisor;
    int h = bmp_dimension(dir + "/grassmap.bmp", 22) / p.map_divisor;
    EXPECT_NE(out.find("Dimensions are: " + std::to_string(w) + " x " + std::to_string(h) + " x " +
                       std::to_string(p.blades) + "\n"),
              std::string::npos);
    EXPECT_NE(out.find("Generated " + std::to_string(w * h * p.blades * 2) + " lines!\n"),
              std::string::npos);
    for (const char* upload : {"Vboizing buffer with ", "Removing arrays...\n", "Done!\n"})
        EXPECT_EQ(out.find(upload) != std::string::npos, p.uploads) << upload;
}

void PrintTo(const program& p, std::ostream* os)
{
    *os << p.name;
}

struct both_programs : furball_run, ::testing::WithParamInterface<program> {};

TEST_P(both_programs, LoadsShowsTitleAndQuitsOnEsc)
{
    game_process g = start(GetParam().name);
    std::string window;
    screenshot win = title_screen(g, window);
    ASSERT_FALSE(HasFailure());
    expect_title_bands(win);
    // A ball hopping through the eye can fill the middle for a moment: watched
    // until it has moved on.
    EXPECT_TRUE(wait_for_shot(x.display, window, world_in_middle, 10, win)) << "the middle is see-through";
    if (HasFailure()) save_png(win, std::string("/tmp/") + GetParam().name + "_title.png");

    // The pointer in the window gives it the focus.
    xdotool(x.display, {"mousemove", "--window", window, "320", "240"});
    sleep_seconds(0.3);
    xdotool(x.display, {"key", "Escape"});
    EXPECT_EQ(wait_game_end(g), 0);
    std::string out = read_file(g.out_file);
    EXPECT_EQ(loading_lines(out), expected_loading_lines());
    expect_world_lines(GetParam(), out, dir);
}

INSTANTIATE_TEST_SUITE_P(furball, both_programs,
                         ::testing::Values(program{"furball_game", 4096, 2048, 1, 4, true},
                                           program{"furball_game_lowdetail", 1024, 512, 2, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(furball_run, EscActsWithoutFocus)
{
    game_process g = start("furball_game");
    std::string window;
    title_screen(g, window);
    ASSERT_FALSE(HasFailure());
    // A corner of the screen outside the window, where it stands now: the root
    // has the focus.
    window_place p;
    ASSERT_TRUE(shown_place(x.display, window, p));
    xdotool(x.display, {"mousemove", p.x > 0 ? "0" : "1023", p.y > 0 ? "0" : "767"});
    sleep_seconds(0.3);
    xdotool(x.display, {"key", "Escape"});
    EXPECT_EQ(wait_game_end(g), 0);
}

TEST_F(furball_run, PlaysItsMusicOverTheTitle)
{
    std::string pcm_file = dir + "/out.raw";
    std::string capture_home = make_capture_home(make_temp_dir("furball_capture"), pcm_file);
    game_process g = start_game(game_binary("furball_game"), dir,
                                {"DISPLAY=" + x.display, "HOME=" + capture_home});
    std::string window;
    title_screen(g, window);
    // Two and a half seconds more of what it plays over the title, however
    // fast the machine lets it play.
    EXPECT_TRUE(wait_for_capture(pcm_file, captured_frames(pcm_file) + 5 * rate / 2, g, 60));
    xdotool(x.display, {"key", "Escape"});
    EXPECT_EQ(wait_game_end(g), 0);
    std::vector<int16_t> pcm = read_pcm(pcm_file);
    const size_t second = 2 * 44100;
    ASSERT_GT(pcm.size(), 2 * second) << "less than two seconds of sound";
    // The last two seconds before the quit: the theme, clearly audible.
    EXPECT_GT(pcm_rms(pcm, pcm.size() - 2 * second, pcm.size() - second), 300.0);
    EXPECT_GT(pcm_rms(pcm, pcm.size() - second, pcm.size()), 300.0);
    remove_tree(capture_home);
}

TEST_F(furball_run, EscDuringStartUpEndsAfterTheFirstFrame)
{
    game_process g = start("furball_game");
    ASSERT_NE(wait_for_window(x.display, "furball", start_timeout), "");
    xdotool(x.display, {"key", "Escape"});  // while the world is still being made
    EXPECT_EQ(wait_game_end(g), 0);
    EXPECT_EQ(loading_lines(read_file(g.out_file)), expected_loading_lines());
}

TEST_F(furball_run, MissingAssetIsNamedAndEndsInOrder)
{
    for (const char* file : {"nums.tga", "theme.wav", "die8.wav"}) {
        std::string saved = dir + "/" + file + ".away";
        ASSERT_EQ(rename((dir + "/" + file).c_str(), saved.c_str()), 0);
        game_process g = start("furball_game");
        int status = wait_game_end(g);
        EXPECT_GT(status, 0) << file << ": a plain non-zero exit, no signal, no hang";
        EXPECT_NE(read_file(g.err_file).find(file), std::string::npos)
            << file << " not named in: " << read_file(g.err_file);
        rename(saved.c_str(), (dir + "/" + file).c_str());
    }
}

}  // namespace
