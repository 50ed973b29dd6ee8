// The identification text of any reply: at most 50 bytes, no terminator inside.
#include "fuzz/fuzz_input.h"
#include "protocol/info_reply.h"

using namespace lunafer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const HidReport reply = in.Report();
    const DeviceBytes bytes = ExtractInfoText(reply);
    const std::string_view text = bytes.view();
    fuzz::Check(text.size() <= INFO_TEXT_MAX);
    fuzz::Check(text.find('\0') == std::string_view::npos);
    for (std::size_t i = 0; i < text.size(); ++i) {
        fuzz::Check(static_cast<std::uint8_t>(text[i]) == reply[INFO_TEXT_FIRST + i]);
    }
    return 0;
}
