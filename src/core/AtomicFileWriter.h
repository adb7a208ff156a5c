#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>

// Writes a file through a temporary neighbour that replaces the target only on commit(). Until then, and
// whenever anything fails, a file already standing under that name is left byte for byte as it was, and
// the temporary file is removed when the writer goes out of scope. Every failure throws Failure.
// A target that exists and is no regular file (a device such as /dev/null, a named pipe) is written straight
// into: renaming over it would replace the device or pipe with a file, and it has no contents to keep.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& path);

    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Writes all of `bytes` or throws; the bytes are handed to the file as they are, never copied first.
    void write(QByteArrayView bytes);
    // Makes the written bytes the file's contents, or throws and leaves the earlier file in place.
    void commit();

private:
    [[noreturn]] void fail(const char* what);

    std::unique_ptr<QSaveFile> m_saveFile; // regular files
    std::unique_ptr<QFile> m_specialFile;  // devices and pipes
    QFileDevice* m_file = nullptr;
};
