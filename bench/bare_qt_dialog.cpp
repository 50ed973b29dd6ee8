// The yardstick for the window's start-up and memory: a bare Qt 6 dialog with as many labels and
// buttons as the tool's window, built with the same compiler, flags and Qt.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare Qt dialog"));
    dialog.setFixedSize(552, 398);
    for (int i = 0; i < 17; ++i) {
        auto* label = new QLabel(QStringLiteral("Default"), &dialog);
        label->move(20 + (i % 3) * 150, 20 + i * 20);
    }
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QStringLiteral("Button"), &dialog);
        button->move(400, 40 + i * 100);
    }
    dialog.show();
    return app.exec();
}
