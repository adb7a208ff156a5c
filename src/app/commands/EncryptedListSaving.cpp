/*
 * Encrypts a text held in memory by encoding it twice through a small reused buffer. The first run
 * only counts progress; the second writes each piece between the file's opening and closing.
 * encryptAndSave() stretches the keyword once for both runs.
 */
#include "EncryptedListSaving.h"

#include "ActivityCounter.h"
#include "AtomicFileWriter.h"
#include "Cipher.h"
#include "CipherEncoder.h"
#include "CommandContext.h"
#include "EncryptedFile.h"
#include "Failure.h"
#include "FailureTrap.h"
#include "FileChoice.h"
#include "MessagePrompt.h"
#include "PaintedWait.h"
#include "Prompts.h"

#include <algorithm>

namespace {

// Characters encoded at a time: their list stays in the caches, and each write hands the file a megabyte.
constexpr qint64 PieceSize = qint64(256) << 10;

// Runs the encoder over the whole text a piece at a time, handing each piece's list to `take`.
template <typename Take> void encodeInPieces(const Text& text, const StretchedKeyword& keyword, Take take) {
    if (keyword.length() < text.size())
        throw Failure("keyword shorter than the text");
    // One encoder serves all the pieces: it is given no position, so it has to carry its place in
    // the keyword from one call to the next.
    CipherEncoder encoder(keyword.keyword());
    // Sized for the largest piece at four bytes a character: 1000 characters take 4000 bytes, and
    // 262144 or more take 1048576.
    Text list(4 * std::min(PieceSize, text.size()), Qt::Uninitialized);
    for (qint64 at = 0; at < text.size(); at += PieceSize) {
        // A text of 300000 characters goes as 262144 and then 37856.
        const qint64 length = std::min(PieceSize, text.size() - at);
        encoder.encode(text.constData() + at, length, list.data());
        // Only the part just encoded is passed on, as a short last piece leaves older bytes behind
        // it. The next piece overwrites the buffer, so `take` must be done with the view when it
        // returns.
        take(QByteArrayView(list.constData(), 4 * length));
    }
}

} // namespace

void encodeForProgress(const Text& text, const StretchedKeyword& keyword, const TickOperation& tick) {
    encodeInPieces(text, keyword, [&](QByteArrayView list) {
        // Turns bytes of list back into characters: a full piece of 1048576 bytes gives 262144
        // ticks.
        if (tick)
            tick(list.size() / 4);
    });
}

void writeEncryptedText(const QString& path, const Text& text, const StretchedKeyword& keyword) {
    AtomicFileWriter writer(path);
    writer.write(EncryptedFileOpening());
    encodeInPieces(text, keyword, [&](QByteArrayView list) { writer.write(list); });
    writer.write(EncryptedFileClosing);
    writer.commit();
}

void saveEncryptedList(CommandContext& context, FailureTrap& trap, const Text& text, const StretchedKeyword& keyword) {
    MessageBoxService& messageBox = context.messageBox();
    MessagePrompt::tell(messageBox, Prompts::finishedEncrypting, MessagePrompt::AttentionMark);
    trap.arm();
    const QString path = FileChoice::save(context.commonDialog(), FileChoice::EncryptedFiles);
    PaintedWait::run([&] { writeEncryptedText(path, text, keyword); });
    MessagePrompt::tell(messageBox, Prompts::saved, MessagePrompt::AttentionMark);
}

void encryptAndSave(CommandContext& context, FailureTrap& trap, const Text& keyword, const Text& text) {
    ActivityCounter& activity = context.activity();
    const StretchedKeyword stretched = StretchKeyword(keyword, text.size(), activity.tenthTicks());
    context.setKeyword(Text());
    // The encoding counts from the start again, apart from the ticks of the stretching.
    activity.reset();
    encodeForProgress(text, stretched, activity.tenthTicks());
    activity.flush();
    saveEncryptedList(context, trap, text, stretched);
}
