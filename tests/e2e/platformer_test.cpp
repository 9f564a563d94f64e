// The platform game's program as a player meets it: it starts on the intro
// picture with the skip hint and the intro music, ends on Esc, copes without
// its optional font and award picture, and refuses broken assets by name.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "harness.h"
#include "music_match.h"
#include "x_windows.h"

namespace {

const double start_timeout = 30;

struct rgb_picture {
    int w = 0, h = 0;
    std::vector<int> px;  // makecol32 values, row-major
};

void start_allegro_once()
{
    static bool started = false;
    if (started) return;
    started = true;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    set_color_depth(32);
}

int screen_colour(const screenshot& s, int x, int y)
{
    const uint8_t* p = s.at(x, y);
    return makecol32(p[0], p[1], p[2]);
}

// What the intro frame shows on the playfield: the intro picture stretched
// to 400 by 400 with the ground strip over its lowest 40 rows.
BITMAP* expected_playfield(const std::string& assets)
{
    start_allegro_once();
    BITMAP* intro = load_bmp((assets + "/intro.bmp").c_str(), nullptr);
    BITMAP* ground = load_bmp((assets + "/ground.bmp").c_str(), nullptr);
    BITMAP* field = create_bitmap(400, 400);
    stretch_blit(intro, field, 0, 0, intro->w, intro->h, 0, 0, 400, 400);
    stretch_blit(ground, field, 0, 0, ground->w, ground->h, 0, 360, 400, 40);
    destroy_bitmap(intro);
    destroy_bitmap(ground);
    return field;
}

double playfield_match(const screenshot& s, BITMAP* field)
{
    int same = 0;
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 400; x++) same += screen_colour(s, 120 + x, 40 + y) == getpixel(field, x, y);
    return same / 160000.0;
}

// The skip hint as the given font draws it, compared pixel by pixel with the
// strip below the playfield: how many pixels differ in being hint grey.
int hint_differences(const screenshot& s, FONT* f)
{
    BITMAP* b = create_bitmap(640, 480);
    clear_to_color(b, 0);
    const int grey = makecol(200, 200, 200);
    textprintf_centre_ex(b, f, 320, 460, grey, -1, "PRESS [SPACE] TO SKIP");
    int differences = 0, hint = 0;
    for (int y = 440; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            bool want = getpixel(b, x, y) == grey;
            hint += want;
            differences += want != (screen_colour(s, x, y) == grey);
        }
    destroy_bitmap(b);
    return hint > 50 ? differences : -1;
}

struct platform_run {
    xvfb x;
    std::string dir, pcm;
    game_process game;
    std::string window;  // the drawing area's own window
};

// Starts the game in a fresh copy of its assets, after change has altered
// them; with capture set its sound goes to a file.
platform_run start_run(const std::string& tag, bool capture,
                       void (*change)(const std::string& dir) = nullptr)
{
    platform_run r;
    r.x = start_xvfb();
    r.dir = make_temp_dir(tag);
    copy_game_assets("platformer", r.dir);
    if (change) change(r.dir);
    r.pcm = r.dir + "/played.raw";
    std::string home = capture ? make_capture_home(r.dir, r.pcm) : make_silent_home(r.dir);
    r.game = start_game(game_binary("platform_game"), r.dir, {"DISPLAY=" + r.x.display, "HOME=" + home});
    return r;
}

// Waits for the game's drawing area (the full-screen mode shows a 640 by 480
// window centred in a screen-sized one, but reaches its size and place in
// separate steps) and for the intro frame on it, wherever the area stands
// at each look; the last screenshot is left in shot.
bool wait_for_intro(platform_run& r, BITMAP* field, screenshot& shot)
{
    r.window = wait_for_game_window(r.x.display, start_timeout);
    return !r.window.empty() &&
           wait_for_shot(r.x.display, r.window, [field](const screenshot& s) { return playfield_match(s, field) > 0.85; },
                         start_timeout, shot);
}

// Esc is read as a held key once per pass of the main loop: hold it until
// the game ends, as a pass can take longer than a short press on a busy
// machine.
int press_esc_and_wait(platform_run& r)
{
    // Without a window manager the keyboard focus follows the pointer.
    xdotool(r.x.display, {"mousemove", "--window", r.window, "320", "240"});
    xdotool(r.x.display, {"keydown", "Escape"});
    int status = wait_game_end(r.game);
    xdotool(r.x.display, {"keyup", "Escape"});
    return status;
}

}  // namespace

// Each test runs the game once or more; whatever a test leaves running is
// ended here, and a failed test keeps its directory and last screenshot.
struct platformer_frame : ::testing::Test {
    std::deque<platform_run> runs;  // references stay valid as runs are added
    screenshot shot;

    platform_run& run(const std::string& tag, bool capture, void (*change)(const std::string&) = nullptr)
    {
        runs.push_back(start_run(tag, capture, change));
        return runs.back();
    }

    void TearDown() override
    {
        for (platform_run& r : runs) {
            if (HasFailure() && shot.w) save_png(shot, r.dir + "/last.png");
            if (game_running(r.game)) wait_game(r.game, 0);
            stop_xvfb(r.x);
            if (!HasFailure()) remove_tree(r.dir);
        }
    }
};

