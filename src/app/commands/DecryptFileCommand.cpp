#include "DecryptFileCommand.h"

#include "ActivityCounter.h"
#include "BusyPointer.h"
#include "CommandContext.h"
#include "CommandStop.h"
#include "DecryptFilePasses.h"
#include "FailureTrap.h"
#include "FileChoice.h"
#include "MessagePrompt.h"
#include "PaintedWait.h"
#include "Prompts.h"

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
        // before or inside its list, stops the command silently with the text box as it was. From here on the file
        // stays open, and every later reading must find it as it was measured.
        DecryptFilePasses file(source);
        bool encrypted = false;
        PaintedWait::runStoppable([&] { encrypted = file.scan(); });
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
        if (file.listHoldsQuote()) {
            refuse(Prompts::quoteInEncryptedText);
            return;
        }
        if (keyword.contains('"')) {
            refuse(Prompts::quoteInKeyword);
            return;
        }
        if (file.listSize() == 0) {
            refuse(Prompts::fileToDecrypt);
            return;
        }
        // Stretching and decoding tick on without a reset in between: the bar carries on from where it was. Only
        // what the text box shows is kept; the whole text is decoded again into the file after the save dialog.
        // Text1 is still empty from before the question: emptying it once more after stretching would change nothing.
        decoding = true;
        const Text shown = file.decodeForDisplay(
            keyword, {.tick = CommandStop::checkedTicks(activity.tenthTicks()), .restart = [&] { activity.reset(); }},
            DisplayLimit);
        decoding = false;
        m_context.setText(shown);
        // The normal pointer while the message is read, and deliberately again after it (below).
        m_context.setMousePointer(BusyPointer::Default);
        activity.flush();
        MessagePrompt::tell(messageBox, Prompts::finishedDecryption, MessagePrompt::AttentionMark);
        // Deliberately once more after the message: whatever happened while the box was open, the save dialog
        // that follows shows the normal pointer.
        m_context.setMousePointer(BusyPointer::Default);
        activity.clear();

        trap.arm();
        const QString target = FileChoice::save(dialog, FileChoice::TextFiles);
        // The dialog has closed and the list is read and decoded once more into the file: that takes a while, and
        // the pointer says so until the file is saved.
        m_context.setMousePointer(BusyPointer::Hourglass);
        file.save(target);
        m_context.setMousePointer(BusyPointer::Default);
        MessagePrompt::tell(messageBox, Prompts::saved, MessagePrompt::AttentionMark);
    };

    // Every file the command opens closes with the object that opened it, so the end steps and the clean-up both come
    // down to the pointer; the bar keeps its value. Both set the default pointer although most ways there have set
    // it already: deliberately, so that no way out of the command leaves the hourglass.
    const bool finished = trap.run(steps, [&] {
        if (decoding)
            activity.flush();
        m_context.setMousePointer(BusyPointer::Default);
    });
    if (finished)
        m_context.setMousePointer(BusyPointer::Default);
}
