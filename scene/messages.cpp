#include "scene/messages.h"

#include <cstddef>

namespace kestrane::scene {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Longest piece of the text quoted in a message.
constexpr std::size_t kQuotedBytes = 32;

// Code points that draw nothing of their own or change how their neighbours are drawn:
// controls, format and direction characters, joiners, separators, spaces other than the
// ASCII one, combining marks, variation selectors, tags, private use and noncharacters.
struct Range {
    std::uint32_t first, last;
};
constexpr Range kInvisible[] = {
    {0x0000, 0x0020},   {0x007F, 0x00A0},    {0x00AD, 0x00AD},   {0x0300, 0x036F},   {0x0483, 0x0489},
    {0x0591, 0x05BD},   {0x061C, 0x061C},    {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x08E2, 0x08E2},    {0x115F, 0x1160},   {0x1680, 0x1680},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x1AB0, 0x1AFF},    {0x1DC0, 0x1DFF},   {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x206F},   {0x20D0, 0x20FF},    {0x2800, 0x2800},   {0x3000, 0x3000},   {0x3164, 0x3164},
    {0xD800, 0xF8FF},   {0xFDD0, 0xFDEF},    {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},   {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFC},    {0x110BD, 0x110BD}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF}, {0xF0000, 0x10FFFF},
};

std::string CodePointText(std::uint32_t code) {
    std::string name = "U+";
    int shift = 12;  // at least four digits, no more than the code point needs
    while (shift < 20 && (code >> (shift + 4)) != 0) shift += 4;
    for (; shift >= 0; shift -= 4) name += kHex[(code >> shift) & 0xF];
    return name;
}

// The code point of a well-formed UTF-8 sequence at the start of `rest` and its length, or
// a length of 0.
int Decode(std::string_view rest, std::uint32_t& code) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    int length = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07;
    }
    bool wellFormed = length > 0 && rest.size() >= static_cast<std::size_t>(length);
    for (int k = 1; wellFormed && k < length; ++k) {
        const auto byte = static_cast<unsigned char>(rest[k]);
        wellFormed = (byte & 0xC0) == 0x80;
        code = (code << 6) | (byte & 0x3F);
    }
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (wellFormed && code >= smallest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
        return length;
    return 0;
}

}  // namespace

std::string PositionText(Position p) { return std::to_string(p.line) + ":" + std::to_string(p.column); }

std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (std::size_t k = 0; k < text.size() && k < kQuotedBytes; ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        if (byte >= 0x20 && byte < 0x7F) {
            quoted += static_cast<char>(byte);
        } else {
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0xF];
        }
    }
    if (text.size() > kQuotedBytes) quoted += "...";
    return quoted + "'";
}

bool IsVisible(std::uint32_t code) {
    if ((code & 0xFFFE) == 0xFFFE) return false;  // the noncharacters at the end of each plane
    for (const Range& r : kInvisible)
        if (code >= r.first && code <= r.last) return false;
    return true;
}

std::string UnknownCharacter(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (lead >= 0x20 && lead < 0x7F) return "unknown character " + Quoted(rest.substr(0, 1));
    if (lead < 0x80) return std::string("unknown byte 0x") + kHex[lead >> 4] + kHex[lead & 0xF];
    std::uint32_t code = 0;
    const int length = Decode(rest, code);
    if (length == 0) return std::string("unknown byte 0x") + kHex[lead >> 4] + kHex[lead & 0xF];
    std::string name = "unknown character " + CodePointText(code);
    if (IsVisible(code)) {
        name += ' ';
        name += rest.substr(0, length);
    }
    return name;
}

std::string Shown(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t k = 0; k < text.size();) {
        std::uint32_t code = 0;
        const int length = Decode(text.substr(k), code);
        if (length == 0) {
            shown += "\\x";
            shown += kHex[static_cast<unsigned char>(text[k]) >> 4];
            shown += kHex[static_cast<unsigned char>(text[k]) & 0xF];
            ++k;
        } else if (code == ' ' || IsVisible(code)) {
            shown += text.substr(k, static_cast<std::size_t>(length));
            k += static_cast<std::size_t>(length);
        } else {
            shown += CodePointText(code);
            k += static_cast<std::size_t>(length);
        }
    }
    return shown;
}

}  // namespace kestrane::scene
