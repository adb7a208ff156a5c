/*
 * Records which descriptors are open at process start, fills the closed standard streams, then
 * opens the files and the terminal and points the CliContext at them. The context holds addresses
 * of members, so it is good only while this object lives. finish() comes last, as it closes
 * standard output.
 */
#include "StandardStreams.h"

#include "CommandLine.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isOpen(int fd) {
    // Only EBADF means not open; another failure still counts as open.
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

} // namespace

StandardStreams::StandardStreams() {
    for (int fd = 0; fd < RememberedDescriptors; ++fd)
        m_callerOpened[std::size_t(fd)] = isOpen(fd);
    // Ascending order matters: open() takes the lowest free number, so it normally returns fd
    // itself, and dup2 covers the case where it does not.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (m_callerOpened[std::size_t(fd)])
            continue;
        const int opened = open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
    m_in.open(STDIN_FILENO, QIODevice::ReadOnly);
    m_out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    m_err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    m_terminal.emplace();

    m_context.in = &m_in;
    m_context.out = &m_out;
    m_context.err = &m_err;
    m_context.outIsTerminal = isatty(STDOUT_FILENO) == 1;
    m_context.errIsTerminal = isatty(STDERR_FILENO) == 1;
    m_context.inIsClosed = !m_callerOpened[STDIN_FILENO];
    m_context.terminal = m_terminal->isOpen() ? &*m_terminal : nullptr;
    m_context.descriptorIsOpen = [this](int fd) {
        if (fd < 0)
            return false;
        return fd >= RememberedDescriptors ? isOpen(fd) : bool(m_callerOpened[std::size_t(fd)]);
    };
}

int StandardStreams::finish(int status) {
    // The QFile is unbuffered, so nothing waits in it when its descriptor is closed here. A status
    // other than 0 is passed on without this check.
    if (status == 0 && close(STDOUT_FILENO) != 0 && errno != EINTR) {
        CommandLine::printError(m_context, QStringLiteral("kr5: standard output: cannot write: %1\n")
                                               .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return 1;
    }
    return status;
}
