#include "ReformatCommand.h"

#include "Form1.h"

void ReformatCommand::run()
{
    // not built yet
    (void)m_form;
}
