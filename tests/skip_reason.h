#pragma once

// A test that skips says why, where ./dev test's summary looks for it
// (KESTRANE_SKIP_REASONS/SUITE.NAME.txt), and whether this build runs under
// AddressSanitizer, which reserves more address space than a memory limit allows.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace kestrane::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Writes the reason a test skips for the summary, and gives it back for the skip itself.
inline std::string NoteSkip(const std::string& reason) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::create_directories(KESTRANE_SKIP_REASONS);
    const std::string path =
        std::string(KESTRANE_SKIP_REASONS) + "/" + info->test_suite_name() + "." + info->name() + ".txt";
    if (std::FILE* file = std::fopen(path.c_str(), "w")) {
        std::fputs((reason + "\n").c_str(), file);
        std::fclose(file);
    }
    return reason;
}

}  // namespace kestrane::testing

#define KESTRANE_SKIP(reason) GTEST_SKIP() << ::kestrane::testing::NoteSkip(reason)
