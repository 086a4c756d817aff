/*
 * Rewrites text so that characters a reader could not see appear as visible codes. The text is
 * decoded one UTF-8 sequence at a time and each code point is looked up in a sorted table of
 * ranges; it is then copied or named by its number. Where decoding fails, the byte is written in
 * hexadecimal instead.
 */
#include "base/hidden_characters.h"

#include <algorithm>

#include "base/utf8.h"

namespace kestrane {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Both ends belong to the range.
struct Range {
    char32_t first, last;
};

// In order, none overlapping: searched by halves.
constexpr Range kHidden[] = {
    {0x0000, 0x001F},    {0x007F, 0x00A0},   {0x00AD, 0x00AD},   {0x0300, 0x036F},   {0x0483, 0x0489},
    {0x0591, 0x05BD},    {0x0600, 0x0605},   {0x061C, 0x061C},   {0x064B, 0x065F},   {0x0670, 0x0670},
    {0x06DD, 0x06DD},    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},
    {0x1680, 0x1680},    {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},
    {0x2000, 0x200F},    {0x2028, 0x202F},   {0x205F, 0x206F},   {0x20D0, 0x20FF},   {0x2800, 0x2800},
    {0x3000, 0x3000},    {0x3164, 0x3164},   {0xD800, 0xF8FF},   {0xFDD0, 0xFDEF},   {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F},    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFC},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD},  {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    {0xF0000, 0x10FFFF},
};

constexpr bool InOrder() {
    for (std::size_t k = 0; k < std::size(kHidden); ++k)
        if (kHidden[k].first > kHidden[k].last || (k > 0 && kHidden[k - 1].last >= kHidden[k].first)) return false;
    return true;
}
// The binary search in IsHidden relies on this order, so a misplaced or overlapping entry stops
// the build.
static_assert(InOrder());

void AppendByte(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

}  // namespace

bool IsHidden(char32_t code) {
    // The mask ignores the lowest bit and the plane, so U+FFFE and U+1FFFF both match.
    if ((code & 0xFFFE) == 0xFFFE) return true;  // the noncharacters at the end of each plane
    // The first range that ends at or after the code point.
    const Range* r = std::lower_bound(std::begin(kHidden), std::end(kHidden), code,
                                      [](const Range& range, char32_t c) { return range.last < c; });
    // U+00A5 lands on the range U+00AD, which starts after it, so it is not hidden.
    return r != std::end(kHidden) && code >= r->first;
}

std::string CodePointText(char32_t code) {
    std::string name = "U+";
    // U+202E has nothing above bit 15 and keeps shift 12, four digits; U+E0001 moves to 16, five
    // digits.
    int shift = 12;  // at least four digits
    while (shift < 20 && (code >> (shift + 4)) != 0) shift += 4;
    for (; shift >= 0; shift -= 4) name += kHex[(code >> shift) & 0xF];
    return name;
}

std::string VisibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text, code);
        if (length == 0) {
            // Only one byte is passed, so decoding resumes right after it: the bytes E2 82 41 give
            // \xE2\x82A.
            AppendByte(out, static_cast<unsigned char>(text[0]));
            text.remove_prefix(1);
            continue;
        }
        if (IsHidden(code)) {
            out += CodePointText(code);
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

std::string QuotedVisible(std::string_view text) {
    // Appended piece by piece: GCC 12 at -O3 warns -Wrestrict on a chain of string '+'.
    std::string quoted(1, '\'');
    quoted += VisibleText(text);
    quoted += '\'';
    return quoted;
}

}  // namespace kestrane
