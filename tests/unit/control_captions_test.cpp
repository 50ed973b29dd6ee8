#include <gtest/gtest.h>

#include <string>

#include "ui/control_captions.h"
#include "ui/resource_ids.h"

namespace lunafer {
namespace {

std::string CaptionText(int id) {
    const DialogTemplate& dialog = MainDialogTemplate();
    const ControlTemplate* caption = CaptionOf(dialog, *FindControl(dialog, id));
    return caption == nullptr ? "(none)" : std::string(caption->text);
}

TEST(ControlCaptionsTest, EachTextIsNamedByTheLabelOnItsRow) {
    const std::pair<int, const char*> cases[] = {
        {IDC_CONN_STATUS, "Connection status："},
        {IDC_INFO_LINE1, "(none)"},  // nothing left of the identification lines
        {IDC_INFO_LINE2, "(none)"},
        {IDC_DONGLE_STATE, "dongle ："},
        {IDC_DONGLE_PAR1, "PAR_1："},
        {IDC_DONGLE_PAR2, "PAR_2："},
        {IDC_KEYBOARD_STATE, "keyboard ："},
        {IDC_KEYBOARD_PAR1, "PAR_1："},
        {IDC_KEYBOARD_PAR2, "PAR_2："},
        {IDC_ENTER_PAIRING, "(none)"},  // a button names itself, though "dongle ：" is on its row
    };
    for (const auto& [id, caption] : cases) {
        EXPECT_EQ(CaptionText(id), caption) << id;
    }
}

TEST(ControlCaptionsTest, EachPairOfAddressRowsHasItsOwnLabels) {
    const DialogTemplate& dialog = MainDialogTemplate();
    const auto captionOf = [&](int id) { return CaptionOf(dialog, *FindControl(dialog, id)); };
    EXPECT_NE(captionOf(IDC_DONGLE_PAR1), captionOf(IDC_KEYBOARD_PAR1));
    EXPECT_NE(captionOf(IDC_DONGLE_PAR2), captionOf(IDC_KEYBOARD_PAR2));
}

}  // namespace
}  // namespace lunafer
