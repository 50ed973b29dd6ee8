// The window and its boxes under a real window manager: openbox on Xvfb (on_xvfb.py --openbox), on
// Qt's X11 platform. Where a frame lands is read from the X server: the window that the manager
// framed the client in, not what Qt believes.
#include <xcb/xcb.h>

#include <QScreen>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "tests/qt/window_fixture.h"
#include "ui/resource_ids.h"

// Positions and sizes in failure messages.
inline void PrintTo(const QPoint& point, std::ostream* out) {
    *out << point.x() << "," << point.y();
}
inline void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << "x" << size.height();
}

namespace lunafer::testing {
namespace {

// Centres may differ by the rounding of an odd size.
constexpr int kSlack = 1;

template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> Owned(Reply* reply) {
    return {reply, &std::free};
}

// A connection of the test's own to the server.
class XServer {
public:
    XServer() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~XServer() { xcb_disconnect(connection_); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool Connected() const { return xcb_connection_has_error(connection_) == 0; }
    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root; }

    // The top-level window that holds `client`: the manager's frame.
    xcb_window_t FrameWindowOf(WId client) const {
        xcb_window_t window = static_cast<xcb_window_t>(client);
        for (;;) {
            const auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
            if (!tree || tree->parent == tree->root) {
                return window;
            }
            window = tree->parent;
        }
    }
    // The frame around `client`, in root coordinates.
    QRect FrameOf(WId client) const { return GeometryOf(FrameWindowOf(client)); }
    QRect ClientOf(WId client) const { return GeometryOf(static_cast<xcb_window_t>(client)); }
    // A window's outer rectangle in root coordinates.
    QRect GeometryOf(xcb_window_t window) const {
        const auto geometry =
            Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
        if (!geometry) {
            return {};
        }
        const auto origin = Owned(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, Root(), 0, 0), nullptr));
        if (!origin) {
            return {};
        }
        return {origin->dst_x, origin->dst_y, geometry->width + 2 * geometry->border_width,
                geometry->height + 2 * geometry->border_width};
    }
    // The manager's work area of the first desktop (_NET_WORKAREA).
    QRect WorkArea() const {
        const char name[] = "_NET_WORKAREA";
        const auto atom =
            Owned(xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 1, sizeof name - 1, name), nullptr));
        if (!atom) {
            return {};
        }
        const auto property = Owned(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, Root(), atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16) {
            return {};
        }
        const auto* area = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
        return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                static_cast<int>(area[3])};
    }

    // The sizes of the icons a window offers the manager (_NET_WM_ICON: width, height, pixels, ...).
    std::vector<QSize> IconSizesOf(WId client) const {
        const char name[] = "_NET_WM_ICON";
        const auto atom =
            Owned(xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 1, sizeof name - 1, name), nullptr));
        if (!atom) {
            return {};
        }
        const auto property =
            Owned(xcb_get_property_reply(connection_,
                                         xcb_get_property(connection_, 0, static_cast<xcb_window_t>(client), atom->atom,
                                                          XCB_ATOM_CARDINAL, 0, 1u << 20),
                                         nullptr));
        if (!property || property->format != 32) {
            return {};
        }
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
        const std::size_t count = static_cast<std::size_t>(xcb_get_property_value_length(property.get())) / 4;
        std::vector<QSize> sizes;
        for (std::size_t at = 0; at + 2 <= count;) {
            const std::size_t width = values[at];
            const std::size_t height = values[at + 1];
            sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
            at += 2 + width * height;
        }
        return sizes;
    }

    // From now on, hears every window below the root being mapped and configured.
    void WatchTopLevels() {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, Root(), XCB_CW_EVENT_MASK, &mask);
        Sync();
    }
    // The positions a top-level window had from its mapping on, in order: where it was mapped first.
    std::vector<QPoint> PositionsSinceMapped(xcb_window_t frame) {
        Sync();
        while (auto event = Owned(xcb_poll_for_event(connection_))) {
            const int type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event.get());
                if (created->window == frame) {
                    position_ = QPoint(created->x, created->y);
                }
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
                if (configure->window == frame) {
                    position_ = QPoint(configure->x, configure->y);
                    if (!positions_.empty()) {
                        positions_.push_back(position_);
                    }
                }
            } else if (type == XCB_MAP_NOTIFY &&
                       reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->window == frame) {
                positions_ = {position_};
            }
        }
        return positions_;
    }

