#include "cli/station/log_file.h"

#include "text/shown_text.h"

namespace lunafer::cli {

std::string UnendedLinePath(std::string_view logPath) {
    return std::string(logPath) + ".unended";
}

std::string UnendedLineNotice(std::string_view logPath) {
    return "lunaferctl: The log " + ShownArgument(logPath) +
           " ended in a line without a line end (a record cut short, or saved so by an editor). "
           "It was moved to " +
           ShownArgument(UnendedLinePath(logPath)) +
           " and the log goes on after its last whole line. If that line is a whole record, put it back "
           "in the log, ended.\n";
}

}  // namespace lunafer::cli
