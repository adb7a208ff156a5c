#include "PrintCommand.h"

#include "Form1.h"

void PrintCommand::run()
{
    // not built yet
    (void)m_form;
}
