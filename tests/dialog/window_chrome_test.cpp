#include "tests/dialog/dialog_fixture.h"

namespace lunafer::testing {
namespace {

class WindowChromeTest : public DialogTest {};

TEST_F(WindowChromeTest, AnyCommandFrom0x10To0x1FOpensTheAboutBox) {
    Start();
    dlg.OnSysCommand(0x0010, 0);
    dlg.OnSysCommand(0x0013, 0);
    dlg.OnSysCommand(0x001F, 0);
    EXPECT_EQ(host.aboutBoxesRun, 3);
    EXPECT_TRUE(host.defaultSysCommands.empty());

    dlg.OnSysCommand(0xF060, 0);  // close
    dlg.OnSysCommand(0x0020, 0);
    EXPECT_EQ(host.defaultSysCommands, (std::vector<unsigned>{0xF060, 0x0020}));
    EXPECT_EQ(host.aboutBoxesRun, 3);
}

TEST_F(WindowChromeTest, MinimisedTheIconIsCentredOtherwiseTheBasePaints) {
    host.iconic = true;
    host.clientSize = {36, 36};
    dlg.OnPaint();
    EXPECT_EQ(host.iconPaintedAt, std::make_pair(2, 2));

    host.clientSize = {20, 36};
    dlg.OnPaint();
    EXPECT_EQ(host.iconPaintedAt, std::make_pair(-5, 2));

    host.iconic = false;
    dlg.OnPaint();
    EXPECT_EQ(host.defaultPaints, 1);
}

}  // namespace
}  // namespace lunafer::testing
