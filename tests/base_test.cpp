// The ground every reader stands on: line ends, UTF-8, the characters a message hides and
// the decimal reader.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "base/decimal.h"
#include "base/hidden_characters.h"
#include "base/text_error.h"
#include "base/utf8.h"

namespace kestrane {
namespace {

struct PlaceCase {
    std::string text;
    std::size_t offset;
    int line, column;
};

TEST(PositionAt, CountsLfLoneCrAndCrLfAsOneLineEndEach) {
    const PlaceCase cases[] = {
        {"abc", 2, 1, 3},
        {"a\nb", 2, 2, 1},
        {"a\rb", 2, 2, 1},
        {"a\r\nb", 3, 2, 1},
        {"a\r\nb", 2, 1, 3},  // the CRLF's LF still stands on the first line
        {"\r\r\n\n\rx", 5, 5, 1},
        {"a\n\xC3\xA9x", 4, 2, 3},  // columns count bytes
        {"a\nbc", 99, 2, 3},        // past the end: the end
        {"", 0, 1, 1},
    };
    for (const PlaceCase& c : cases) {
        const Position p = PositionAt(c.text, c.offset);
        EXPECT_EQ(p.line, c.line) << c.text << " @" << c.offset;
        EXPECT_EQ(p.column, c.column) << c.text << " @" << c.offset;
    }
}

// The code of a row with length 0 is a filler that the test does not compare.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::size_t length;  // 0: not well-formed
    char32_t code;
};

// The overlong rows spell a character in more bytes than it needs; accepting them would give one
// character several spellings. The surrogate row and the one beyond U+10FFFF have a sound bit
// pattern but no valid code point, so checking lead and continuation bytes alone would not refuse
// them.
TEST(DecodeUtf8, TakesWellFormedSequencesOnly) {
    const DecodeCase cases[] = {
        {"ASCII", "a", 1, 'a'},
        {"two bytes", "\xC3\xA9", 2, 0xE9},
        {"three bytes", "\xE2\x88\x92", 3, 0x2212},
        {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
        {"the last code point", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"overlong two", "\xC0\x80", 0, 0},
        {"overlong three", "\xE0\x80\x80", 0, 0},
        {"overlong four", "\xF0\x80\x80\x80", 0, 0},
        {"surrogate", "\xED\xA0\x80", 0, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"no lead byte", "\xF5\x80\x80\x80", 0, 0},
        {"stray continuation", "\x80", 0, 0},
        {"cut short", "\xE2\x88", 0, 0},
        {"broken continuation", "\xE2\x28\xA1", 0, 0},
    };
    for (const DecodeCase& c : cases) {
        char32_t code = 0;
        EXPECT_EQ(DecodeUtf8(c.bytes, code), c.length) << c.name;
        if (c.length > 0) {
            EXPECT_EQ(code, c.code) << c.name;
        }
    }
}

struct VisibleCase {
    const char* name;
    std::string text;
    std::string visible;
};

// Among them, characters only one of the program's messages used to hide: every message
// now hides each of them.
TEST(VisibleText, WritesHiddenCharactersAsCodePoints) {
    // Hidden characters become U+ and at least four upper-case hex digits, while bytes that form
    // no character are written one by one, so the cut-short \xE2\x88 gives two escapes. The
    // no-break space's literal is split because a hex escape takes in every hex digit that
    // follows, and the 2 would become part of it.
    const VisibleCase cases[] = {
        {"printable and blank", "a b", "a b"},
        {"visible non-ASCII", "d\xC3\xA9j\xC3\xA0 \xE2\x88\x92", "d\xC3\xA9j\xC3\xA0 \xE2\x88\x92"},
        {"controls", "a\tb\x1B[2J\x7F", "aU+0009bU+001B[2JU+007F"},
        {"C1 control", "\xC2\x85", "U+0085"},
        {"no-break space",
         "1\xC2\xA0"
         "2",
         "1U+00A02"},
        {"combining mark", "e\xCC\x81", "eU+0301"},
        {"right-to-left override", "\xE2\x80\xAE", "U+202E"},
        {"byte-order mark", "\xEF\xBB\xBF", "U+FEFF"},
        {"Arabic number sign", "\xD8\x80", "U+0600"},
        {"Egyptian format control", "\xF0\x93\x90\xB0", "U+13430"},
        {"private use", "\xEE\x80\x80", "U+E000"},
        {"tag", "\xF3\xA0\x80\x81", "U+E0001"},
        {"noncharacters", "\xEF\xBF\xBE\xF0\x9F\xBF\xBF", "U+FFFEU+1FFFF"},
        {"plane 16", "\xF4\x8F\xBF\xBD", "U+10FFFD"},
        {"emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"bytes outside UTF-8", "a\xFF\xE2\x88", "a\\xFF\\xE2\\x88"},
    };
    for (const VisibleCase& c : cases) EXPECT_EQ(VisibleText(c.text), c.visible) << c.name;
    // The quotes go around the text after its hidden characters have been replaced.
    EXPECT_EQ(QuotedVisible("a\xE2\x80\xAE"), "'aU+202E'");
}

// Comparing bits tells -0.0 from 0.0, which == does not; the row "-1e-400" depends on it.
std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// The value is compared only when the status is Read, so refused rows leave it at its default.
struct DecimalCase {
    const char* name;
    std::string text;
    DecimalOptions options;
    DecimalStatus status;
    double value = 0;
};

TEST(ReadDecimal, ReadsTheWholeTextWithTheCallersOptions) {
    using S = DecimalStatus;
    // Each named set turns on one option and leaves the others at their defaults, which refuse a
    // plus, blanks and values too small.
    const DecimalOptions none, plus{.plus = true}, blanks{.blanks = true}, tiny{.tinyIsZero = true};
    // 400 digits pass a double's range without any exponent. Digits and exponent must be weighed
    // together: 1 and 400 zeros with e-100 is 1e300 and is read, with e-800 it is 1e-400 and too
    // small. Likewise 0.0000000001e319 is 1e309, above the largest double of about 1.8e308.
    const std::string manyZeros(400, '0');
    // tinyIsZero must not soften a value that is too large, so those rows set it and still expect
    // TooLarge. The last row's exponent does not fit a 64-bit integer, yet the text is still a
    // number and must be reported as TooSmall, not as NotANumber.
    const DecimalCase cases[] = {
        {"decimal", "-1.25", none, S::Read, -1.25},
        {"point first", ".5", none, S::Read, 0.5},
        {"point last", "2.", none, S::Read, 2},
        {"exponent", "6.123233995736766e-17", none, S::Read, 6.123233995736766e-17},
        {"nearest double", "0.1", none, S::Read, 0.1},
        {"plus refused", "+1", none, S::NotANumber},
        {"plus taken", "+1", plus, S::Read, 1},
        {"blanks refused", " 1", none, S::NotANumber},
        {"blanks taken", " \t1.5 ", blanks, S::Read, 1.5},
        {"blanks then plus", " +2 ", {.plus = true, .blanks = true}, S::Read, 2},
        {"line end is no blank", "1\n", blanks, S::NotANumber},
        {"empty", "", none, S::NotANumber},
        {"word", "x", none, S::NotANumber},
        {"something after", "1.5x", none, S::NotANumber},
        {"hexadecimal", "0x10", none, S::NotANumber},
        {"exponent without digits", "1e", none, S::NotANumber},
        {"infinity", "inf", none, S::NotANumber},
        {"negative infinity", "-infinity", none, S::NotANumber},
        {"NaN", "nan", none, S::NotANumber},
        {"too large", "1e400", tiny, S::TooLarge},
        {"too large by its digits", "1" + manyZeros, tiny, S::TooLarge},
        {"too large by digits and exponent", "0.0000000001e319", tiny, S::TooLarge},
        {"too small", "1e-400", none, S::TooSmall},
        {"too small as zero", "1e-400", tiny, S::Read, 0.0},
        {"too small as zero of its sign", "-1e-400", tiny, S::Read, -0.0},
        {"too small by its digits", "0." + manyZeros + "1", tiny, S::Read, 0.0},
        {"digits against the exponent: small", "1" + manyZeros + "e-800", none, S::TooSmall},
        {"digits against the exponent: in range", "1" + manyZeros + "e-100", none, S::Read, 1e300},
        {"a huge exponent", "1e-99999999999999999999", none, S::TooSmall},
    };
    for (const DecimalCase& c : cases) {
        const DecimalReading read = ReadDecimal(c.text, c.options);
        EXPECT_EQ(read.status, c.status) << c.name;
        if (c.status == S::Read) {
            EXPECT_EQ(Bits(read.value), Bits(c.value)) << c.name;
        }
    }
}

}  // namespace
}  // namespace kestrane
