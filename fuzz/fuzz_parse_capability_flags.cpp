// The capability test of any first reply, against a second reading of the rule.
#include "fuzz/fuzz_input.h"
#include "protocol/info_reply.h"

using namespace lunafer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const HidReport reply = in.Report();
    const CapabilityFlags flags = ParseCapabilityFlags(reply);

    CapabilityFlags expected;
    int commas = 0;
    for (std::size_t at = 6; at <= 55; ++at) {
        if (reply[at] == ',' && ++commas == 5) {
            expected = {reply[at + 5] >= 0x32, reply[at + 7] > 0x30 || reply[at + 8] > 0x37};
        }
    }
    fuzz::Check(flags == expected);
    return 0;
}
