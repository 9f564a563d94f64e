#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

double now_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleep_seconds(double s)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

static void fail(const std::string& what)
{
    throw std::runtime_error(what);
}

// Every X server and game a test starts; whatever a failed test left running
// is killed when the test program ends.
static std::vector<pid_t> children;

// waitpid, again when a signal interrupts it.
static pid_t wait_child(pid_t pid, int* status, int options)
{
    pid_t r;
    do r = waitpid(pid, status, options);
    while (r < 0 && errno == EINTR);
    return r;
}

static void kill_children()
{
    for (pid_t pid : children) {
        if (wait_child(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            wait_child(pid, nullptr, 0);
        }
    }
}

static void track_child(pid_t pid)
{
    if (children.empty()) atexit(kill_children);
    children.push_back(pid);
}

enum class reaped { ended, killed, no_child };

// Waits for the child to end until give_up (asked between looks) says no
// more, then ends it with SIGKILL; either way it is reaped. When pid is no
// child left to wait for (already reaped), nothing is killed: the number may
// be another process's by now.
static reaped reap_or_kill(pid_t pid, int& status, const std::function<bool()>& give_up)
{
    // waitpid and kill would take 0 and -1 for whole groups of processes.
    if (pid <= 0) return reaped::no_child;
    for (;;) {
        pid_t r = wait_child(pid, &status, WNOHANG);
        if (r < 0) return reaped::no_child;
        if (r == pid) return reaped::ended;
        if (give_up()) break;
        sleep_seconds(0.02);
    }
    // Not reaped yet, so the number is still this child's.
    kill(pid, SIGKILL);
    return wait_child(pid, &status, 0) == pid ? reaped::killed : reaped::no_child;
}

// The same, killing it when it has not ended in timeout_seconds.
static reaped reap_within(pid_t pid, double timeout_seconds, int& status)
{
    const double end = now_seconds() + timeout_seconds;
    return reap_or_kill(pid, status, [end] { return now_seconds() > end; });
}

// Runs argv with extra environment entries; stdout captured into out when
// given. Returns the exit status (-1000 - signal when killed by one).
static int run_command(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       std::string* out)
{
    int pipefd[2] = {-1, -1};
    if (out && pipe(pipefd) != 0) fail("pipe failed");
    pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) {
        for (const std::string& e : env) {
            size_t eq = e.find('=');
            std::string name = e.substr(0, eq), value = e.substr(eq + 1);
            if (value.empty()) unsetenv(name.c_str());
            else setenv(name.c_str(), value.c_str(), 1);
        }
        if (out) {
            dup2(pipefd[1], 1);
            close(pipefd[0]);
            close(pipefd[1]);
        }
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (out) {
        close(pipefd[1]);
        char buf[65536];
        ssize_t n;
        while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out->append(buf, size_t(n));
        close(pipefd[0]);
    }
    int status = 0;
    wait_child(pid, &status, 0);
    if (WIFSIGNALED(status)) return -1000 - WTERMSIG(status);
    return WEXITSTATUS(status);
}

xvfb start_xvfb()
{
    int fds[2];
    if (pipe(fds) != 0) fail("pipe failed");
    pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
               "-nolisten", "tcp", "-noreset", "+extension", "GLX", (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGKILL);
        wait_child(pid, nullptr, 0);
        fail("Xvfb did not start");
    }
    xvfb x;
    x.pid = pid;
    track_child(pid);
    x.display = ":" + number;
    setenv("DISPLAY", x.display.c_str(), 1);
    return x;
}

void stop_xvfb(xvfb& x)
{
    if (x.pid > 0) {
        kill(x.pid, SIGTERM);
        // A server on a loaded machine has been seen to stay in epoll_wait
        // after SIGTERM; no test may wait on one for ever.
        int status;
        reap_within(x.pid, 5, status);
    }
    x.pid = -1;
    unsetenv("DISPLAY");
}

void kill_xvfb(xvfb& x)
{
    // A server already ended has pid -1, which kill would take for every process.
    if (x.pid > 0) {
        kill(x.pid, SIGKILL);
        wait_child(x.pid, nullptr, 0);
    }
    x.pid = -1;
    // Its socket and lock file stay: the next server on the number takes them
    // over (a lock of a dead process counts as stale), and removing them here
    // could remove those of a server another test has just started there.
}

