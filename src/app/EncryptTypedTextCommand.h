#pragma once

class Form1;

// Command1: encrypts the text typed into Text1 with the keyword in Text2 and saves it as a .kr5 file.
class EncryptTypedTextCommand {
public:
    explicit EncryptTypedTextCommand(Form1& form) : m_form(form) {}
    void run();

private:
    Form1& m_form;
};
