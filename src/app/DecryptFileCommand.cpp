#include "DecryptFileCommand.h"

#include "Form1.h"

void DecryptFileCommand::run()
{
    // not built yet
    (void)m_form;
}