std::string unused_display()
{
    // Far above the numbers the servers of the tests take; no socket and no
    // lock file means no server.
    for (int n = 1000;; n++) {
        std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (access(socket.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0)
            return ":" + std::to_string(n);
    }
}

std::string make_temp_dir(const std::string& tag)
{
    std::string pattern = "/tmp/" + tag + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) fail("mkdtemp failed");
    return buf.data();
}

static int remove_entry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

void remove_tree(const std::string& dir)
{
    nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string game_asset_dir(const std::string& game_assets)
{
    return std::string(GAME_ASSET_ROOT) + "/" + game_assets;
}

std::string game_binary(const std::string& program)
{
    return std::string(GAME_BINARY_DIR) + "/bin/" + program;
}

void copy_game_assets(const std::string& game_assets, const std::string& dir)
{
    std::string from = game_asset_dir(game_assets);
    DIR* d = opendir(from.c_str());
    if (!d) fail("no asset directory " + from);
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream in(from + "/" + e->d_name, std::ios::binary);
        std::ofstream out(dir + "/" + e->d_name, std::ios::binary);
        out << in.rdbuf();
    }
    closedir(d);
}

static std::string write_asoundrc(const std::string& dir, const std::string& text)
{
    std::ofstream(dir + "/.asoundrc") << text;
    return dir;
}

std::string make_capture_home(const std::string& dir, const std::string& pcm_file)
{
    // Allegro's ALSA driver mixes unsigned 16-bit; the plug converts to the
    // signed 44100 Hz stereo the file promises.
    return write_asoundrc(dir, "pcm.!default {\n  type plug\n  slave {\n    pcm {\n"
                               "      type file\n      slave.pcm \"null\"\n      file \"" +
                                   pcm_file +
                                   "\"\n      format \"raw\"\n    }\n    format S16_LE\n"
                                   "    rate 44100\n    channels 2\n  }\n}\n");
}

std::string make_silent_home(const std::string& dir)
{
    return write_asoundrc(dir, "pcm.!default {\n  type null\n}\n");
}

game_process start_game(const std::string& program, const std::string& cwd,
                        const std::vector<std::string>& env, const game_output& out,
                        bool hang_up_ignored)
{
    game_process g;
    if (out.out_fd < 0) g.out_file = cwd + "/.stdout";
    if (out.err_fd < 0) g.err_file = cwd + "/.stderr";
    pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) {
        // As from a terminal: whatever the test runner inherited, every
        // signal is at its default action and none is held.
        for (int sig = 1; sig < NSIG; sig++) signal(sig, SIG_DFL);
        if (hang_up_ignored) signal(SIGHUP, SIG_IGN);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        for (const std::string& e : env) {
            size_t eq = e.find('=');
            std::string name = e.substr(0, eq), value = e.substr(eq + 1);
            if (value.empty()) unsetenv(name.c_str());
            else setenv(name.c_str(), value.c_str(), 1);
        }
        if (getenv("HOLD_WINDOWS")) {
            const char* others = getenv("LD_PRELOAD");
            std::string preload = HELD_WINDOWS_LIBRARY;
            if (others && *others) preload = preload + " " + others;
            setenv("LD_PRELOAD", preload.c_str(), 1);
        }
        int in = open("/dev/null", O_RDONLY);
        int out_fd = out.out_fd >= 0 ? out.out_fd
                                     : open(g.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = out.err_fd >= 0 ? out.err_fd
                                  : open(g.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out_fd, 1);
        dup2(err, 2);
        if (out.buffering) {
            std::string mode = std::string("-o") + out.buffering;
            execlp("stdbuf", "stdbuf", mode.c_str(), "-eL", program.c_str(), (char*)nullptr);
        } else {
            execl(program.c_str(), program.c_str(), (char*)nullptr);
        }
        _exit(127);
    }
    g.pid = pid;
    track_child(pid);
    return g;
}

