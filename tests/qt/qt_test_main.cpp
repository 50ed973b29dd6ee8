#include <gtest/gtest.h>

#include <QApplication>

// The window tests need a QApplication; offscreen unless a platform was chosen (the tests on on_xvfb.py choose xcb).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
