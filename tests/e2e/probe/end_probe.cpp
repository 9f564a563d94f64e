// End probe: how soon each game ends once its X server is killed, or it is
// sent SIGINT, SIGTERM or SIGHUP, while its first screen shows; the time from
// the server's kill or the signal until the game has ended, as a spread over
// many trials, and the trials that ended otherwise than they should. The
// README promises "within a fraction of a second" on an idle machine; a timed
// test would fail whenever the machine is loaded, so the end-to-end tests only
// check how the games end and this probe, built but not run by ctest, measures
// how soon:
//   cmake --build build --target end_probe
//   build/bin/end_probe [--trials=N] [--at-once=K] 2>/dev/null
// Each trial runs in a process of its own (the harness keeps one X server and
// sets DISPLAY per process), K of them at once; stderr gets a line per trial.
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "harness.h"

namespace {

constexpr double start_timeout = 60;
// So long that a slow end is measured, not cut off: only a hang reaches it.
constexpr double longest_end = 60;

struct program {
    const char* name;
    const char* assets;
};

const program programs[] = {
    {"furball_game", "furball"},
    {"furball_game_lowdetail", "furball"},
    {"haysearch_game", "haysearch"},
    {"platform_game", "platformer"},
};

// How a trial ends the game: sig 0 kills its X server, else the signal is sent.
struct way {
    const char* name;
    int sig;
};

const way ways[] = {{"lost display", 0}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

enum outcome {
    not_started,  // no first frame, or the probe could not set the trial up: not timed
    right_end,    // exit status 1 and the one line for a lost display; death by the signal
    wrong_end,    // any other status or line
    hung,         // still running at longest_end, then killed; timed as longest_end
};

// What a trial's process leaves for the probe, in memory they share.
struct trial_result {
    outcome how;
    double ms;
    int status;      // wait_game's
    char what[240];  // when it went wrong: its first own line on stderr, or why it did not start
};

struct trial {
    const program* p;
    const way* w;
};

void note(trial_result& r, const std::string& what)
{
    snprintf(r.what, sizeof r.what, "%s", what.c_str());
}

// The lines a game that ended rightly wrote to stderr.
std::vector<std::string> right_lines(const trial& t, const std::string& display)
{
    if (t.w->sig) return {};
    return {lost_display_line(t.p->name, display)};
}

void time_end(const trial& t, xvfb& x, game_process& g, trial_result& r)
{
    // Readable once the game has ended; glibc's own wrapper is not declared for C++.
    int ended = int(syscall(SYS_pidfd_open, g.pid, 0));
    if (ended < 0 || !wait_for_frame(x.display, start_timeout)) {
        note(r, "no first frame");
        if (ended >= 0) close(ended);
        wait_game(g, 0);
        return;
    }
    const std::string display = x.display;
    // The server's own death is part of the loss: the game learns of it as
    // the server's socket closes.
    const double from = now_seconds();
    if (t.w->sig) kill(g.pid, t.w->sig);
    else kill_xvfb(x);
    pollfd end = {ended, POLLIN, 0};
    poll(&end, 1, int(longest_end * 1000));
    r.ms = (now_seconds() - from) * 1000;
    close(ended);
    r.status = wait_game(g, 0);
    std::vector<std::string> lines = own_lines(read_file(g.err_file));
    bool right = r.status == (t.w->sig ? -1000 - t.w->sig : 1) && lines == right_lines(t, display);
    r.how = r.status == -2000 ? hung : right ? right_end : wrong_end;
    if (!right) note(r, lines.empty() ? "" : lines[0]);
}

void run_trial(const trial& t, trial_result& r)
{
    try {
        xvfb x = start_xvfb();
        std::string dir = make_temp_dir("end_probe");
        copy_game_assets(t.p->assets, dir);
        make_silent_home(dir);
        // Its stdout into a file by its own buffering, as from a shell's redirection.
        game_process g = start_game(game_binary(t.p->name), dir,
                                    {"DISPLAY=" + x.display, "HOME=" + dir}, {-1, nullptr, -1});
        time_end(t, x, g, r);
        stop_xvfb(x);
        remove_tree(dir);
    } catch (const std::exception& e) {
        r.how = not_started;
        note(r, e.what());
    }
}

// The q-quantile of sorted values, between the nearest two.
double quantile(const std::vector<double>& sorted, double q)
{
    double at = q * double(sorted.size() - 1);
    size_t below = size_t(at);
    if (below + 1 >= sorted.size()) return sorted.back();
    return sorted[below] + (at - double(below)) * (sorted[below + 1] - sorted[below]);
}

std::string load_average()
{
    std::string load = read_file("/proc/loadavg");
    // The 1, 5 and 15 minute averages.
    size_t third = 0;
    for (int i = 0; i < 3 && third != std::string::npos; i++) third = load.find(' ', third + 1);
    return load.substr(0, third);
}

void print_table(const std::vector<trial>& trials, const std::vector<trial_result>& results)
{
    printf("%-24s %-13s %6s %7s %7s %7s %7s %6s %8s\n", "program", "way", "trials", "min",
           "median", "p90", "max", "wrong", "unstarted");
    for (const program& p : programs)
        for (const way& w : ways) {
            std::vector<double> ms;
            int wrong = 0, unstarted = 0;
            for (size_t i = 0; i < trials.size(); i++) {
                if (trials[i].p != &p || trials[i].w != &w) continue;
                const trial_result& r = results[i];
                if (r.how == not_started) {
                    unstarted++;
                    continue;
                }
                wrong += r.how != right_end;
                ms.push_back(r.ms);
            }
            std::sort(ms.begin(), ms.end());
            printf("%-24s %-13s %6zu", p.name, w.name, ms.size());
            if (ms.empty()) printf(" %7s %7s %7s %7s", "-", "-", "-", "-");
            else
                printf(" %7.0f %7.0f %7.0f %7.0f", ms.front(), quantile(ms, 0.5), quantile(ms, 0.9),
                       ms.back());
            printf(" %6d %8d\n", wrong, unstarted);
        }
}

int option(int argc, char** argv, const char* name, int fallback)
{
    size_t n = strlen(name);
    for (int i = 1; i < argc; i++)
        if (strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return std::max(1, atoi(argv[i] + n + 1));
    return fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    const int per_case = option(argc, argv, "--trials", 10);
    const int at_once = option(argc, argv, "--at-once", 1);
    // Round by round, so that a change of the machine's load falls on every case alike.
    std::vector<trial> trials;
    for (int round = 0; round < per_case; round++)
        for (const program& p : programs)
            for (const way& w : ways) trials.push_back({&p, &w});
    const size_t bytes = trials.size() * sizeof(trial_result);
    auto* shared = static_cast<trial_result*>(
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED) {
        perror("end_probe: mmap");
        return 1;
    }
    const std::string load_before = load_average();
    std::vector<pid_t> pids(trials.size(), -1);
    size_t next = 0;
    int running = 0;
    while (next < trials.size() || running > 0) {
        if (next < trials.size() && running < at_once) {
            shared[next] = {};
            note(shared[next], "its trial process failed");
            // Else the child's exit would write what this process's buffers hold once more.
            fflush(nullptr);
            pid_t pid = fork();
            if (pid == 0) {
                run_trial(trials[next], shared[next]);
                exit(0);
            }
            pids[next++] = pid;
            running += pid > 0;
            continue;
        }
        pid_t done = wait(nullptr);
        if (done < 0) break;
        running--;
        size_t i = size_t(std::find(pids.begin(), pids.end(), done) - pids.begin());
        const trial_result& r = shared[i];
        const char* const outcomes[] = {"not started", "ended rightly after", "ended wrongly after",
                                        "hung, killed after"};
        fprintf(stderr, "%s, %s: %s", trials[i].p->name, trials[i].w->name, outcomes[r.how]);
        if (r.how != not_started) fprintf(stderr, " %.0f ms", r.ms);
        if (r.how == wrong_end) fprintf(stderr, ", status %d", r.status);
        if (r.what[0] && r.how != right_end) fprintf(stderr, " (%s)", r.what);
        fprintf(stderr, "\n");
    }
    printf("ms from the kill of the X server or the signal to the game's end (a hang counts as "
           "wrong, timed as the %.0f s it was given), %d trials a case, %d at once; load average "
           "%s before, %s after\n",
           longest_end, per_case, at_once, load_before.c_str(), load_average().c_str());
    print_table(trials, std::vector<trial_result>(shared, shared + trials.size()));
    return 0;
}
