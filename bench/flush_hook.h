#pragma once

class QWindow;

namespace kestrane::bench {

// Called after every flush of a widget window's backing store, that is each time a
// painted frame goes to the screen, with the window it went to; nullptr: nothing.
extern void (*onFlush)(QWindow* window);

}  // namespace kestrane::bench
