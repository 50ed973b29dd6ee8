#include "ui/qt/caption_bar.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

namespace lunafer::qt {
namespace {

// The caption's height in lines of its font, and the room around its parts, in pixels.
constexpr double LINES = 1.8;
constexpr int MARGIN = 4;
// A box's edge, in pixels: its caption and contents lie within it.
constexpr int BOX_EDGE = 1;

}  // namespace

bool DrawsOwnCaption() {
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

CaptionBar::CaptionBar(QWidget* window, Actions actions, int inset)
    : QWidget(window), actions_(std::move(actions)), inset_(inset) {
    setObjectName(QStringLiteral("caption"));
    setAccessibleName(window->windowTitle());
    setFixedHeight(qRound(fontMetrics().height() * LINES));
    if (actions_.minimise) {
        minimise_ = AddButton(QStyle::SP_TitleBarMinButton, QStringLiteral("Minimise"), actions_.minimise);
    }
    close_ = AddButton(QStyle::SP_TitleBarCloseButton, QStringLiteral("Close"), actions_.close);
    window->installEventFilter(this);
    FitWindow();
}

void CaptionBar::FitWindow() {
    setGeometry(inset_, inset_, std::max(window()->width() - 2 * inset_, 0), height());
}

bool CaptionBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::Resize) {
        FitWindow();  // a message box takes its size as it is shown
    }
    return QWidget::eventFilter(watched, event);
}

QToolButton* CaptionBar::AddButton(int standardPixmap, const QString& name, const std::function<void()>& action) {
    auto* button = new QToolButton(this);
    button->setObjectName(name.toLower());
    button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardPixmap), nullptr, this));
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [action] {
        if (action) {
            action();
        }
    });
    return button;
}

void CaptionBar::resizeEvent(QResizeEvent* /*event*/) {
    const int side = height() - 2 * MARGIN;
    close_->setGeometry(width() - MARGIN - side, MARGIN, side, side);
    if (minimise_ != nullptr) {
        minimise_->setGeometry(close_->x() - MARGIN - side, MARGIN, side, side);
    }
}

bool CaptionBar::event(QEvent* event) {
    if (event->type() == QEvent::WindowIconChange) {
        update();  // the window takes its icon after its first paint
    }
    return QWidget::event(event);
}

void CaptionBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    const int iconSide = height() - 2 * MARGIN;
    window()->windowIcon().paint(&painter, MARGIN, MARGIN, iconSide, iconSide);
    const int left = 2 * MARGIN + iconSide;
    const QRect title(left, 0, (minimise_ != nullptr ? minimise_ : close_)->x() - MARGIN - left, height());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, title.width()));
}

void CaptionBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window()->windowHandle() != nullptr) {
        window()->windowHandle()->startSystemMove();
        event->accept();
    } else {
        QWidget::mousePressEvent(event);
    }
}

int GiveBoxOwnCaption(QDialog* box) {
    if (!DrawsOwnCaption()) {
        return 0;
    }
    box->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Closed as the manager's close box closes it: a message box takes that as its Esc button.
    auto* caption = new CaptionBar(box, {{}, [box] { box->close(); }}, BOX_EDGE);
    caption->lower();  // first of the box's children: a reader takes it first, as it is on the screen
    return BOX_EDGE + caption->height();
}

void PaintBoxEdge(QWidget* box) {
    if (!DrawsOwnCaption()) {
        return;
    }
    QPainter painter(box);
    painter.setPen(box->palette().color(QPalette::Dark));
    painter.drawRect(box->rect().adjusted(0, 0, -1, -1));
}

}  // namespace lunafer::qt
