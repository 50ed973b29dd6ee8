#pragma once

#include <QDialog>

namespace lunafer::qt {

// The About box, built from its template: icon, product line, second line and "确定".
class AboutBox final : public QDialog {
public:
    explicit AboutBox(QWidget* owner);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lunafer::qt
