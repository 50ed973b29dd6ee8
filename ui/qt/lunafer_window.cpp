#include "ui/qt/lunafer_window.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>

#include "ui/control_captions.h"
#include "ui/control_descriptions.h"
#include "ui/dialog_template.h"
#include "ui/lunafer_dlg.h"
#include "ui/qt/about_box.h"
#include "ui/qt/accessible_static_text.h"
#include "ui/qt/app_icon.h"
#include "ui/qt/caption_bar.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/fonts.h"
#include "ui/qt/light_palette.h"
#include "ui/qt/logging.h"
#include "ui/qt/message_box.h"
#include "ui/qt/placement.h"
#include "ui/qt/static_text.h"
#include "ui/qt/utf8_text.h"
#include "ui/reading_order.h"
#include "ui/resource_ids.h"

namespace lunafer::qt {
namespace {

constexpr unsigned SC_MINIMIZE = 0xF020;
constexpr unsigned SC_CLOSE = 0xF060;

QColor ToQColor(ColorRef colour) {
    return {RedOf(colour), GreenOf(colour), BlueOf(colour)};
}

}  // namespace

LunaferWindow::LunaferWindow(DeviceEvents& events, QWidget* parent) : QDialog(parent), events_(events) {
    const DialogTemplate& tmpl = MainDialogTemplate();
    // A caption, a close box and no minimise or maximise box, as the template's style says; where
    // the window draws its caption itself, no decorations of Qt's (Qt drops the frameless hint
    // beside the title hints).
    setWindowFlags(DrawsOwnCaption() ? Qt::Window | Qt::FramelessWindowHint
                                     : Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(FromUtf8(tmpl.caption));
    setFont(DialogFont());
    setPalette(LightDialogPalette());
    const QSize clientSize = DialogUnitsToPixels(MeasureBaseUnits(font()), 0, 0, tmpl.width, tmpl.height).size();
    if (DrawsOwnCaption()) {
        caption_ = new CaptionBar(this, {[this] { SystemCommand(SC_MINIMIZE); }, [this] { SystemCommand(SC_CLOSE); }});
        caption_->setGeometry(0, 0, clientSize.width(), caption_->height());
        client_ = new QWidget(this);
        client_->setGeometry(0, caption_->height(), clientSize.width(), clientSize.height());
    }
    BuildControls();
    resize(clientSize + QSize(0, caption_ != nullptr ? caption_->height() : 0));
    CentreWhenShown(this, nullptr);
    events_.SetListener([this](DeviceChange change) {
        if (dialog_ != nullptr) {
            dialog_->OnDeviceChange(change);
        }
    });
}

LunaferWindow::~LunaferWindow() {
    events_.SetListener({});
}

void LunaferWindow::BuildControls() {
    const BaseUnits units = MeasureBaseUnits(font());
    std::map<const ControlTemplate*, StaticText*> texts;
    // Made in the order a reader takes them from the screen, the order of the accessible tree; the
    // buttons' tab order stays the template's (ReadingOrder keeps it).
    const DialogTemplate& dialog = MainDialogTemplate();
    for (std::size_t index : ReadingOrder(dialog)) {
        const ControlTemplate& control = dialog.controls[index];
        const QRect rect = DialogUnitsToPixels(units, control.x, control.y, control.width, control.height);
        const int id = control.id;
        QWidget* widget = nullptr;
        ControlAdapter::TextSetter setText;
        if (control.kind == ControlKind::PushButton || control.kind == ControlKind::DefPushButton) {
            auto* button = new QPushButton(FromUtf8(control.text), client_);
            connect(button, &QPushButton::clicked, this, [this, id] {
                if (clickListener_) {
                    clickListener_(id);
                }
                if (dialog_ != nullptr) {
                    dialog_->OnBnClicked(id);
                }
            });
            setText = [button](const QString& text) { button->setText(text); };
            widget = button;
        } else {
            const Qt::Alignment align = control.kind == ControlKind::CentredText ? Qt::AlignHCenter : Qt::AlignLeft;
            auto* text = new StaticText(
                FromUtf8(control.text), align,
                [this, id]() -> std::optional<QColor> {
                    if (dialog_ == nullptr) {
                        return std::nullopt;
                    }
                    const std::optional<ColorRef> colour = dialog_->OnCtlColor(id);
                    return colour ? std::optional<QColor>(ToQColor(*colour)) : std::nullopt;
                },
                client_);
            setText = [text](const QString& value) { text->setText(value); };
            text->setAccessibleDescription(FromUtf8(ControlDescription(id)));
            if (id != -1) {
                SetSpokenControl(text, id);
            }
            texts.emplace(&control, text);
            widget = text;
        }
        widget->setGeometry(rect);
        if (id == -1 && control.kind == ControlKind::LeftText) {
            // A fixed label shows all of its text: at the template's width no installed face fits it,
            // and a static control would wrap the rest out of sight.
            const int textWidth = QFontMetrics(font()).horizontalAdvance(FromUtf8(control.text));
            widget->resize(std::max(rect.width(), textWidth), rect.height());
        }
        if (id != -1) {
            widget->setObjectName(QStringLiteral("control%1").arg(id));
            controls_.emplace(id, std::make_unique<ControlAdapter>(widget, std::move(setText)));
        }
    }
    for (const auto& [control, text] : texts) {
        if (const ControlTemplate* caption = CaptionOf(MainDialogTemplate(), *control)) {
            text->setCaption(texts.at(caption));
        }
    }
}

bool LunaferWindow::Start() {
    return dialog_ != nullptr && dialog_->OnInitDialog();
}

QWidget* LunaferWindow::ControlWidget(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second->widget();
}

DialogControl* LunaferWindow::GetDlgItem(int id) {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second.get();
}

void LunaferWindow::ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon) {
    // Modal to this window, over it, or over the screen's work area while the window is not shown
    // yet (a box raised during the initialisation).
    RunMessageBox(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Warning, FromUtf8(caption),
                  FromUtf8(text), this);
}

void LunaferWindow::SetTimer(unsigned id, unsigned intervalMs) {
    timers_[id].start(static_cast<int>(intervalMs), this);
}

void LunaferWindow::KillTimer(unsigned id) {
    timers_.erase(id);
}

void LunaferWindow::timerEvent(QTimerEvent* event) {
    for (const auto& [id, timer] : timers_) {
        if (timer.timerId() == event->timerId()) {
            const unsigned timerId = id;  // the handler may change timers_
            if (dialog_ != nullptr) {
                dialog_->OnTimer(timerId);
            }
            return;
        }
    }
    QDialog::timerEvent(event);
}

bool LunaferWindow::RegisterDeviceNotification(DeviceInterfaceClass deviceClass) {
    return events_.Watch(deviceClass);
}

void LunaferWindow::OutputDebugLine(std::string_view line) {
    if (line.ends_with('\n')) {
        line.remove_suffix(1);  // the log adds its own
    }
    WriteLine(diag::Category::Dialog, diag::Level::Debug, FromUtf8(line));
}

void LunaferWindow::Sleep(unsigned milliseconds) {
    QThread::msleep(milliseconds);
}

void LunaferWindow::SetIcon(IconSize /*size*/) {
    // One icon set serves both sizes, made and handed to the window system once. Decoding and sending
    // every size is not needed for the first frame: a window not shown yet takes it after its first paint.
    if (icon_ != IconState::None) {
        return;
    }
    icon_ = IconState::AfterFirstPaint;
    if (isVisible()) {
        GiveIcon();
    }
}

void LunaferWindow::GiveIcon() {
    icon_ = IconState::Given;
    setWindowIcon(AppIcon());
}

void LunaferWindow::SetControlFont(int controlId, const PointFont& font) {
    if (QWidget* widget = ControlWidget(controlId)) {
        widget->setFont(MakePointFont(font));
    }
}

void LunaferWindow::RemoveThickFrame() {
    setFixedSize(size());
}

void LunaferWindow::AppendSystemMenuSeparator() {
    systemMenu_.push_back({});
}

void LunaferWindow::AppendSystemMenuItem(unsigned commandId, std::string_view text) {
    systemMenu_.push_back({commandId, FromUtf8(text)});
}

void LunaferWindow::PopulateContextMenu(QMenu& menu) {
    menu.addActions(extraActions_);
    for (const MenuEntry& entry : systemMenu_) {
        if (entry.text.isEmpty()) {
            menu.addSeparator();
            continue;
        }
        const unsigned commandId = entry.commandId;
        menu.addAction(entry.text, this, [this, commandId] {
            if (dialog_ != nullptr) {
                dialog_->OnSysCommand(commandId, 0);
            }
        });
    }
}

void LunaferWindow::OpenContextMenu(const QPoint& globalPos) {
    // The window manager owns the system menu on Linux; its entries live in the context menu.
    QMenu menu(this);
    PopulateContextMenu(menu);
    menu.exec(globalPos);
}

void LunaferWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The keys that open it are handled as keys (keyPressEvent), on every platform alike; a
    // platform that also reports them as a context-menu request must not open it twice.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        return;
    }
    OpenContextMenu(event->globalPos());
}

