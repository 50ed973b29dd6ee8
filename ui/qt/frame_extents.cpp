/*
 * Finds the width of a window's frame on each side while the window is still unmapped. Off X11 the
 * result is simply what Qt reports. On X11 a native request goes through the connection Qt already
 * holds: names become atoms, the root window leads to a running manager, and the manager's reply
 * is polled for as a property on the window. Each step that fails ends in an empty result, so a
 * caller must be ready to go on without margins.
 */
#include "ui/qt/frame_extents.h"

#include <QGuiApplication>
#include <QWindow>

#ifdef LUNAFER_HAVE_XCB
#include <xcb/xcb.h>

#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>
#endif

namespace lunafer::qt {

#ifdef LUNAFER_HAVE_XCB
namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Takes ownership of a reply: XCB allocates replies with malloc and leaves freeing to the caller.
// A null reply is fine, since unique_ptr then skips the deleter.
template <typename Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// Each request below is sent before any reply is awaited: a round trip costs most when the server
// waits for a busy processor, and this runs before the window first shows.
using PropertyCookie = xcb_get_property_cookie_t;

// Only sends the request; the cookie must later go to Values, which waits for the reply. The
// length is in 32-bit units, so at most 4096 bytes are read, and the property is not deleted.
PropertyCookie AskProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    return xcb_get_property(connection, 0, window, property, type, 0, 1024);
}

// The 32-bit values of a window's property, none when it is not set.
std::vector<std::uint32_t> Values(xcb_connection_t* connection, PropertyCookie cookie, xcb_atom_t type) {
    const auto reply = Owned(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->format != 32 || reply->type != type) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length comes in bytes: 16 bytes give four values.
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

struct Atoms {
    xcb_atom_t check = XCB_ATOM_NONE;      // _NET_SUPPORTING_WM_CHECK
    xcb_atom_t supported = XCB_ATOM_NONE;  // _NET_SUPPORTED
    xcb_atom_t request = XCB_ATOM_NONE;    // _NET_REQUEST_FRAME_EXTENTS
    xcb_atom_t extents = XCB_ATOM_NONE;    // _NET_FRAME_EXTENTS
};

// Blocks the calling thread. `boundMs` limits only the polling at the end, not the round trips
// before it.
std::optional<QMargins> AskTheManager(xcb_connection_t* connection, xcb_window_t window, int boundMs) {
    const char* const names[] = {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS",
                                 "_NET_FRAME_EXTENTS"};
    xcb_intern_atom_cookie_t atomCookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
        atomCookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    }
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(connection, window);
    xcb_atom_t atomValues[std::size(names)] = {};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // A failed reply leaves its atom at XCB_ATOM_NONE and the loop goes on, so the remaining
        // replies and the geometry are still collected before the check below gives up.
        if (const auto reply = Owned(xcb_intern_atom_reply(connection, atomCookies[i], nullptr))) {
            atomValues[i] = reply->atom;
        }
    }
    const Atoms atoms{atomValues[0], atomValues[1], atomValues[2], atomValues[3]};
    const auto geometry = Owned(xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    if (!geometry ||
        std::find(std::begin(atomValues), std::end(atomValues), xcb_atom_t{XCB_ATOM_NONE}) != std::end(atomValues)) {
        return std::nullopt;
    }
    // A manager runs when its check window names itself; it answers when it says so.
    const xcb_window_t root = geometry->root;
    const std::vector<std::uint32_t> manager =
        Values(connection, AskProperty(connection, root, atoms.check, XCB_ATOM_WINDOW), XCB_ATOM_WINDOW);
    if (manager.size() != 1) {
        return std::nullopt;
    }
    const PropertyCookie managerCheck = AskProperty(connection, manager[0], atoms.check, XCB_ATOM_WINDOW);
    const PropertyCookie supportedCookie = AskProperty(connection, root, atoms.supported, XCB_ATOM_ATOM);
    // The root's property can outlive the manager that set it. If the named window is gone, the
    // read gives an empty list, which differs from the one-element `manager`.
    const bool running = Values(connection, managerCheck, XCB_ATOM_WINDOW) == manager;
    const std::vector<std::uint32_t> supported = Values(connection, supportedCookie, XCB_ATOM_ATOM);
    if (!running || std::find(supported.begin(), supported.end(), atoms.request) == supported.end()) {
        return std::nullopt;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.request;
    // The event goes to the root with the substructure masks because that is where a window
    // manager listens; `message.window` tells it which window is meant.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    // The answer is a property on the window; Qt's own thread takes the events, so it is read until set.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        // Read before the deadline is tested, so even a bound of 0 gets one attempt.
        const std::vector<std::uint32_t> values =
            Values(connection, AskProperty(connection, window, atoms.extents, XCB_ATOM_CARDINAL), XCB_ATOM_CARDINAL);
        if (values.size() == 4) {  // left, right, top, bottom
            // QMargins takes left, top, right, bottom, hence the swapped middle indices: 4, 6, 30,
            // 8 becomes left 4, top 30, right 6, bottom 8.
            return QMargins(static_cast<int>(values[0]), static_cast<int>(values[2]), static_cast<int>(values[1]),
                            static_cast<int>(values[3]));
        }
        if (std::chrono::steady_clock::now() >= end) {
            return std::nullopt;
        }
        QThread::usleep(500);
    }
}

}  // namespace
#endif

std::optional<QMargins> FrameExtentsBeforeMapping(QWindow* window, int boundMs) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return window->frameMargins();
    }
#ifdef LUNAFER_HAVE_XCB
    if (const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        // The manager speaks in device pixels.
        if (const std::optional<QMargins> margins =
                AskTheManager(x11->connection(), static_cast<xcb_window_t>(window->winId()), boundMs)) {
            // Qt geometry is in device-independent pixels: at a ratio of 1.5, a top of 45 becomes
            // 30.
            const qreal ratio = window->devicePixelRatio();
            return QMargins(qRound(margins->left() / ratio), qRound(margins->top() / ratio),
                            qRound(margins->right() / ratio), qRound(margins->bottom() / ratio));
        }
    }
#else
    static_cast<void>(boundMs);
#endif
    return std::nullopt;
}

}  // namespace lunafer::qt
