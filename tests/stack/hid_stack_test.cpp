#include "stack/hid_stack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "hid/forwarding_hid.h"
#include "hid/sim/virtual_hid_system.h"
#include "lunafer_version.h"
#include "protocol/requests.h"
#include "tests/support/captured_lines.h"
#include "tests/support/temp_folder.h"

namespace lunafer::testing {
namespace {

using stack::HidStack;
using stack::Layer;
using stack::Source;
using ::testing::Contains;
using ::testing::HasSubstr;
using Kind = record::ReplaySession::Kind;

// A front end's parts: a dongle "of the machine" and a virtual one, each among a foreign
// interface, and no window.
class FakeHost final : public stack::Host {
public:
    FakeHost() {
        for (sim::VirtualHidSystem* system : {&machine, &virtualDongle}) {
            system->AddForeignInterface("/dev/hidraw-sim9#vid_046d&pid_c077&mi_00");
            system->AddDongle();
        }
    }
    std::unique_ptr<HidSystem> MakeMachineHid() override {
        return withoutMachine ? nullptr : std::make_unique<ForwardingHidSystem>(machine);
    }
    std::unique_ptr<HidSystem> MakeVirtualHid() override {
        return std::make_unique<ForwardingHidSystem>(virtualDongle);
    }
    void PostWindowEvent(const record::WindowEvent& /*event*/, std::int64_t /*delayUs*/) override {}

    sim::VirtualHidSystem machine;
    sim::VirtualHidSystem virtualDongle;
    bool withoutMachine = false;
};

std::string FirstLine(const std::filesystem::path& file, char type) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == type) {
            return line;
        }
    }
    return {};
}

std::unique_ptr<HidStack> Built(stack::Plan plan, FakeHost& host) {
    auto built = HidStack::Build(std::move(plan), host);
    if (const auto* failure = std::get_if<HidStack::Failure>(&built)) {
        ADD_FAILURE() << failure->text;
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<HidStack>>(built));
}

// What every program does first: list, open the dongle (at the station, as turn 1) and, with one
// dongle, ask for its identification.
void Talk(HidStack& hid, Kind dongles) {
    ASSERT_TRUE(hid.hid().ListInterfacePaths());
    if (dongles == Kind::SeveralDongles) {
        EXPECT_NE(hid.TurnHid(1)->Open(sim::VirtualDonglePath()).device, nullptr);
        return;
    }
    OpenResult opened = hid.hid().Open(sim::VirtualDonglePath());
    ASSERT_NE(opened.device, nullptr);
    EXPECT_TRUE(opened.device->Write(BuildGetInfoRequest(), 1000));
    HidReport reply{};
    EXPECT_EQ(opened.device->Read(reply, 200).status, ReadStatus::Completed);
}

struct Case {
    const char* name;
    Source source;
    bool record;
    Kind dongles;
    std::vector<Layer> layers;
};

