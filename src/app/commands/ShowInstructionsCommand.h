#pragma once

class CommandContext;

// Command7: swaps the main window for the instructions window.
class ShowInstructionsCommand {
public:
    explicit ShowInstructionsCommand(CommandContext& context) : m_context(context) {}
    void run();

private:
    CommandContext& m_context;
};
