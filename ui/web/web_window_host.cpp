#include "ui/web/web_window_host.h"

#include <emscripten.h>

#include <string>

#include "text/device_text.h"
#include "ui/control_descriptions.h"
#include "ui/dialog_template.h"
#include "ui/lunafer_dlg.h"
#include "ui/web/window_imports.h"
#include "ui/web/window_markup.h"

namespace lunafer::web {
namespace {

std::string Text(std::string_view text) {
    return std::string(text);
}

// The colour a control is painted in, and the same hue's for more contrast; -1 for none.
struct Paint {
    int colour = -1;
    int onLight = -1;
    int onDark = -1;
};

Paint PaintOf(std::optional<ColorRef> colour) {
    if (!colour) {
        return {};
    }
    return {static_cast<int>(*colour), static_cast<int>(WithContrast(*colour, Contrast::MoreOnLight)),
            static_cast<int>(WithContrast(*colour, Contrast::MoreOnDark))};
}

}  // namespace

// A control as the dialog sees it: each set of its text repaints it, and the repaint asks the
// dialog's colour rule.
class WebWindowHost::Control final : public DialogControl {
public:
    Control(WebWindowHost& host, int id) : host_(host), id_(id) {}

    void SetWindowText(std::string_view utf8) override {
        const Paint paint = PaintOf(host_.ColourOf(id_));
        const std::string spoken = IsAnnouncedText(id_) ? SpokenText(id_, utf8) : std::string();
        lunafer_view_set_text(id_, Text(utf8).c_str(), paint.colour, paint.onLight, paint.onDark,
                              spoken.empty() ? nullptr : spoken.c_str());
    }
    void SetDeviceText(const DeviceBytes& bytes) override {
        const std::u32string text = DecodeDeviceText(bytes.view());
        const Paint paint = PaintOf(host_.ColourOf(id_));
        lunafer_view_set_code_points(id_, reinterpret_cast<const std::uint32_t*>(text.data()),
                                     static_cast<int>(text.size()), paint.colour, paint.onLight, paint.onDark);
    }
    void Hide() override { lunafer_view_hide(id_); }

private:
    WebWindowHost& host_;
    int id_;
};

WebWindowHost::WebWindowHost() {
    std::int32_t measured[2] = {};
    lunafer_view_measure_font(measured);
    units_ = BaseUnitsFromLetters(measured[0], measured[1]);
    const DialogTemplate& dialog = MainDialogTemplate();
    const PixelRect size = DialogUnitsToPixels(units_, 0, 0, dialog.width, dialog.height);
    client_ = {size.width, size.height};
    lunafer_view_reset(Text(dialog.caption).c_str(), size.width, size.height);
    BuildControls();
}

WebWindowHost::~WebWindowHost() {
    lunafer_drop_window_events();
}

void WebWindowHost::BuildControls() {
    // The controls are the page's own markup (ClientMarkup): the host places them.
    const DialogTemplate& dialog = MainDialogTemplate();
    for (std::size_t index = 0; index < dialog.controls.size(); ++index) {
        const ControlTemplate& control = dialog.controls[index];
        const PixelRect at = DialogUnitsToPixels(units_, control.x, control.y, control.width, control.height);
        lunafer_view_place(static_cast<int>(index), at.x, at.y, at.width, at.height);
        if (control.id != -1) {
            controls_.emplace(control.id, std::make_unique<Control>(*this, control.id));
        }
    }
}

std::optional<ColorRef> WebWindowHost::ColourOf(int controlId) const {
    return dialog_ == nullptr ? std::nullopt : dialog_->OnCtlColor(controlId);
}

void WebWindowHost::Show() {
    lunafer_view_show();
}

PageEvent WebWindowHost::RunUntilPageEvent() {
    if (!deferred_.empty()) {
        const PageEvent event = deferred_.front();
        deferred_.pop_front();
        return event;
    }
    for (;;) {
        const PageEvent event = NextPageEvent();
        if (!IsWindowEvent(event)) {
            return event;
        }
        Dispatch(event);
    }
}

void WebWindowHost::RunUntilBoxCloses(int box) {
    while (!closedBoxes_.erase(box)) {
        const PageEvent event = NextPageEvent();
        if (event.type == PageEventType::BoxClosed && event.a == box) {
            return;
        }
        if (IsWindowEvent(event)) {
            Dispatch(event);
        } else {
            deferred_.push_back(event);
        }
    }
}

void WebWindowHost::Dispatch(const PageEvent& event) {
    switch (event.type) {
        case PageEventType::BoxClosed:
            closedBoxes_.insert(event.a);  // an outer box: its loop ends when it gets control back
            return;
        case PageEventType::Timer:
            if (dialog_ != nullptr) {
                dialog_->OnTimer(static_cast<std::uintptr_t>(event.a));
            }
            return;
        case PageEventType::DeviceChange:
            if (deviceListener_) {
                deviceListener_(static_cast<DeviceChange>(event.a));
            }
            if (dialog_ != nullptr) {
                dialog_->OnDeviceChange(static_cast<DeviceChange>(event.a));
            }
            return;
        case PageEventType::Click:
            if (clickListener_) {
                clickListener_(event.a);
            }
            if (dialog_ != nullptr) {
                dialog_->OnBnClicked(event.a);
            }
            return;
        case PageEventType::SysCommand:
            if (dialog_ != nullptr) {
                dialog_->OnSysCommand(static_cast<unsigned>(event.a), 0);
            }
            return;
        default:
            return;
    }
}

DialogControl* WebWindowHost::GetDlgItem(int id) {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second.get();
}

void WebWindowHost::ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) {
    RunUntilBoxCloses(lunafer_view_open_box(Text(text).c_str(), Text(caption).c_str(), static_cast<int>(icon)));
}

