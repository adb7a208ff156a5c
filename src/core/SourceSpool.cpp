#include "SourceSpool.h"

#include "Failure.h"
#include "FileIdentity.h"
#include "FileOpening.h"
#include "StopCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// How long a wait on a pipe lasts before the stop is looked at again.
constexpr int StopLookMs = 50;

// A descriptor that closes with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

[[noreturn]] void fail(const QString& path, const char* what, int error) {
    throw Failure(path.toStdString() + ": " + what + ": " + std::strerror(error));
}

// Waits until `fd` has something to read, its end included, or the stop.
void waitReadable(int fd, const QString& path, const std::atomic<bool>* stop) {
    for (;;) {
        checkStop(stop);
        pollfd watched{.fd = fd, .events = POLLIN, .revents = 0};
        const int ready = ::poll(&watched, 1, StopLookMs);
        if (ready > 0)
            return;
        if (ready < 0 && errno != EINTR)
            fail(path, "cannot read", errno);
    }
}

void writeAll(int fd, const char* bytes, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw Failure(std::string("cannot write the temporary copy: ") + std::strerror(errno));
        }
        bytes += written;
        size -= written;
    }
}

// An unnamed file, open for reading and writing, in `folder`: O_TMPFILE where the file system has it, else a
// named file whose name is taken away at once.
int unnamedFile(const QString& folder) {
    const QByteArray where = QFile::encodeName(folder);
    int fd = -1;
    do
        fd = ::open(where.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        return fd;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        throw Failure(where.toStdString() + ": cannot make a temporary copy: " + std::strerror(errno));
    QByteArray name = where + "/.krelvo-copy-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        throw Failure(where.toStdString() + ": cannot make a temporary copy: " + std::strerror(errno));
    ::unlink(name.constData());
    return fd;
}

// Copies everything `source` gives, to its end, into a new unnamed file and returns it at its start.
int copyOf(int source, const QString& path, bool waitsForData, const std::atomic<bool>* stop) {
    const QString folder = SourceSpool::folder();
    if (!QDir().mkpath(folder))
        throw Failure(folder.toStdString() + ": cannot make the folder");
    Descriptor copy(unnamedFile(folder));
    const std::unique_ptr<char[]> block(new char[SourceSpool::CopyBlockSize]);
    for (;;) {
        checkStop(stop);
        const ssize_t got = ::read(source, block.get(), size_t(SourceSpool::CopyBlockSize));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN && waitsForData) {
                waitReadable(source, path, stop);
                continue;
            }
            fail(path, "cannot read", errno);
        }
        if (got == 0)
            break;
        writeAll(copy.get(), block.get(), got);
    }
    if (::lseek(copy.get(), 0, SEEK_SET) != 0)
        throw Failure(std::string("cannot read the temporary copy: ") + std::strerror(errno));
    return copy.release();
}

} // namespace

QString SourceSpool::folder() {
    // $XDG_CACHE_HOME (by default ~/.cache) and the program's name: a folder of its own, named as the user knows it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + '/' +
           QCoreApplication::applicationName();
}

void SourceSpool::open(QFile& file, const QString& path, const std::atomic<bool>* stop, QIODevice::OpenMode extra) {
    if (path.isEmpty())
        throw Failure("no file name");
    // Without O_NONBLOCK a named pipe's open waits for a writer, out of reach of the stop.
    int fd = -1;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        fail(path, "cannot open", errno);
    Descriptor source(fd);
    struct stat status = {};
    if (::fstat(fd, &status) != 0)
        fail(path, "cannot open", errno);
    if (S_ISDIR(status.st_mode))
        throw Failure(path.toStdString() + ": is a folder, not a file");
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
        // Opened again by name the way every reader opens a file, so that it keeps its name for the later checks;
        // it must be the file looked at here.
        openForReading(file, path, extra);
        const FileIdentity opened = FileIdentity::of(file.handle());
        const FileIdentity looked = FileIdentity::of(fd);
        if (!opened.sameFile(looked)) {
            file.close();
            throw Failure(path.toStdString() + ": changed while it was read");
        }
        return;
    }
    const bool waitsForData = !S_ISREG(status.st_mode);
    if (S_ISFIFO(status.st_mode)) {
        // Reading a pipe before any writer has opened it would find its end at once: wait for data or for a
        // writer that came and went.
        waitReadable(fd, path, stop);
    }
    if (!waitsForData) {
        // A regular file whose reads do not wait anyway.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    Descriptor copy(copyOf(fd, path, waitsForData, stop));
    if (!file.open(copy.get(), QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle))
        throw Failure(std::string("cannot read the temporary copy: ") + file.errorString().toStdString());
    copy.release();
}
