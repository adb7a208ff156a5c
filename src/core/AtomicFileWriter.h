#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// Writes a file through a temporary neighbour that replaces the target only on commit(). Until then, and
// whenever anything fails, a file already standing under that name is left byte for byte as it was, and
// the temporary file is removed when the writer goes out of scope. Every failure throws Failure.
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

    QSaveFile m_file;
};
