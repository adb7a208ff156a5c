/*
 * Decrypts number lists to text, writing the bytes out as they are decoded. run() handles one
 * input itself, with a progress meter; several go to KeywordBatch, which calls back with a setup
 * and the shared keyword for an input. Both ways end in decryptInput(), which needs the output
 * opened beforehand and commits it as its last step. Both also build the EncryptedInput before
 * opening the output, so an exception from the former leaves the output unopened.
 */
#include "DecryptCommand.h"

#include "CliContext.h"
#include "CliError.h"
#include "CommandLine.h"
#include "EncryptedFileDecryptor.h"
#include "EncryptedInput.h"
#include "KeywordBatch.h"
#include "KeywordSource.h"
#include "OutputSink.h"
#include "ProgressMeter.h"
#include "StreamSetup.h"
#include "TextFile.h"

#include <functional>

namespace {

const QString What = QStringLiteral("decrypted text");

// Decrypts `input` into the output `setup` created already; `progress` is told how much of the input has been read.
void decryptInput(StreamSetup& setup, EncryptedInput& input, const Text& keyword,
                  const std::function<void(qint64)>& progress) {
    OutputSink& output = setup.output;
    // Made anew for each input, so in a batch no decoding state passes from one file to the next.
    EncryptedFileDecryptor decryptor(keyword);
    // Written as it is decoded: what came before a failing number too, as any stream tool writes it.
    const EncryptedListEnd end = input.decode(
        decryptor, [&](QByteArrayView text) { output.write(text); }, progress);
    // Known only once decoding has ended. The throw comes before the commit; with --binary an
    // empty list goes on and commits an output without any bytes.
    if (end.listSize == 0 && !setup.binary)
        throw CliError(ExitFailed, QStringLiteral("%1: the number list is empty: there is nothing to decrypt "
                                                  "(--binary decrypts it to an empty output)")
                                       .arg(input.name()));
    // The ending is not part of the encrypted text: "abc" comes out as 3 bytes with --binary, and
    // as 5 with the CR LF.
    if (!setup.binary)
        output.write(SavedTextEnding);
    // Reached only when the whole list has decoded and every write returned; an exception further
    // up leaves the output uncommitted.
    output.commit();
}

// Every input decrypted beside itself with one keyword.
int decryptSeveral(const CommandArguments& arguments, CliContext& context) {
    return KeywordBatch::run(arguments, context, {".kr5", ".txt"}, false,
                             [](StreamSetup& setup, const Text& keyword, const std::function<void(qint64)>& progress) {
                                 EncryptedInput input(setup.input);
                                 setup.output.open();
                                 decryptInput(setup, input, keyword, progress);
                             });
}

} // namespace

CommandDefinition DecryptCommand::definition() {
    return {QStringLiteral("decrypt"),
            QStringLiteral("Decrypts the .kr5 file INPUT to OUTPUT or standard output. By default\n"
                           "the output is the file the window's \"Load and decrypt\" saves: the decoded text followed "
                           "by CR LF;\n"
                           "--binary writes exactly the decoded bytes.\n"
                           "Several INPUTs are each decrypted, with one keyword, into a file beside them: a final .kr5 "
                           "of the name\n"
                           "is replaced by .txt, any other name gets .txt added.\n"),
            QStringLiteral(
                "Without --keyword-file or --keyword-fd the keyword is asked on the terminal, without echo.\n"
                "Decrypted text is not written to a terminal unless -o - asks for it. Written to standard output, the\n"
                "first part of the text may already be out when a failure is found further on; -o never leaves a\n"
                "partial file, and neither do several INPUTs.\n"
                "With several INPUTs, an output file that exists is reported and skipped unless --force is given, a\n"
                "file that fails is reported and the others go on, and the exit status is the highest of theirs.\n"),
            StreamSetup::options(QStringLiteral("write the decoded bytes only")),
            {StreamSetup::inputArgument(QStringLiteral("a .kr5 file to decrypt; standard input when omitted or -"),
                                        QStringLiteral(".kr5"))},
            {ExitDone, ExitFailed, ExitUsage, ExitNotEncrypted},
            &DecryptCommand::run};
}

int DecryptCommand::run(const CommandArguments& arguments, CliContext& context) {
    if (FileBatch::isBatch(arguments))
        return decryptSeveral(arguments, context);
    StreamSetup setup(arguments, context, What);
    EncryptedInput input(setup.input);
    // The keyword is fetched after the input is set up and before the output is opened, so a
    // failure to get one leaves the output unopened.
    const Text keyword = setup.keywordSource.keyword(false);
    setup.output.open();
    ProgressMeter progress(context.err, setup.showsProgress(), input.size());
    // The callback reports how much input has been read, not how much text was written, to match
    // the input size the meter was given.
    decryptInput(setup, input, keyword, [&](qint64 read) { progress.update(read); });
    progress.finish();
    return ExitDone;
}
