#pragma once

// The X11 clipboard's text as its owner sends it. Qt's X11 clipboard drops a NUL that ends
// the text (some X clients end theirs with one) and a byte-order mark that starts it; the
// program reads the bytes as given, as the command line reads a file's.

#include <QByteArray>
#include <chrono>
#include <cstddef>
#include <optional>

namespace kestrane {

struct X11Text {
    QByteArray bytes;
    bool tooLarge = false;  // more than the most asked for; `bytes` then holds none
};

// The CLIPBOARD selection's UTF8_STRING, read over a connection of the program's own to the X
// server. Nothing when the window is not on X11, when the program owns the clipboard (Qt
// holds its text as it was set), when nobody owns it or the owner has no UTF8_STRING, when
// the owner does not answer within `limit`, or sends the text in pieces (INCR, as some
// owners send large texts): Qt's reading then stands.
std::optional<X11Text> X11ClipboardText(std::size_t most, std::chrono::milliseconds limit);

}  // namespace kestrane
