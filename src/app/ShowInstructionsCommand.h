#pragma once

class Form1;

// Command7: swaps the main window for the instructions window.
class ShowInstructionsCommand {
public:
    explicit ShowInstructionsCommand(Form1& form) : m_form(form) {}
    void run();

private:
    Form1& m_form;
};
