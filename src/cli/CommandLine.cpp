#include "CommandLine.h"

#include "CliError.h"

#include <QIODevice>

void CommandLine::addHelp(QCommandLineParser& parser) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show help.")));
}

void CommandLine::parse(QCommandLineParser& parser, const QStringList& arguments) {
    if (!parser.parse(arguments))
        throw CliError(ExitUsage, parser.errorText() + QStringLiteral(" (see --help)"));
}

bool CommandLine::helpRequested(const QCommandLineParser& parser) {
    return parser.isSet(QStringLiteral("help"));
}

bool CommandLine::parseOrShowHelp(QCommandLineParser& parser, const QStringList& arguments, QIODevice* out,
                                  QString (*help)()) {
    parse(parser, arguments);
    if (!helpRequested(parser))
        return false;
    print(out, help());
    return true;
}

void CommandLine::print(QIODevice* device, const QString& text) {
    device->write(text.toUtf8());
}
