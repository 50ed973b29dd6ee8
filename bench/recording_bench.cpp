// The web page's recording of a session left open for a day: a poll every 400 ms on virtual time,
// recorded into the page's bounded store. Its memory stays flat after the first hour or so.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <variant>

#include "bench/allocation_counter.h"
#include "hid/record/bounded_recording.h"
#include "hid/record/record_replay.h"
#include "hid/sim/virtual_hid_system.h"
#include "tests/support/null_window_host.h"
#include "ui/lunafer_dlg.h"
#include "ui/resource_ids.h"

namespace lunafer::bench {
namespace {

constexpr std::int64_t TICK_US = std::int64_t{POLL_INTERVAL_MS} * 1000;
constexpr std::int64_t HOUR_TICKS = 3600LL * 1000000 / TICK_US;

// Passes the lines on, counting what a recording without a bound would hold.
class CountingOutput final : public record::RecordingOutput {
public:
    explicit CountingOutput(record::RecordingOutput& inner) : inner_(inner) {}
    std::optional<std::string> Append(std::string_view lines, std::int64_t offsetUs) override {
        written += lines.size();
        return inner_.Append(lines, offsetUs);
    }
    std::uint64_t written = 0;

private:
    record::RecordingOutput& inner_;
};

void BM_PageRecordingADay(benchmark::State& state) {
    for (auto _ : state) {
        sim::VirtualHidSystem virtualHid;
        virtualHid.AddDongle();
        record::BoundedRecording kept;
        auto counting = std::make_unique<CountingOutput>(kept);
        CountingOutput& count = *counting;
        std::int64_t nowUs = 0;
        auto started = record::RecordingWriter::Create(std::move(counting), "of this session",
                                                       record::ProgramHeader("lunafer"), [&nowUs] { return nowUs; });
        auto& writer = *std::get<std::unique_ptr<record::RecordingWriter>>(started);
        record::RecordingHidSystem hid(virtualHid, writer, WANTED_VID, WANTED_PID);
        testing::NullWindowHost host;
        CLunaferDlg dlg(host, hid);
        dlg.OnInitDialog();
        // The heap the whole program holds (the store's lines and their bookkeeping included).
        const std::int64_t start = LiveHeapBytes();
        const auto note = [&](const char* hours) {
            state.counters[std::string("kept_MiB_") + hours] = static_cast<double>(kept.KeptBytes()) / (1 << 20);
            state.counters[std::string("heap_MiB_") + hours] = static_cast<double>(LiveHeapBytes() - start) / (1 << 20);
        };
        for (std::int64_t tick = 1; tick <= 24 * HOUR_TICKS; ++tick) {
            nowUs = tick * TICK_US;
            dlg.OnTimer(POLL_TIMER_ID);
            if (tick == HOUR_TICKS) {
                note("1h");
            } else if (tick == 6 * HOUR_TICKS) {
                note("6h");
            }
        }
        note("24h");
        state.counters["unbounded_MiB_24h"] = static_cast<double>(count.written) / (1 << 20);
        state.counters["lines_left_out"] = static_cast<double>(kept.LinesLeftOut());
        benchmark::DoNotOptimize(kept.Text().size());
    }
}
BENCHMARK(BM_PageRecordingADay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lunafer::bench
