#pragma once

class CommandContext;

// Command4: saves Text1 as a text file.
class SaveTextCommand {
public:
    explicit SaveTextCommand(CommandContext& context) : m_context(context) {}
    void run();

private:
    CommandContext& m_context;
};
