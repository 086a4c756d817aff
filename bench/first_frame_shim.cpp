// Preloaded into a window program (LD_PRELOAD): it sees the first time a widget window's
// backing store is flushed, that is when the first painted frame goes to the screen, and
// then the first time the event loop is about to wait for something to happen: the end of
// the work the program queued up to then (the icon given back after the first frame, posted
// events, zero timers). There it writes both monotonic times to the descriptor named by
// KESTRANE_FIRST_FRAME_FD ("FRAME IDLE\n") and ends the process at once with status 42, so
// that the caller knows both were seen; the peak memory the caller reads then covers the
// queued work too.
//
// QtWidgets calls QBackingStore::flush in QtGui through the procedure linkage table, so this
// definition, loaded first, is the one it reaches; the real one is found behind it with
// RTLD_NEXT. The event loop of Qt's main thread is GLib's default context: after the first
// frame the shim puts its own poll function in front of the context's, and GLib calls it
// with a timeout of 0 while any source is ready, so the first call with another timeout is
// the first idle. Without GLib the process ends with status 43 at the first frame. The
// program itself is not changed.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

class QRegion;
class QWindow;
class QPoint;

class QBackingStore {
  public:
    void flush(const QRegion& region, QWindow* window, const QPoint& offset);
};

namespace {

constexpr char kFlushSymbol[] = "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint";
constexpr int kSeenStatus = 42;
constexpr int kNoIdleStatus = 43;

// GLib's poll function: gint (*)(GPollFD* fds, guint nfds, gint timeout).
using PollFunction = int (*)(void* fds, unsigned nfds, int timeout);
PollFunction glibPoll = nullptr;
timespec frame{};

timespec Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

[[noreturn]] void Report(const timespec& idle, int status) {
    if (const char* fd = std::getenv("KESTRANE_FIRST_FRAME_FD")) {
        char line[96];
        const int n = std::snprintf(line, sizeof line, "%lld.%09ld %lld.%09ld\n", static_cast<long long>(frame.tv_sec),
                                    frame.tv_nsec, static_cast<long long>(idle.tv_sec), idle.tv_nsec);
        if (write(std::atoi(fd), line, static_cast<std::size_t>(n)) != n) _exit(4);
    }
    _exit(status);
}

int PollUntilIdle(void* fds, unsigned nfds, int timeout) {
    if (timeout != 0) Report(Now(), kSeenStatus);
    return glibPoll(fds, nfds, timeout);
}

// Puts PollUntilIdle in front of the default context's poll function; false without GLib.
bool WatchForIdle() {
    using Context = void* (*)();
    using GetPoll = PollFunction (*)(void*);
    using SetPoll = void (*)(void*, PollFunction);
    const auto context = reinterpret_cast<Context>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
    const auto get = reinterpret_cast<GetPoll>(dlsym(RTLD_DEFAULT, "g_main_context_get_poll_func"));
    const auto set = reinterpret_cast<SetPoll>(dlsym(RTLD_DEFAULT, "g_main_context_set_poll_func"));
    if (!context || !get || !set) return false;
    void* main = context();
    glibPoll = get(main);
    if (!glibPoll) return false;
    set(main, PollUntilIdle);
    return true;
}

}  // namespace

void QBackingStore::flush(const QRegion& region, QWindow* window, const QPoint& offset) {
    using Flush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
    static const auto real = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, kFlushSymbol));
    if (!real) _exit(3);
    real(this, region, window, offset);
    if (glibPoll) return;  // a later frame before the first idle
    frame = Now();
    if (!WatchForIdle()) Report(frame, kNoIdleStatus);
}
