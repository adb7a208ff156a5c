#include "MessagePrompt.h"

#include "MessageBoxService.h"

void MessagePrompt::tell(MessageBoxService& messageBox, const QString& prompt, const QString& title) {
    messageBox.show(prompt, MessageBoxService::OkOnly, title);
}

bool MessagePrompt::confirm(MessageBoxService& messageBox, const QString& prompt, const QString& title) {
    return messageBox.show(prompt, MessageBoxService::OkCancel, title) != MessageBoxService::Cancel;
}
