/*
 * Builds message text from raw bytes by one rule: bytes 0x20 to 0x7E go out as they are, and
 * others only as hexadecimal or once decoded as UTF-8.
 */
#include "scene/messages.h"

#include <cstddef>

#include "base/hidden_characters.h"
#include "base/utf8.h"

namespace kestrane::scene {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Longest piece of the text quoted in a message.
constexpr std::size_t kQuotedBytes = 32;

std::string UnknownByte(unsigned char byte) {
    return std::string("unknown byte 0x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

}  // namespace

std::string QuotedPiece(std::string_view text) {
    std::string quoted = "'";
    // The limit counts bytes of the text rather than of the output: 32 bytes that all need \xNN
    // come out as 128 characters between the quotes.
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

// `rest` must not be empty, since its first byte decides the case; bytes below 0x80 are settled
// before DecodeUtf8 is asked.
std::string UnknownCharacter(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (lead >= 0x20 && lead < 0x7F) return "unknown character " + QuotedPiece(rest.substr(0, 1));
    if (lead < 0x80) return UnknownByte(lead);
    char32_t code = 0;
    const std::size_t length = DecodeUtf8(rest, code);
    if (length == 0) return UnknownByte(lead);
    std::string name = "unknown character " + CodePointText(code);
    if (!IsHidden(code)) {
        name += ' ';
        name += rest.substr(0, length);
    }
    return name;
}

}  // namespace kestrane::scene
