/*
 * Checks how SetupApiHidSystem turns a device information set into a list of interface paths, and
 * what the dialog then does with that list. The fake API holds the set and records each query and
 * open attempt, so the tests can assert which indexes were asked for as well as the result. The
 * first group calls the listing directly; the second runs OnInitDialog over the same walk, with
 * the simulated dongles and the set filled in beforehand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hid/win32/setupapi_hid_system.h"
#include "tests/dialog/fake_window_host.h"
#include "tests/support/wanted_ids.h"
#include "tests/win32/fake_device_api.h"
#include "ui/lunafer_dlg.h"
#include "ui/resource_ids.h"
#include "ui/texts.h"

namespace lunafer::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kMouse = R"(\\?\hid#vid_046d&pid_c077#7&1&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})";
const std::string kKeyboardPart = R"(\\?\hid#)" + WantedIds(0) + "#8&2&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// The two dongles differ only in the part after the ids (aa, bb), so a test can tell which one was
// opened.
const std::string kDongleA = R"(\\?\hid#)" + WantedIds() + "#8&aa&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const std::string kDongleB = R"(\\?\hid#)" + WantedIds() + "#8&bb&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

class InterfaceWalkTest : public ::testing::Test {
protected:
    FakeDeviceApi api;
    // Keeps using api, so a test may change the set after construction and before the listing.
    win32::SetupApiHidSystem system{api};
};

TEST_F(InterfaceWalkTest, OneIndexDrivesBothWalks) {
    // Five interfaces in a set of three elements: the element walk ends the query at index 3.
    api.set = {3, {kMouse, kKeyboardPart, kDongleA, kDongleB, kMouse}, {}, {}};

    EXPECT_THAT(system.ListInterfacePaths(), ::testing::Optional(ElementsAre(kMouse, kKeyboardPart, kDongleA)));
    // Index 3 is never asked for, although the set has interfaces at 3 and 4.
    EXPECT_THAT(api.interfaceQueries, ElementsAre(0u, 1u, 2u));
    EXPECT_THAT(api.detailBufferSizes, ::testing::Each(1024u));
}

TEST_F(InterfaceWalkTest, AFailedQuerySkipsOnlyItsIndex) {
    // The braces give elements, interfaces, failing interface queries, failing detail queries.
    // Index 1 fails at the first step and index 2 at the second; both are left out and the walk
    // goes on to 3.
    api.set = {4, {kMouse, kKeyboardPart, kDongleA, kDongleB}, {1}, {2}};

    EXPECT_THAT(system.ListInterfacePaths(), ::testing::Optional(ElementsAre(kMouse, kDongleB)));
    EXPECT_THAT(api.interfaceQueries, ElementsAre(0u, 1u, 2u, 3u));
}

TEST_F(InterfaceWalkTest, MoreElementsThanInterfacesEndsAtTheElements) {
    api.set = {3, {kDongleA}, {}, {}};

    EXPECT_THAT(system.ListInterfacePaths(), ::testing::Optional(ElementsAre(kDongleA)));
    // Indexes 1 and 2 have no interface but are still asked for: a failed query does not end the
    // walk, only the element count does.
    EXPECT_THAT(api.interfaceQueries, ElementsAre(0u, 1u, 2u));
}

TEST_F(InterfaceWalkTest, EverySetIsDestroyedAndAMissingSetIsNoList) {
    // A set with no elements gives an empty list, unlike a missing set, which gives nullopt; the
    // dialog shows an error for the latter.
    api.set = {};
    EXPECT_THAT(system.ListInterfacePaths(), ::testing::Optional(IsEmpty()));
    EXPECT_EQ(api.setsMade, 1);
    EXPECT_EQ(api.setsDestroyed, 1);

    api.setUnavailable = true;
    EXPECT_EQ(system.ListInterfacePaths(), std::nullopt);
}

// The walk under the real dialog: which interface it opens.
class ConnectOverWalkTest : public InterfaceWalkTest {
protected:
    // The host needs the dialog's address, and the dialog takes the host in its constructor, so
    // the link back is made here. The host must stay declared before dlg.
    ConnectOverWalkTest() { host.Attach(&dlg); }

    void AddDongle(const std::string& path) { api.devices.AddDongle({}, path); }

    FakeWindowHost host;
    CLunaferDlg dlg{host, system};
};

TEST_F(ConnectOverWalkTest, OfTwoDonglesTheFirstInTheSetIsOpenedAlone) {
    AddDongle(kDongleA);
    AddDongle(kDongleB);
    api.set = {4, {kMouse, kDongleA, kKeyboardPart, kDongleB}, {}, {}};

    ASSERT_TRUE(dlg.OnInitDialog());

    // The second dongle is not even tried once the first has opened.
    EXPECT_THAT(api.openAttempts, ElementsAre(kDongleA));
    EXPECT_EQ(dlg.OpenDevicePath(), kDongleA);
    EXPECT_EQ(host.Text(IDC_CONN_STATUS), texts::CONNECTED);
}

TEST_F(ConnectOverWalkTest, AMatchingInterfaceThatDoesNotOpenIsSkipped) {
    AddDongle(kDongleB);
    // Only the second dongle exists in the virtual system. The fake records an attempt before
    // refusing it, so both paths appear below.
    api.refusedOpens = {{kDongleA, OpenError::Busy}};
    api.set = {3, {kDongleA, kMouse, kDongleB}, {}, {}};

    ASSERT_TRUE(dlg.OnInitDialog());

    EXPECT_THAT(api.openAttempts, ElementsAre(kDongleA, kDongleB));
    EXPECT_EQ(dlg.OpenDevicePath(), kDongleB);
}

TEST_F(ConnectOverWalkTest, NothingThatOpensLeavesTheWindowDisconnectedWithoutAMessage) {
    api.refusedOpens = {{kDongleA, OpenError::PermissionDenied}};
    api.set = {2, {kMouse, kDongleA}, {}, {}};

    ASSERT_TRUE(dlg.OnInitDialog());

    EXPECT_FALSE(dlg.IsDeviceOpen());
    EXPECT_EQ(host.Text(IDC_CONN_STATUS), texts::DISCONNECTED);
    // A refused open is silent; the status text alone tells the user.
    EXPECT_THAT(host.messageBoxes, IsEmpty());
}

TEST_F(ConnectOverWalkTest, ASetThatCannotBeHadShowsTheListingError) {
    api.setUnavailable = true;

    // Initialisation still succeeds when the listing fails.
    ASSERT_TRUE(dlg.OnInitDialog());

    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].text, texts::DEVICE_LIST_FAILED);
    EXPECT_EQ(host.messageBoxes[0].caption, texts::CAPTION_TIP_ZH);
    EXPECT_EQ(host.messageBoxes[0].icon, MessageIcon::Error);
}

}  // namespace
}  // namespace lunafer::testing
