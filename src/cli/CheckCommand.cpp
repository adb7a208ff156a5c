#include "CheckCommand.h"

#include "CliContext.h"
#include "CliError.h"
#include "CommandLine.h"
#include "EncryptedFileReader.h"
#include "Failure.h"
#include "InputSource.h"
#include "ListChecker.h"
#include "PastTheEnd.h"
#include "ProblemText.h"

CommandSpec CheckCommand::spec() {
    return {QStringLiteral("check"),
            QStringLiteral("INPUT"),
            QStringLiteral("Says whether INPUT is an encrypted file of this tool, how many characters it holds, and\n"
                           "whether its number list is well formed. No keyword is needed.\n"),
            QStringLiteral("Exit status: 0 a well-formed encrypted file, 1 a damaged number list or a file that\n"
                           "cannot be read, 2 usage error, 3 not an encrypted file of this tool.\n"),
            {CommandLine::helpOption()},
            &CheckCommand::run};
}

int CheckCommand::run(const QStringList& arguments, CliContext& context) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The file to check."));
    if (CommandLine::parse(parser, spec(), arguments, context))
        return ExitDone;
    if (parser.positionalArguments().size() != 1)
        throw CliError(ExitUsage, QStringLiteral("check needs one input file (see --help)"));
    InputSource input(parser.positionalArguments().first(), context);
    EncryptedFileReader reader(input.device());
    ListChecker checker;
    try {
        if (!reader.readSignature())
            throw CliError(
                ExitNotEncrypted,
                QStringLiteral("%1: not a KRELVO5 encrypted file, or it has been modified").arg(input.name()));
        for (Text piece = reader.readList(CommandLine::StepSize); !piece.isEmpty();
             piece = reader.readList(CommandLine::StepSize)) {
            if (!reader.listIsQuoted() && piece.contains('"'))
                throw CliError(ExitFailed,
                               QStringLiteral("%1: the number list contains quotation marks").arg(input.name()));
            if (!checker.add(piece))
                throw CliError(ExitFailed, QStringLiteral("%1: number %2 of the list (byte %3) %4")
                                               .arg(input.name())
                                               .arg(checker.numbers())
                                               .arg(checker.position())
                                               .arg(describeProblem(checker.problem())));
        }
    } catch (const PastTheEnd&) {
        throw CliError(ExitFailed, QStringLiteral("%1: ends before its number list").arg(input.name()));
    } catch (const Failure& failure) {
        throw CliError(ExitFailed, QStringLiteral("%1: %2").arg(input.name(), QString::fromStdString(failure.what())));
    }
    QString report =
        QStringLiteral("%1: a KRELVO5 encrypted file holding %2 characters; its number list is well formed")
            .arg(input.name())
            .arg(checker.numbers());
    if (checker.trailing() > 0)
        report += QStringLiteral(" (%1 bytes after the last comma are ignored)").arg(checker.trailing());
    CommandLine::print(context, report + QLatin1Char('\n'));
    return ExitDone;
}
