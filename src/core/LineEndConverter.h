#pragma once

#include "Text.h"

// LoadTextFile in pieces, for files of any size: every line, ended by CR LF, a lone LF or a lone CR, comes out
// ended by CR LF, the last one too. Whether a CR at the end of a piece stands alone is known from the next
// piece, so it is carried over.
class LineEndConverter {
public:
    // Appends the converted text of the next `size` bytes to `out` (at most 2 * size + 1 bytes).
    void convert(const char* data, qint64 size, Text& out);
    // Appends what the end of the data completes: the line end of a last line without one. Throws Failure
    // when there was no data at all, as loading an empty file does.
    void finish(Text& out);

    // Bytes converted so far.

private:
    bool m_carriageReturnPending = false;
    char m_lastByte = 0;
    qint64 m_bytes = 0;
};
