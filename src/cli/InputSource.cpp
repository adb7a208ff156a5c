/*
 * Settles in the constructor which device a command reads: the context's standard input, a
 * duplicate of a caller's descriptor, or a file opened by name. Each failure there is thrown as
 * CliError, so the queries work on a device already chosen. m_file owns the device in the last two
 * cases and stays null for standard input, which is only borrowed.
 */
#include "InputSource.h"

#include "CliContext.h"
#include "CliError.h"
#include "Failure.h"
#include "FileOpening.h"
#include "NameDisplay.h"
#include "NamedDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

InputSource::InputSource(const QByteArray& path, CliContext& context) {
    // Only "-" means standard input: an empty name is more likely a script's unset variable.
    if (path.isEmpty())
        throw CliError(ExitUsage, QStringLiteral("the input file name is empty (- means standard input)"));
    if (path == "-") {
        m_name = QStringLiteral("standard input");
        // What stands there keeps the number taken; it is no input of the caller's.
        if (context.inIsClosed)
            throw CliError(ExitFailed, QStringLiteral("standard input: is closed"));
        m_device = context.in;
        m_fd = CliContext::descriptorOf(context.in);
        return;
    }
    m_name = displayName(path);
    m_file = std::make_unique<QFile>();
    if (const int named = NamedDescriptor::callersOf(path, context); named >= 0) {
        struct stat status = {};
        if (::fstat(named, &status) == 0 && S_ISDIR(status.st_mode))
            throw CliError(ExitFailed, QStringLiteral("%1: is a folder, not a file").arg(m_name));
        // Closing the duplicate leaves the caller's descriptor open, but both share one offset, so
        // reading here moves the caller's position too.
        const int fd = ::fcntl(named, F_DUPFD_CLOEXEC, 0);
        if (fd < 0 || !m_file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            // Saved before close, which may change errno.
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            throw CliError(ExitFailed,
                           QStringLiteral("%1: cannot open: %2").arg(m_name, QString::fromLocal8Bit(strerror(error))));
        }
    } else {
        try {
            openForReading(*m_file, path);
        } catch (const Failure& failure) {
            throw CliError(ExitFailed, QString::fromStdString(failure.what()));
        }
    }
    m_device = m_file.get();
    m_fd = m_file->handle();
}

qint64 InputSource::size() const {
    if (!m_device || m_device->isSequential())
        return -1;
    return m_device->size();
}

bool InputSource::hasBytesLeft() const {
    const FileIdentity file = identity();
    // Moving by 0 only asks for the position: 4 in a regular file of 10 bytes gives true, 10 gives
    // false. A pipe cannot seek, so it gives false.
    const off_t at = m_fd >= 0 ? ::lseek(m_fd, 0, SEEK_CUR) : -1;
    return file.regular && at >= 0 && at < file.size;
}
