/*
 * Empties both text boxes through the form's setters, without asking first.
 */
#include "ClearCommand.h"

#include "Form1.h"

void ClearCommand::run() {
    m_form.setText1({});
    m_form.setText2({});
}
