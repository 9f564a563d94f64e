// The test harness itself, where a fault would hang a whole suite run rather
// than fail one test.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <vector>

#include "harness.h"
#include "x_windows.h"

namespace {

// A server that stays after SIGTERM (one was once seen in epoll_wait on a
// loaded machine; a stopped one cannot act on the signal at all) is killed
// and reaped after a bounded wait.
TEST(stop_xvfb, EndsAServerThatStaysAfterSigterm)
{
    xvfb x = start_xvfb();
    pid_t pid = x.pid;
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    auto stopping = std::async(std::launch::async, [&x] { stop_xvfb(x); });
    bool returned = stopping.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Frees a stop_xvfb that waits without bound, so that the test ends.
    if (!returned) kill(pid, SIGKILL);
    stopping.wait();
    EXPECT_TRUE(returned) << "stop_xvfb still waited 20 s after its SIGTERM";
    errno = 0;
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "the server was left unreaped";
}

// A game that has ended is seen so without being reaped: wait_game still
// gets its exit status.
TEST(game_running, LeavesTheStatusToWaitGame)
{
    std::string dir = make_temp_dir("harness");
    game_process g = start_game("/bin/false", dir, {});
    for (int i = 0; i < 400 && game_running(g); i++) sleep_seconds(0.05);
    EXPECT_FALSE(game_running(g));
    EXPECT_EQ(wait_game(g, 5), 1);
    remove_tree(dir);
}

// A child already reaped elsewhere is reported as such, not waited on and
// killed: its number may be another process's by then.
TEST(wait_game, ReportsAChildAlreadyReaped)
{
    std::string dir = make_temp_dir("harness");
    game_process g = start_game("/bin/true", dir, {});
    ASSERT_EQ(waitpid(g.pid, nullptr, 0), g.pid);
    EXPECT_EQ(wait_game(g, 1), -3000);
    remove_tree(dir);
}

// What a process that is to end does instead, and what wait_game_end tells
// of it.
enum class doing {
    writing_into_a_full_pipe,  // blocked in write, for ever
    writing_with_timers,       // the same while six other threads wake every 10 ms, as timers
    starved,                   // busy to the end, which comes after waiting_span s, but on a
                               // processor where a busy process of normal priority leaves it
                               // almost no time: runnable, it uses well under 1% of one
    busy,                      // busy for ever, a game that acts on nothing
};

struct end_case {
    const char* name;
    doing what;
    double bound;
    int status;
};

void PrintTo(const end_case& c, std::ostream* os)
{
    *os << c.name;
}

void spin_until(double end)
{
    while (now_seconds() < end) {
    }
}

void* tick(void*)
{
    for (;;) usleep(10000);
}

// Keeps this process on one processor.
void pin_to(int cpu)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

// A process that waits for ever is killed well before the bound, one that
// works on at the bound; one that a loaded machine starves is waited for,
// though it uses as little of a processor as one that waits.
struct wait_game_end_test : ::testing::TestWithParam<end_case> {};

TEST_P(wait_game_end_test, KillsOnlyWhatCannotEnd)
{
    const end_case& c = GetParam();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &allowed)) cpu++;
    const double end = now_seconds() + waiting_span + 2;
    // The busy process that starves the other, from before its start to after its end.
    pid_t hog = -1;
    if (c.what == doing::starved) {
        hog = fork();
        ASSERT_GE(hog, 0);
        if (hog == 0) {
            pin_to(cpu);
            spin_until(end + 1);
            _exit(0);
        }
    }
    // Forked, not started: each does only what its case says.
    game_process g;
    g.pid = fork();
    ASSERT_GE(g.pid, 0);
    if (g.pid == 0) {
        const std::string chunk(65536, 'x');
        switch (c.what) {
        case doing::writing_with_timers:
            for (int i = 0; i < 6; i++) {
                pthread_t t;
                pthread_create(&t, nullptr, tick, nullptr);
            }
            [[fallthrough]];
        case doing::writing_into_a_full_pipe:
            for (;;) write(ends[1], chunk.data(), chunk.size());
        case doing::starved: {
            pin_to(cpu);
            sched_param none = {};
            sched_setscheduler(0, SCHED_IDLE, &none);
            spin_until(end);
            timespec used;
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
            _exit(used.tv_sec + used.tv_nsec * 1e-9 < 0.01 * waiting_span ? 3 : 4);
        }
        case doing::busy:
            spin_until(INFINITY);
        }
        _exit(127);
    }
    EXPECT_EQ(wait_game_end(g, c.bound), c.status)
        << "-2001: taken as waiting for ever; -2000: still running at the bound; 4: the starved "
           "one was given a processor after all, and the case proves nothing";
    if (hog > 0) waitpid(hog, nullptr, 0);
    close(ends[0]);
    close(ends[1]);
}

