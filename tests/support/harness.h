// Test helpers: a private Xvfb per test, the real game programs started in
// their asset directories, real input through xdotool, screenshots and the
// sound a program really plays (ALSA's default device routed to a file).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// A private X server on a free display number; DISPLAY is set for this
// process while it lives (GL contexts of rendering tests open on it).
struct xvfb {
    pid_t pid = -1;
    std::string display;  // ":N"
};
xvfb start_xvfb();
// Ends the server with SIGTERM, or with SIGKILL when it is still there 5 s
// later, and reaps it.
void stop_xvfb(xvfb& x);
// Ends the server at once with SIGKILL, as a crashed or cut-off one would
// (DISPLAY stays set: clients still name it).
void kill_xvfb(xvfb& x);
// A display name on which no X server listens.
std::string unused_display();

// A fresh temporary directory (removed by remove_tree).
std::string make_temp_dir(const std::string& tag);
void remove_tree(const std::string& dir);
// Copies every file of a game's generated asset directory ("furball",
// "haysearch", "platformer") into dir.
void copy_game_assets(const std::string& game_assets, const std::string& dir);
std::string game_asset_dir(const std::string& game_assets);  // the generated directory itself
std::string game_binary(const std::string& program);          // build/bin/<program>

// A HOME whose .asoundrc sends ALSA's default device to pcm_file (raw
// 44100 Hz stereo S16_LE as Allegro's ALSA driver mixes it).
std::string make_capture_home(const std::string& dir, const std::string& pcm_file);
// A HOME whose .asoundrc makes ALSA's default a silent null device.
std::string make_silent_home(const std::string& dir);

struct game_process {
    pid_t pid = -1;
    std::string out_file, err_file;  // captured stdout and stderr ("" when given one)
};
// Where a game's standard output and error go and how the game buffers its
// output.
struct game_output {
    int out_fd = -1;              // -1: into the file out_file
    const char* buffering = "L";  // stdbuf's -o mode: "L", each line written as printed, or
                                  // a buffer size; null: the program's own (full, off a terminal)
    int err_fd = -1;              // -1: into the file err_file
};
// Starts program in cwd with extra environment entries ("NAME=value"; DISPLAY
// and HOME included by the caller when wanted; an entry "NAME=" unsets it).
// The window trial: with HOLD_WINDOWS set in the tests' environment, every
// move or resize of a window the program asks for takes effect later, as
// under a slow window manager, or, with game_waits, as on a loaded machine
// (tests/support/preload/held_windows.cpp), e.g.
//   HOLD_WINDOWS="moves=1.5 resizes=1" ctest -L e2e
game_process start_game(const std::string& program, const std::string& cwd,
                        const std::vector<std::string>& env, const game_output& out = {},
                        bool hang_up_ignored = false);
// Waits for the process to end; returns its exit status, or -1000 - signal,
// or -2000 when it did not end in time (it is then killed), or -3000 when it
// is no child left to wait for (already reaped).
int wait_game(game_process& g, double timeout_seconds);
// Waits for a process that is to end by itself now (told to, or its display
// lost) for as long as it can still be on its way there: a loaded machine may
// hold a game for many seconds. Returns as wait_game, but kills it only when
// it cannot be:
//   -2001: it waits for ever, as one blocked on a full pipe or socket or a
//   stopped terminal: over waiting_span s it used under 1% of a processor
//   and none of its threads wanted one at nine looks in ten (a thread that
//   does is starved by the machine, not waiting; a timer's wakes at some);
//   -2000: it is still running after bound_seconds, as one that never acts
//   on a signal and works on.
// A line then says what its threads were doing. end_bound leaves a test
// whose start-up took a minute on a loaded machine within ctest's 120 s.
constexpr double waiting_span = 10;
constexpr double end_bound = 45;
int wait_game_end(game_process& g, double bound_seconds = end_bound);
// True while the process has not ended; it is not reaped, so a later
// wait_game still gets its status.
bool game_running(const game_process& g);
// What the program has printed but still holds in its stdout buffer, read
// from its memory ("" when that cannot be read).
std::string held_output(const game_process& g);
std::string read_file(const std::string& path);
// Waits until the captured stdout contains text; false on timeout.
bool wait_for_output(const game_process& g, const std::string& text, double timeout_seconds);

// xdotool with the given arguments on the display; returns its exit status.
int xdotool(const std::string& display, const std::vector<std::string>& args);
// Waits for a visible window whose name matches; returns its id or "".
std::string wait_for_window(const std::string& display, const std::string& name,
                            double timeout_seconds);
// Waits until any window is visible, named or not (the full-screen mode's
// is not); false on timeout.
bool wait_for_any_window(const std::string& display, double timeout_seconds);

struct screenshot {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;  // row-major, 3 bytes a pixel
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
};
// The whole root window (xwd piped through ImageMagick into a PPM).
screenshot take_screenshot(const std::string& display);
// An area of the root screenshot (black where it lies off the screen).
screenshot crop(const screenshot& s, int x, int y, int w, int h);
void save_png(const screenshot& s, const std::string& path);  // for looking at failures

// A drawn frame shows colour (every game's first screen does); the bare Xvfb
// root and a window not drawn yet are black and white.
bool frame_drawn(const std::string& display);
bool wait_for_frame(const std::string& display, double timeout_seconds);

// The one line a program writes on stderr when it loses its X display.
std::string lost_display_line(const std::string& program, const std::string& display);

// The lines a program wrote to stderr, without ALSA's own complaints about
// the missing sound card (libasound prints them when Allegro probes it).
std::vector<std::string> own_lines(const std::string& err);

// Raw captured PCM, 16-bit signed little-endian stereo.
std::vector<int16_t> read_pcm(const std::string& path);
// Root mean square of the samples with indices in [begin, end); a stereo
// frame is two samples.
double pcm_rms(const std::vector<int16_t>& pcm, size_t begin, size_t end);

void sleep_seconds(double s);
double now_seconds();  // a steady clock, in seconds
