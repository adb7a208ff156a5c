#pragma once

#include "FileIdentity.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

struct CliContext;

// The input of a command: the named file, or standard input for "-". A name is the exact bytes given; a name of
// one of the caller's descriptors (/dev/stdin, /dev/fd/N) is read through that descriptor, from where it stands.
class InputSource {
public:
    // Bytes read from the input per step. Big enough that the per-step costs (a read and a write call, the
    // progress check) vanish next to the work; small enough that the step's input, its converted text and its
    // list (4 bytes per character) stay inside the processor's caches on their way to the output.
    static constexpr qint64 StepSize = 256 * 1024;

    // Throws CliError: status 1 when the file cannot be opened or standard input is closed, 2 for an empty name
    // or a name of a descriptor the caller did not open.
    InputSource(const QByteArray& path, CliContext& context);

    QIODevice& device() { return *m_device; }
    // How messages name it.
    const QString& name() const { return m_name; }
    // Its size in bytes, or -1 when it is not known in advance (a pipe, a terminal).
    qint64 size() const;
    // The descriptor it is read through, or -1 (standard input as a buffer, in tests).
    int descriptor() const { return m_fd; }
    // Which file it is, and whether it has bytes left from where it is read: what an output or a keyword
    // source sharing the file must know.
    FileIdentity identity() const { return FileIdentity::of(m_fd); }
    bool hasBytesLeft() const;

private:
    std::unique_ptr<QFile> m_file;
    QIODevice* m_device = nullptr;
    QString m_name;
    int m_fd = -1;
};
