#pragma once

// Replaces the global operator new with one that counts, for executables that prove an
// operation allocates nothing. Include it in exactly one file of such an executable.

#include <cstdlib>
#include <new>

namespace kestrane::testing {
inline long allocations = 0;
}

void* operator new(std::size_t size) {
    ++kestrane::testing::allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
