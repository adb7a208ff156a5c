#include "CheckCommand.h"

#include "CliContext.h"
#include "CliError.h"
#include "CommandLine.h"
#include "EncryptedFileDecryptor.h"
#include "EncryptedInput.h"
#include "InputSource.h"
#include "ProblemText.h"

CommandDefinition CheckCommand::definition() {
    return {QStringLiteral("check"),
            QStringLiteral("Says whether INPUT is an encrypted file of this tool, how many characters it holds, and\n"
                           "whether it is well formed. No keyword is needed.\n"),
            QStringLiteral("Every number of the list is a character, except numbers above 810 before the first\n"
                           "character: whatever the keyword, decrypt writes nothing for them.\n"),
            {CommandLine::helpOption()},
            {{QStringLiteral("INPUT"), QStringLiteral("input file"),
              QStringLiteral("the .kr5 file to check; - for standard input"), 1, 1}},
            {ExitDone, ExitFailed, ExitUsage, ExitNotEncrypted},
            &CheckCommand::run};
}

int CheckCommand::run(const CommandArguments& arguments, CliContext& context) {
    InputSource source(arguments.positional().first(), context);
    EncryptedInput input(source);
    // The decoder's own rules for a number, without a keyword.
    EncryptedFileDecryptor checker = EncryptedFileDecryptor::numbersOnly();
    const EncryptedListEnd end = input.decode(checker, {});
    const QString report = QStringLiteral("%1: a KRELVO5 encrypted file holding %2; its number list is well formed")
                               .arg(input.name(), quantity(end.characters, "character"));
    CommandLine::print(context, report + QLatin1Char('\n'));
    return ExitDone;
}
