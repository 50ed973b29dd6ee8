#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <vector>

#include "app/linux/simulation.h"
#include "hid/sim/virtual_hid_system.h"
#include "ui/lunafer_dlg.h"
#include "ui/qt/lunafer_window.h"
#include "ui/qt/static_text.h"
#include "ui/resource_ids.h"

namespace lunafer::testing {

// Device events the test sends itself.
class TestDeviceEvents final : public DeviceEvents {
public:
    bool Watch(DeviceInterfaceClass deviceClass) override {
        watched.push_back(deviceClass);
        return watchSucceeds;
    }
    void SetListener(Listener listener) override { listener_ = std::move(listener); }
    void Wait(int /*ms*/) override {}
    void Send(DeviceChange change) {
        if (listener_) {
            listener_(change);
        }
    }

    std::vector<DeviceInterfaceClass> watched;
    bool watchSucceeds = true;

private:
    Listener listener_;
};

// What a modal box showed before the test closed it.
struct ShownBox {
    QString caption;
    QString text;
    QString read;  // its text as a screen reader gets it: the text itself, unless the box took it as markup
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Hears each window of a kind open (the event that shows it, not a look now and then) and calls
// `opened` from inside its nested event loop, once it runs: the window is open then. `opened`
// returns whether to go on hearing. Lives as long as its owner keeps it, or, made by Once, until
// it has heard one.
class WindowWatch final : public QObject {
public:
    enum class Kind { Modal, Popup };

    WindowWatch(Kind kind, std::function<bool(QWidget*)> opened) : kind_(kind), opened_(std::move(opened)) {
        qApp->installEventFilter(this);
    }
    explicit WindowWatch(std::function<bool(QWidget*)> opened) : WindowWatch(Kind::Modal, std::move(opened)) {}
    // Hears the next window of the kind, then goes.
    static void Once(Kind kind, std::function<void(QWidget*)> opened) {
        auto* watch = new WindowWatch(kind, [opened = std::move(opened)](QWidget* window) {
            opened(window);
            return false;
        });
        watch->ownsItself_ = true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget != nullptr && widget->isWindow() && IsOfKind(widget)) {
            // The show is still under way: the call comes once the window's own loop runs.
            QMetaObject::invokeMethod(
                this,
                [this, window = QPointer<QWidget>(widget)] {
                    if (done_ || window == nullptr || !window->isVisible()) {
                        return;
                    }
                    if (!opened_(window)) {
                        done_ = true;
                        qApp->removeEventFilter(this);
                        if (ownsItself_) {
                            deleteLater();
                        }
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool IsOfKind(const QWidget* widget) const {
        return kind_ == Kind::Modal ? widget->isModal() : widget->windowType() == Qt::Popup;
    }

    Kind kind_;
    std::function<bool(QWidget*)> opened_;
    bool done_ = false;
    bool ownsItself_ = false;
};
using ModalWatch = WindowWatch;

// The text of a message box as it is shown, and as a screen reader reads it.
inline void Record(QWidget* modal, ShownBox& shown) {
    shown.caption = modal->windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        shown.text = box->text();
        shown.icon = box->icon();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label)) {
                shown.read = accessible->text(QAccessible::Name);
            }
        }
    }
}

// Once a modal box is open, records it, runs `whileOpen` inside its event loop, then closes it.
inline void CloseNextModal(ShownBox* shown, std::function<void()> whileOpen = {}) {
    WindowWatch::Once(WindowWatch::Kind::Modal, [shown, whileOpen](QWidget* modal) {
        if (shown != nullptr) {
            Record(modal, *shown);
        }
        if (whileOpen) {
            whileOpen();
        }
        QTest::keyClick(modal, Qt::Key_Escape);
    });
}

// Runs the event loop until `signal` of `sender` comes (or at once when `now` holds already), at
// most `boundMs`; whether `now` holds then. Woken by the signal, never by looking now and then.
template <typename Sender, typename Signal>
bool AwaitSignalUntil(const Sender* sender, Signal signal, const std::function<bool()>& now, int boundMs = 5000) {
    if (now()) {
        return true;
    }
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, [&] {
        if (now()) {
            loop.quit();
        }
    });
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);  // the bound, not a look
    loop.exec();
    return now();
}

// Runs the event loop until `widget`'s window is exposed (its expose event, not a look now and
// then), at most `boundMs`; whether it is.
inline bool AwaitExposed(QWidget* widget, int boundMs = 5000) {
    QWindow* native = widget->windowHandle();
    if (native == nullptr) {
        return false;
    }
    class ExposeFilter final : public QObject {
    public:
        explicit ExposeFilter(QEventLoop& loop) : loop_(loop) {}
        bool eventFilter(QObject* /*watched*/, QEvent* event) override {
            if (event->type() == QEvent::Expose) {
                QMetaObject::invokeMethod(&loop_, &QEventLoop::quit, Qt::QueuedConnection);  // once it is handled
            }
            return false;
        }

    private:
        QEventLoop& loop_;
    };
    QEventLoop loop;
    ExposeFilter filter(loop);
    native->installEventFilter(&filter);
    QTimer bound;  // the bound, not a look
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(boundMs);
    while (!native->isExposed() && bound.isActive()) {
        loop.exec();  // until an expose has been handled, or the bound
    }
    native->removeEventFilter(&filter);
    return native->isExposed();
}

