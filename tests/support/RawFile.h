#pragma once

#include <QByteArray>

#include <fcntl.h>
#include <unistd.h>

// The bytes of the file the system opens under `name` (bytes, never decoded), from `folder`; "(cannot open)"
// when it opens none. Tests of names that are no UTF-8 read through this, never through QFile's decoding.
inline QByteArray rawBytesAt(const QByteArray& name, int folder = AT_FDCWD) {
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "(cannot open)";
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}
