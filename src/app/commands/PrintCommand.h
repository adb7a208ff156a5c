#pragma once

class CommandContext;

// Command5: prints Text1 in a font the user picks.
class PrintCommand {
public:
    explicit PrintCommand(CommandContext& context) : m_context(context) {}
    void run();

private:
    CommandContext& m_context;
};
