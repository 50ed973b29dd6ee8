// Recordings played back through the real dialog on the fake window: what a user would see.
#include <deque>
#include <fstream>
#include <sstream>

#include "hid/record/recording_hid.h"
#include "hid/record/replay_session.h"
#include "tests/dialog/dialog_fixture.h"
#include "tests/support/null_window_host.h"
#include "tests/support/temp_folder.h"
#include "ui/paced_window_host.h"
#include "ui/texts.h"

namespace lunafer::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string Recording(std::string_view name) {
    return std::string(LUNAFER_RECORDINGS_DIR) + "/" + std::string(name) + ".hidrec";
}

// What a user sees: the connection line, the two information lines and the six pairing texts.
std::vector<std::string> Screen(FakeWindowHost& host) {
    std::vector<std::string> texts;
    for (int id : {IDC_CONN_STATUS, IDC_INFO_LINE1, IDC_INFO_LINE2, IDC_DONGLE_STATE, IDC_DONGLE_PAR1, IDC_DONGLE_PAR2,
                   IDC_KEYBOARD_STATE, IDC_KEYBOARD_PAR1, IDC_KEYBOARD_PAR2}) {
        texts.push_back(host.Text(id));
    }
    return texts;
}

// Each screen that differs from the one before it.
class ScreenHistory {
public:
    void Note(FakeWindowHost& host) {
        std::vector<std::string> now = Screen(host);
        if (screens.empty() || screens.back() != now) {
            screens.push_back(std::move(now));
        }
    }
    std::vector<std::vector<std::string>> screens;
};

// The dialog on a replay, driven as the window's event loop drives it: the window events the
// replay hands back are delivered before the next timer tick, as posted events come before timers.
class ReplayedDialog {
public:
    explicit ReplayedDialog(const std::string& file, double speed = 0) {
        auto loaded = record::ReplaySession::Load(file, speed);
        if (auto* error = std::get_if<record::ReadError>(&loaded)) {
            ADD_FAILURE() << file << ":" << error->line << ": " << error->message;
            return;
        }
        session = std::move(std::get<std::unique_ptr<record::ReplaySession>>(loaded));
        // The waits are noted, not slept: what the replay does must not depend on the real clock.
        session->SetSleeper([this](std::int64_t us) { sleptUs += us; });
        session->SetWindowEventSink(
            [this](const record::WindowEvent& event, std::int64_t) { queued.push_back(event); });
        hid = std::make_unique<record::ReplayHidSystem>(*session);
        dlg = std::make_unique<CLunaferDlg>(host, *hid);
        host.Attach(dlg.get());
    }

    // Plays every line back; with `toTheEnd`, also the ticks after it, which find the dongle gone.
    void Play(bool toTheEnd = false) {
        ASSERT_TRUE(session);
        ASSERT_TRUE(dlg->OnInitDialog());
        history.Note(host);
        for (int tick = 0; tick < 1000; ++tick) {
            Deliver();
            if (session->finished() && (!toTheEnd || !host.TimerRunning(POLL_TIMER_ID))) {
                break;
            }
            dlg->OnTimer(POLL_TIMER_ID);
            history.Note(host);
        }
        Deliver();
    }

    void Deliver() {
        while (!queued.empty()) {
            const record::WindowEvent event = queued.front();
            queued.pop_front();
            if (const auto* device = std::get_if<record::DeviceEvent>(&event)) {
                dlg->OnDeviceChange(device->kind);
            } else if (const auto* click = std::get_if<record::ButtonClick>(&event)) {
                dlg->OnBnClicked(click->controlId);
            } else if (onDeparture) {
                onDeparture(std::get<record::Departure>(event).at);
            }
            history.Note(host);
        }
    }

    std::string Text(int id) { return host.Text(id); }

    std::unique_ptr<record::ReplaySession> session;
    std::unique_ptr<record::ReplayHidSystem> hid;
    FakeWindowHost host;
    std::unique_ptr<CLunaferDlg> dlg;
    std::deque<record::WindowEvent> queued;
    ScreenHistory history;
    std::int64_t sleptUs = 0;
    std::function<void(const record::ReadError&)> onDeparture;  // the window's report of a departure
};

constexpr std::string_view IDENT1 = "Lunafer Dongle,USB,2.4G,HID,20241105,FW1.2.1.8";
constexpr std::string_view IDENT2 = "SN 4C-55-4E-41-46";

TEST(ReplayInTheWindow, IdentificationRecordingsShowTheirTexts) {
    for (const std::string_view name : {"info", "stray-reply", "status"}) {
        SCOPED_TRACE(name);
        ReplayedDialog replay(Recording(name));
        replay.Play();
        EXPECT_EQ(replay.Text(IDC_CONN_STATUS), texts::CONNECTED);
        EXPECT_EQ(replay.Text(IDC_INFO_LINE1), IDENT1);
        EXPECT_EQ(replay.Text(IDC_INFO_LINE2), IDENT2);
        EXPECT_FALSE(replay.session->departure());
    }
}

