#pragma once

// UTF-8 decoded one character at a time, well-formed sequences only.

#include <cstddef>
#include <string_view>

namespace kestrane {

// The length in bytes of the well-formed UTF-8 sequence that `text` starts with, its code
// point in `code`; or 0 when the first byte starts none: a stray continuation byte, an
// overlong form, a surrogate, a value beyond U+10FFFF or a sequence cut short. `text` is
// not empty.
std::size_t DecodeUtf8(std::string_view text, char32_t& code);

}  // namespace kestrane
