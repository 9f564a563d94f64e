// Ctrl-C, kill and hang-up end every program, whenever they come: in its
// start-up and in its loop, it dies of the signal it was sent, as a shell
// expects, and never aborts, crashes or hangs. In start-up, where nothing
// needs restoring, it dies at once: it finishes no more of its start-up,
// shows no window and draws nothing.
// In the loop it ends as Esc ends it, the library shut down, so what it has
// printed and still holds in its output buffer is written. Whether the
// signal meets the library in the middle of its work is a race, so every
// case runs several trials, each a test of its own (they run in parallel). A
// second signal while it ends ends it at once. A hang-up ignored when it
// starts (nohup) stays ignored, while SIGINT and SIGTERM are still caught.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "x_windows.h"

namespace {

constexpr double start_timeout = 60;
constexpr int trials = 3;

enum phase {
    starting,  // before the loop: the world and the assets are still being made and loaded
    running,   // the loop runs: the title, the intro orbit or the intro cut-scene
    twice,     // the loop runs and SIGINT and SIGTERM come together: one is noted and the
               // other, the second, ends it at once, before it has written what it holds
    hang_up_ignored,  // started with SIGHUP ignored, the loop runs on through a hang-up;
                      // then the signal
};

const char* const phase_names[] = {"starting", "running", "twice", "hang_up_ignored"};

struct program_start {
    const char* program;
    const char* assets;
    // Printed first and last while it starts; null: it prints nothing then,
    // and it is caught starting as it makes its first window, before it
    // shows any (the platform game shows its window as it sets its mode).
    const char* first_line;
    const char* last_line;
};

const program_start programs[] = {
    {"furball_game", "furball", "Created furball of", "Loading die8.wav"},
    {"furball_game_lowdetail", "furball", "Created furball of", "Loading die8.wav"},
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

// The signals the process ignores and catches, from /proc/<pid>/status.
struct dispositions {
    unsigned long long ignored = 0, caught = 0;
};

dispositions dispositions_of(pid_t pid)
{
    dispositions d;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigIgn:", 0) == 0) d.ignored = std::stoull(line.substr(7), nullptr, 16);
        if (line.rfind("SigCgt:", 0) == 0) d.caught = std::stoull(line.substr(7), nullptr, 16);
    }
    return d;
}

bool in_set(unsigned long long set, int sig)
{
    return set >> (sig - 1) & 1;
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
    screen_watch screen;  // what the server creates, shows and draws from before the game starts
    std::string dir;
    void SetUp() override
    {
        x = start_xvfb();
        screen = watch_screen(x.display);
        dir = make_temp_dir("end_signal");
        copy_game_assets(GetParam().start->assets, dir);
        make_silent_home(dir);
    }
    void TearDown() override
    {
        end_watch(screen);
        stop_xvfb(x);
        remove_tree(dir);
    }
};

TEST_P(end_signal, DiesOfItInOrder)
{
    const signal_case& c = GetParam();
    const program_start& p = *c.start;
    // Starting, each line is written as it is printed, so the file shows how
    // far start-up got; else the program's own full buffering holds all it
    // has printed so far.
    game_process g = start_game(game_binary(p.program), dir, {"DISPLAY=" + x.display, "HOME=" + dir},
                                {-1, c.when == starting ? "L" : nullptr}, c.when == hang_up_ignored);
    std::string written, held;
    int mapped = 0, drawn = 0;
    if (c.when == starting) {
        ASSERT_TRUE(p.first_line ? wait_for_output(g, p.first_line, start_timeout)
                                 : wait_for_count(screen, screen.created, 1, start_timeout))
            << read_file(g.err_file);
        // Stopped, it can be seen to be still starting; the signal then waits
        // for it to go on from wherever it stopped.
        ASSERT_TRUE(stop_game(g));
        // Twice: what it asked of the server before it stopped is counted.
        catch_up(screen);
        catch_up(screen);
        written = read_file(g.out_file);
        if (p.last_line ? written.find(p.last_line) != std::string::npos : screen.mapped > 0) {
            wait_game(g, 0);
            GTEST_SKIP() << "lost the race: it had finished starting before it could be stopped";
        }
        mapped = screen.mapped;
        drawn = screen.drawn;
        kill(g.pid, c.sig);
        kill(g.pid, SIGCONT);
    } else {
        ASSERT_TRUE(wait_for_frame(x.display, start_timeout)) << read_file(g.err_file);
        if (c.when == hang_up_ignored) {
            const dispositions d = dispositions_of(g.pid);
            EXPECT_TRUE(in_set(d.ignored, SIGHUP) && !in_set(d.caught, SIGHUP)) << "SIGHUP stays ignored";
            EXPECT_TRUE(in_set(d.caught, SIGINT) && in_set(d.caught, SIGTERM)) << "SIGINT and SIGTERM are caught";
            // It draws on after the hang-up, as before it.
            catch_up(screen);
            kill(g.pid, SIGHUP);
            EXPECT_TRUE(wait_for_count(screen, screen.drawn, screen.drawn + 3, start_timeout));
            ASSERT_TRUE(game_running(g)) << "ended by the hang-up";
        }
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
    // A loaded machine may take its time; a game that never acts on the
    // signal, or waits for ever, is told apart. The time it took is printed.
    int status = wait_game_end(g);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    // Which of the two is the second is a race between the threads they reach.
    if (c.when == twice && status == -1000 - SIGTERM) status = -1000 - c.sig;
    EXPECT_EQ(status, -1000 - c.sig) << "-2001: it waits for ever; -2000: still running after "
                                     << end_bound << " s; -1000 - n: ended by signal n; else the exit status";
    EXPECT_EQ(own_lines(read_file(g.err_file)), std::vector<std::string>{});
    // What it held then follows what it had written then; ended at once, it
    // wrote nothing more.
    std::string out = read_file(g.out_file);
    EXPECT_EQ(out.compare(0, written.size(), written), 0);
    if (c.when == twice) {
        EXPECT_EQ(out.size(), written.size()) << "it ended in order";
    } else if (c.when == starting) {
        // The thread the signal reaches ends the process; another may go on
        // for the moment that takes, but not to the end of start-up.
        if (p.last_line) {
            EXPECT_EQ(out.find(p.last_line), std::string::npos) << "it went on starting: " << out;
        }
        catch_up(screen);
        EXPECT_EQ(screen.mapped, mapped) << "it showed a window after the signal";
        EXPECT_EQ(screen.drawn, drawn) << "it drew after the signal";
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
    // Whether a signal is ignored is no race: one trial each.
    for (const program_start& p : programs)
        for (int sig : {SIGINT, SIGTERM}) cases.push_back({&p, hang_up_ignored, sig, 1});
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
