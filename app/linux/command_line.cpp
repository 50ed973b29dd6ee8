#include "app/linux/command_line.h"

#include <QCommandLineParser>

#include "lunafer_version.h"
#include "text/shown_argument.h"

namespace lunafer::app {
namespace {

// A user's argument as an error shows it: no control character reaches the terminal.
QString Shown(const QString& argument) {
    return QString::fromStdString(ShownArgument(argument.toStdString()));
}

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
    const QCommandLineOption record(QStringLiteral("record"),
                                    QStringLiteral("Write the dongle's side of the session to <file>, to attach to a "
                                                   "bug report (the dongle's vendor interface only)."),
                                    QStringLiteral("file"));
    const QCommandLineOption replay(QStringLiteral("replay"),
                                    QStringLiteral("Play a recording back instead of using a dongle."),
                                    QStringLiteral("file"));
    const QCommandLineOption replaySpeed(
        QStringLiteral("replay-speed"),
        QStringLiteral("With --replay: 1 waits as recorded (the default), 2 twice as fast, 0 not at all."),
        QStringLiteral("factor"));
    parser.addOptions({help, version, simulate, verbose, record, replay, replaySpeed});

    if (!parser.parse(arguments)) {
        const QString typed = UnknownOptionAsTyped(arguments, parser.unknownOptionNames());
        // Qt's own message names the argument too: it is shown by the same rule, whole.
        const QString error =
            typed.isEmpty() ? Shown(parser.errorText()) : QStringLiteral("Unknown option '%1'.").arg(Shown(typed));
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
    CommandLine result{parser.isSet(simulate) ? Mode::Simulate : Mode::Run};
    result.verbose = parser.isSet(verbose);
    result.recordFile = parser.value(record);
    result.replayFile = parser.value(replay);
    const auto usage = [](const QString& text) {
        return CommandLine{Mode::Error, text + QStringLiteral("\nTry 'lunafer --help'.\n")};
    };
    if ((parser.isSet(record) && result.recordFile.isEmpty()) ||
        (parser.isSet(replay) && result.replayFile.isEmpty())) {
        return usage(QStringLiteral("--record and --replay need a file name."));
    }
    if (!result.replayFile.isEmpty() && (parser.isSet(simulate) || !result.recordFile.isEmpty())) {
        return usage(
            QStringLiteral("--replay plays a recording back on its own: it takes neither --simulate nor "
                           "--record."));
    }
    if (parser.isSet(replaySpeed)) {
        bool ok = false;
        result.replaySpeed = parser.value(replaySpeed).toDouble(&ok);
        if (!ok || !(result.replaySpeed >= 0) || result.replaySpeed > 1000) {
            return usage(QStringLiteral("--replay-speed takes a factor from 0 (no waits) to 1000."));
        }
        if (result.replayFile.isEmpty()) {
            return usage(QStringLiteral("--replay-speed needs --replay."));
        }
    }
    return result;
}

}  // namespace lunafer::app
