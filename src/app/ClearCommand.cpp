#include "ClearCommand.h"

#include "Form1.h"

void ClearCommand::run()
{
    // not built yet
    (void)m_form;
}
