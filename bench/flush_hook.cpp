// Sees every frame a widget window flushes, without changing the program: this
// executable defines QBackingStore::flush, which QtWidgets reaches through the procedure
// linkage table, calls the real one found behind it with RTLD_NEXT, then tells onFlush.
// The same interposition as first_frame_shim, linked in instead of preloaded.
#include "bench/flush_hook.h"

#include <dlfcn.h>

#include <cstdlib>

class QRegion;
class QPoint;

class QBackingStore {
  public:
    void flush(const QRegion& region, QWindow* window, const QPoint& offset);
};

namespace kestrane::bench {
void (*onFlush)(QWindow* window) = nullptr;
}

void QBackingStore::flush(const QRegion& region, QWindow* window, const QPoint& offset) {
    using Flush = void (*)(QBackingStore*, const QRegion&, QWindow*, const QPoint&);
    static const auto real =
        reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"));
    if (!real) std::abort();
    real(this, region, window, offset);
    if (kestrane::bench::onFlush) kestrane::bench::onFlush(window);
}
