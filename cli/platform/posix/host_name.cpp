#include <unistd.h>

#include "cli/platform/host_name.h"
#include "cli/station_name.h"

namespace lunafer::cli {

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || StationNameMistake(name)) {
        return "station";
    }
    return name;
}

}  // namespace lunafer::cli
