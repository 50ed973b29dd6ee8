// The recordings in tests/recordings that lunaferctl's own commands make on the virtual dongle
// with a fault that --simulate does not offer: made again here, on the virtual clock, and compared
// with the files. LUNAFER_WRITE_RECORDINGS=1 writes them instead (after a change to the dongle).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cli/exit_codes.h"
#include "hid/dongle_exchange.h"
#include "hid/record/recording_hid.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wanted_ids.h"

namespace lunafer::cli {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct MadeRecording {
    const char* name;
    const char* command;
    ExitCode exit;
    std::function<void(sim::FaultPlan&)> fault;
};

TEST(MadeRecordings, AreWhatTheCommandRecordsOnTheVirtualDongle) {
    const MadeRecording cases[] = {
        // Silent, with a report of another command every 41 ms: the identification wait reads 24 of
        // them and ends by its one-second bound.
        {"info-stream-timeout", "info", ExitCode::TimedOut,
         [](sim::FaultPlan& f) {
             f.silent = true;
             f.strayReportPeriodMs = 41;
         }},
    };
    for (const MadeRecording& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::CliFixture cli;
        // The same path on every platform, so that every build makes the same file.
        c.fault(cli.hid.faults(cli.hid.AddDongle({}, "/dev/hidraw-sim1#" + testing::WantedIds())));
        const testing::TempFolder folder;
        const std::string made = folder.File(std::string(c.name) + ".hidrec");
        {
            auto created = record::RecordingWriter::Create(
                made, {record::RECORDING_FORMAT_VERSION, "lunaferctl", "1.0.0.4", "linux"},
                [&cli] { return cli.hid.nowMs() * 1000; });
            auto& writer = *std::get<std::unique_ptr<record::RecordingWriter>>(created);
            record::RecordingHidSystem recording(cli.hid, writer, WANTED_VID, WANTED_PID);
            EXPECT_EQ(cli.Cli({c.command}, &recording), ToInt(c.exit));
        }
        const std::string file = std::string(LUNAFER_RECORDINGS_DIR) + "/" + c.name + ".hidrec";
        if (std::getenv("LUNAFER_WRITE_RECORDINGS") != nullptr) {
            std::ofstream(file, std::ios::binary) << Slurp(made);
        }
        EXPECT_EQ(Slurp(made), Slurp(file)) << "remake it with LUNAFER_WRITE_RECORDINGS=1";
    }
}

}  // namespace
}  // namespace lunafer::cli