private:
    void Sync() const {
        static_cast<void>(Owned(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)));
    }

    xcb_connection_t* connection_;
    QPoint position_;
    std::vector<QPoint> positions_;
};

void ExpectCentredOn(const QRect& frame, const QRect& area, const char* what) {
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), kSlack)
        << what << ": frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), kSlack)
        << what << ": frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

class WindowManagerTest : public WindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Connected());
        ASSERT_FALSE(server.WorkArea().isEmpty()) << "no window manager runs (on_xvfb.py --openbox)";
    }

    XServer server;
};

TEST_F(WindowManagerTest, TheFrameOpensInTheMiddleOfTheWorkAreaWhereItWasMapped) {
    server.WatchTopLevels();
    Start();
    const QRect frame = server.FrameOf(window.winId());
    const QRect client = server.ClientOf(window.winId());
    ASSERT_GT(frame.height(), client.height()) << "the manager put no frame around the window";
    ExpectCentredOn(frame, server.WorkArea(), "main window");
    // Placed before it was mapped: no move once it is on the screen.
    const std::vector<QPoint> positions = server.PositionsSinceMapped(server.FrameWindowOf(window.winId()));
    ASSERT_FALSE(positions.empty()) << "the frame's mapping was not seen";
    for (const QPoint& position : positions) {
        EXPECT_EQ(position, frame.topLeft());
    }
}

TEST_F(WindowManagerTest, TheManagerIsOfferedTheIconAtEverySize) {
    Start();
    const std::vector<QSize> expected = {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
    // Offered once the window has painted; until then openbox offers its own default icon.
    std::vector<QSize> offered;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            offered = server.IconSizesOf(window.winId());
            return offered == expected;
        },
        5000));
    EXPECT_EQ(offered, expected);
}

TEST_F(WindowManagerTest, TheAboutBoxAndTheMessageBoxesOpenOverTheWindowsFrame) {
    Start();
    const QRect centred = server.FrameOf(window.winId());
    window.move(window.pos() + QPoint(-40, -30));  // away from the screen's middle
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.FrameOf(window.winId()) != centred; }, 5000));
    const QRect main = server.FrameOf(window.winId());
    const std::pair<const char*, std::function<void()>> boxes[] = {
        {"About box", [&] { dlg.OnSysCommand(IDM_ABOUTBOX, 0); }},
        {"message box", [&] { QTest::mouseClick(Widget(IDC_ENTER_PAIRING), Qt::LeftButton); }},
    };
    for (const auto& [what, open] : boxes) {
        QRect box;
        CloseNextModal(nullptr, [&, what = what] {
            QWidget* modal = QApplication::activeModalWidget();
            if (AwaitExposed(modal)) {
                box = server.FrameOf(modal->winId());
                EXPECT_GT(box.height(), server.ClientOf(modal->winId()).height()) << what << " has no frame";
            }
        });
        open();
        ASSERT_FALSE(box.isNull()) << what;
        ExpectCentredOn(box, main, what);
    }
}

// While the window initialises it is not shown: a box then opens in the middle of the work area.
TEST(WindowManagerAtStartTest, ABoxRaisedBeforeTheWindowIsShownOpensInTheMiddleOfTheWorkArea) {
    XServer server;
    ASSERT_TRUE(server.Connected());
    VirtualWindow w;
    w.hid.SetListingFails(true);
    QRect box;
    CloseNextModal(nullptr, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (AwaitExposed(modal)) {
            box = server.FrameOf(modal->winId());
        }
    });
    w.window.Attach(&w.dlg);
    w.window.Start();
    ASSERT_FALSE(box.isNull());
    ExpectCentredOn(box, server.WorkArea(), "box at start");
}

}  // namespace
}  // namespace lunafer::testing
