#include "cli/visible_text.h"

#include <cstdint>

namespace kestrane::cli {

namespace {

struct Range {
    char32_t first, last;
};

// The characters no message shows raw: C0 and C1 controls, DEL, and Unicode's format
// characters (general category Cf, among them the direction marks, embeddings, overrides
// and isolates, the zero-width characters and the byte-order mark) with the line and
// paragraph separators.
constexpr Range kHidden[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

bool Hidden(char32_t c) {
    for (const Range& r : kHidden)
        if (c >= r.first && c <= r.last) return true;
    return false;
}

// The length of the well-formed UTF-8 sequence at the start of `text` and its code point,
// or 0 when the first byte starts none (a stray continuation byte, an overlong form, a
// surrogate, a value beyond U+10FFFF, a cut-off sequence).
std::size_t Decode(std::string_view text, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

void AppendHex(std::string& out, std::uint32_t value, int digits) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string VisibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t c = 0;
        const std::size_t length = Decode(text, c);
        if (length == 0) {
            out += "\\x";
            AppendHex(out, static_cast<std::uint8_t>(text[0]), 2);
            text.remove_prefix(1);
            continue;
        }
        if (Hidden(c)) {
            out += "U+";
            AppendHex(out, c, c > 0xFFFF ? 5 : 4);
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

std::string Quoted(std::string_view text) {
    // Appended piece by piece: GCC 12 at -O3 warns -Wrestrict on a chain of string '+'.
    std::string quoted(1, '\'');
    quoted += VisibleText(text);
    quoted += '\'';
    return quoted;
}

}  // namespace kestrane::cli
