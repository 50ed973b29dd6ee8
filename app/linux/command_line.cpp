#include "app/linux/command_line.h"

#include <QCommandLineParser>

#include "lunafer_version.h"

namespace lunafer::app {
namespace {

QString TryHelp() {
    return QStringLiteral("\nTry 'lunafer --help'.\n");
}

// The parser names an unknown option without its dashes; the user is shown it as it was typed.
QString UnknownOptionAsTyped(const QStringList& arguments, const QStringList& unknownNames) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) {
            break;
        }
        if (!argument.startsWith(u'-')) {
            continue;
        }
        QString name = argument.section(u'=', 0, 0);
        while (name.startsWith(u'-')) {
            name.remove(0, 1);
        }
        if (unknownNames.contains(name)) {
            return argument.section(u'=', 0, 0);
        }
    }
    return {};
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Pairs a Lunafer USB receiver dongle with its wireless keyboard.\n"
                       "Without options it opens the pairing window for the dongle that is plugged in.\n"
                       "Qt's own options (-platform, -style, -display, ...) are accepted too."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Run against a virtual dongle instead of the real one; its "
                                                     "context menu (right click, Menu key or Shift+F10) unplugs "
                                                     "and plugs it in."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Write the window's debug lines to standard error."));
    parser.addOptions({help, version, simulate, verbose});

    if (!parser.parse(arguments)) {
        const QString typed = UnknownOptionAsTyped(arguments, parser.unknownOptionNames());
        const QString error = typed.isEmpty() ? parser.errorText() : QStringLiteral("Unknown option '%1'.").arg(typed);
        return {Mode::Error, error + TryHelp()};
    }
    if (!parser.positionalArguments().isEmpty()) {
        return {Mode::Error, QStringLiteral("lunafer takes no arguments, only options.") + TryHelp()};
    }
    if (parser.isSet(help)) {
        return {Mode::Help, parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("lunafer"))};
    }
    if (parser.isSet(version)) {
        return {Mode::Version, QStringLiteral("lunafer %1\n").arg(QStringLiteral(LUNAFER_VERSION))};
    }
    return {parser.isSet(simulate) ? Mode::Simulate : Mode::Run, {}, parser.isSet(verbose)};
}

}  // namespace lunafer::app
