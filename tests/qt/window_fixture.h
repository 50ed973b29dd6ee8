#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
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
class TestDeviceEvents final : public qt::DeviceEvents {
public:
    bool Watch(DeviceInterfaceClass deviceClass) override {
        watched.push_back(deviceClass);
        return watchSucceeds;
    }
    void SetListener(Listener listener) override { listener_ = std::move(listener); }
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
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Once a modal box is open, records it, runs `whileOpen` inside its event loop, then closes it.
inline void CloseNextModal(ShownBox* shown, std::function<void()> whileOpen = {}) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, shown, whileOpen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        if (shown != nullptr) {
            shown->caption = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                shown->text = box->text();
                shown->icon = box->icon();
            }
        }
        if (whileOpen) {
            whileOpen();
        }
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    poll->start();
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
    WindowOverDialog(HidSystem& hid, qt::DeviceEvents& events) : window{events}, dlg{window, hid} {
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
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget* Widget(int id) { return window.ControlWidget(id); }
    QString Text(int id) {
        if (auto* text = dynamic_cast<qt::StaticText*>(Widget(id))) {
            return text->text();
        }
        return {};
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
