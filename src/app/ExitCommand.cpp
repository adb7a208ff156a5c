#include "ExitCommand.h"

#include "Form1.h"

void ExitCommand::run()
{
    // not built yet
    (void)m_form;
}
