#include "app/linux/command_line.h"

#include <QCommandLineParser>

#include "lunafer_version.h"

namespace lunafer::app {

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Pairs a Lunafer USB receiver dongle with its wireless keyboard.\n"
                       "Without options it opens the pairing window for the dongle that is plugged in."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Run against a virtual dongle instead of the real one; its "
                                                     "context menu (right click) unplugs and plugs it in."));
    parser.addOptions({help, version, simulate});

    if (!parser.parse(arguments)) {
        return {Mode::Error, parser.errorText() + QStringLiteral("\nTry 'lunafer --help'.\n")};
    }
    if (!parser.positionalArguments().isEmpty()) {
        return {Mode::Error, QStringLiteral("lunafer takes no arguments, only options.\nTry 'lunafer --help'.\n")};
    }
    if (parser.isSet(help)) {
        // Without an application object the parser cannot know the program's name.
        return {Mode::Help, parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("lunafer"))};
    }
    if (parser.isSet(version)) {
        return {Mode::Version, QStringLiteral("lunafer %1\n").arg(QStringLiteral(LUNAFER_VERSION))};
    }
    return {parser.isSet(simulate) ? Mode::Simulate : Mode::Run, {}};
}

}  // namespace lunafer::app
