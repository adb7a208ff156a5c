/*
 * Tells whether a descriptor is open and which descriptor, if any, lies behind a stream.
 */
#include "CliContext.h"

#include <QFileDevice>

#include <fcntl.h>

bool CliContext::callerOpened(int fd) const {
    if (descriptorIsOpen)
        return descriptorIsOpen(fd);
    // F_GETFD only reads flags, and fails for a number that is not open.
    return fd >= 0 && ::fcntl(fd, F_GETFD) != -1;
}

int CliContext::descriptorOf(const QIODevice* device) {
    const auto* file = qobject_cast<const QFileDevice*>(device);
    return file ? file->handle() : -1;
}