TEST(ReplayInTheWindow, AReplyWithReportIdZeroOrCutShortIsNotShownAndTheNextOneIs) {
    for (const std::string_view name : {"report-id-zero", "short-reply"}) {
        SCOPED_TRACE(name);
        ReplayedDialog replay(Recording(name));
        replay.Play();
        ASSERT_FALSE(replay.session->departure());
        // Connected with the identification, then one screen only: the second poll's states.
        ASSERT_GE(replay.history.screens.size(), 2u);
        const auto& before = replay.history.screens[replay.history.screens.size() - 2];
        EXPECT_EQ(before[3], texts::DEFAULT);
        EXPECT_EQ(replay.Text(IDC_DONGLE_STATE), texts::PAIRING_SUCCESSFUL);
        EXPECT_EQ(replay.Text(IDC_KEYBOARD_STATE), texts::PAIRING_SUCCESSFUL);
        EXPECT_EQ(replay.Text(IDC_DONGLE_PAR1), "3C-5E-81-B4-0C");
    }
}

TEST(ReplayInTheWindow, ARemovalInTheMiddleOfTheIdentificationEndsDisconnected) {
    ReplayedDialog replay(Recording("removal-in-info"));
    replay.Play(true);
    EXPECT_FALSE(replay.session->departure());
    EXPECT_EQ(replay.Text(IDC_CONN_STATUS), texts::DISCONNECTED);
    EXPECT_EQ(replay.Text(IDC_INFO_LINE1), texts::DEFAULT);
    EXPECT_EQ(replay.Text(IDC_INFO_LINE2), texts::DEFAULT);
    EXPECT_FALSE(replay.host.TimerRunning(POLL_TIMER_ID));
    EXPECT_TRUE(replay.host.messageBoxes.empty());
}

TEST(ReplayInTheWindow, TheRecordedClickStartsThePairingAndItsStatesFollow) {
    ReplayedDialog replay(Recording("pair-click"));
    replay.Play();
    ASSERT_FALSE(replay.session->departure()) << replay.session->departure()->message;
    std::vector<std::string> states;
    for (const auto& screen : replay.history.screens) {
        if (states.empty() || states.back() != screen[3]) {
            states.push_back(screen[3]);
        }
    }
    EXPECT_THAT(states, ElementsAre(texts::DEFAULT, texts::PAIRING, texts::PAIRING_SUCCESSFUL));
    // Past the end the dongle is gone, as if it were pulled out.
    replay.Play(true);
    EXPECT_EQ(replay.Text(IDC_CONN_STATUS), texts::DISCONNECTED);
}

TEST(ReplayInTheWindow, WithoutTheClickTheWindowDepartsAtTheEnterPairingLine) {
    ReplayedDialog replay(Recording("pair"));
    replay.Play();
    ASSERT_TRUE(replay.session->departure());
    std::ifstream in(Recording("pair"));
    std::string text;
    std::size_t line = 0;
    for (std::size_t at = 1; std::getline(in, text); ++at) {
        if (line == 0 && text.find(" 64 01 14 03 ") != std::string::npos) {
            line = at;
        }
    }
    EXPECT_EQ(replay.session->departure()->line, line);
    EXPECT_THAT(replay.session->departure()->message, HasSubstr("the program wrote\n  01 51 00"));
    EXPECT_THAT(replay.session->departure()->message, HasSubstr("but the recording has\n  01 14 03"));
}

// The replay departs inside the wait for the second identification reply, with the recorded
// removal waiting to be delivered. The window reports the departure with a box whose nested loop
// delivers that removal, which closes the device: the report must come after the read has
// returned, or the wait goes on with a device that is gone (a use after free under ASan).
TEST(ReplayInTheWindow, ADepartureIsReportedAfterTheCallThatDepartedHasReturned) {
    ReplayedDialog replay(Recording("departure-removal-queued"));
    std::vector<std::size_t> reported;
    replay.onDeparture = [&](const record::ReadError& departure) {
        reported.push_back(departure.line);
        replay.Deliver();  // the box's nested message loop
    };
    replay.Play(true);
    ASSERT_TRUE(replay.session->departure());
    EXPECT_EQ(replay.session->departure()->line, 12u);
    EXPECT_THAT(replay.session->departure()->message, HasSubstr("read from device 1 but the recording has a listing"));
    EXPECT_THAT(reported, ElementsAre(12u));
    EXPECT_EQ(replay.Text(IDC_CONN_STATUS), texts::DISCONNECTED);
    EXPECT_FALSE(replay.host.TimerRunning(POLL_TIMER_ID));
}