// What wait_game and wait_game_end return for how the child was reaped.
static int game_status(reaped r, int status)
{
    if (r == reaped::no_child) return -3000;
    if (r == reaped::killed) return -2000;
    if (WIFSIGNALED(status)) return -1000 - WTERMSIG(status);
    return WEXITSTATUS(status);
}

int wait_game(game_process& g, double timeout_seconds)
{
    int status = 0;
    reaped r = reap_within(g.pid, timeout_seconds, status);
    g.pid = -1;
    return game_status(r, status);
}

// A process's or thread's /proc stat: its state letter (0 when it cannot be
// read) and the processor time it has used, in clock ticks (a process's
// counts its threads, also those that have ended).
struct proc_stat {
    char state = 0;
    unsigned long long ticks = 0;
};

static proc_stat read_stat(const std::string& dir)
{
    proc_stat s;
    std::string line = read_file(dir + "/stat");
    // The name in parentheses may hold spaces and parentheses itself.
    size_t close = line.rfind(')');
    unsigned long long user = 0, system = 0;
    if (close != std::string::npos &&
        sscanf(line.c_str() + close + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
               &s.state, &user, &system) == 3)
        s.ticks = user + system;
    else
        s.state = 0;
    return s;
}

// The directories of the process's threads under /proc.
static std::vector<std::string> thread_dirs(pid_t pid)
{
    std::vector<std::string> dirs;
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(tasks.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') dirs.push_back(tasks + "/" + e->d_name);
        closedir(d);
    }
    return dirs;
}

// One look at a process that is to end.
struct look {
    double at;
    unsigned long long ticks;  // the processor time it has used so far
    std::vector<std::string> wanting;  // its threads that run, are runnable or wait for the disk
};

// What the looks since the first of them show.
struct use {
    double seconds = 0;  // from the first look to the last
    double used = 0;     // processor time meanwhile, in seconds
    size_t looks = 0;
    size_t wanting = 0;  // the most looks at which one thread wanted a processor
};

static use use_of(const std::deque<look>& looks)
{
    use u;
    u.seconds = looks.back().at - looks.front().at;
    u.used = double(looks.back().ticks - looks.front().ticks) / double(sysconf(_SC_CLK_TCK));
    u.looks = looks.size();
    std::map<std::string, size_t> wanted;
    for (const look& l : looks)
        for (const std::string& thread : l.wanting) u.wanting = std::max(u.wanting, ++wanted[thread]);
    return u;
}

// Whether a process waits for ever: over waiting_span s it used under 1% of
// a processor (a game on its way to its end uses more), and none of its
// threads wanted one at nine looks in ten. A thread that cannot get a
// processor uses none either, but it is runnable at every look; one that
// sleeps and wakes (a timer's) is seen runnable at some, on a loaded machine
// at half of them.
static bool waits_for_ever(const use& u)
{
    return u.seconds >= waiting_span && u.used < 0.01 * u.seconds && 10 * u.wanting < 9 * u.looks;
}

// Each thread's id, state letter and the kernel function it sleeps in, for
// the line that says why a process is killed.
static std::string thread_states(pid_t pid)
{
    std::string all;
    for (const std::string& dir : thread_dirs(pid)) {
        all += std::string(all.empty() ? "" : ", ") + dir.substr(dir.rfind('/') + 1) + " " +
               read_stat(dir).state;
        std::string wchan = read_file(dir + "/wchan");
        if (!wchan.empty() && wchan != "0") all += " in " + wchan;
    }
    return all;
}

int wait_game_end(game_process& g, double bound_seconds)
{
    const pid_t pid = g.pid;
    const std::string dir = "/proc/" + std::to_string(pid);
    const double start = now_seconds();
    std::deque<look> looks;
    bool waiting = false;
    auto give_up = [&] {
        look l = {now_seconds(), read_stat(dir).ticks, {}};
        for (const std::string& thread : thread_dirs(pid)) {
            const char state = read_stat(thread).state;
            if (state == 'R' || state == 'D') l.wanting.push_back(thread);
        }
        looks.push_back(l);
        // The looks of the last waiting_span s, and the one before them.
        while (looks.size() > 1 && l.at - looks[1].at >= waiting_span) looks.pop_front();
        const use u = use_of(looks);
        waiting = waits_for_ever(u);
        if (!waiting && l.at - start <= bound_seconds) return false;
        printf("wait_game_end: killing %d, %s: in the last %.1f s it used %.2f s of processor "
               "time, no thread wanted one at more than %zu of %zu looks; its threads: %s\n",
               int(pid), waiting ? "it waits for ever" : "still running at the bound", u.seconds,
               u.used, u.wanting, u.looks, thread_states(pid).c_str());
        return true;
    };
    int status = 0;
    reaped r = reap_or_kill(pid, status, give_up);
    g.pid = -1;
    return r == reaped::killed && waiting ? -2001 : game_status(r, status);
}

