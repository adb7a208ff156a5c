#pragma once

class Form1;

// Command3: reads a .kr5 file, decrypts it with the keyword, shows and saves the text.
class DecryptFileCommand {
public:
    explicit DecryptFileCommand(Form1& form) : m_form(form) {}
    void run();

private:
    Form1& m_form;
};
