#pragma once

class CommandContext;

// Command6: empties both text boxes.
class ClearCommand {
public:
    explicit ClearCommand(CommandContext& context) : m_context(context) {}
    void run();

private:
    CommandContext& m_context;
};
