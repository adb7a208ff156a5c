#include "CheckCommand.h"

#include "CipherDecoder.h"
#include "CliContext.h"
#include "CliError.h"
#include "CommandLine.h"
#include "EncryptedInput.h"
#include "Failure.h"

QString CheckCommand::help() {
    return QStringLiteral("Usage: kr5 check INPUT\n"
                          "\n"
                          "Says whether INPUT is an encrypted file of this tool, how many characters it holds, and\n"
                          "whether its number list is well formed. No keyword is needed.\n"
                          "Exit status: 0 a well-formed encrypted file, 1 a damaged number list or a file that\n"
                          "cannot be read, 2 usage error, 3 not an encrypted file of this tool.\n");
}

int CheckCommand::run(const QStringList& arguments, CliContext& context) {
    QCommandLineParser parser;
    CommandLine::addHelp(parser);
    parser.addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The file to check."));
    if (CommandLine::parseOrShowHelp(parser, arguments, context.out, &CheckCommand::help))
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
    CommandLine::print(context.out, report + QLatin1Char('\n'));
    return ExitDone;
}
