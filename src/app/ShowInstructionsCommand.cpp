#include "ShowInstructionsCommand.h"

#include "Form1.h"

void ShowInstructionsCommand::run()
{
    // not built yet
    (void)m_form;
}
