// A day of polling on the virtual dongle, as `lunafer --simulate` left open polls it: the heap the
// program holds after the first hour and after the whole day, which must stay flat.
#include <benchmark/benchmark.h>

#include "bench/allocation_counter.h"
#include "hid/dongle_exchange.h"
#include "hid/logging_hid_system.h"
#include "hid/sim/virtual_hid_system.h"
#include "tests/support/null_window_host.h"
#include "ui/lunafer_dlg.h"
#include "ui/resource_ids.h"

namespace lunafer::bench {
namespace {

constexpr int TICKS_PER_HOUR = 3600 * 1000 / POLL_INTERVAL_MS;

void BM_VirtualDayOfPolling(benchmark::State& state) {
    for (auto _ : state) {
        sim::VirtualHidSystem virtualHid;
        sim::PopulateScenario(virtualHid);
        LoggingHidSystem hid(virtualHid);
        testing::NullWindowHost host;
        CLunaferDlg dlg(host, hid);
        dlg.OnInitDialog();
        const std::int64_t start = LiveHeapBytes();
        std::int64_t afterHour = 0;
        for (int tick = 1; tick <= 24 * TICKS_PER_HOUR; ++tick) {
            dlg.OnTimer(POLL_TIMER_ID);
            if (tick == TICKS_PER_HOUR) {
                afterHour = LiveHeapBytes();
            }
        }
        const std::int64_t afterDay = LiveHeapBytes();
        state.counters["heap_hour_KiB"] = static_cast<double>(afterHour - start) / 1024.0;
        state.counters["heap_day_KiB"] = static_cast<double>(afterDay - start) / 1024.0;
    }
}
BENCHMARK(BM_VirtualDayOfPolling)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lunafer::bench
