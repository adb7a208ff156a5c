#pragma once

class CommandContext;

// Command9: re-wraps Text1 so that it prints inside the page.
class ReformatCommand {
public:
    explicit ReformatCommand(CommandContext& context) : m_context(context) {}
    void run();

private:
    CommandContext& m_context;
};
