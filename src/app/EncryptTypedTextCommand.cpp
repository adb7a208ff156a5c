#include "EncryptTypedTextCommand.h"

#include "Form1.h"

void EncryptTypedTextCommand::run()
{
    // not built yet
    (void)m_form;
}
