// Scanning grows with the file and the work its code does, never faster: three shapes of
// file that once made the scan's time or memory grow with the square of their length,
// each scanned at one size and at four times it. Four times the file may take at most six
// times as long and six times the memory at its peak (a growth with the square gives 16).
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "scene/scan.h"

namespace {

// The bytes allocated now and at most, counted by this executable's operator new.
std::size_t allocated = 0, peak = 0;

}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    allocated += malloc_usable_size(p);
    if (allocated > peak) peak = allocated;
    return p;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpragmas"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    allocated -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
#pragma GCC diagnostic pop

namespace kestrane {
namespace {

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k) text += piece;
    return text;
}

struct Cost {
    double seconds;
    std::size_t bytes;  // at the peak, beyond what was allocated before
    long records;
};

Cost Scanned(const std::string& file) {
    const std::size_t before = allocated;
    peak = allocated;
    long records = 0;
    const auto start = std::chrono::steady_clock::now();
    ScanScene(file, {}, [&](const ScanRecord&) { ++records; });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds, peak - before, records};
}

// `shape(n)` at 1× and 4×: within six times the time (beside a floor for the timer and a
// loaded machine) and six times the memory (beside a floor for what any scan allocates).
template <typename Shape>
void ExpectLinear(const char* name, Shape shape, std::size_t n) {
    const std::string small = shape(n), large = shape(4 * n);
    const Cost one = Scanned(small), four = Scanned(large);
    std::printf("%s: %.3f s and %zu bytes, then %.3f s and %zu bytes: %.2f and %.2f times\n", name, one.seconds,
                one.bytes, four.seconds, four.bytes, four.seconds / one.seconds,
                double(four.bytes) / double(one.bytes));
    EXPECT_GT(four.records, 0) << name;
    EXPECT_LE(four.seconds, 6 * one.seconds + 0.1)
        << name << ": " << one.seconds << " s, then " << four.seconds << " s for four times the file";
    EXPECT_LE(four.bytes, 6 * one.bytes + (1 << 20))
        << name << ": " << one.bytes << " bytes, then " << four.bytes << " for four times the file";
}

// A loop whose body holds a block with a directive in it, many times over: the look-ahead
// that found the names a loop sets once ran on to the end of the file from each loop.
TEST(ScanScaling, LoopsWithDirectivesInTheirBlocks) {
    ExpectLinear(
        "look-ahead", [](std::size_t n) { return Repeated("#while (1) transform { #while } #end\n", n); }, 1800);
}

// The same with a declaration in each loop: each unreadable declaration once kept a reason
// of its own, many times over.
TEST(ScanScaling, DeclarationsInLoops) {
    ExpectLinear(
        "reasons", [](std::size_t n) { return Repeated("#while (1) transform { #while } #declare A = 1; #end\n", n); },
        1200);
}

// Sections left open, conditionals then loops: each loop once looked through every open
// section from the first.
TEST(ScanScaling, SectionsLeftOpen) {
    ExpectLinear(
        "open sections",
        [](std::size_t n) {
            return Repeated("#if (1)\n", 65536 * n / 16) + Repeated("#while (1)\n", 47662 * n / 16) +
                   "box { 0, 1 scale 2 }\n";
        },
        4);
}

}  // namespace
}  // namespace kestrane
