// The path rule on any path: it matches only paths that carry the markers and mi_02.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "hid/device_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lunafer::fuzz::FuzzInput in(data, size);
    const bool lowerWanted = in.Bool();
    const std::string_view path = in.Rest();
    const bool matched =
        lunafer::MatchDevicePath(path, lowerWanted ? "0x1fc9" : "0x1FC9", lowerWanted ? "0xe8d8" : "0xE8D8");
    if (matched && (path.find("vid_") == std::string_view::npos || path.find("pid_") == std::string_view::npos ||
                    path.find("mi_02") == std::string_view::npos)) {
        std::abort();
    }
    // Case of the wanted texts never changes the answer.
    if (matched !=
        lunafer::MatchDevicePath(path, lowerWanted ? "0x1FC9" : "0x1fc9", lowerWanted ? "0xE8D8" : "0xe8d8")) {
        std::abort();
    }
    return 0;
}
