#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The one rule for where a keyword line ends, whether it comes from a file, from a stream it shares with the
// input, or from the terminal: at LF, at CR LF, or at a CR alone (the Enter key of a terminal that does not turn
// it into LF). The line end is never part of the keyword.
namespace KeywordLine {

// The keyword in `bytes`: everything before the first line end.
QByteArrayView firstLine(QByteArrayView bytes);

struct Read {
    QByteArray line;        // without its line end; at most the `limit` given
    bool ended = false;     // a line end came, not the end of the data
    bool tooLong = false;   // more than `limit` bytes came: reading stopped after the first byte too many
    bool strayByte = false; // a CR alone ended the line, and the one byte after it has been read as well
    int error = 0;          // errno of a failed read, 0 when none failed
};

// Reads a line from `fd` a byte at a time, so that nothing past its end is taken from a shared stream: after a CR
// the next byte is read to take the LF of a CR LF along. Reads that a signal interrupts are retried.
Read fromDescriptor(int fd, qsizetype limit);

} // namespace KeywordLine
