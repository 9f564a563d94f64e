// Ctrl-C, kill and hang-up end every program, whenever they come: in its
// start-up and in its loop, it dies of the signal it was sent, as a shell
// expects, and never aborts, crashes or hangs. In the loop it ends as Esc
// ends it, the library shut down, so what it has printed and still holds in
// its output buffer is written. Whether the signal meets the library in the
// middle of its work is a race, so every case runs several trials, each a
// test of its own (they run in parallel). A second signal while it ends ends
// it at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

constexpr double start_timeout = 60;
// Only a hang takes this long; the time each trial took is printed.
constexpr double end_timeout = 5;
constexpr int trials = 3;

enum phase {
    starting,  // the window is up, the world and the assets are still being made and loaded
    running,   // the loop runs: the title, the intro orbit or the intro cut-scene
    twice,     // the loop runs and SIGINT and SIGTERM come together: one is noted and the
               // other, the second, ends it at once, before it has written what it holds
};

const char* const phase_names[] = {"starting", "running", "twice"};

struct program_start {
    const char* program;
    const char* assets;
    // Printed first and last while it starts; null: it prints nothing then
    // (its window shows that it starts, its first frame that it runs).
    const char* first_line;
    const char* last_line;
};

const program_start programs[] = {
    {"furball_game", "furball", "Creating cloud from", "Loading die8.wav"},
    {"furball_game_lowdetail", "furball", "Creating cloud from", "Loading die8.wav"},
    {"haysearch_game", "haysearch", nullptr, nullptr},
    {"platform_game", "platformer", nullptr, nullptr},
};

struct signal_case {
    const program_start* start;
    phase when;
    int sig;
    int trial;
};

void PrintTo(const signal_case& c, std::ostream* os)
{
    *os << c.start->program << " " << phase_names[c.when] << " " << sigabbrev_np(c.sig) << " trial "
        << c.trial;
}

// The state letter of /proc/<pid>/stat: 'T' once a SIGSTOP has stopped it.
char process_state(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

bool stop_game(const game_process& g)
{
    kill(g.pid, SIGSTOP);
    for (double waited = 0; waited < 5; waited += 0.01) {
        if (process_state(g.pid) == 'T') return true;
        sleep_seconds(0.01);
    }
    return false;
}

struct end_signal : ::testing::TestWithParam<signal_case> {
    xvfb x;
    std::string dir;
    void SetUp() override
    {
        x = start_xvfb();
        dir = make_temp_dir("end_signal");
        copy_game_assets(GetParam().start->assets, dir);
        make_silent_home(dir);
    }
    void TearDown() override
    {
        stop_xvfb(x);
        remove_tree(dir);
    }
};

TEST_P(end_signal, DiesOfItInOrder)
{
    const signal_case& c = GetParam();
    const program_start& p = *c.start;
    // Starting, each line is written as it is printed, so the file shows how
    // far start-up got; running, the program's own full buffering holds all
    // it has printed so far.
    game_process g = start_game(game_binary(p.program), dir, {"DISPLAY=" + x.display, "HOME=" + dir},
                                {-1, c.when == starting ? "L" : nullptr});
    std::string written, held;
    if (c.when == starting) {
        ASSERT_TRUE(p.first_line ? wait_for_output(g, p.first_line, start_timeout)
                                 : wait_for_any_window(x.display, start_timeout))
            << read_file(g.err_file);
        // Stopped, it can be seen to be still starting; the signal then waits
        // for it to go on from wherever it stopped.
        ASSERT_TRUE(stop_game(g));
        ASSERT_TRUE(p.last_line ? read_file(g.out_file).find(p.last_line) == std::string::npos
                                : !frame_drawn(x.display))
            << "it had finished starting";
        kill(g.pid, c.sig);
        kill(g.pid, SIGCONT);
    } else {
        ASSERT_TRUE(wait_for_frame(x.display, start_timeout)) << read_file(g.err_file);
        written = read_file(g.out_file);
        held = held_output(g);
        if (p.first_line) {
            ASSERT_FALSE(held.empty()) << "its start-up lines are not held";
        }
        // Both wait for it to go on, and then come at the same moment.
        if (c.when == twice) {
            ASSERT_TRUE(stop_game(g));
            kill(g.pid, SIGTERM);
        }
        kill(g.pid, c.sig);
        if (c.when == twice) kill(g.pid, SIGCONT);
    }
    auto sent = std::chrono::steady_clock::now();
    int status = wait_game(g, end_timeout);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    // Which of the two is the second is a race between the threads they reach.
    if (c.when == twice && status == -1000 - SIGTERM) status = -1000 - c.sig;
    EXPECT_EQ(status, -1000 - c.sig) << "-2000: still running after " << end_timeout
                                     << " s; -1000 - n: ended by signal n; else the exit status";
    EXPECT_EQ(own_lines(read_file(g.err_file)), std::vector<std::string>{});
    // What it held then follows what it had written then; ended at once, it
    // wrote nothing more.
    std::string out = read_file(g.out_file);
    EXPECT_EQ(out.compare(0, written.size(), written), 0);
    if (c.when == twice) {
        EXPECT_EQ(out.size(), written.size()) << "it ended in order";
    } else {
        EXPECT_EQ(out.compare(written.size(), held.size(), held), 0)
            << "held output lost: " << out.size() - written.size() << " bytes arrived, "
            << held.size() << " were held";
    }
    printf("ended %.3f s after the signal\n", seconds);
}

std::vector<signal_case> all_cases()
{
    std::vector<signal_case> cases;
    for (const program_start& p : programs)
        for (int trial = 1; trial <= trials; trial++) {
            for (phase when : {starting, running})
                for (int sig : {SIGINT, SIGTERM, SIGHUP}) cases.push_back({&p, when, sig, trial});
            cases.push_back({&p, twice, SIGINT, trial});
        }
    return cases;
}

std::string case_name(const ::testing::TestParamInfo<signal_case>& info)
{
    const signal_case& c = info.param;
    std::string name = std::string(c.start->program) + "_" + phase_names[c.when] + "_";
    if (c.when != twice) name += std::string(sigabbrev_np(c.sig)) + "_";
    return name + std::to_string(c.trial);
}

INSTANTIATE_TEST_SUITE_P(programs, end_signal, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
