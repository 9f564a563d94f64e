// The games and their X display. Without one at start-up, each program
// ends as it always has and says why in one line more. Losing it, as when a
// session ends or a remote display drops, every program, while it starts and
// while it runs, ends by itself at once with exit status 1 and one line
// saying so; which thread meets the loss first is a race, so every case runs
// several times, each trial a test of its own (they run in parallel). Nor
// does a standard output or error that nobody reads keep a program from
// ending: the line goes there when it fits at once, and what stdout's buffer
// holds is written whole when it fits, or not at all; where a pipe's room was
// less than it seemed, only as much as fits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "x_windows.h"

namespace {

constexpr double start_timeout = 60;
constexpr int trials = 3;

enum phase {
    loading,       // the window is up, the world and the assets are still being made and loaded
    first_screen,  // the loop runs: the title, the intro orbit or the intro cut-scene
    playing,       // play has begun
};

// Where the program's standard output goes.
enum output {
    to_file,          // a file, line-buffered: the test sees each line as it is printed
    full_pipe,        // a pipe that is never read, by the program's own (full) buffering,
                      // as a paused `game | less`
    full_pipe_lines,  // the same line-buffered, as `stdbuf -oL game | less`: the game
                      // then waits inside printf, holding stdout's lock
    // In a buffer of 64 KiB (`stdbuf -o 65536`) the game holds more than a
    // page, none of it written yet, when the display goes:
    big_buffer_page_free,  // a pipe of two pages, never read, one of them free: poll
                           // says a page fits, all of it would not
    big_buffer_pipe_room,  // an empty pipe of 64 KiB, which takes all of it
    big_buffer_file,       // a file
    big_buffer_part_read,  // a pipe of four pages, filled, whose reader took a page and
                           // part of the next, then stopped: the room left counts the part,
                           // which only the page's own reader can free; a page fits
    // On its first screen the game holds what it printed while loading, less
    // than a page, and prints nothing more:
    stderr_last_page_room,  // stderr into a pipe of two pages holding a whole page and part
                            // of the next: no page slot is free, so poll says nothing fits,
                            // yet the line fits into the last page
    held_last_page_room,    // stdout into such a pipe: what the game holds fits into the
                            // last page
    no_reader,              // stdout into a pipe whose reader has closed it
    stopped_terminal,       // stderr on a terminal stopped as by Ctrl-S
    stderr_socket,          // stderr into a socket, as a journal's
    stderr_full_socket,     // stderr into a socket whose buffer is full: the line cannot go
    held_socket,            // stdout into a socket
};

// What of all that the game holds at the end must arrive on stdout; unread:
// the test closes the reading end first.
enum arrival { nothing, all_held, less_than_held, unread };

// What the test gives the program as its stdout or stderr.
enum medium { a_file, a_pipe, a_terminal, a_socket, a_full_socket };

// How the test sets up each kind of output.
struct output_setup {
    const char* name;
    medium on;
    int fd;                 // as the program's stdout (1) or stderr (2); the other is a file
    int pipe_size;          // of a pipe
    int filled;             // bytes the test puts into the pipe first, in one write: whole
                            // pages, then the rest in a page of its own
    int read_back;          // bytes the test then reads out of it again
    const char* buffering;  // stdbuf's -o mode; null: the program's own
    arrival arrives;
};

// The smallest pipe Linux makes: one page.
constexpr int page = 4096;

const output_setup setups[] = {
    {"", a_file, 1, 0, 0, 0, "L", nothing},
    {"full_pipe", a_pipe, 1, page, 0, 0, nullptr, nothing},
    {"full_pipe_line_buffered", a_pipe, 1, page, 0, 0, "L", nothing},
    {"big_buffer_one_page_free", a_pipe, 1, 2 * page, page, 0, "65536", nothing},
    {"big_buffer_roomy_pipe", a_pipe, 1, 16 * page, 0, 0, "65536", all_held},
    {"big_buffer_file", a_file, 1, 0, 0, 0, "65536", all_held},
    {"big_buffer_part_read", a_pipe, 1, 4 * page, 4 * page, page + 3000, "65536", less_than_held},
    {"stderr_last_page_room", a_pipe, 2, 2 * page, page + 775, 0, "L", nothing},
    {"held_last_page_room", a_pipe, 1, 2 * page, page + 100, 0, nullptr, all_held},
    {"no_reader", a_pipe, 1, 2 * page, 0, 0, nullptr, unread},
    {"stopped_terminal", a_terminal, 2, 0, 0, 0, "L", nothing},
    {"stderr_socket", a_socket, 2, 0, 0, 0, "L", nothing},
    {"stderr_full_socket", a_full_socket, 2, 0, 0, 0, "L", nothing},
    {"held_socket", a_socket, 1, 0, 0, 0, nullptr, all_held},
};

struct loss_case {
    const char* program;
    const char* assets;
    const char* loading_line;  // printed while it loads; null: nothing is
    phase when;
    output out;
    int trial;
};

// "Hit at x y z dist: d" with coordinates inside the walls is about 60 bytes.
constexpr int longest_play_line = 64;

// The bytes waiting in the pipe; -1 when that cannot be told.
int queued_bytes(int read_end)
{
    int queued = 0;
    return ioctl(read_end, FIONREAD, &queued) == 0 ? queued : -1;
}

// All that the pipe holds, read without waiting for more.
std::string read_queued(int read_end)
{
    std::string bytes(std::max(queued_bytes(read_end), 0), '\0');
    size_t got = 0;
    for (ssize_t n; got < bytes.size() && (n = read(read_end, &bytes[got], bytes.size() - got)) > 0;)
        got += size_t(n);
    bytes.resize(got);
    return bytes;
}

// Fills the pipe as the setup says; false when it could not.
bool fill_pipe(const output_setup& s, const int ends[2])
{
    std::string taken(s.read_back, '\0');
    return write(ends[1], std::string(s.filled, 'x').data(), s.filled) == s.filled &&
           read(ends[0], taken.data(), taken.size()) == s.read_back;
}

// Fills the socket from the game's end (ends[1]) until it takes no more;
// the bytes it took.
int fill_socket(const int ends[2])
{
    const std::string chunk(page, 'x');
    int filled = 0;
    for (ssize_t n; (n = send(ends[1], chunk.data(), chunk.size(), MSG_DONTWAIT)) > 0;) filled += int(n);
    return filled;
}

// Waits until the pipe has less room than a line of play needs (by full
// buffering it fills at once, with the game's first 4096-byte flush), then a
// moment more, so that output is pending behind it (the held button shoots on
// every tick). False when it did not fill.
bool wait_for_full_pipe(int read_end)
{
    for (double waited = 0; waited < start_timeout; waited += 0.05) {
        if (queued_bytes(read_end) > page - longest_play_line) {
            sleep_seconds(1);
            return true;
        }
        sleep_seconds(0.05);
    }
    return false;
}

// Waits until the game holds more than a page in its stdout buffer (each
// play tick adds a line), then returns what it holds; "" when it did not.
std::string wait_for_held_page(const game_process& g)
{
    for (double waited = 0; waited < start_timeout; waited += 0.1) {
        std::string held = held_output(g);
        if (held.size() > page) return held;
        sleep_seconds(0.1);
    }
    return "";
}

// Brings the game to the phase; false when it did not get there. With its
// stdout on a pipe (read_end), play is reached when the pipe is full; with a
// big buffer, when more than a page is held, none of it written yet (held:
// what it holds then).
bool reach(const loss_case& c, const std::string& display, game_process& g, int read_end,
           std::string& held)
{
    if (c.when == loading)
        return c.loading_line ? wait_for_output(g, c.loading_line, start_timeout)
                              : wait_for_any_window(display, start_timeout);
    if (!wait_for_frame(display, start_timeout)) return false;
    if (c.when == first_screen) return true;
    // The pointer in the window, where it stands now, gives it the focus.
    // Space stays held until play shows it has begun: keys are read once per
    // tick, and a slow frame can run all its ticks before or after a shorter
    // press.
    const std::string window = wait_for_game_window(display, start_timeout);
    if (window.empty()) return false;
    xdotool(display, {"mousemove", "--window", window, "320", "240"});
    sleep_seconds(0.2);
    xdotool(display, {"keydown", "space"});
    bool begun;
    if (std::string(c.program) == "platform_game") {
        begun = wait_for_output(g, "Generating level", start_timeout);  // the first room of play
    } else {
        // The furball game: a held mouse button shoots on every play tick,
        // and every shot prints its outcome ("No hit!" or "hit with rdist").
        xdotool(display, {"mousedown", "1"});
        const output_setup& s = setups[c.out];
        if (c.out == to_file) {
            begun = wait_for_output(g, "hit", start_timeout);
        } else if (c.out >= big_buffer_page_free) {
            held = wait_for_held_page(g);
            begun = !held.empty() &&
                    (s.on == a_pipe ? queued_bytes(read_end) == s.filled - s.read_back
                                    : read_file(g.out_file).empty());
        } else {
            begun = wait_for_full_pipe(read_end);
        }
    }
    xdotool(display, {"keyup", "space"});
    return begun;
}

const char* const phase_names[] = {"loading", "first_screen", "playing"};

void PrintTo(const loss_case& c, std::ostream* os)
{
    *os << c.program << " " << phase_names[c.when] << " ";
    if (c.out != to_file) *os << setups[c.out].name << " ";
    *os << "trial " << c.trial;
}

struct display_loss : ::testing::TestWithParam<loss_case> {
    xvfb x;
    std::string dir;
    int ends[2] = {-1, -1};  // the reading and the game's end of the pipe, terminal or socket
    void SetUp() override
    {
        x = start_xvfb();
        dir = make_temp_dir("display_loss");
        copy_game_assets(GetParam().assets, dir);
        make_silent_home(dir);
    }
    void TearDown() override
    {
        stop_xvfb(x);
        remove_tree(dir);
        for (int fd : ends)
            if (fd >= 0) close(fd);
    }
};

TEST_P(display_loss, EndsAtOnceWithOneLine)
{
    const loss_case& c = GetParam();
    const output_setup& s = setups[c.out];
    game_output out = {-1, s.buffering, -1};
    int& given = s.fd == 1 ? out.out_fd : out.err_fd;
    if (s.on == a_pipe) {
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        ASSERT_EQ(fcntl(ends[1], F_SETPIPE_SZ, s.pipe_size), s.pipe_size);
        // The game fills stdout's pipe in play; stderr's is filled once the
        // game has written there what it writes while starting.
        if (s.fd == 1) {
            ASSERT_TRUE(fill_pipe(s, ends));
        }
        given = ends[1];
    } else if (s.on == a_terminal) {
        ends[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_TRUE(ends[0] >= 0 && grantpt(ends[0]) == 0 && unlockpt(ends[0]) == 0);
        ends[1] = open(ptsname(ends[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(ends[1], 0);
        given = ends[1];
    } else if (s.on == a_socket || s.on == a_full_socket) {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        given = ends[1];
    }
    game_process g =
        start_game(game_binary(c.program), dir, {"DISPLAY=" + x.display, "HOME=" + dir}, out);
    std::string held;
    ASSERT_TRUE(reach(c, x.display, g, ends[0], held)) << read_file(g.err_file);
    ASSERT_TRUE(game_running(g));
    int queued = s.filled - s.read_back;  // the test's own bytes in the pipe or socket
    if (c.when == first_screen && s.on != a_file) {
        if (s.fd == 1) {
            held = held_output(g);
            ASSERT_FALSE(held.empty());
            if (s.on == a_pipe) {
                ASSERT_LE(held.size(), size_t(s.pipe_size - s.filled + s.read_back));
            }
        } else {
            read_queued(ends[0]);  // ALSA's complaints while the game started
            if (s.on == a_pipe) {
                ASSERT_TRUE(fill_pipe(s, ends));
            }
            if (s.on == a_full_socket) queued = fill_socket(ends);
        }
        ASSERT_EQ(queued_bytes(ends[0]), queued);
        if (s.on == a_terminal) {
            ASSERT_EQ(tcflow(ends[1], TCOOFF), 0);
        }
        if (s.arrives == unread) {
            close(ends[0]);
            ends[0] = -1;
        }
    }
    std::string display = x.display;
    kill_xvfb(x);
    auto killed = std::chrono::steady_clock::now();
    // A loaded machine may take its time; a game that waits on its output
    // for ever is told apart.
    int status = wait_game_end(g);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    EXPECT_EQ(status, 1) << "-2001: it waits for ever; -2000: still running after " << end_bound
                         << " s; -1000 - n: ended by signal n";
    const std::string line = lost_display_line(c.program, display);
    // What the game wrote after the test set up its pipe, terminal or socket.
    auto arrived_on = [&](int fd) {
        return s.fd == fd && s.on != a_file ? read_queued(ends[0]).substr(queued)
                                            : read_file(fd == 1 ? g.out_file : g.err_file);
    };
    std::vector<std::string> lines;
    if (s.on != a_terminal && s.on != a_full_socket) lines.push_back(line);
    EXPECT_EQ(own_lines(arrived_on(2)), lines);
    if (!held.empty() && s.arrives != unread) {
        // What it held then is the start of what it held at the end.
        std::string arrived = arrived_on(1);
        if (s.arrives == all_held)
            EXPECT_TRUE(arrived.compare(0, held.size(), held) == 0)
                << arrived.size() << " bytes arrived, " << held.size() << " were held";
        else if (s.arrives == nothing)
            EXPECT_TRUE(arrived.empty()) << arrived.size() << " bytes of a flush that would wait";
        else
            EXPECT_TRUE(arrived.size() < held.size() && held.compare(0, arrived.size(), arrived) == 0)
                << arrived.size() << " bytes arrived, " << held.size() << " were held";
    }
    printf("ended %.3f s after the X server was killed\n", seconds);
}

std::vector<loss_case> all_cases()
{
    struct program_phases {
        const char* program;
        const char* assets;
        const char* loading_line;
        std::vector<phase> phases;
    };
    // The search game has no console line that shows play has begun.
    const program_phases programs[] = {
        {"furball_game", "furball", "Creating cloud from", {loading, first_screen, playing}},
        {"furball_game_lowdetail", "furball", "Creating cloud from", {loading, first_screen, playing}},
        {"haysearch_game", "haysearch", nullptr, {loading, first_screen}},
        {"platform_game", "platformer", nullptr, {loading, first_screen, playing}},
    };
    std::vector<loss_case> cases;
    auto add = [&cases](const program_phases& p, phase when, output out) {
        for (int trial = 1; trial <= trials; trial++)
            cases.push_back({p.program, p.assets, p.loading_line, when, out, trial});
    };
    for (const program_phases& p : programs)
        for (phase when : p.phases) add(p, when, to_file);
    // Play of the low-detail furball game prints a line on every tick, enough
    // to fill a pipe or a page of a buffer.
    for (output out : {full_pipe, full_pipe_lines, big_buffer_page_free, big_buffer_pipe_room,
                       big_buffer_file, big_buffer_part_read})
        add(programs[1], playing, out);
    for (output out : {stderr_last_page_room, held_last_page_room, no_reader, stopped_terminal,
                       stderr_socket, stderr_full_socket, held_socket})
        add(programs[1], first_screen, out);
    return cases;
}

std::string case_name(const ::testing::TestParamInfo<loss_case>& info)
{
    const loss_case& c = info.param;
    std::string name = std::string(c.program) + "_" + phase_names[c.when] + "_";
    if (c.out != to_file) name += std::string(setups[c.out].name) + "_";
    return name + std::to_string(c.trial);
}

INSTANTIATE_TEST_SUITE_P(programs, display_loss, ::testing::ValuesIn(all_cases()), case_name);

// How a program ends when Allegro cannot start: its exit status and what
// it prints, apart from the line naming the cause (first on stderr).
struct start_failure {
    const char* program;
    int status;
    const char* out;        // pattern of all of stdout
    const char* err_after;  // pattern of stderr after the cause line
};

void PrintTo(const start_failure& f, std::ostream* os)
{
    *os << f.program;
}

struct no_display : ::testing::TestWithParam<start_failure> {};

TEST_P(no_display, EndsAsBeforeAndNamesTheCause)
{
    const start_failure& f = GetParam();
    std::string dir = make_temp_dir("no_display");
    std::string unreachable = unused_display();
    const std::pair<std::string, std::string> displays[] = {
        {"DISPLAY=", ": cannot open an X display: DISPLAY is not set\n"},
        {"DISPLAY=" + unreachable, ": cannot open the X display \"" + unreachable + "\"\n"},
    };
    for (const auto& [env, cause] : displays) {
        std::string cause_line = f.program + cause;
        game_process g = start_game(game_binary(f.program), dir, {env, "HOME=" + dir});
        EXPECT_EQ(wait_game_end(g), f.status) << env;
        std::string out = read_file(g.out_file), err = read_file(g.err_file);
        EXPECT_TRUE(std::regex_match(out, std::regex(f.out))) << env << " printed: " << out;
        EXPECT_EQ(err.substr(0, cause_line.size()), cause_line) << env << " gave: " << err;
        EXPECT_TRUE(std::regex_match(err.substr(std::min(err.size(), cause_line.size())),
                                     std::regex(f.err_after)))
            << env << " gave: " << err;
    }
    remove_tree(dir);
}

// The 3D games report it as the failure of the graphics mode, the platform
// game as Allegro failing to start (Allegro's error text is empty then).
const char* const mode_message = "Error setting OpenGL graphics mode:\n[^\n]*\nAllegro GL error : [^\n]*\n";
INSTANTIATE_TEST_SUITE_P(
    programs, no_display,
    ::testing::Values(start_failure{"furball_game", 255, mode_message, ""},
                      start_failure{"furball_game_lowdetail", 255, mode_message, ""},
                      start_failure{"haysearch_game", 255, mode_message, ""},
                      start_failure{"platform_game", 1, "", "platform_game: cannot start Allegro: [^\n]*\n"}),
    [](const auto& info) { return std::string(info.param.program); });

}  // namespace
