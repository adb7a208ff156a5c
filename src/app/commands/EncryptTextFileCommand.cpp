#include "EncryptTextFileCommand.h"

#include "ActivityCounter.h"
#include "BusyPointer.h"
#include "CodePageLossQuestion.h"
#include "CommandContext.h"
#include "CommandStop.h"
#include "EncryptCommandSteps.h"
#include "FailureTrap.h"
#include "FileChoice.h"
#include "MessagePrompt.h"
#include "PaintedWait.h"
#include "Prompts.h"
#include "TextFileEncryption.h"

#include <optional>

void EncryptTextFileCommand::run() {
    MessageBoxService& messageBox = m_context.messageBox();
    ActivityCounter& activity = m_context.activity();
    CommonDialog& dialog = m_context.commonDialog();
    FailureTrap trap(dialog);

    const auto steps = [&] {
        if (m_context.keyword().isEmpty()) {
            MessagePrompt::tell(messageBox, Prompts::keywordBeforeEncryption, MessagePrompt::Attention);
            return;
        }
        // Before the file is chosen and loaded: the keyword can be mended without doing that again.
        if (CodePageLossQuestion::refusesKeyword(m_context))
            return;
        trap.arm();
        const QString source = FileChoice::open(dialog, FileChoice::TextFiles);
        m_context.setMousePointer(BusyPointer::Hourglass);
        activity.reset();
        // The whole file is encrypted, only the display is cut; but only what the display shows is kept: the file
        // is read again for the encoding and once more into the encrypted file. Opening it may wait (a named pipe)
        // or copy it (what cannot be read again): not on the window's thread.
        std::optional<TextFileEncryption> opened;
        PaintedWait::runStoppable([&] { opened.emplace(source); });
        TextFileEncryption& text = *opened;
        text.load(CommandStop::checkedTicks(activity.lineTicks()));
        activity.flush();
        if (text.length() > DisplayLimit)
            MessagePrompt::tell(messageBox, Prompts::textFileShown, MessagePrompt::Alert);
        m_context.setText(text.shown());
        // Deliberately again, though it is still showing: the message box above may have changed it, and the
        // stretching and encoding after the question are long.
        m_context.setMousePointer(BusyPointer::Hourglass);
        activity.reset();

        const Text keyword = m_context.keyword();
        if (!MessagePrompt::confirm(messageBox, Prompts::beginEncryption, MessagePrompt::AttentionMark))
            return;
        if (keyword.contains('"')) {
            MessagePrompt::tell(messageBox, Prompts::quoteInKeyword, MessagePrompt::Attention);
            return;
        }
        encryptAndSave(m_context, trap, keyword, text.passes());
    };

    runEncryptSteps(m_context, trap, steps);
}
