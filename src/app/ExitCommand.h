#pragma once

class Form1;

// Command8: ends the program.
class ExitCommand {
public:
    explicit ExitCommand(Form1& form) : m_form(form) {}
    void run();

private:
    Form1& m_form;
};
