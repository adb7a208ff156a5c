#pragma once

#include "Text.h"
#include "TickOperation.h"

// The line-end rules of a loaded text file, for data that arrives in pieces: every line, ended by CR LF, a lone
// LF or a lone CR, comes out ended by CR LF, the last one too. Whether an LF follows a CR at the end of a piece
// is known from the next piece, so the CR's line end is written at once and an LF starting the next piece is
// skipped.
class LineEndConverter {
public:
    // Appends the converted text of the next `size` bytes to `out` (at most 2 * size bytes). When `out` has
    // room for them already it is not reallocated.
    void convert(const char* data, qint64 size, Text& out);
    // Appends what the end of the data completes: the line end of a last line without one (2 bytes at most).
    // Throws PastTheEnd when there was no data at all, as reading the first line of an empty file does.
    void finish(Text& out);

    // Lines ended so far, those finish() ends included.
    qint64 lines() const { return m_lines; }
    // Hands `tick` (when set) the lines ended since the last call, if any: one tick per line for a bar.
    void tickNewLines(const TickOperation& tick);

private:
    bool m_skipLineFeed = false; // the last piece ended in CR: an LF starting the next one belongs to it
    bool m_lineOpen = false;     // bytes of a line whose end has not come yet
    qint64 m_bytes = 0;
    qint64 m_lines = 0;
    qint64 m_ticked = 0; // lines handed to tickNewLines()
};
