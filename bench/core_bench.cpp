// Costs of the work the window does on every tick and every paint.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "diag/stderr_sink.h"
#include "hid/device_path.h"
#include "hid/logging_hid_system.h"
#include "hid/sim/virtual_hid_system.h"
#include "tests/support/null_window_host.h"
#include "ui/lunafer_dlg.h"
#include "ui/resource_ids.h"

namespace lunafer::bench {
namespace {

// One poll tick: write the query, read the reply, parse it, set six texts. The virtual dongle
// answers at once, so this is the tool's own CPU time besides the device's wait.
void PollTicks(benchmark::State& state, HidSystem& hid) {
    testing::NullWindowHost host;
    CLunaferDlg dlg(host, hid);
    dlg.OnInitDialog();
    const auto before = AllocationCount();
    for (auto _ : state) {
        dlg.OnTimer(POLL_TIMER_ID);
    }
    state.counters["allocs/tick"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_PollTick(benchmark::State& state) {
    sim::VirtualHidSystem hid;
    hid.AddDongle();
    PollTicks(state, hid);
}
BENCHMARK(BM_PollTick);

// The same tick through the HID system every program wraps for its debug lines, with them off:
// against BM_PollTick, what a line that is not written costs.
void BM_PollTickLoggingOff(benchmark::State& state) {
    diag::StderrSink sink(false);
    diag::InstallSink(&sink);
    sim::VirtualHidSystem virtualHid;
    virtualHid.AddDongle();
    LoggingHidSystem hid(virtualHid);
    PollTicks(state, hid);
    diag::InstallSink(nullptr);
}
BENCHMARK(BM_PollTickLoggingOff);

// The path rule over a listing of 64 interfaces, the dongle last.
void BM_MatchDevicePath64(benchmark::State& state) {
    std::vector<std::string> paths;
    for (int i = 0; i < 63; ++i) {
        paths.push_back(R"(\\?\hid#vid_046d&pid_c0)" + std::to_string(10 + i) + "&mi_0" + std::to_string(i % 3) +
                        "#7&1a2b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}");
    }
    paths.push_back(sim::VirtualDonglePath(1));
    for (auto _ : state) {
        int matches = 0;
        for (const std::string& path : paths) {
            matches += MatchDevicePath(path, WANTED_VID, WANTED_PID) ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_MatchDevicePath64);

// The colour rule, asked for every control of the window on every paint.
void BM_OnCtlColor(benchmark::State& state) {
    sim::VirtualHidSystem hid;
    testing::NullWindowHost host;
    CLunaferDlg dlg(host, hid);
    const int ids[] = {IDC_CONN_STATUS,   IDC_INFO_LINE1,    IDC_INFO_LINE2,       IDC_DONGLE_STATE,
                       IDC_DONGLE_PAR1,   IDC_DONGLE_PAR2,   IDC_KEYBOARD_STATE,   IDC_KEYBOARD_PAR1,
                       IDC_KEYBOARD_PAR2, IDC_ENTER_PAIRING, IDC_CHANGE_PAIR_ADDR, 0};
    const auto before = AllocationCount();
    for (auto _ : state) {
        for (int id : ids) {
            benchmark::DoNotOptimize(dlg.OnCtlColor(id));
        }
    }
    state.counters["allocs/paint"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OnCtlColor);

}  // namespace
}  // namespace lunafer::bench

BENCHMARK_MAIN();
