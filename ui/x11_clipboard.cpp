/*
 * Fetches the clipboard's text from its owner over a separate xcb connection. X11ClipboardText
 * creates a window to receive the answer, asks for the selection to be converted into a property
 * of that window, waits for the SelectionNotify and only then reads the property, which is not
 * filled before. Connection and Owned release the connection and the replies on every early
 * return; closing the connection also destroys the window.
 */
#include "ui/x11_clipboard.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kestrane {

namespace {

struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// xcb allocates replies and events with malloc, so they are released with free, not delete.
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The SelectionNotify for `window`, or nothing once `limit` has passed.
Owned<xcb_selection_notify_event_t> WaitForNotify(xcb_connection_t* c, xcb_window_t window,
                                                  std::chrono::milliseconds limit) {
    // A fixed end on the steady clock: unrelated events or a changed system time do not lengthen
    // the wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Empties xcb's own queue before polling. The notify may already have been read from the
        // socket together with other data, and poll would then not report it.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // The mask removes the top bit, set on events that another client sent, as a
            // selection's owner does: 159 & 0x7f is 31, SelectionNotify.
            if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                reinterpret_cast<xcb_selection_notify_event_t*>(event)->requestor == window)
                return {reinterpret_cast<xcb_selection_notify_event_t*>(event), &std::free};
            std::free(event);
        }
        // On a broken connection poll could return at once each time, and the loop would spin
        // until the limit.
        if (xcb_connection_has_error(c)) return {nullptr, &std::free};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {nullptr, &std::free};
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

}  // namespace

std::optional<X11Text> X11ClipboardText(std::size_t most, std::chrono::milliseconds limit) {
    // Kestrane's own text is Qt's to give; and only X11 has these bytes to ask for.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QApplication::clipboard()->ownsClipboard())
        return std::nullopt;
    int screenNumber = 0;
    const Connection c(xcb_connect(nullptr, &screenNumber));
    // xcb_connect returns an object even when it fails, so the error is asked for instead of
    // testing for null.
    if (xcb_connection_has_error(c.get())) return std::nullopt;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    for (int k = 0; k < screenNumber && screens.rem > 0; ++k) xcb_screen_next(&screens);
    if (screens.rem == 0) return std::nullopt;
    const xcb_window_t window = xcb_generate_id(c.get());
    xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screens.data->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = Atom(c.get(), "CLIPBOARD"), utf8 = Atom(c.get(), "UTF8_STRING"),
                     property = Atom(c.get(), "KESTRANE_CLIPBOARD"), incremental = Atom(c.get(), "INCR");
    xcb_convert_selection(c.get(), window, clipboard, utf8, property, XCB_CURRENT_TIME);
    // Requests wait in xcb's buffer; without the flush the owner might not be asked while
    // WaitForNotify sleeps.
    xcb_flush(c.get());
    const auto notify = WaitForNotify(c.get(), window, limit);
    // A notify without a property is a refusal: no owner, or no UTF8_STRING from it.
    if (!notify || notify->property == XCB_ATOM_NONE) return std::nullopt;
    // One more byte than the most, in 32-bit units, so that a longer text shows as longer.
    const auto units = static_cast<std::uint32_t>(most / 4 + 1);
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            c.get(), xcb_get_property(c.get(), 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr),
        &std::free);
    // A text sent in pieces (INCR, for large texts) is left to Qt, which reads them.
    if (!reply || reply->type == incremental || reply->format != 8) return std::nullopt;
    X11Text text;
    const int length = xcb_get_property_value_length(reply.get());
    // Both tests are needed. With most = 10, 3 units or 12 bytes are requested: a text of 11 bytes
    // leaves nothing after it but is longer than 10, while one of 13 leaves 1 byte.
    text.tooLarge = reply->bytes_after > 0 || static_cast<std::size_t>(length) > most;
    if (!text.tooLarge) text.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
    return text;
}

}  // namespace kestrane