TEST_F(platformer_frame, starts_on_the_intro_with_its_hint_and_music_and_ends_on_esc)
{
    BITMAP* field = expected_playfield(game_asset_dir("platformer"));
    FONT* game_font = load_bitmap_font((game_asset_dir("platformer") + "/font.bmp").c_str(), nullptr, nullptr);
    ASSERT_NE(game_font, nullptr);
    platform_run& r = run("platformer_frame", true);
    ASSERT_TRUE(wait_for_intro(r, field, shot)) << read_file(r.game.err_file);
    EXPECT_EQ(hint_differences(shot, game_font), 0) << "the hint in the font of font.bmp";
    EXPECT_NE(hint_differences(shot, font), 0) << "not in Allegro's built-in font";

    // The intro music: two seconds of it, clearly above silence. Two and a
    // half seconds more of it, however fast the machine lets the game play.
    EXPECT_TRUE(wait_for_capture(r.pcm, captured_frames(r.pcm) + 5 * rate / 2, r.game, 60));
    std::vector<int16_t> sound = read_pcm(r.pcm);
    const size_t second = 2 * 44100;
    ASSERT_GT(sound.size(), 2 * second) << "the game writes its mixed sound";
    EXPECT_GT(pcm_rms(sound, sound.size() - 2 * second, sound.size()), 300.0);
    // And it is "intro.mp3" from its beginning, played on as it is.
    std::vector<float> capture = mono_of(sound);
    size_t first_sound = 0;
    while (first_sound < capture.size() && capture[first_sound] == 0) first_sound++;
    std::vector<float> intro = decoded_mono(r.dir + "/intro.mp3", capture.size() + rate);
    double best;
    size_t intro_at = find_start(capture, first_sound > rate / 8 ? first_sound - rate / 8 : 0,
                                 first_sound + span, intro, best);
    EXPECT_GT(best, 0.9) << "the intro music is not what plays first";
    int glitches = 0;
    EXPECT_EQ(follow(capture, intro_at + 8192, capture.size(), intro, 8192, glitches), capture.size());

    EXPECT_EQ(press_esc_and_wait(r), 0) << read_file(r.game.err_file);
    EXPECT_EQ(read_file(r.game.out_file), "tile: 16 16");
    destroy_font(game_font);
    destroy_bitmap(field);
}

TEST_F(platformer_frame, without_font_bmp_the_built_in_font_writes_the_hint)
{
    BITMAP* field = expected_playfield(game_asset_dir("platformer"));
    platform_run& r =
        run("platformer_nofont", false, [](const std::string& dir) { remove((dir + "/font.bmp").c_str()); });
    ASSERT_TRUE(wait_for_intro(r, field, shot)) << read_file(r.game.err_file);
    EXPECT_EQ(hint_differences(shot, font), 0);
    EXPECT_EQ(press_esc_and_wait(r), 0) << read_file(r.game.err_file);
    destroy_bitmap(field);
}

TEST_F(platformer_frame, without_peanut_bmp_the_game_still_starts)
{
    BITMAP* field = expected_playfield(game_asset_dir("platformer"));
    platform_run& r = run("platformer_nopeanut", false,
                          [](const std::string& dir) { remove((dir + "/peanut.bmp").c_str()); });
    ASSERT_TRUE(wait_for_intro(r, field, shot)) << read_file(r.game.err_file);
    EXPECT_EQ(press_esc_and_wait(r), 0) << read_file(r.game.err_file);
    EXPECT_EQ(read_file(r.game.out_file), "tile: 16 16");
    destroy_bitmap(field);
}

// A 48 by 45 icon sheet: its rows are not the 16 pixels of the tiles.
void write_short_icons(const std::string& dir)
{
    start_allegro_once();
    BITMAP* b = create_bitmap(48, 45);
    clear_to_color(b, makecol(255, 0, 255));
    save_bmp((dir + "/icons.bmp").c_str(), b, nullptr);
    destroy_bitmap(b);
}

TEST_F(platformer_frame, broken_assets_end_the_start_with_a_message_naming_them)
{
    struct {
        const char* tag;
        void (*change)(const std::string& dir);
        const char* named;
    } cases[] = {
        {"platformer_icons", write_short_icons, "icons.bmp is 48x45 pixels"},
        {"platformer_nobg", [](const std::string& d) { remove((d + "/bg.bmp").c_str()); }, "bg.bmp"},
        {"platformer_nodoor", [](const std::string& d) { remove((d + "/door.wav").c_str()); }, "door.wav"},
        {"platformer_nomusic", [](const std::string& d) { remove((d + "/cutscene.mp3").c_str()); },
         "cutscene.mp3"},
    };
    for (const auto& c : cases) {
        platform_run& r = run(c.tag, false, c.change);
        int status = wait_game_end(r.game);
        std::string err = read_file(r.game.err_file);
        EXPECT_NE(status, 0) << c.tag;
        EXPECT_GT(status, -1000) << c.tag << ": ended by a signal or hung";
        EXPECT_NE(err.find(c.named), std::string::npos) << c.tag << ": " << err;
        EXPECT_EQ(read_file(r.game.out_file).find("tile:"), std::string::npos) << c.tag;
    }
}
