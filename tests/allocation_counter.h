#pragma once

// Replaces the global operator new with one that counts, for executables that prove an
// operation allocates nothing or measure what it holds at most. Include it in exactly one
// file of such an executable; define KESTRANE_COUNT_BYTES before it to keep the bytes too
// (a look at each block's size, which a benchmark should not pay).

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace kestrane::testing {
inline long allocations = 0;
// With KESTRANE_COUNT_BYTES: the bytes operator new has handed out and not yet taken back,
// and the most of them since `peakBytes` was last set (to `liveBytes`, to measure from there).
inline long liveBytes = 0;
inline long peakBytes = 0;
}  // namespace kestrane::testing

void* operator new(std::size_t size) {
    ++kestrane::testing::allocations;
    if (void* p = std::malloc(size ? size : 1)) {
#ifdef KESTRANE_COUNT_BYTES
        kestrane::testing::liveBytes += static_cast<long>(malloc_usable_size(p));
        if (kestrane::testing::liveBytes > kestrane::testing::peakBytes)
            kestrane::testing::peakBytes = kestrane::testing::liveBytes;
#endif
        return p;
    }
    throw std::bad_alloc();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
#ifdef KESTRANE_COUNT_BYTES
    if (p != nullptr) kestrane::testing::liveBytes -= static_cast<long>(malloc_usable_size(p));
#endif
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
#pragma GCC diagnostic pop
