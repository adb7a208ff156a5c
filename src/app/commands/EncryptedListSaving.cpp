#include "EncryptedListSaving.h"

#include "CommandContext.h"
#include "EncryptedFile.h"
#include "FailureTrap.h"
#include "FileChoice.h"
#include "MessagePrompt.h"
#include "PaintedWait.h"

void EncryptedListSaving::run(CommandContext& context, FailureTrap& trap, const Text& cipherList) {
    MessageBoxService& messageBox = context.messageBox();
    MessagePrompt::tell(messageBox,
                        QStringLiteral("Finished encrypting.  Now choose a file name to save the encrypted text in!"),
                        MessagePrompt::AttentionMark);
    trap.arm();
    const QString path = FileChoice::save(context.commonDialog(), FileChoice::EncryptedFiles);
    PaintedWait::run([&] { WriteEncryptedFile(path, cipherList); });
    MessagePrompt::tell(messageBox, QStringLiteral("The file has been saved!"), MessagePrompt::AttentionMark);
}