inline QSet<QRgb> DistinctColours(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
        }
    }
    return colours;
}

// Distinct colours of a widget's pixels as it paints now.
inline QSet<QRgb> ColoursOf(QWidget* widget) {
    return DistinctColours(widget->grab().toImage());
}

// Distinct colours of a widget's pixels as its window last painted them on the screen: a text whose
// colour changed without a repaint still shows the old one here.
inline QSet<QRgb> ShownColoursOf(QWidget* widget) {
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return DistinctColours(
        widget->screen()
            ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
            .toImage());
}

inline QRgb Rgb(int r, int g, int b) {
    return qRgb(r, g, b) & 0xFFFFFF;
}

// Virtual dongles, and device events the test sends itself.
struct VirtualDongles {
    sim::VirtualHidSystem hid;
    TestDeviceEvents events;
};

// What `lunafer --simulate` runs on: the simulation's dongle, plug events and menu entries.
struct SimulatedMachine {
    QObject actionOwner;
    app::Simulation simulation{&actionOwner};
};

// The real window over the real dialog, and how tests read and drive them. Text is drawn without
// antialiasing so that glyph pixels carry exactly the colour they were painted in.
class WindowOverDialog {
public:
    WindowOverDialog(HidSystem& hid, DeviceEvents& events) : window{events}, dlg{window, hid} {
        QFont font = window.font();
        font.setStyleStrategy(QFont::NoAntialias);
        window.setFont(font);
    }
    ~WindowOverDialog() { window.Attach(nullptr); }
    WindowOverDialog(const WindowOverDialog&) = delete;
    WindowOverDialog& operator=(const WindowOverDialog&) = delete;

    // Attaches the dialog, starts it and shows the window.
    void Start() {
        window.Attach(&dlg);
        ASSERT_TRUE(window.Start());
        window.show();
        ASSERT_TRUE(AwaitExposed(&window));
    }
    QWidget* Widget(int id) { return window.ControlWidget(id); }
    QString Text(int id) {
        if (auto* text = dynamic_cast<qt::StaticText*>(Widget(id))) {
            return text->text();
        }
        return {};
    }
    qt::StaticText* StaticTextOf(int id) { return dynamic_cast<qt::StaticText*>(Widget(id)); }
    // Runs the event loop until the dialog sets control `id` to `text` (at once if it reads so);
    // whether it does within the bound.
    bool AwaitText(int id, const QString& text, int boundMs = 5000) {
        return AwaitSignalUntil(
            StaticTextOf(id), &qt::StaticText::textSet, [&] { return Text(id) == text; }, boundMs);
    }
    // Runs the event loop until the dialog has set control `id` `count` more times, at most the bound.
    bool AwaitTextSets(int id, int count, int boundMs = 5000) {
        int sets = 0;
        // Made first, so it counts a set before the wait looks at the count.
        const QMetaObject::Connection counting =
            QObject::connect(StaticTextOf(id), &qt::StaticText::textSet, [&] { ++sets; });
        const bool done = AwaitSignalUntil(
            StaticTextOf(id), &qt::StaticText::textSet, [&] { return sets >= count; }, boundMs);
        QObject::disconnect(counting);
        return done;
    }
    void Tick(int times = 1) {
        for (int i = 0; i < times; ++i) {
            dlg.OnTimer(POLL_TIMER_ID);
        }
    }
    // Ticks until the dongle's state reads `text`, at most `limit` times; whether it does.
    bool TickUntil(const QString& text, int limit = 20) {
        for (int i = 0; i < limit && Text(IDC_DONGLE_STATE) != text; ++i) {
            Tick();
        }
        return Text(IDC_DONGLE_STATE) == text;
    }

    qt::LunaferWindow window;
    CLunaferDlg dlg;
};

// The window on virtual dongles.
struct VirtualWindow : VirtualDongles, WindowOverDialog {
    VirtualWindow() : WindowOverDialog(hid, events) {}
};

// The window as `lunafer --simulate` makes it: its menu holds the simulation's entries, and the
// dialog is attached.
struct SimulatedWindow : SimulatedMachine, WindowOverDialog {
    SimulatedWindow() : WindowOverDialog(simulation.hid(), simulation) {
        window.AddContextAction(simulation.unplugAction());
        window.AddContextAction(simulation.plugAction());
        window.Attach(&dlg);
    }
};

class WindowTest : public ::testing::Test, public VirtualWindow {};
class SimulatedWindowTest : public ::testing::Test, public SimulatedWindow {};

}  // namespace lunafer::testing