bool game_running(const game_process& g)
{
    if (g.pid <= 0) return false;
    // WNOWAIT leaves an ended child unreaped, with its status.
    siginfo_t info = {};
    return waitid(P_PID, id_t(g.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

// A line of /proc/<pid>/maps.
struct mapping {
    uintptr_t start = 0, end = 0, offset = 0;  // offset: in the file mapped
    std::string path;
};

static std::vector<mapping> mappings(const std::string& pid)
{
    std::vector<mapping> all;
    std::ifstream in("/proc/" + pid + "/maps");
    for (std::string line; std::getline(in, line);) {
        mapping m;
        char path[4096] = "";
        if (sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %*s %" SCNxPTR " %*s %*s %4095s",
                   &m.start, &m.end, &m.offset, path) >= 3) {
            m.path = path;
            all.push_back(m);
        }
    }
    return all;
}

// The address in process pid of what lies at addr here, inside a file both
// have loaded; 0 when it has not.
static uintptr_t same_place(pid_t pid, uintptr_t addr)
{
    std::string file;
    for (const mapping& m : mappings("self"))
        if (m.start <= addr && addr < m.end) file = m.path;
    auto loaded_at = [&file](const std::string& of) -> uintptr_t {
        for (const mapping& m : mappings(of))
            if (m.path == file && m.offset == 0) return m.start;
        return 0;
    };
    uintptr_t ours = loaded_at("self"), theirs = loaded_at(std::to_string(pid));
    return file.empty() || !ours || !theirs ? 0 : theirs + (addr - ours);
}

std::string held_output(const game_process& g)
{
    if (g.pid <= 0) return "";
    // Its stdout lies in its libc, the same file as this process's; stdio
    // keeps what it has not written yet from _IO_write_base up to
    // _IO_write_ptr (what __fpending counts).
    uintptr_t at = same_place(g.pid, reinterpret_cast<uintptr_t>(stdout));
    int mem = open(("/proc/" + std::to_string(g.pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    std::string held;
    FILE f;
    if (at && mem >= 0 && pread(mem, &f, sizeof f, off_t(at)) == ssize_t(sizeof f) &&
        f._IO_write_ptr > f._IO_write_base) {
        held.resize(size_t(f._IO_write_ptr - f._IO_write_base));
        off_t from = off_t(reinterpret_cast<uintptr_t>(f._IO_write_base));
        if (pread(mem, held.data(), held.size(), from) != ssize_t(held.size())) held.clear();
    }
    if (mem >= 0) close(mem);
    return held;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool wait_for_output(const game_process& g, const std::string& text, double timeout_seconds)
{
    double end = now_seconds() + timeout_seconds;
    do {
        if (read_file(g.out_file).find(text) != std::string::npos) return true;
        // Often: a test may have to stop the program soon after the line.
        sleep_seconds(0.005);
    } while (now_seconds() < end);
    return false;
}

int xdotool(const std::string& display, const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv, {"DISPLAY=" + display}, nullptr);
}

// Ids of the visible windows that xdotool's search with these options finds.
static std::vector<std::string> visible_windows(const std::string& display,
                                                const std::vector<std::string>& options)
{
    std::vector<std::string> argv = {"xdotool", "search", "--onlyvisible"};
    argv.insert(argv.end(), options.begin(), options.end());
    std::string out;
    run_command(argv, {"DISPLAY=" + display}, &out);
    std::istringstream lines(out);
    std::vector<std::string> ids;
    for (std::string id; lines >> id;) ids.push_back(id);
    return ids;
}

std::string wait_for_window(const std::string& display, const std::string& name,
                            double timeout_seconds)
{
    double end = now_seconds() + timeout_seconds;
    do {
        std::vector<std::string> ids = visible_windows(display, {"--name", name});
        if (!ids.empty()) return ids[0];
        sleep_seconds(0.1);
    } while (now_seconds() < end);
    return "";
}

bool wait_for_any_window(const std::string& display, double timeout_seconds)
{
    double end = now_seconds() + timeout_seconds;
    do {
        // The root window is always among them.
        if (visible_windows(display, {"--maxdepth", "1", "--name", ""}).size() > 1) return true;
        sleep_seconds(0.05);
    } while (now_seconds() < end);
    return false;
}

static screenshot parse_ppm(const std::string& data)
{
    screenshot s;
    std::istringstream in(data);
    // Header tokens, skipping the comment lines ImageMagick writes.
    auto token = [&in]() {
        std::string t;
        while (in >> t && t[0] == '#') {
            std::string rest;
            std::getline(in, rest);
        }
        return t;
    };
    std::string magic = token();
    s.w = atoi(token().c_str());
    s.h = atoi(token().c_str());
    int maxval = atoi(token().c_str());
    in.get();
    if (magic != "P6" || s.w <= 0 || s.h <= 0 || maxval != 255) fail("bad screenshot");
    s.rgb.resize(size_t(s.w) * s.h * 3);
    in.read(reinterpret_cast<char*>(s.rgb.data()), std::streamsize(s.rgb.size()));
    if (size_t(in.gcount()) != s.rgb.size()) fail("short screenshot");
    return s;
}

screenshot take_screenshot(const std::string& display)
{
    // The real ImageMagick, not a stand-in that may shadow it on PATH.
    std::string out;
    run_command({"sh", "-c", "xwd -root -silent | /usr/bin/convert xwd:- -depth 8 ppm:-"},
                {"DISPLAY=" + display}, &out);
    return parse_ppm(out);
}

screenshot crop(const screenshot& s, int x, int y, int w, int h)
{
    screenshot c;
    c.w = w;
    c.h = h;
    c.rgb.assign(size_t(w) * h * 3, 0);
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            if (x + i >= 0 && y + j >= 0 && x + i < s.w && y + j < s.h)
                memcpy(&c.rgb[(size_t(j) * w + i) * 3], s.at(x + i, y + j), 3);
    return c;
}

void save_png(const screenshot& s, const std::string& path)
{
    std::string ppm = path + ".ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << s.w << " " << s.h << "\n255\n";
        out.write(reinterpret_cast<const char*>(s.rgb.data()), std::streamsize(s.rgb.size()));
    }
    run_command({"/usr/bin/convert", ppm, path}, {}, nullptr);
    remove(ppm.c_str());
}

std::vector<int16_t> read_pcm(const std::string& path)
{
    std::string bytes = read_file(path);
    std::vector<int16_t> pcm(bytes.size() / 2);
    memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

double pcm_rms(const std::vector<int16_t>& pcm, size_t begin, size_t end)
{
    if (end > pcm.size()) end = pcm.size();
    if (begin >= end) return 0.0;
    double sum = 0.0;
    for (size_t i = begin; i < end; i++) sum += double(pcm[i]) * pcm[i];
    return std::sqrt(sum / double(end - begin));
}

bool frame_drawn(const std::string& display)
{
    screenshot s = take_screenshot(display);
    int coloured = 0;
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            const uint8_t* p = s.at(x, y);
            coloured += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) >= 48;
        }
    return coloured >= 20000;
}

bool wait_for_frame(const std::string& display, double timeout_seconds)
{
    for (double waited = 0; waited < timeout_seconds; waited += 0.2) {
        if (frame_drawn(display)) return true;
        sleep_seconds(0.2);
    }
    return false;
}

std::string lost_display_line(const std::string& program, const std::string& display)
{
    return program + ": the connection to the X display \"" + display + "\" was lost";
}

std::vector<std::string> own_lines(const std::string& err)
{
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("ALSA lib ", 0) != 0) lines.push_back(line);
    return lines;
}
