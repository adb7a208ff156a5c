#pragma once

class CommandContext;

// Command3: reads a .kr5 file, decrypts it with the keyword, shows and saves the text.
class DecryptFileCommand {
public:
    explicit DecryptFileCommand(CommandContext& context) : m_context(context) {}
    void run();

private:
    CommandContext& m_context;
};
