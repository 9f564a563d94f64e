// The test harness itself, where a fault would hang a whole suite run rather
// than fail one test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <future>

#include "harness.h"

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

}  // namespace
