#include "DecryptFileCommand.h"

#include "ActivityCounter.h"
#include "BusyPointer.h"
#include "Cipher.h"
#include "CommandContext.h"
#include "EncryptedFileDecryption.h"
#include "FailureTrap.h"
#include "FileChoice.h"
#include "MessagePrompt.h"
#include "PaintedWait.h"
#include "Prompts.h"
#include "TextFile.h"

#include <optional>

void DecryptFileCommand::run() {
    MessageBoxService& messageBox = m_context.messageBox();
    ActivityCounter& activity = m_context.activity();
    CommonDialog& dialog = m_context.commonDialog();
    FailureTrap trap(dialog);

    const auto refuse = [&](const QString& prompt) {
        MessagePrompt::tell(messageBox, prompt, MessagePrompt::Attention);
    };

    // While the loops run the bar may lag behind the counter; a failure in them leaves the bar at the counter's
    // value, as if every tick had been shown.
    bool decoding = false;

    const auto steps = [&] {
        if (m_context.keyword().isEmpty()) {
            refuse(Prompts::keywordFirst);
            return;
        }
        trap.arm();
        const QString source = FileChoice::open(dialog, FileChoice::AnyEncrypted);
        // The list is checked and measured before anything changes on screen: a file that cannot be read, or ends
        // before or inside its list, stops the command silently with the text box as it was.
        std::optional<EncryptedFileDecryption> file(source);
        bool encrypted = false;
        PaintedWait::run([&] { encrypted = file->scan(); });
        if (!encrypted) {
            MessagePrompt::tell(messageBox, Prompts::notEncryptedFile, MessagePrompt::AttentionMark);
            return;
        }
        m_context.setText(Text());
        m_context.setMousePointer(BusyPointer::Hourglass);
        activity.reset();

        const Text keyword = m_context.keyword();
        if (!MessagePrompt::confirm(messageBox, Prompts::beginDecryption, MessagePrompt::AttentionMark))
            return;
        if (file->listHoldsQuote()) {
            refuse(Prompts::quoteInEncryptedText);
            return;
        }
        if (keyword.contains('"')) {
            refuse(Prompts::quoteInKeyword);
            return;
        }
        if (file->listSize() == 0) {
            refuse(Prompts::fileToDecrypt);
            return;
        }
        // The counter is not reset between stretching and decoding: the bar carries on from where it was.
        decoding = true;
        std::optional<Text> decoded;
        while (!decoded) {
            const StretchedKeyword stretched = StretchKeyword(keyword, file->listSize(), activity.tenthTicks());
            m_context.setText(Text());
            decoded = file->decode(stretched, activity.tenthTicks());
            // Once more with the list's true length, which only a hand-made file can make necessary; the bar
            // starts again from where the question left it.
            if (!decoded)
                activity.reset();
        }
        file.reset();
        decoding = false;
        m_context.setText(decoded->left(DisplayLimit));
        m_context.setMousePointer(BusyPointer::Default);
        activity.flush();
        MessagePrompt::tell(messageBox, Prompts::finishedDecryption, MessagePrompt::AttentionMark);
        // Deliberately once more after the message: whatever happened while the box was open, the save dialog
        // that follows shows the normal pointer.
        m_context.setMousePointer(BusyPointer::Default);
        activity.clear();

        trap.arm();
        const QString target = FileChoice::save(dialog, FileChoice::TextFiles);
        PaintedWait::run([&] { SaveTextFile(target, *decoded); });
        MessagePrompt::tell(messageBox, Prompts::saved, MessagePrompt::AttentionMark);
    };

    // Every file the command opens closes with the object that opened it, so the end steps and the clean-up both come
    // down to the pointer; the bar keeps its value.
    const bool finished = trap.run(steps, [&] {
        if (decoding)
            activity.flush();
        m_context.setMousePointer(BusyPointer::Default);
    });
    if (finished)
        m_context.setMousePointer(BusyPointer::Default);
}