// Every source, recorded or not, for one dongle and for a station: the one order of wrappers, the
// HID lines --verbose shows, the header of the recording. Each replay plays the file that the
// virtual dongle's recorded case of its kind made.
TEST(HidStack, BuildsEveryProgramsStackInOneOrder) {
    const TempFolder folder;
    const auto recordingOf = [&](Kind dongles) {
        return folder.File(dongles == Kind::SeveralDongles ? "station.hidrec" : "one.hidrec");
    };
    const Case cases[] = {
        {"machine", Source::Machine, false, Kind::OneDongle, {Layer::Machine, Layer::Logging}},
        {"machine recorded",
         Source::Machine,
         true,
         Kind::OneDongle,
         {Layer::Machine, Layer::Logging, Layer::Recording}},
        {"machine station",
         Source::Machine,
         false,
         Kind::SeveralDongles,
         {Layer::Machine, Layer::Logging, Layer::Lock}},
        {"machine station recorded",
         Source::Machine,
         true,
         Kind::SeveralDongles,
         {Layer::Machine, Layer::Logging, Layer::Lock, Layer::Recording}},
        {"virtual", Source::Virtual, false, Kind::OneDongle, {Layer::Virtual, Layer::Logging}},
        {"virtual station",
         Source::Virtual,
         false,
         Kind::SeveralDongles,
         {Layer::Virtual, Layer::Logging, Layer::Lock}},
        // Made last of the virtual ones: the files the replays play.
        {"virtual recorded",
         Source::Virtual,
         true,
         Kind::OneDongle,
         {Layer::Virtual, Layer::Logging, Layer::Recording}},
        {"virtual station recorded",
         Source::Virtual,
         true,
         Kind::SeveralDongles,
         {Layer::Virtual, Layer::Logging, Layer::Lock, Layer::Recording}},
        {"replay", Source::Replay, false, Kind::OneDongle, {Layer::Replay, Layer::Logging}},
        {"replay station", Source::Replay, false, Kind::SeveralDongles, {Layer::Replay, Layer::Logging}},
        {"replay recorded", Source::Replay, true, Kind::OneDongle, {Layer::Replay, Layer::Logging, Layer::Recording}},
        {"replay station recorded",
         Source::Replay,
         true,
         Kind::SeveralDongles,
         {Layer::Replay, Layer::Logging, Layer::Recording}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        const CapturedLines lines(true);  // --verbose
        stack::Plan plan;
        plan.program = "lunaferctl";
        plan.source = c.source;
        plan.dongles = c.dongles;
        const std::filesystem::path recorded =
            c.source == Source::Replay
                ? folder.File("again.hidrec")
                : (c.source == Source::Virtual ? recordingOf(c.dongles) : folder.File("m.hidrec"));
        if (c.record) {
            plan.recordFile = recorded;
        }
        if (c.source == Source::Replay) {
            plan.replayFile = recordingOf(c.dongles);
            plan.shownReplayFile = plan.replayFile.string();
            plan.replaySpeed = 0;
        }
        {
            const std::unique_ptr<HidStack> hid = Built(std::move(plan), host);
            ASSERT_NE(hid, nullptr);
            EXPECT_EQ(hid->layers(), c.layers);
            Talk(*hid, c.dongles);
            EXPECT_FALSE(hid->departed());
            EXPECT_EQ(hid->End(), std::nullopt);
        }
        const std::vector<std::string> said = lines.lines();
        EXPECT_THAT(said, Contains(HasSubstr("lunafer.hid: listing: ")));
        EXPECT_THAT(said, Contains(HasSubstr("lunafer.hid: open " + sim::VirtualDonglePath() + ": opened as [1]")));
        if (c.record) {
            const int format = c.dongles == Kind::SeveralDongles ? 2 : 1;
            EXPECT_EQ(FirstLine(recorded, 'V'), "V: " + std::to_string(format) + " lunaferctl " +
                                                    std::string(LUNAFER_VERSION) + " " + record::ThisPlatform());
            EXPECT_THAT(FirstLine(recorded, 'L'), HasSubstr(sim::VirtualDonglePath()));
            EXPECT_EQ(FirstLine(recorded, 'L').find("046d"), std::string::npos);  // only the dongle's
        }
    }
}

TEST(HidStack, WhatCannotBeBuiltSaysWhy) {
    const TempFolder folder;
    FakeHost host;
    host.withoutMachine = true;
    const auto failure = [&](stack::Plan plan) {
        auto built = HidStack::Build(std::move(plan), host);
        return std::holds_alternative<HidStack::Failure>(built) ? std::get<HidStack::Failure>(built)
                                                                : HidStack::Failure{};
    };
    stack::Plan noAccess;
    const HidStack::Failure none = failure(std::move(noAccess));
    EXPECT_EQ(none.kind, HidStack::Failure::Kind::NoDeviceAccess);
    EXPECT_EQ(none.text, stack::NO_DEVICE_ACCESS_TEXT);

    stack::Plan unwritable;
    unwritable.source = Source::Virtual;
    unwritable.recordFile = folder.File("no/such/folder.hidrec");
    const HidStack::Failure record = failure(std::move(unwritable));
    EXPECT_EQ(record.kind, HidStack::Failure::Kind::Recording);
    EXPECT_THAT(record.text, HasSubstr("Cannot write the recording "));

    stack::Plan missing;
    missing.source = Source::Replay;
    missing.replayFile = folder.File("none.hidrec");
    missing.shownReplayFile = "none.hidrec";
    const HidStack::Failure replay = failure(std::move(missing));
    EXPECT_EQ(replay.kind, HidStack::Failure::Kind::Replay);
    EXPECT_THAT(replay.text, HasSubstr("Cannot replay none.hidrec"));
}

// A command that goes another way than its recording: the calls fail from there on, nothing ends
// the process, and the departure is what the program says at its end.
TEST(HidStack, ADepartureIsSaidAtTheEnd) {
    const TempFolder folder;
    FakeHost host;
    {
        stack::Plan recording;
        recording.program = "lunaferctl";
        recording.source = Source::Virtual;
        recording.recordFile = folder.File("info.hidrec");
        const std::unique_ptr<HidStack> hid = Built(std::move(recording), host);
        ASSERT_NE(hid, nullptr);
        Talk(*hid, Kind::OneDongle);
    }
    stack::Plan replaying;
    replaying.source = Source::Replay;
    replaying.replayFile = folder.File("info.hidrec");
    replaying.shownReplayFile = "info.hidrec";
    replaying.replaySpeed = 0;
    const std::unique_ptr<HidStack> hid = Built(std::move(replaying), host);
    ASSERT_NE(hid, nullptr);
    ASSERT_TRUE(hid->hid().ListInterfacePaths());
    OpenResult opened = hid->hid().Open(sim::VirtualDonglePath());
    ASSERT_NE(opened.device, nullptr);
    EXPECT_FALSE(opened.device->Write(BuildEnterPairingRequest(), 1000));  // the recording has the info request
    EXPECT_TRUE(hid->departed());
    HidReport reply{};
    EXPECT_EQ(opened.device->Read(reply, 200).status, ReadStatus::Failed);
    const std::optional<std::string> said = hid->End();
    ASSERT_TRUE(said);
    EXPECT_THAT(*said, HasSubstr("The command departs from the recording info.hidrec at line "));
}

}  // namespace
}  // namespace lunafer::testing
