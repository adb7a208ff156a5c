// kr5: the command-line companion of the Krelvo 5 window, on the same engine and files.
#include "CliContext.h"
#include "CommandLine.h"
#include "DevTtyTerminal.h"
#include "Kr5.h"

#include <QCoreApplication>
#include <QFile>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Descriptors below this are remembered as the caller left them; a caller passing a higher one is taken at its
// word, as kr5 itself never opens that many files.
constexpr int RememberedDescriptors = 1024;

bool isOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Standard input, output and error always name something, so that no file kr5 or Qt opens later lands there and
// is taken for one of them: a closed standard input reads as empty, and writing to a closed standard output or
// error fails (/dev/null opened for reading only), so that kr5 can say so.
void openClosedStandardStreams() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (isOpen(fd))
            continue;
        const int opened = open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    // First of all, before anything can take a free number: which descriptors the caller handed over.
    std::bitset<RememberedDescriptors> callerOpened;
    for (int fd = 0; fd < RememberedDescriptors; ++fd)
        callerOpened[std::size_t(fd)] = isOpen(fd);
    openClosedStandardStreams();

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
    context.descriptorIsOpen = [&callerOpened](int fd) {
        return fd >= RememberedDescriptors ? isOpen(fd) : bool(callerOpened[std::size_t(fd)]);
    };
    int status = Kr5::run(application.arguments(), context);
    // Some file systems (NFS among them) report a failed write only when the file is closed.
    if (status == 0 && close(STDOUT_FILENO) != 0 && errno != EINTR) {
        CommandLine::printError(context, QStringLiteral("kr5: standard output: cannot write: %1\n")
                                             .arg(QString::fromLocal8Bit(std::strerror(errno))));
        status = 1;
    }
    return status;
}