void WebWindowHost::SetTimer(unsigned id, unsigned intervalMs) {
    lunafer_view_set_timer(id, intervalMs);
}

void WebWindowHost::KillTimer(unsigned id) {
    lunafer_view_kill_timer(id);
}

bool WebWindowHost::RegisterDeviceNotification(DeviceInterfaceClass /*deviceClass*/) {
    // The page hears the browser's connect and disconnect events without registering.
    return true;
}

void WebWindowHost::OutputDebugLine(std::string_view line) {
    if (line.ends_with('\n')) {
        line.remove_suffix(1);  // the console ends each line itself
    }
    lunafer_view_debug_line(Text(line).c_str());
}

void WebWindowHost::Sleep(unsigned milliseconds) {
    emscripten_sleep(milliseconds);
}

void WebWindowHost::SetControlFont(int controlId, const PointFont& font) {
    lunafer_view_set_font(controlId, Text(font.face).c_str(), font.tenthsOfPoint);
}

void WebWindowHost::AppendSystemMenuSeparator() {
    lunafer_view_menu_separator();
}

void WebWindowHost::AppendSystemMenuItem(unsigned commandId, std::string_view text) {
    lunafer_view_menu_item(commandId, Text(text).c_str());
}

void WebWindowHost::RunAboutBox() {
    const DialogTemplate& about = AboutBoxTemplate();
    const PixelRect size = DialogUnitsToPixels(units_, 0, 0, about.width, about.height);
    lunafer_view_about_begin(Text(about.caption).c_str(), size.width, size.height);
    for (const ControlTemplate& control : about.controls) {
        const PixelRect at = DialogUnitsToPixels(units_, control.x, control.y, control.width, control.height);
        lunafer_view_about_control(static_cast<int>(control.kind), Text(control.text).c_str(), at.x, at.y, at.width,
                                   at.height);
    }
    RunUntilBoxCloses(lunafer_view_about_open());
}

}  // namespace lunafer::web
