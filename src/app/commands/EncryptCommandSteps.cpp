/*
 * Encrypts a text that can be read repeatedly, without keeping its cipher list. Both passes go
 * through encodeInPieces(): the first throws the bytes away and drives the progress, the second
 * sends them to a file that takes its name only at the commit. encryptAndSave() sets the order,
 * and a Failure on the way ends in the trap that runEncryptSteps() runs the steps in.
 */
#include "EncryptCommandSteps.h"

#include "ActivityCounter.h"
#include "AtomicFileWriter.h"
#include "BusyPointer.h"
#include "Cipher.h"
#include "CommandContext.h"
#include "CommandStop.h"
#include "EncryptedFileWriter.h"
#include "Failure.h"
#include "FailureTrap.h"
#include "FileChoice.h"
#include "MessagePrompt.h"
#include "PaintedWait.h"
#include "Prompts.h"

#include <QFile>
#include <algorithm>

namespace {

// Runs the core's writer over the whole text, handing the file's bytes to `sink`, and ticks once per character,
// an encoding piece at a time.
void encodeInPieces(const TextPasses& text, const StretchedKeyword& keyword, const ByteSink& sink,
                    const TickOperation& tick) {
    // Checked before the writer exists, so that a keyword stretched too short fails before a byte
    // reaches the sink.
    if (keyword.length() < text.length)
        throw Failure("keyword shorter than the text");
    EncryptedFileWriter writer(keyword.keyword(), sink);
    text.read([&](QByteArrayView piece) {
        // A piece two and a half times EncodePieceSize goes in three parts, the last one half as
        // long; an empty piece gives none.
        for (qint64 at = 0; at < piece.size(); at += EncryptedFileWriter::EncodePieceSize) {
            const QByteArrayView part =
                piece.sliced(at, std::min(EncryptedFileWriter::EncodePieceSize, piece.size() - at));
            // A text longer than it was when the keyword was stretched over it has changed under the command.
            if (writer.characters() + part.size() > keyword.length())
                throw Failure("keyword shorter than the text");
            // Asked before each part, so a stop waits for one part at most, however large the
            // piece.
            CommandStop::check();
            writer.write(part);
            if (tick)
                tick(part.size());
        }
    });
    // Reached only after the whole text: a stop or a failure leaves the loop by exception.
    writer.finish();
}

} // namespace

// Each reading hands over the whole text as one piece; encodeInPieces() does the cutting.
TextPasses TextPasses::held(const Text& text) {
    return {text.size(), [&text](const ByteSink& take) { take(text); }};
}

void encodeForProgress(const TextPasses& text, const StretchedKeyword& keyword, const TickOperation& tick) {
    encodeInPieces(
        text, keyword, [](QByteArrayView) {}, tick);
}

void writeEncryptedText(const QString& path, const TextPasses& text, const StretchedKeyword& keyword) {
    AtomicFileWriter writer(QFile::encodeName(path));
    // No ticks here, as encodeForProgress() has already counted every character.
    encodeInPieces(text, keyword, [&](QByteArrayView bytes) { writer.write(bytes); }, {});
    // The last moment a stop keeps the file from being made.
    CommandStop::check();
    writer.commit();
}

void saveEncryptedList(CommandContext& context, FailureTrap& trap, const TextPasses& text,
                       const StretchedKeyword& keyword) {
    MessageBoxService& messageBox = context.messageBox();
    MessagePrompt::tell(messageBox, Prompts::finishedEncrypting, MessagePrompt::AttentionMark);
    trap.arm();
    const QString path = FileChoice::save(context.commonDialog(), FileChoice::EncryptedFiles);
    PaintedWait::run([&] { writeEncryptedText(path, text, keyword); });
    MessagePrompt::tell(messageBox, Prompts::saved, MessagePrompt::AttentionMark);
}

void encryptAndSave(CommandContext& context, FailureTrap& trap, const Text& keyword, const TextPasses& text) {
    ActivityCounter& activity = context.activity();
    const StretchedKeyword stretched =
        StretchKeyword(keyword, text.length, CommandStop::checkedTicks(activity.tenthTicks()));
    // Both passes below work from `stretched`, so the box is no longer needed.
    context.setKeyword(Text());
    activity.reset();
    encodeForProgress(text, stretched, CommandStop::checkedTicks(activity.tenthTicks()));
    activity.flush();
    saveEncryptedList(context, trap, text, stretched);
}

void runEncryptSteps(CommandContext& context, FailureTrap& trap, const std::function<void()>& steps) {
    const auto endSteps = [&] {
        context.activity().clear();
        context.setMousePointer(BusyPointer::Default);
    };
    // After a failure the trap runs the end steps itself; they are run here only when it reports
    // success.
    if (trap.run(steps, endSteps))
        endSteps();
}
