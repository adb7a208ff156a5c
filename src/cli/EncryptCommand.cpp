#include "EncryptCommand.h"

#include "CliContext.h"
#include "CliError.h"
#include "CommandLine.h"
#include "EncryptedFileWriter.h"
#include "Failure.h"
#include "InputSource.h"
#include "KeywordBatch.h"
#include "KeywordSource.h"
#include "OutputSink.h"
#include "PastTheEnd.h"
#include "ProgressMeter.h"
#include "StreamSetup.h"
#include "TextFileReader.h"

namespace {

const QString What = QStringLiteral("encrypted data");

// Encrypts the input `setup` opened into its output, created already; `progress` is told how much of the input has
// been read.
void encryptInput(StreamSetup& setup, const Text& keyword, const TextFileReader::ReadProgress& progress) {
    InputSource& input = setup.input;
    OutputSink& output = setup.output;
    // Its opening waits for the first text, so that an empty input in the default mode leaves nothing behind.
    EncryptedFileWriter writer(keyword, [&](QByteArrayView bytes) { output.write(bytes); });
    TextFileReader reader(input.device(), setup.binary ? TextFileReader::KeepBytes : TextFileReader::ConvertLineEnds,
                          InputSource::StepSize);
    try {
        reader.load([&](QByteArrayView text) { writer.write(text); }, {}, progress);
    } catch (const PastTheEnd&) {
        // As in the window, an empty file holds no line to encrypt.
        throw CliError(ExitFailed, QStringLiteral("%1: is empty: there is no text to encrypt (--binary encrypts an "
                                                  "empty input)")
                                       .arg(input.name()));
    } catch (const Failure&) {
        // The reader's other failure is a read that failed: the writer's sink throws CliError, never Failure.
        throw CliError(ExitFailed,
                       QStringLiteral("%1: cannot read: %2").arg(input.name(), input.device().errorString()));
    }
    writer.finish();
    output.commit();
}

// Every input encrypted beside itself with one keyword.
int encryptSeveral(const CommandArguments& arguments, CliContext& context) {
    return KeywordBatch::run(arguments, context, {".txt", ".kr5"}, true,
                             [](StreamSetup& setup, const Text& keyword, const std::function<void(qint64)>& progress) {
                                 setup.output.open();
                                 encryptInput(setup, keyword, progress);
                             });
}

} // namespace

CommandDefinition EncryptCommand::definition() {
    return {QStringLiteral("encrypt"),
            QStringLiteral("Encrypts INPUT into a .kr5 file, written to OUTPUT or standard output.\n"
                           "By default every line of the text, ended by CR LF, LF or CR, is ended by CR LF, exactly as "
                           "the window's\n"
                           "\"Load and encrypt a *.txt file\" does; --binary encrypts the exact bytes.\n"
                           "Several INPUTs are each encrypted, with one keyword, into a file beside them: a final .txt "
                           "of the name\n"
                           "is replaced by .kr5, any other name gets .kr5 added.\n"),
            QStringLiteral(
                "Without --keyword-file or --keyword-fd the keyword is asked twice on the terminal, without echo.\n"
                "The keyword is read as UTF-8 and must be made of Windows-1252 characters, without a double quote.\n"
                "Encrypted data is not written to a terminal unless -o - asks for it.\n"
                "With several INPUTs, an output file that exists is reported and skipped unless --force is given, a\n"
                "file that fails is reported and the others go on, and the exit status is the highest of theirs.\n"),
            StreamSetup::options(QStringLiteral("encrypt the input's bytes unchanged")),
            {StreamSetup::inputArgument(QStringLiteral("a file to encrypt; standard input when omitted or -"))},
            {ExitDone, ExitFailed, ExitUsage},
            &EncryptCommand::run};
}

int EncryptCommand::run(const CommandArguments& arguments, CliContext& context) {
    if (FileBatch::isBatch(arguments))
        return encryptSeveral(arguments, context);
    StreamSetup setup(arguments, context, What);
    // Asked before the output is created: no temporary file stands beside the target while someone types.
    const Text keyword = setup.keywordSource.keyword(true);
    setup.output.open();
    ProgressMeter progress(context.err, setup.showsProgress(), setup.input.size());
    encryptInput(setup, keyword, [&](qint64 done) { progress.update(done); });
    progress.finish();
    return ExitDone;
}
