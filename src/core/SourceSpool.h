#pragma once

#include <QFile>
#include <QString>
#include <atomic>

// Opens a file that a command reads more than once, without ever holding it in memory and without waiting on it
// in a way the user cannot stop. A regular file is opened as it is (openForReading) and read again for every pass.
// Anything that cannot be read twice (a named pipe, a device, a file the kernel makes up as it is read and shows
// with the size 0) is copied once, a megabyte at a time, into an unnamed temporary file in the user's cache
// folder (never a memory-backed /tmp), and the passes read that copy: memory stays bounded at any size, and the
// copy has no name, so nothing is left behind whatever happens. A named pipe without a writer is waited for, and
// a pipe is read, without blocking: both end with Failure soon after `stop` turns true.
class SourceSpool {
public:
    // Opens `path` into `file`, closed before: the file itself or its copy. Throws Failure when the file cannot be
    // opened or read, the copy cannot be written (a full disk), or `stop` was set.
    static void open(QFile& file, const QString& path, const std::atomic<bool>* stop, QIODevice::OpenMode extra = {});

    // The folder the copies are made in: the user's cache folder for this program ($XDG_CACHE_HOME/NAME).
    static QString folder();

    // Bytes held while copying.
    static constexpr qint64 CopyBlockSize = qint64(1) << 20;
};
