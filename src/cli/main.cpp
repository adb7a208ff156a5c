// kr5: the command-line companion of the Krelvo 5 window, on the same engine and files.
#include "CliContext.h"
#include "DevTtyTerminal.h"
#include "Kr5.h"

#include <QCoreApplication>
#include <QFile>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kr5"));

    QFile in, out, err;
    in.open(STDIN_FILENO, QIODevice::ReadOnly);
    out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    DevTtyTerminal terminal;

    CliContext context;
    context.in = &in;
    context.out = &out;
    context.err = &err;
    context.outIsTerminal = isatty(STDOUT_FILENO) == 1;
    context.errIsTerminal = isatty(STDERR_FILENO) == 1;
    context.terminal = terminal.isOpen() ? &terminal : nullptr;
    return Kr5::run(application.arguments(), context);
}
