/*
 * Hands the request to end the program to the context.
 */
#include "ExitCommand.h"

#include "CommandContext.h"

void ExitCommand::run() {
    m_context.quitProgram();
}
