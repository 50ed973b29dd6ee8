// The status reply with any bytes and count: only full status replies pass, and what they show is
// always a known state text or a 14-character address.
#include "fuzz/fuzz_input.h"
#include "protocol/pairing_status.h"
#include "ui/pairing_view.h"
#include "ui/texts.h"

using namespace lunafer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const int count = in.Range(-1, 64);
    const HidReport reply = in.Report();
    const auto status = ParsePairingStatus(reply, count);
    fuzz::Check(status.has_value() == (count == 64 && reply[1] == 0x51));
    if (!status) {
        return 0;
    }
    for (const PairAddress* address :
         {&status->donglePar1, &status->donglePar2, &status->keyboardPar1, &status->keyboardPar2}) {
        const std::string text = FormatPairAddress(*address);
        fuzz::Check(text.size() == 14);
        fuzz::Check(text.find_first_not_of("0123456789ABCDEF-") == std::string::npos);
    }
    for (std::uint8_t code : {status->dongleState, status->keyboardState}) {
        const PairingStateView view = MapPairingState(code);
        fuzz::Check(view.text == texts::DEFAULT || view.text == texts::PAIRING ||
                    view.text == texts::PAIRING_SUCCESSFUL || view.text == texts::PAIRING_FAILED);
        fuzz::Check(!view.colourClass ||
                    (*view.colourClass >= StateClass::Default && *view.colourClass <= StateClass::Failed));
    }
    return 0;
}
