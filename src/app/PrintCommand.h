#pragma once

class Form1;

// Command5: prints Text1 in a font the user picks.
class PrintCommand {
public:
    explicit PrintCommand(Form1& form) : m_form(form) {}
    void run();

private:
    Form1& m_form;
};
