/*
 * Saves the main text box as a Windows-1252 file under a name the user picks, after asking about
 * characters that would be lost.
 */
#include "SaveTextCommand.h"

#include "CodePageLossQuestion.h"
#include "CommandContext.h"
#include "FailureTrap.h"
#include "FileChoice.h"
#include "MessagePrompt.h"
#include "OneShot.h"
#include "PaintedWait.h"
#include "Prompts.h"

void SaveTextCommand::run() {
    if (!CodePageLossQuestion::allows(m_context, QStringLiteral("save")))
        return;
    const Text text = m_context.text();
    CommonDialog& dialog = m_context.commonDialog();
    FailureTrap trap(dialog);
    trap.run(
        [&] {
            // Arming comes before the dialog, so that Cancel, a Failure once CancelError is set,
            // ends the command without a message.
            trap.arm();
            const QString path = FileChoice::save(dialog, FileChoice::TextFiles);
            PaintedWait::run([&] { SaveTextFile(path, text); });
            MessagePrompt::tell(m_context.messageBox(), Prompts::saved, MessagePrompt::AttentionMark);
        },
        [] {
            // Files close with their owners; the pointer and the bar are not this command's to touch.
        });
}
