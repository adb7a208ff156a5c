#include "DecryptCommand.h"

#include "CliContext.h"
#include "CliError.h"
#include "CommandLine.h"
#include "EncryptedFileDecryptor.h"
#include "EncryptedInput.h"
#include "KeywordSource.h"
#include "OutputSink.h"
#include "ProgressMeter.h"
#include "StreamSetup.h"
#include "TextFile.h"

CommandDefinition DecryptCommand::definition() {
    return {QStringLiteral("decrypt"),
            QStringLiteral("Decrypts the .kr5 file INPUT to OUTPUT or standard output. By default\n"
                           "the output is the file the window's \"Load and decrypt\" saves: the decoded text followed "
                           "by CR LF;\n"
                           "--binary writes exactly the decoded bytes.\n"),
            QStringLiteral(
                "Without --keyword-file or --keyword-fd the keyword is asked on the terminal, without echo.\n"
                "Decrypted text is not written to a terminal unless -o - asks for it. Written to standard output, the\n"
                "first part of the text may already be out when a failure is found further on; -o never leaves a\n"
                "partial file.\n"),
            StreamSetup::options(QStringLiteral("write the decoded bytes only")),
            {StreamSetup::inputArgument(QStringLiteral("the .kr5 file to decrypt; standard input when omitted or -"))},
            {ExitDone, ExitFailed, ExitUsage, ExitNotEncrypted},
            &DecryptCommand::run};
}

int DecryptCommand::run(const CommandArguments& arguments, CliContext& context) {
    StreamSetup setup(arguments, context, QStringLiteral("decrypted text"));
    EncryptedInput input(setup.input);
    const Text keyword = setup.keywordSource.keyword(false);
    OutputSink& output = setup.output;
    output.open();

    EncryptedFileDecryptor decryptor(keyword);
    ProgressMeter progress(context.err, setup.showsProgress(), input.size());
    // Written as it is decoded: what came before a failing number too, as any stream tool writes it.
    const EncryptedListEnd end = input.decode(
        decryptor, [&](QByteArrayView text) { output.write(text); }, [&](qint64 read) { progress.update(read); });
    if (end.listSize == 0 && !setup.binary)
        throw CliError(ExitFailed, QStringLiteral("%1: the number list is empty: there is nothing to decrypt "
                                                  "(--binary decrypts it to an empty output)")
                                       .arg(input.name()));
    if (!setup.binary)
        output.write(SavedTextEnding);
    output.commit();
    progress.finish();
    return ExitDone;
}
