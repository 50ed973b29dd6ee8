#include "cli/station/log_file.h"

#include "text/shown_text.h"

namespace lunafer::cli {

std::string UnendedLinePath(std::string_view logPath, int number) {
    std::string path = std::string(logPath) + ".unended";
    return number > 1 ? path + "." + std::to_string(number) : path;
}

std::string UnendedLineNotice(std::string_view logPath, std::string_view keptIn) {
    return "lunaferctl: The log " + ShownArgument(logPath) +
           " ended in a line without a line end (a record cut short, or saved so by an editor). "
           "It was moved to " +
           ShownArgument(keptIn) +
           " and the log goes on after its last whole line. If that line is a whole record, put it back "
           "in the log, ended.\n";
}

}  // namespace lunafer::cli
