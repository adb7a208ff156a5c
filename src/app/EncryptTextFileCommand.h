#pragma once

class Form1;

// Command2: loads a text file, shows its beginning, encrypts all of it and saves it as a .kr5 file.
class EncryptTextFileCommand {
public:
    explicit EncryptTextFileCommand(Form1& form) : m_form(form) {}
    void run();

private:
    Form1& m_form;
};
