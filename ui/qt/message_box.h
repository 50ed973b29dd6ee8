#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace lunafer::qt {

// A modal message box with an OK button, as the program shows every one: its text is plain text
// whatever it holds (a recording's line or path may look like markup), and it opens over `owner`'s
// frame, or over the screen's work area while the owner is not shown (or without one). Its nested
// event loop still delivers timers and device events.
void RunMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text, QWidget* owner);

}  // namespace lunafer::qt