void LunaferWindow::keyPressEvent(QKeyEvent* event) {
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    // Beside the focused button, as a keyboard user expects; the window's middle otherwise.
    const QWidget* focus = focusWidget();
    const QPoint at = focus != nullptr && focus->isVisible() ? focus->mapToGlobal(focus->rect().center())
                                                             : mapToGlobal(rect().center());
    OpenContextMenu(at);
}

void LunaferWindow::RunAboutBox() {
    AboutBox box(this);
    box.exec();
}

void LunaferWindow::SystemCommand(unsigned commandId) {
    if (dialog_ != nullptr) {
        dialog_->OnSysCommand(commandId, 0);
    } else {
        DefaultSysCommand(commandId, 0);
    }
}

void LunaferWindow::DefaultSysCommand(unsigned commandId, std::intptr_t /*parameter*/) {
    switch (commandId & 0xFFF0u) {
        case SC_CLOSE:
            close();
            break;
        case SC_MINIMIZE:
            showMinimized();
            break;
        default:
            break;
    }
}

void LunaferWindow::paintEvent(QPaintEvent* event) {
    if (icon_ == IconState::AfterFirstPaint) {
        icon_ = IconState::Pending;
        QTimer::singleShot(0, this, [this] { GiveIcon(); });
    }
    if (dialog_ == nullptr) {
        QDialog::paintEvent(event);
        return;
    }
    paintEvent_ = event;
    dialog_->OnPaint();
    paintEvent_ = nullptr;
}

void LunaferWindow::DefaultPaint() {
    if (paintEvent_ != nullptr) {
        QDialog::paintEvent(paintEvent_);
    }
}

void LunaferWindow::PaintMinimisedIcon(std::int32_t x, std::int32_t y) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const PixelSize icon = LargeIconSize();
    painter.drawPixmap(x, y, AppIcon().pixmap(icon.width, icon.height));
}

}  // namespace lunafer::qt
