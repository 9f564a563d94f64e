// Loaded into a game under test (LD_PRELOAD) to make its main thread the
// first to meet a lost X server, every time: one write of the main thread to
// an X connection is held until the server is gone, and meanwhile every other
// thread's input and output on X connections waits, so that none can read
// the loss first. Then the write goes through, and the others after it.
// HOLD_X_WRITE="keymap DIR" or "drawing DIR" names the write: the main
// thread's first, once the file DIR/hold exists, that asks for the key map
// (XQueryKeymap, on the Esc layer's connection), or that does not (on the
// game's drawing connection). The file DIR/held is made once it is held.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr unsigned char query_keymap = 44;  // the request's major opcode
constexpr int server_gone_wait_ms = 60000;  // a test that never kills it still ends

struct setting {
    bool keymap = false;  // which write: the key map's, or any other
    std::string hold_file, held_file;
};

const setting& the_setting()
{
    static const setting s = [] {
        setting s;
        const char* v = getenv("HOLD_X_WRITE");
        if (!v) return s;
        const std::string value = v;
        const size_t space = value.find(' ');
        s.keymap = value.compare(0, space, "keymap") == 0;
        const std::string dir = space == std::string::npos ? "." : value.substr(space + 1);
        s.hold_file = dir + "/hold";
        s.held_file = dir + "/held";
        return s;
    }();
    return s;
}

// 0: not yet held; 1: the main thread's write is held; 2: it has gone through.
std::atomic<int> stage{0};

bool on_main_thread()
{
    return gettid() == getpid();
}

// A Unix socket whose peer is an X server's ("/tmp/.X11-unix/X<n>", bound
// in the file system or in the abstract namespace).
bool x_connection(int fd)
{
    struct stat st;
    sockaddr_un peer = {};
    socklen_t length = sizeof peer;
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode) ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sun_family != AF_UNIX)
        return false;
    const size_t path_bytes = length - offsetof(sockaddr_un, sun_path);
    return memmem(peer.sun_path, path_bytes, "/.X11-unix/X", 12) != nullptr;
}

// Another thread's call on an X connection waits while the main thread's
// write is held, before it starts and, for one that was already waiting in
// the kernel when the server went, before it returns.
void wait_for_the_held_write(int fd)
{
    if (stage != 1 || on_main_thread() || !x_connection(fd)) return;
    while (stage == 1) usleep(1000);
}

// Whether this write of the main thread is the one to hold: armed, and of
// the kind asked for.
bool to_hold(int fd, const struct iovec* iov, int count)
{
    const setting& s = the_setting();
    if (s.hold_file.empty() || stage != 0 || !on_main_thread() || !x_connection(fd) ||
        access(s.hold_file.c_str(), F_OK) != 0)
        return false;
    const struct iovec* first = iov;
    while (first < iov + count && first->iov_len == 0) first++;
    if (first == iov + count) return false;
    return (*static_cast<const unsigned char*>(first->iov_base) == query_keymap) == s.keymap;
}

template <typename F>
F real(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int real_poll(struct pollfd* fds, nfds_t n, int timeout)
{
    static const auto poll_it = real<int (*)(struct pollfd*, nfds_t, int)>("poll");
    return poll_it(fds, n, timeout);
}

// The write to hold waits until the server has gone (the connection is hung
// up) and goes through then, and the others go on after it; any other
// waits while one is held.
template <typename W>
ssize_t write_in_turn(int fd, const struct iovec* iov, int count, W write_it)
{
    if (!to_hold(fd, iov, count)) {
        wait_for_the_held_write(fd);
        return write_it();
    }
    stage = 1;
    close(open(the_setting().held_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    struct pollfd p = {fd, 0, 0};
    real_poll(&p, 1, server_gone_wait_ms);
    const ssize_t written = write_it();
    stage = 2;
    return written;
}

// Another thread's call that reads from an X connection, held as above.
template <typename C>
auto read_in_turn(int fd, C call)
{
    wait_for_the_held_write(fd);
    const auto got = call();
    wait_for_the_held_write(fd);
    return got;
}

}  // namespace

extern "C" ssize_t writev(int fd, const struct iovec* iov, int count)
{
    static const auto real_writev = real<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return write_in_turn(fd, iov, count, [&] { return real_writev(fd, iov, count); });
}

extern "C" ssize_t sendmsg(int fd, const struct msghdr* message, int flags)
{
    static const auto real_sendmsg = real<ssize_t (*)(int, const struct msghdr*, int)>("sendmsg");
    return write_in_turn(fd, message->msg_iov, int(message->msg_iovlen),
                         [&] { return real_sendmsg(fd, message, flags); });
}

extern "C" ssize_t recvmsg(int fd, struct msghdr* message, int flags)
{
    static const auto real_recvmsg = real<ssize_t (*)(int, struct msghdr*, int)>("recvmsg");
    return read_in_turn(fd, [&] { return real_recvmsg(fd, message, flags); });
}

extern "C" ssize_t read(int fd, void* bytes, size_t n)
{
    static const auto real_read = real<ssize_t (*)(int, void*, size_t)>("read");
    return read_in_turn(fd, [&] { return real_read(fd, bytes, n); });
}

extern "C" int poll(struct pollfd* fds, nfds_t n, int timeout)
{
    for (nfds_t i = 0; i < n; i++) wait_for_the_held_write(fds[i].fd);
    const int ready = real_poll(fds, n, timeout);
    for (nfds_t i = 0; i < n; i++) wait_for_the_held_write(fds[i].fd);
    return ready;
}
