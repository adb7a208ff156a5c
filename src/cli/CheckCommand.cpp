/*
 * Checks encrypted files by running the decoder over them without a keyword, then prints one
 * report line for each input that decodes. One lambda does the work on both paths. A single input
 * is checked directly, so an exception from it leaves run(); several go through FileBatch, whose
 * result becomes the exit status.
 */
#include "CheckCommand.h"

#include "CliContext.h"
#include "CliError.h"
#include "CommandLine.h"
#include "EncryptedFileDecryptor.h"
#include "EncryptedInput.h"
#include "FileBatch.h"
#include "InputSource.h"
#include "ProblemText.h"

CommandDefinition CheckCommand::definition() {
    return {QStringLiteral("check"),
            QStringLiteral("Says whether INPUT is an encrypted file of this tool, how many characters it holds, and\n"
                           "whether it is well formed, one line for each INPUT. No keyword is needed.\n"),
            QStringLiteral("Every number of the list is a character, except numbers above 810 before the first\n"
                           "character: whatever the keyword, decrypt writes nothing for them.\n"
                           "With several INPUTs, a file that fails is reported and the others go on; the exit status "
                           "is the\n"
                           "highest of theirs.\n"),
            {CommandLine::helpOption()},
            {{QStringLiteral("INPUT"), QStringLiteral("input file"),
              QStringLiteral("a .kr5 file to check; - for standard input"), 1, ArgumentDefinition::Unbounded,
              QStringLiteral(".kr5")}},
            {ExitDone, ExitFailed, ExitUsage, ExitNotEncrypted},
            &CheckCommand::run};
}

int CheckCommand::run(const CommandArguments& arguments, CliContext& context) {
    const auto check = [&](const QByteArray& name) {
        InputSource source(name, context);
        EncryptedInput input(source);
        // The decoder's own rules for a number, without a keyword.
        EncryptedFileDecryptor checker = EncryptedFileDecryptor::numbersOnly();
        // The empty second argument stands where decrypt passes its writer, so no text is
        // delivered. An exception here skips the report below, which therefore appears only for a
        // list decoded to its end.
        const EncryptedListEnd end = input.decode(checker, {});
        const QString report = QStringLiteral("%1: a KRELVO5 encrypted file holding %2; its number list is well formed")
                                   .arg(input.name(), quantity(end.characters, "character"));
        CommandLine::print(context, report + QLatin1Char('\n'));
    };
    if (!FileBatch::isBatch(arguments)) {
        check(arguments.positional().first());
        return ExitDone;
    }
    FileBatch batch(arguments, context, {});
    // Only the name is used: a check reads its input and writes nothing but the report.
    return batch.run([&](const QByteArray& name, const QByteArray&, qint64) { check(name); });
}
