/*
 * Cuts a keyword line at its first LF or CR, either in bytes already in memory or read from a
 * descriptor one byte at a time.
 */
#include "KeywordLine.h"

#include <cerrno>
#include <unistd.h>

namespace {

bool endsLine(char c) {
    return c == '\n' || c == '\r';
}

// One byte, or 0 at the end of the data, or -1 with errno set.
ssize_t readByte(int fd, char& c) {
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace

QByteArrayView KeywordLine::firstLine(QByteArrayView bytes) {
    qsizetype end = 0;
    while (end < bytes.size() && !endsLine(bytes[end]))
        ++end;
    return bytes.first(end);
}

KeywordLine::Read KeywordLine::fromDescriptor(int fd, qsizetype limit) {
    Read read;
    char c;
    for (;;) {
        const ssize_t n = readByte(fd, c);
        // A failure also takes the return below, so `line` may hold part of a keyword: look at
        // `error` first.
        if (n < 0)
            read.error = errno;
        if (n <= 0)
            return read;
        if (endsLine(c))
            break;
        // Tested after the line end, so a line of exactly `limit` bytes is accepted.
        if (read.line.size() == limit) {
            read.tooLong = true;
            return read;
        }
        read.line.append(c);
    }
    read.ended = true;
    if (c == '\r') {
        const ssize_t n = readByte(fd, c);
        if (n < 0)
            read.error = errno;
        // LF or the end of the data after the CR leaves this false.
        read.strayByte = n > 0 && c != '\n';
    }
    return read;
}
