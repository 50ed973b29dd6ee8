/*
 * Offers no device access: a null system and empty advice.
 */
#include "app/cli/platform_hid.h"

namespace lunafer::cli {

std::unique_ptr<HidSystem> MakePlatformHidSystem() {
    return nullptr;
}

AccessAdvice PlatformAccessAdvice() {
    return {};
}

}  // namespace lunafer::cli
