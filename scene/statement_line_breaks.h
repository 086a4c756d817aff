#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrane {

// Lines longer than this many bytes are broken by WithLineBreaks.
inline constexpr std::size_t kLongestUnbrokenLine = 1000;

struct LineBreaking {
    std::string text;
    bool broken = false;  // whether a line was broken, beyond dropping trailing blanks
};

// The statements with every line longer than `longest` bytes broken into lines of about
// `width` bytes, so that a text field lays each out quickly. A break replaces a blank or
// follows a separator (, { } ( ) < >) or an operator (+ - *) that stands between tokens,
// never inside a comment, a string or a number ("1e-5"), so that the text reads as it
// did; the long line's trailing blanks are dropped. Other lines are left as they are; a
// long line without such places stays long.
LineBreaking WithLineBreaks(std::string_view text, std::size_t longest = kLongestUnbrokenLine, std::size_t width = 100);

}  // namespace kestrane
