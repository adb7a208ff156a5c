#pragma once

class Form1;

// Command9: re-wraps Text1 so that it prints inside the page.
class ReformatCommand {
public:
    explicit ReformatCommand(Form1& form) : m_form(form) {}
    void run();

private:
    Form1& m_form;
};
