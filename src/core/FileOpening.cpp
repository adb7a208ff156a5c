/*
 * Opens files for reading, by QString or by raw bytes, and turns refusals into Failure. The
 * QString form looks at the path before opening it; the byte form opens first and then examines
 * the descriptor it got. failToRead() words the errors of later reads.
 */
#include "FileOpening.h"

#include "Failure.h"
#include "NameDisplay.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void openForReading(QFile& file, const QString& path, QIODevice::OpenMode extra) {
    if (path.isEmpty())
        throw Failure("no file name");
    if (QFileInfo(path).isDir())
        throw Failure(path.toStdString() + ": is a folder, not a file");
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly | extra))
        throw Failure(path.toStdString() + ": cannot open: " + file.errorString().toStdString());
}

void failToRead(const QIODevice& device, const QFileDevice* file) {
    const std::string name = file ? file->fileName().toStdString() + ": " : std::string();
    throw Failure("cannot read " + name + device.errorString().toStdString());
}

void openForReading(QFile& file, const QByteArray& path, QIODevice::OpenMode extra) {
    if (path.isEmpty())
        throw Failure("no file name");
    const std::string shown = displayName(path).toStdString();
    int fd = -1;
    do
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR); // a named pipe waits for its writer
    if (fd < 0)
        throw Failure(shown + ": cannot open: " + std::strerror(errno));
    struct stat status = {};
    // A failed fstat() refuses nothing here: the descriptor still goes on to QFile::open().
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        throw Failure(shown + ": is a folder, not a file");
    }
    // Until this succeeds the descriptor belongs to this function, so both failure exits close it;
    // AutoCloseHandle then leaves the closing to the QFile.
    if (!file.open(fd, QIODevice::ReadOnly | extra, QFileDevice::AutoCloseHandle)) {
        const std::string reason = file.errorString().toStdString();
        ::close(fd);
        throw Failure(shown + ": cannot open: " + reason);
    }
}
