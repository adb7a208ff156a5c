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

QString Kr5::help() {
    return QStringLiteral("Usage: kr5 COMMAND [OPTIONS] [ARGUMENTS]\n"
                          "\n"
                          "Encrypts and decrypts the .kr5 files of Krelvo 5 in constant memory, whatever their size.\n"
                          "\n"
                          "Commands:\n"
                          "  encrypt [--binary] [--keyword-file FILE | --keyword-fd N] [-o OUTPUT] [INPUT]\n"
                          "  decrypt [--binary] [--keyword-file FILE | --keyword-fd N] [-o OUTPUT] [INPUT]\n"
                          "  check INPUT\n"
                          "\n"
                          "  -h, --help     show this help; kr5 COMMAND --help shows a command's help\n"
                          "  -v, --version  show the version\n"
                          "\n"
                          "Exit status: 0 done, 1 failure, 2 usage error or refused keyword,\n"
                          "3 not an encrypted file of this tool. See kr5(1).\n");
}

int Kr5::run(const QStringList& arguments, CliContext& context) {
    try {
        QCommandLineParser parser;
        CommandLine::addHelp(parser);
        parser.addOption(
            QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version.")));
        parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("encrypt, decrypt or check"));
        parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
        CommandLine::parse(parser, arguments);
        if (parser.isSet(QStringLiteral("version"))) {
            CommandLine::print(context.out, QStringLiteral("kr5 " KRELVO_VERSION "\n"));
            return ExitDone;
        }
        const QStringList rest = parser.positionalArguments();
        if (CommandLine::helpRequested(parser)) {
            CommandLine::print(context.out, help());
            return ExitDone;
        }
        if (rest.isEmpty())
            throw CliError(ExitUsage, QStringLiteral("a command is needed: encrypt, decrypt or check (see --help)"));
        const QString name = rest.first();
        const QStringList commandArguments = QStringList{QStringLiteral("kr5 ") + name} + rest.mid(1);
        if (name == QLatin1String("encrypt"))
            return EncryptCommand::run(commandArguments, context);
        if (name == QLatin1String("decrypt"))
            return DecryptCommand::run(commandArguments, context);
        if (name == QLatin1String("check"))
            return CheckCommand::run(commandArguments, context);
        throw CliError(ExitUsage, QStringLiteral("unknown command \"%1\" (see --help)").arg(name));
    } catch (const CliError& error) {
        context.out->waitForBytesWritten(-1);
        CommandLine::print(context.err, QStringLiteral("kr5: ") + error.message() + QLatin1Char('\n'));
        return error.status();
    } catch (const Failure& failure) {
        CommandLine::print(context.err, QStringLiteral("kr5: ") + QString::fromStdString(failure.what()) + '\n');
        return ExitFailed;
    } catch (const std::bad_alloc&) {
        CommandLine::print(context.err, QStringLiteral("kr5: out of memory\n"));
        return ExitFailed;
    } catch (const std::exception& error) {
        // Anything else the system throws (a thread that cannot start, say) still ends with one line and a status.
        CommandLine::print(context.err, QStringLiteral("kr5: ") + QString::fromLocal8Bit(error.what()) + '\n');
        return ExitFailed;
    }
}
