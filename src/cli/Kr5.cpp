#include "Kr5.h"

#include "CheckCommand.h"
#include "CliContext.h"
#include "CliError.h"
#include "CommandLine.h"
#include "DecryptCommand.h"
#include "EncryptCommand.h"
#include "Failure.h"

#include <QCommandLineParser>
#include <new>

#ifndef KRELVO_VERSION
#define KRELVO_VERSION "unknown"
#endif

namespace {

QString commandNames() {
    QStringList names;
    for (const CommandDefinition& command : Kr5::commands())
        names.append(command.name);
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

int dispatch(const QStringList& arguments, CliContext& context) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionDefinition& option : Kr5::options())
        parser.addOption(QCommandLineOption(option.names, option.help, option.valueName));
    parser.addPositionalArgument(QStringLiteral("command"), commandNames());
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(arguments))
        throw CliError(ExitUsage, parser.errorText() + QStringLiteral(" (see --help)"));
    if (parser.isSet(QStringLiteral("version"))) {
        CommandLine::print(context, QStringLiteral("kr5 " KRELVO_VERSION "\n"));
        return ExitDone;
    }
    const QStringList rest = parser.positionalArguments();
    if (parser.isSet(QStringLiteral("help"))) {
        CommandLine::print(context, Kr5::help());
        return ExitDone;
    }
    if (rest.isEmpty())
        throw CliError(ExitUsage, QStringLiteral("a command is needed: %1 (see --help)").arg(commandNames()));
    const QString name = rest.first();
    for (const CommandDefinition& command : Kr5::commands())
        if (command.name == name)
            return command.run(QStringList{QStringLiteral("kr5 ") + name} + rest.mid(1), context);
    throw CliError(ExitUsage, QStringLiteral("unknown command \"%1\" (see --help)").arg(name));
}

} // namespace

const QList<CommandDefinition>& Kr5::commands() {
    static const QList<CommandDefinition> table{EncryptCommand::definition(), DecryptCommand::definition(),
                                                CheckCommand::definition()};
    return table;
}

QList<OptionDefinition> Kr5::options() {
    return {{{QStringLiteral("help"), QStringLiteral("h")},
             {},
             QStringLiteral("show this help; kr5 COMMAND --help shows a command's help"),
             {}},
            {{QStringLiteral("version"), QStringLiteral("v")}, {}, QStringLiteral("show the version"), {}}};
}

QString Kr5::help() {
    QString synopses;
    for (const CommandDefinition& command : commands())
        synopses += QStringLiteral("  ") + CommandLine::synopsis(command) + QLatin1Char('\n');
    return QStringLiteral("Usage: kr5 COMMAND [OPTIONS] [ARGUMENTS]\n"
                          "\n"
                          "Encrypts and decrypts the .kr5 files of Krelvo 5 in constant memory, whatever their size.\n"
                          "It keeps a text from a casual reader, not from anyone who sets out to break it: for that,\n"
                          "use a tool such as age or gpg.\n"
                          "\n"
                          "Commands:\n") +
           synopses + QLatin1Char('\n') + CommandLine::optionLines(options()) +
           QStringLiteral("\n"
                          "Exit status: 0 done, 1 failure, 2 usage error or refused keyword,\n"
                          "3 not an encrypted file of this tool. See kr5(1).\n");
}

int Kr5::run(const QStringList& arguments, CliContext& context) {
    try {
        const int status = dispatch(arguments, context);
        // What a command wrote must have reached standard output before it may say it is done.
        CommandLine::flushOutput(context);
        return status;
    } catch (const CliError& error) {
        context.out->waitForBytesWritten(-1);
        CommandLine::printError(context, QStringLiteral("kr5: ") + error.message() + QLatin1Char('\n'));
        return error.status();
    } catch (const Failure& failure) {
        CommandLine::printError(context, QStringLiteral("kr5: ") + QString::fromStdString(failure.what()) + '\n');
        return ExitFailed;
    } catch (const std::bad_alloc&) {
        CommandLine::printError(context, QStringLiteral("kr5: out of memory\n"));
        return ExitFailed;
    } catch (const std::exception& error) {
        // Anything else the system throws (a thread that cannot start, say) still ends with one line and a status.
        CommandLine::printError(context, QStringLiteral("kr5: ") + QString::fromLocal8Bit(error.what()) + '\n');
        return ExitFailed;
    }
}
