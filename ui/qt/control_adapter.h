#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "ui/window_host.h"

namespace lunafer::qt {

// A control of the main window as the dialog's logic sees it: any widget with a text setter.
class ControlAdapter final : public DialogControl {
public:
    using TextSetter = std::function<void(const QString&)>;

    ControlAdapter(QWidget* widget, TextSetter setText) : widget_(widget), setText_(std::move(setText)) {}

    void SetWindowText(std::string_view utf8) override;
    void SetDeviceText(const DeviceBytes& bytes) override;
    void Hide() override { widget_->hide(); }

    QWidget* widget() const { return widget_; }

private:
    QWidget* widget_;  // owned by the window
    TextSetter setText_;
};

}  // namespace lunafer::qt
