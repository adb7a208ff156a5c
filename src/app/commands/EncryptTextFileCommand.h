#pragma once

class CommandContext;

// Command2: loads a text file, shows its beginning, encrypts all of it and saves it as a .kr5 file.
class EncryptTextFileCommand {
public:
    explicit EncryptTextFileCommand(CommandContext& context) : m_context(context) {}
    void run();

private:
    CommandContext& m_context;
};
