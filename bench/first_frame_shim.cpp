// Preloaded into a window program (LD_PRELOAD): the first time a widget window's backing
// store is flushed, that is when the first painted frame goes to the screen, it lets the
// flush happen, writes the monotonic time to the descriptor named by
// KESTRANE_FIRST_FRAME_FD and ends the process at once with status 42, so that the
// caller knows the frame was seen. QtWidgets calls QBackingStore::flush in QtGui through
// the procedure linkage table, so this definition, loaded first, is the one it reaches;
// the real one is found behind it with RTLD_NEXT. The program itself is not changed.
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

}  // namespace

void QBackingStore::flush(const QRegion& region, QWindow* window, const QPoint& offset) {
    using Flush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
    static const auto real = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, kFlushSymbol));
    if (!real) _exit(3);
    real(this, region, window, offset);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (const char* fd = std::getenv("KESTRANE_FIRST_FRAME_FD")) {
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
        if (write(std::atoi(fd), line, static_cast<std::size_t>(n)) != n) _exit(4);
    }
    _exit(kSeenStatus);
}
