/*
 * Sends a command's output either to a device for standard output or to a file writer that exists
 * only from open() on. The constructor settles which, refuseInput() can then compare the target
 * with the input, and open(), write() and commit() follow in that order. A Failure from the writer
 * is passed on as a CliError with ExitFailed.
 */
#include "OutputSink.h"

#include "CliContext.h"
#include "CliError.h"
#include "Failure.h"
#include "FileIdentity.h"
#include "InputSource.h"
#include "NamedDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The one place the writer is made from a name as the user gave it: its exact bytes.
void openWriter(std::optional<AtomicFileWriter>& writer, const QByteArray& name) {
    writer.emplace(name);
}

// Whether the file `name` leads to is a terminal, looked at without writing to it.
bool namesTerminal(const QByteArray& name) {
    // Only a character device is opened, so a FIFO or a regular file is left alone. O_NOCTTY keeps
    // a terminal from becoming the controlling one, and O_NONBLOCK keeps the open from waiting for
    // the line.
    struct stat status = {};
    if (::stat(name.constData(), &status) != 0 || !S_ISCHR(status.st_mode))
        return false;
    const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

} // namespace

OutputSink::OutputSink(const std::optional<QByteArray>& name, CliContext& context, const QString& what) {
    if (!name || *name == "-") {
        if (!name && context.outIsTerminal)
            throw CliError(ExitUsage, QStringLiteral("refusing to write %1 to a terminal: redirect it, give -o FILE, "
                                                     "or -o - to write it there anyway")
                                          .arg(what));
        m_out = context.out;
        m_fd = CliContext::descriptorOf(context.out);
        m_terminal = context.outIsTerminal;
        return;
    }
    if (name->isEmpty())
        throw CliError(ExitUsage, QStringLiteral("-o needs a file name, or - for standard output"));
    m_name = name;
    m_fd = NamedDescriptor::callersOf(*name, context);
    m_terminal = m_fd >= 0 ? ::isatty(m_fd) == 1 : namesTerminal(*name);
}

void OutputSink::refuseInput(const InputSource& input) const {
    // An ordinary file name leaves m_fd at -1 and passes, as there is no descriptor to compare.
    if (m_fd < 0 || input.descriptor() < 0)
        return;
    const FileIdentity output = FileIdentity::of(m_fd);
    if (output.regular && output.sameFile(input.identity()) && input.hasBytesLeft())
        throw CliError(ExitUsage, QStringLiteral("%1: input file is output file").arg(input.name()));
}

void OutputSink::open() {
    if (!m_name)
        return;
    try {
        openWriter(m_file, *m_name);
    } catch (const Failure& failure) {
        throw CliError(ExitFailed, QString::fromStdString(failure.what()));
    }
}

// With a name given, open() must come first: until then m_file is empty and m_out is null.
void OutputSink::write(QByteArrayView bytes) {
    if (m_file) {
        try {
            m_file->write(bytes);
        } catch (const Failure& failure) {
            throw CliError(ExitFailed, QString::fromStdString(failure.what()));
        }
        return;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = m_out->write(bytes.data() + done, bytes.size() - done);
        // A device may take less than it is offered: 60 of 100 bytes written leave 40 for the next
        // turn. Zero counts as a failure, or the loop might never end.
        if (written <= 0)
            throw CliError(ExitFailed, QStringLiteral("standard output: cannot write: %1").arg(m_out->errorString()));
        done += written;
    }
}

void OutputSink::commit() {
    if (m_file) {
        try {
            m_file->commit();
        } catch (const Failure& failure) {
            throw CliError(ExitFailed, QString::fromStdString(failure.what()));
        }
    }
}
