// A broken pipe. When the X server dies while the game's main thread writes
// to it, that write is the first to meet the loss and gets SIGPIPE; the game
// must still end as a lost display ends it, with exit status 1 and its line.
// The trial's library (tests/support/preload/held_x_write.cpp) holds such a
// write until the server is gone, and every other thread's X input and
// output meanwhile, so the main thread meets the loss first every time: on
// the drawing connection, and on the Esc layer's own in the furball games.
// (The platform game's main thread does not write to X: its display thread
// draws.) Any other broken pipe, as stdout's reader gone while the display is
// there, kills the game by the signal as before, as a shell pipeline expects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

constexpr double start_timeout = 60;

struct write_case {
    const char* program;
    const char* assets;
    const char* connection;  // "drawing", or "keymap": the Esc layer's query
};

void PrintTo(const write_case& c, std::ostream* os)
{
    *os << c.program << " " << c.connection;
}

struct held_write : ::testing::TestWithParam<write_case> {
    xvfb x;
    std::string dir;
    void SetUp() override
    {
        x = start_xvfb();
        dir = make_temp_dir("held_write");
        copy_game_assets(GetParam().assets, dir);
        make_silent_home(dir);
    }
    void TearDown() override
    {
        stop_xvfb(x);
        remove_tree(dir);
    }
};

bool wait_for_file(const std::string& path, double timeout_seconds)
{
    for (double end = now_seconds() + timeout_seconds; now_seconds() < end; sleep_seconds(0.01))
        if (access(path.c_str(), F_OK) == 0) return true;
    return false;
}

TEST_P(held_write, EndsAsALostDisplay)
{
    const write_case& c = GetParam();
    // By the program's own full buffering, what it printed while loading is
    // still held, to be written as a lost display writes it.
    game_process g = start_game(game_binary(c.program), dir,
                                {"DISPLAY=" + x.display, "HOME=" + dir,
                                 std::string("LD_PRELOAD=") + HELD_X_WRITE_LIBRARY,
                                 "HOLD_X_WRITE=" + std::string(c.connection) + " " + dir},
                                {-1, nullptr, -1});
    ASSERT_TRUE(wait_for_frame(x.display, start_timeout)) << read_file(g.err_file);
    close(open((dir + "/hold").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(wait_for_file(dir + "/held", start_timeout)) << "no such write was held";
    const std::string written = read_file(g.out_file), held = held_output(g);
    const std::string display = x.display;
    kill_xvfb(x);
    const double killed = now_seconds();
    EXPECT_EQ(wait_game_end(g), 1) << "-1013: died of SIGPIPE; -2000, -2001: did not end";
    const double seconds = now_seconds() - killed;
    EXPECT_EQ(own_lines(read_file(g.err_file)), std::vector<std::string>{lost_display_line(c.program, display)});
    const std::string out = read_file(g.out_file);
    EXPECT_EQ(out.compare(written.size(), held.size(), held), 0)
        << out.size() - written.size() << " bytes arrived, " << held.size() << " were held";
    printf("ended %.3f s after the X server was killed\n", seconds);
}

INSTANTIATE_TEST_SUITE_P(programs, held_write,
                         ::testing::Values(write_case{"furball_game", "furball", "drawing"},
                                           write_case{"furball_game", "furball", "keymap"},
                                           write_case{"furball_game_lowdetail", "furball", "drawing"},
                                           write_case{"furball_game_lowdetail", "furball", "keymap"},
                                           write_case{"haysearch_game", "haysearch", "drawing"}),
                         [](const auto& info) {
                             return std::string(info.param.program) + "_" + info.param.connection;
                         });

// `furball_game | true`: stdout's reader is gone before the first line, the
// display stays.
TEST(broken_pipe, StdoutReaderGoneKillsByTheSignal)
{
    for (const char* program : {"furball_game", "furball_game_lowdetail"}) {
        SCOPED_TRACE(program);
        xvfb x = start_xvfb();
        const std::string dir = make_temp_dir("broken_pipe");
        copy_game_assets("furball", dir);
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        close(ends[0]);
        game_process g = start_game(game_binary(program), dir,
                                    {"DISPLAY=" + x.display, "HOME=" + make_silent_home(dir)},
                                    {ends[1], "L", -1});
        close(ends[1]);
        EXPECT_EQ(wait_game_end(g), -1000 - SIGPIPE);
        EXPECT_EQ(own_lines(read_file(g.err_file)), std::vector<std::string>{});
        stop_xvfb(x);
        remove_tree(dir);
    }
}

}  // namespace
