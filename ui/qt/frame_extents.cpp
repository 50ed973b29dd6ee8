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
#include <memory>
#include <vector>
#endif

namespace lunafer::qt {

#ifdef LUNAFER_HAVE_XCB
namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const auto reply = Owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit values of a window's property, none when it is not set.
std::vector<std::uint32_t> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                    xcb_atom_t type) {
    const auto reply = Owned(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->format != 32 || reply->type != type) {
        return {};
    }
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// A manager that runs (its check window names itself) and says it answers the request.
bool ManagerAnswersRequests(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t request) {
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<std::uint32_t> manager = Property(connection, root, check, XCB_ATOM_WINDOW);
    if (manager.size() != 1 || Property(connection, manager[0], check, XCB_ATOM_WINDOW) != manager) {
        return false;
    }
    const std::vector<std::uint32_t> supported =
        Property(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), request) != supported.end();
}

std::optional<QMargins> AskTheManager(xcb_connection_t* connection, xcb_window_t window, int boundMs) {
    const auto geometry = Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    if (!geometry || request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE ||
        !ManagerAnswersRequests(connection, geometry->root, request)) {
        return std::nullopt;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(connection, 0, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    // The answer is a property on the window; Qt's own thread takes the events, so it is read until set.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        const std::vector<std::uint32_t> values = Property(connection, window, extents, XCB_ATOM_CARDINAL);
        if (values.size() == 4) {  // left, right, top, bottom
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
