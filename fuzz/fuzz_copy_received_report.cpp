// The delivery rule on any 64 bytes and any count from -1 to 64.
#include "fuzz/fuzz_input.h"
#include "hid/report_link.h"

using namespace lunafer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const int count = in.Range(-1, 64);
    const HidReport received = in.Report();
    constexpr std::uint8_t kOld = 0xA5;
    HidReport destination{};
    destination.fill(kOld);

    const int delivered = CopyReceivedReport(received, count, destination);
    fuzz::Check(delivered >= 0 && delivered <= (count < 0 ? 0 : count));
    const std::size_t skip = received[0] == 0 ? 1 : 0;
    for (std::size_t i = 0; i < destination.size(); ++i) {
        fuzz::Check(i < static_cast<std::size_t>(delivered) ? destination[i] == received[i + skip]
                                                            : destination[i] == kOld);
    }
    return 0;
}
