/*
 * Empties the text and the keyword through the command context, without asking first.
 */
#include "ClearCommand.h"

#include "CommandContext.h"

void ClearCommand::run() {
    m_context.setText({});
    m_context.setKeyword({});
}
