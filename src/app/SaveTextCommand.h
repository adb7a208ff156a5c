#pragma once

class Form1;

// Command4: saves Text1 as a text file.
class SaveTextCommand {
public:
    explicit SaveTextCommand(Form1& form) : m_form(form) {}
    void run();

private:
    Form1& m_form;
};
