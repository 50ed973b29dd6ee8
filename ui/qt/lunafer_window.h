#pragma once

#include <QBasicTimer>
#include <QDialog>
#include <QList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "hid/device_events.h"
#include "ui/qt/control_adapter.h"
#include "ui/window_host.h"

class QAction;
class QMenu;

namespace lunafer {
class CLunaferDlg;
}

namespace lunafer::qt {

class CaptionBar;

// The main window: the controls of the main template in a fixed-size Qt dialog, and the window
// host of the dialog's logic. Paints, clicks, timers, device events and the context menu's
// commands go to the attached CLunaferDlg.
class LunaferWindow final : public QDialog, public WindowHost {
public:
    explicit LunaferWindow(DeviceEvents& events, QWidget* parent = nullptr);
    ~LunaferWindow() override;

    // The dialog whose handlers this window calls; attach it before Start.
    void Attach(CLunaferDlg* dialog) { dialog_ = dialog; }
    // The dialog's initialisation; call before the window is first shown.
    bool Start();
    // Entries of the context menu above the About entry (the simulation's plug commands).
    void AddContextAction(QAction* action) { extraActions_.append(action); }
    // The context menu a right click opens.
    void PopulateContextMenu(QMenu& menu);
    // Told the control id of each button click before the dialog handles it (--record).
    void SetClickListener(std::function<void(int controlId)> listener) { clickListener_ = std::move(listener); }

    QWidget* ControlWidget(int id) const;
    // The caption the window draws itself where the platform's would not fit it (DrawsOwnCaption).
    CaptionBar* ownCaption() const { return caption_; }

    // WindowHost
    DialogControl* GetDlgItem(int id) override;
    void ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) override;
    void SetTimer(unsigned id, unsigned intervalMs) override;
    void KillTimer(unsigned id) override;
    bool RegisterDeviceNotification(DeviceInterfaceClass deviceClass) override;
    void OutputDebugLine(std::string_view line) override;
    void Sleep(unsigned milliseconds) override;
    void SetIcon(IconSize size) override;
    void SetControlFont(int controlId, const PointFont& font) override;
    void RemoveThickFrame() override;
    bool HasSystemMenu() override { return true; }
    void AppendSystemMenuSeparator() override;
    void AppendSystemMenuItem(unsigned commandId, std::string_view text) override;
    void RunAboutBox() override;
    void DefaultSysCommand(unsigned commandId, std::intptr_t parameter) override;
    bool IsIconic() override { return isMinimized(); }
    PixelSize ClientSize() override { return {client_->width(), client_->height()}; }
    PixelSize LargeIconSize() override { return {32, 32}; }
    void PaintMinimisedIcon(std::int32_t x, std::int32_t y) override;
    void DefaultPaint() override;

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The Menu key and Shift+F10 open the context menu too.
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct MenuEntry {
        unsigned commandId = 0;  // 0 with an empty text: a separator
        QString text;
    };

    void BuildControls();
    void OpenContextMenu(const QPoint& globalPos);
    void GiveIcon();
    // A command of the window's menu or caption, as the system menu's reach the dialog.
    void SystemCommand(unsigned commandId);

    DeviceEvents& events_;
    CaptionBar* caption_ = nullptr;
    QWidget* client_ = this;  // the controls' parent: below the caption where there is one
    CLunaferDlg* dialog_ = nullptr;
    std::function<void(int)> clickListener_;
    std::map<int, std::unique_ptr<ControlAdapter>> controls_;
    std::map<unsigned, QBasicTimer> timers_;
    std::vector<MenuEntry> systemMenu_;
    QList<QAction*> extraActions_;
    QPaintEvent* paintEvent_ = nullptr;  // the paint being handled, for DefaultPaint
    enum class IconState { None, AfterFirstPaint, Pending, Given };
    IconState icon_ = IconState::None;
};

}  // namespace lunafer::qt
