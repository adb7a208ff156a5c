#include "SaveTextCommand.h"

#include "Form1.h"

void SaveTextCommand::run()
{
    // not built yet
    (void)m_form;
}
