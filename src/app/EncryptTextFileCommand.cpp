#include "EncryptTextFileCommand.h"

#include "Form1.h"

void EncryptTextFileCommand::run()
{
    // not built yet
    (void)m_form;
}
