/*
 * Shows the instructions window first and only then hides the main one.
 */
#include "ShowInstructionsCommand.h"

#include "Form1.h"
#include "Form2.h"

void ShowInstructionsCommand::run() {
    m_form.form2().show();
    m_form.hide();
}
