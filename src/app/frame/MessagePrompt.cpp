#include "MessagePrompt.h"

#include "CommandStop.h"
#include "MessageBoxService.h"

void MessagePrompt::tell(MessageBoxService& messageBox, const QString& prompt, const QString& title) {
    messageBox.show(prompt, MessageBoxService::OkOnly, title);
}

bool MessagePrompt::confirm(MessageBoxService& messageBox, const QString& prompt, const QString& title) {
    // A stop asked for while the command worked ends it before the user is asked anything more.
    CommandStop::check();
    return messageBox.show(prompt, MessageBoxService::OkCancel, title) != MessageBoxService::Cancel;
}
