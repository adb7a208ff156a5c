#pragma once

class Form1;

// Command6: empties both text boxes.
class ClearCommand {
public:
    explicit ClearCommand(Form1& form) : m_form(form) {}
    void run();

private:
    Form1& m_form;
};
