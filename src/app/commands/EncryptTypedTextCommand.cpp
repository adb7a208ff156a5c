#include "EncryptTypedTextCommand.h"

#include "ActivityCounter.h"
#include "BusyPointer.h"
#include "CodePageLossQuestion.h"
#include "CommandContext.h"
#include "EncryptCommandSteps.h"
#include "FailureTrap.h"
#include "MessagePrompt.h"
#include "Prompts.h"

void EncryptTypedTextCommand::run() {
    MessageBoxService& messageBox = m_context.messageBox();
    ActivityCounter& activity = m_context.activity();
    FailureTrap trap(m_context.commonDialog());

    // The hourglass stays on over the main window while every message box of this command is open.
    m_context.setMousePointer(BusyPointer::Hourglass);
    activity.reset();

    const auto steps = [&] {
        const Text text = m_context.text();
        const Text keyword = m_context.keyword();
        if (keyword.isEmpty()) {
            MessagePrompt::tell(messageBox, Prompts::keywordBeforeTypedEncryption, MessagePrompt::Attention);
            return;
        }
        if (text.isEmpty()) {
            MessagePrompt::tell(messageBox, Prompts::textToEncrypt, MessagePrompt::Attention);
            return;
        }
        if (CodePageLossQuestion::refusesKeyword(m_context))
            return;
        if (!CodePageLossQuestion::allows(m_context, QStringLiteral("encrypt")))
            return;
        if (!MessagePrompt::confirm(messageBox, Prompts::beginEncryption, MessagePrompt::AttentionMark))
            return;

        // The text comes from the text box, so it is held anyway.
        encryptAndSave(m_context, trap, keyword, TextPasses::held(text));
    };

    runEncryptSteps(m_context, trap, steps);
}
