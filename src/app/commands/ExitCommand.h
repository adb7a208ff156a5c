/*
 * Forwards one command to a context that must outlive it.
 */
#pragma once

class CommandContext;

// Command8: ends the program.
class ExitCommand {
public:
    explicit ExitCommand(CommandContext& context) : m_context(context) {}
    void run();

private:
    CommandContext& m_context;
};
