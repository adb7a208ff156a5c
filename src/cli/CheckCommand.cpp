#include "CheckCommand.h"

#include "CipherDecoder.h"
#include "CliContext.h"
#include "CliError.h"
#include "CommandLine.h"
#include "EncryptedInput.h"
#include "Failure.h"

CommandDefinition CheckCommand::definition() {
    return {QStringLiteral("check"),
            QStringLiteral("INPUT"),
            QStringLiteral("Says whether INPUT is an encrypted file of this tool, how many characters it holds, and\n"
                           "whether its number list is well formed. No keyword is needed.\n"),
            QStringLiteral("Exit status: 0 a well-formed encrypted file, 1 a damaged or cut-short number list, or a\n"
                           "file that cannot be read, 2 usage error, 3 not an encrypted file of this tool.\n"),
            {CommandLine::helpOption()},
            &CheckCommand::run};
}

int CheckCommand::run(const QStringList& arguments, CliContext& context) {
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The file to check."));
    if (CommandLine::parse(parser, definition(), arguments, context))
        return ExitDone;
    if (parser.positionalArguments().size() != 1)
        throw CliError(ExitUsage, QStringLiteral("check needs one input file (see --help)"));
    EncryptedInput input(parser.positionalArguments().first(), context);
    // The decoder's own rules for a number, without a keyword.
    CipherDecoder checker = CipherDecoder::numbersOnly();
    Text unused;
    for (;;) {
        const Text piece = input.next();
        if (piece.isEmpty())
            break;
        try {
            checker.decode(piece.constData(), piece.size(), unused);
        } catch (const Failure&) {
            throw input.numberProblem(checker);
        }
    }
    input.finish(checker);
    const QString report =
        QStringLiteral("%1: a KRELVO5 encrypted file holding %2 characters; its number list is well formed")
            .arg(input.name())
            .arg(checker.numbersRead());
    CommandLine::print(context, report + QLatin1Char('\n'));
    return ExitDone;
}
