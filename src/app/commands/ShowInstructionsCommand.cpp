/*
 * Passes the switch to the instructions window on to the context.
 */
#include "ShowInstructionsCommand.h"

#include "CommandContext.h"

void ShowInstructionsCommand::run() {
    m_context.showInstructions();
}
