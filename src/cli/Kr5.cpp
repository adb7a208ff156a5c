/*
 * Takes the program's arguments to one subcommand and turns what it returns or throws into an exit
 * status. run() wraps dispatch(), which parses kr5's own options, matches the first positional
 * against the table in commands() and hands the remaining arguments to that command's parser and
 * run function. The same table feeds the help text and the names in the error for a lacking
 * command, so an entry added there shows up in all of them.
 */
#include "Kr5.h"

#include "CheckCommand.h"
#include "CliContext.h"
#include "CliError.h"
#include "CommandLine.h"
#include "DecryptCommand.h"
#include "EncryptCommand.h"
#include "Failure.h"
#include "NameDisplay.h"

#include <new>

#ifndef KRELVO_VERSION
#define KRELVO_VERSION "unknown"
#endif

namespace {

const QString VersionOption = QStringLiteral("version");

// Joins the names as "a, b or c". takeLast needs a list that is not empty, so the command table
// must hold at least one entry.
QString commandNames() {
    QStringList names;
    for (const CommandDefinition& command : Kr5::commands())
        names.append(command.name);
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

int dispatch(const QList<QByteArray>& arguments, CliContext& context) {
    const CommandArguments program = CommandLine::parseOptions(Kr5::options(), arguments, true);
    // Looked at before help, so giving both options prints the version alone; either one ends the
    // run before a command is looked for.
    if (program.isSet(VersionOption)) {
        CommandLine::print(context, QStringLiteral("kr5 " KRELVO_VERSION "\n"));
        return ExitDone;
    }
    if (program.isSet(CommandLine::HelpName)) {
        CommandLine::print(context, Kr5::help());
        return ExitDone;
    }
    const QList<QByteArray>& rest = program.positional();
    if (rest.isEmpty())
        throw CliError(ExitUsage, QStringLiteral("a command is needed: %1 (see --help)").arg(commandNames()));
    for (const CommandDefinition& command : Kr5::commands()) {
        // The whole name has to match: a mere prefix of one ends in the unknown-command error.
        if (rest.first() != command.name.toLatin1())
            continue;
        // The list starts with a program name, as the one run() gets does; here it is two words in
        // one element, "kr5 NAME", followed by what came after the command. An empty result leaves
        // nothing to run and counts as success.
        const std::optional<CommandArguments> parsed =
            CommandLine::parse(command, QList<QByteArray>{"kr5 " + rest.first()} + rest.mid(1), context);
        return parsed ? command.run(*parsed, context) : ExitDone;
    }
    throw CliError(ExitUsage, QStringLiteral("unknown command \"%1\" (see --help)").arg(displayName(rest.first())));
}

} // namespace

const QList<CommandDefinition>& Kr5::commands() {
    // Built on the first call and kept from then on, so the reference returned stays valid for
    // callers that loop over it.
    static const QList<CommandDefinition> table{EncryptCommand::definition(), DecryptCommand::definition(),
                                                CheckCommand::definition()};
    return table;
}

QList<OptionDefinition> Kr5::options() {
    return {{{CommandLine::HelpName, QStringLiteral("h")},
             {},
             QStringLiteral("show this help; kr5 COMMAND --help shows a command's help"),
             {}},
            {{VersionOption, QStringLiteral("v")}, {}, QStringLiteral("show the version"), {}}};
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
           synopses + QLatin1Char('\n') + CommandLine::optionLines(options()) + QLatin1Char('\n') +
           exitStatusLines({ExitDone, ExitFailed, ExitUsage, ExitNotEncrypted}) + QStringLiteral("See kr5(1).\n");
}

int Kr5::run(const QList<QByteArray>& arguments, CliContext& context) {
    try {
        const int status = dispatch(arguments, context);
        // What a command wrote must have reached standard output before it may say it is done.
        CommandLine::flushOutput(context);
        return status;
    } catch (const CliError& error) {
        // Pending output is waited for, without a time limit, before the message is printed.
        context.out->waitForBytesWritten(-1);
        CommandLine::printError(context, QStringLiteral("kr5: ") + error.message() + QLatin1Char('\n'));
        return error.status();
    } catch (const Failure& failure) {
        CommandLine::printError(context, QStringLiteral("kr5: ") + QString::fromStdString(failure.what()) + '\n');
        return ExitFailed;
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, from which bad_alloc
        // derives.
        CommandLine::printError(context, QStringLiteral("kr5: out of memory\n"));
        return ExitFailed;
    } catch (const std::exception& error) {
        // Anything else the system throws (a thread that cannot start, say) still ends with one line and a status.
        CommandLine::printError(context, QStringLiteral("kr5: ") + QString::fromLocal8Bit(error.what()) + '\n');
        return ExitFailed;
    }
}