INSTANTIATE_TEST_SUITE_P(
    harness, wait_game_end_test,
    ::testing::Values(end_case{"blocked_writing", doing::writing_into_a_full_pipe, end_bound, -2001},
                      end_case{"blocked_writing_with_timers_ticking", doing::writing_with_timers, end_bound, -2001},
                      end_case{"starved", doing::starved, end_bound, 3},
                      end_case{"busy_for_ever", doing::busy, 3, -2000}),
    [](const auto& info) { return std::string(info.param.name); });

// The window trial holds what it says it holds: the platform game's
// drawing area (the window that ends 640x480 at +192+144, centred in the
// full-screen one) is first seen where and as large as it was before the
// held steps, as under a slow window manager (the game draws there
// meanwhile) and as on a loaded machine (the game waits, drawing nothing).
// Each held place lasts a second or more, under a slow window manager
// counted from the game's first picture, so neither it nor the picture
// drawn there passes unseen however slowly the game starts; each look is a
// few requests to the server, no screenshot program.
TEST(held_windows, KeepTheGameWindowAtItsFirstPlaceAndSize)
{
    struct trial {
        const char* hold;
        std::vector<std::string> places;  // the area's places in order, "WxH+X+Y"
        bool drawn_at_first;              // the game draws into the area at its first place
    } trials[] = {
        {"moves=1.5 resizes=1", {"320x200+0+0", "640x480+0+0", "640x480+192+144"}, true},
        {"moves=1.5 resizes=1 game_waits", {"640x480+0+0", "640x480+192+144"}, false},
    };
    for (const trial& t : trials) {
        SCOPED_TRACE(std::string("HOLD_WINDOWS=") + t.hold);
        setenv("HOLD_WINDOWS", t.hold, 1);
        xvfb x = start_xvfb();
        std::string dir = make_temp_dir("held_windows");
        copy_game_assets("platformer", dir);
        game_process g = start_game(game_binary("platform_game"), dir,
                                    {"DISPLAY=" + x.display, "HOME=" + make_silent_home(dir)});
        unsetenv("HOLD_WINDOWS");
        // Every place the area is seen at, until it is centred; the full-screen
        // window itself is screen-sized.
        std::vector<std::string> seen;
        bool drawn_at_first = false;
        const double end = now_seconds() + 40;
        while (now_seconds() < end && (seen.empty() || seen.back() != t.places.back())) {
            for (const shown_window& w : shown_windows(x.display)) {
                // Where the area stands and what it shows there, at one moment.
                window_place p;
                screenshot s;
                if (w.place.w == 1024 || !shown_picture(x.display, w.id, p, s)) continue;
                const std::string place = std::to_string(p.w) + "x" + std::to_string(p.h) + "+" +
                                          std::to_string(p.x) + "+" + std::to_string(p.y);
                if (seen.empty() || seen.back() != place) seen.push_back(place);
                for (size_t i = 0; seen.size() == 1 && i < s.rgb.size() && !drawn_at_first; i++)
                    drawn_at_first = s.rgb[i];
            }
            sleep_seconds(0.05);
        }
        ASSERT_FALSE(seen.empty()) << read_file(g.err_file);
        EXPECT_EQ(seen.front(), t.places.front());
        EXPECT_EQ(seen.back(), t.places.back());
        // Each place seen is one of the steps, in their order.
        size_t step = 0;
        for (const std::string& place : seen) {
            while (step < t.places.size() && t.places[step] != place) step++;
            EXPECT_LT(step, t.places.size()) << place << " out of order";
        }
        EXPECT_EQ(drawn_at_first, t.drawn_at_first);
        wait_game(g, 0);
        stop_xvfb(x);
        remove_tree(dir);
    }
}

}  // namespace
