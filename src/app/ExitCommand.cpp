/*
 * Leaves ending the program to the form's quitProgram().
 */
#include "ExitCommand.h"

#include "Form1.h"

void ExitCommand::run() {
    m_form.quitProgram();
}
