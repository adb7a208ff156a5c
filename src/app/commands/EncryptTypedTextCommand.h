#pragma once

class CommandContext;

// Command1: encrypts the text typed into Text1 with the keyword in Text2 and saves it as a .kr5 file.
class EncryptTypedTextCommand {
public:
    explicit EncryptTypedTextCommand(CommandContext& context) : m_context(context) {}
    void run();

private:
    CommandContext& m_context;
};
