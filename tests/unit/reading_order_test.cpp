#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/control_descriptions.h"
#include "ui/reading_order.h"
#include "ui/resource_ids.h"

namespace lunafer {
namespace {

TEST(ReadingOrderTest, TheMainWindowReadsRowByRowFromTheTop) {
    const DialogTemplate& dialog = MainDialogTemplate();
    std::vector<std::string> read;
    for (std::size_t index : ReadingOrder(dialog)) {
        const ControlTemplate& control = dialog.controls[index];
        if (control.id != -1) {
            read.push_back(std::to_string(control.id));
        } else {
            read.push_back(control.text.starts_with('-') ? "separator" : std::string(control.text));
        }
    }
    // Each caption before its text, a row's button after them; the separator between the blocks.
    const std::vector<std::string> expected = {
        "1001",      "Connection status：",
        "1000",      "1003",
        "1004",      "dongle ：",
        "1063",      "1002",
        "PAR_1：",   "1062",
        "PAR_2：",   "1066",
        "separator", "keyboard ：",
        "1067",      "1069",
        "PAR_1：",   "1064",
        "PAR_2：",   "1068",
    };
    EXPECT_EQ(read, expected);
}

TEST(ReadingOrderTest, TheButtonsKeepTheirTabOrder) {
    // The template's order is the tab order; reading by rows leaves the buttons in it.
    const DialogTemplate& dialog = MainDialogTemplate();
    std::vector<int> buttons;
    for (std::size_t index : ReadingOrder(dialog)) {
        if (dialog.controls[index].kind == ControlKind::PushButton) {
            buttons.push_back(dialog.controls[index].id);
        }
    }
    EXPECT_EQ(buttons, (std::vector<int>{IDC_GET_HID_INFO, IDC_ENTER_PAIRING, IDC_CHANGE_PAIR_ADDR}));
}

TEST(ControlNamesTest, EachTextIsNamedWithItsPartyAndSpokenWithItsText) {
    const struct {
        int id;
        const char* name;
        const char* spoken;
    } cases[] = {
        {IDC_CONN_STATUS, "Connection status", "Connection status: Connected"},
        {IDC_INFO_LINE1, "dongle identification, first line", "dongle identification, first line: Connected"},
        {IDC_DONGLE_STATE, "dongle", "dongle: Connected"},
        {IDC_KEYBOARD_STATE, "keyboard", "keyboard: Connected"},
        {IDC_DONGLE_PAR1, "dongle PAR_1", "dongle PAR_1: Connected"},
        {IDC_DONGLE_PAR2, "dongle PAR_2", "dongle PAR_2: Connected"},
        {IDC_KEYBOARD_PAR1, "keyboard PAR_1", "keyboard PAR_1: Connected"},
        {IDC_KEYBOARD_PAR2, "keyboard PAR_2", "keyboard PAR_2: Connected"},
        {IDC_ENTER_PAIRING, "", "Connected"},  // a button, or a label: its text alone
        {-1, "", "Connected"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ControlName(c.id), c.name) << c.id;
        EXPECT_EQ(SpokenText(c.id, "Connected"), c.spoken) << c.id;
    }
}

}  // namespace
}  // namespace lunafer