// The identification wait read reports of another command until its one-second bound: at every
// speed it ends there again, by the recording's clock, and the window shows no identification.
TEST(ReplayInTheWindow, AWaitThatEndedByItsBoundEndsTheSameAtEverySpeed) {
    for (const double speed : {0.0, 1.0, 4.0}) {
        SCOPED_TRACE(speed);
        ReplayedDialog replay(Recording("info-stream-timeout"), speed);
        replay.Play();
        EXPECT_FALSE(replay.session->departure()) << replay.session->departure()->message;
        EXPECT_EQ(replay.Text(IDC_CONN_STATUS), texts::CONNECTED);
        EXPECT_EQ(replay.Text(IDC_INFO_LINE1), texts::DEFAULT);
        EXPECT_EQ(replay.Text(IDC_INFO_LINE2), texts::DEFAULT);
        // The recorded second of reads, scaled; nothing slept at speed 0.
        EXPECT_EQ(replay.sleptUs, speed > 0 ? static_cast<std::int64_t>(1000000 / speed) : 0);
    }
}

// A whole simulated pairing in the window, recorded as the program records it (clicks and device
// events where the window receives them), then replayed without the virtual dongle.
TEST(ReplayInTheWindow, ARecordedPairingReplaysToTheSameScreens) {
    const TempFolder folder;
    const std::string file = folder.File("window-pairing.hidrec");
    ScreenHistory live;
    std::vector<MessageBoxShown> liveBoxes;
    {
        sim::VirtualHidSystem sim;
        sim::Scenario scenario;
        scenario.firmware.pollsPerStage = 3;
        const auto dongle = sim::PopulateScenario(sim, scenario);
        auto created = record::RecordingWriter::Create(file, {1, "lunafer", "test", "linux"});
        auto& writer = *std::get<std::unique_ptr<record::RecordingWriter>>(created);
        record::RecordingHidSystem recording(sim, writer, WANTED_VID, WANTED_PID);
        FakeWindowHost host;
        CLunaferDlg dlg(host, recording);
        host.Attach(&dlg);
        const auto device = [&](DeviceChange kind) {
            writer.Append(record::DeviceEvent{kind});
            dlg.OnDeviceChange(kind);
            live.Note(host);
        };
        const auto click = [&](int id) {
            writer.Append(record::ButtonClick{id});
            dlg.OnBnClicked(id);
            live.Note(host);
        };
        const auto ticks = [&](int n) {
            for (int i = 0; i < n; ++i) {
                dlg.OnTimer(POLL_TIMER_ID);
                live.Note(host);
            }
        };
        ASSERT_TRUE(dlg.OnInitDialog());
        live.Note(host);
        ticks(2);
        click(IDC_ENTER_PAIRING);
        ticks(8);
        click(IDC_CHANGE_PAIR_ADDR);
        ticks(2);
        sim.Unplug(dongle);
        device(DeviceChange::Removal);
        click(IDC_ENTER_PAIRING);  // a message box: not connected
        sim.Plug(dongle);
        device(DeviceChange::Arrival);
        ticks(3);
        liveBoxes = host.messageBoxes;
    }
    ReplayedDialog replay(file);
    replay.Play();
    ASSERT_FALSE(replay.session->departure()) << replay.session->departure()->message;
    EXPECT_EQ(replay.history.screens, live.screens);
    EXPECT_EQ(replay.host.messageBoxes.size(), liveBoxes.size());
    EXPECT_GE(live.screens.size(), 6u);  // connected, pairing, paired, unplugged, plugged...
}

// The window host of a replay at each speed: the dialog's timers run at the speed, but its waits
// never hold the window's thread longer than a poll period, however slow the replay.
TEST(PacedWindowHost, ASlowReplayStretchesTheTimersButNoWaitBeyondAPollPeriod) {
    class Paces final : public NullWindowHost {
    public:
        void SetTimer(unsigned /*id*/, unsigned intervalMs) override { timers.push_back(intervalMs); }
        void Sleep(unsigned milliseconds) override { sleeps.push_back(milliseconds); }
        std::vector<unsigned> timers;
        std::vector<unsigned> sleeps;
    };
    const struct {
        double speed;
        unsigned timer;
        std::vector<unsigned> sleeps;
    } cases[] = {
        {0, 1, {}},
        {0.01, 40000, {LONGEST_REPLAY_SLEEP_MS}},
        {1, 400, {LONGEST_REPLAY_SLEEP_MS}},
        {2, 200, {250}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        Paces inner;
        PacedWindowHost paced(inner, c.speed);
        paced.SetTimer(POLL_TIMER_ID, POLL_INTERVAL_MS);
        paced.Sleep(ARRIVAL_SETTLE_MS);
        EXPECT_THAT(inner.timers, ElementsAre(c.timer));
        EXPECT_EQ(inner.sleeps, c.sleeps);
    }
}

}  // namespace
}  // namespace lunafer::testing
