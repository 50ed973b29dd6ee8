#include "app/linux/command_line.h"

#include <string>
#include <vector>

#include "app/linux/lunafer_options.h"
#include "lunafer_version.h"

namespace lunafer::app {

CommandLine ParseCommandLine(const QStringList& arguments) {
    std::vector<std::string> utf8;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        utf8.push_back(arguments[i].toStdString());
    }
    const std::vector<std::string_view> views(utf8.begin(), utf8.end());
    const std::variant<LunaferOptions, std::string> parsed = ParseLunaferOptions(views);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        return {Mode::Error, QString::fromStdString(*error)};
    }
    const LunaferOptions& options = std::get<LunaferOptions>(parsed);
    if (options.help) {
        return {Mode::Help, QString::fromStdString(LunaferHelpText())};
    }
    if (options.version) {
        return {Mode::Version, QStringLiteral("lunafer %1\n").arg(QStringLiteral(LUNAFER_VERSION))};
    }
    CommandLine result{options.simulate ? Mode::Simulate : Mode::Run};
    result.verbose = options.verbose;
    result.recordFile = QString::fromStdString(options.recordFile.value_or(std::string()));
    result.replayFile = QString::fromStdString(options.replayFile.value_or(std::string()));
    result.replaySpeed = options.replaySpeed;
    return result;
}

}  // namespace lunafer::app
