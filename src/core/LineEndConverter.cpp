#include "LineEndConverter.h"

#include "Failure.h"

#include <algorithm>
#include <cstring>

void LineEndConverter::convert(const char* data, qint64 size, Text& out) {
    if (size == 0)
        return;
    out.reserve(out.size() + 2 * size + 1);
    const char* const end = data + size;
    const char* p = data;
    const char* run = data; // bytes from here on are copied unchanged
    if (m_carriageReturnPending) {
        m_carriageReturnPending = false;
        out.append("\r\n", 2); // with its LF, or alone: the line ends in CR LF either way
        if (*p == '\n')
            ++p;
        run = p;
    }
    // Where the next CR and LF stand; each is looked up again only once the scan has passed it.
    const char* nextCr = nullptr;
    const char* nextLf = nullptr;
    while (p < end) {
        if (nextCr < p) {
            nextCr = static_cast<const char*>(std::memchr(p, '\r', end - p));
            if (!nextCr)
                nextCr = end;
        }
        if (nextLf < p) {
            nextLf = static_cast<const char*>(std::memchr(p, '\n', end - p));
            if (!nextLf)
                nextLf = end;
        }
        const char* const lineEnd = std::min(nextCr, nextLf);
        if (lineEnd == end)
            break;
        if (*lineEnd == '\n') {
            out.append(run, lineEnd - run); // a lone LF: the line gets CR LF instead
            out.append("\r\n", 2);
            p = run = lineEnd + 1;
        } else if (lineEnd + 1 == end) {
            out.append(run, lineEnd - run); // the next piece tells whether an LF follows this CR
            m_carriageReturnPending = true;
            p = run = end;
        } else if (lineEnd[1] == '\n') {
            p = lineEnd + 2; // CR LF stays as it is
        } else {
            out.append(run, lineEnd - run); // a lone CR
            out.append("\r\n", 2);
            p = run = lineEnd + 1;
        }
    }
    out.append(run, end - run);
    m_lastByte = end[-1];
    m_bytes += size;
}

void LineEndConverter::finish(Text& out) {
    if (m_bytes == 0)
        throw Failure("reading past the end of the empty file");
    if (m_carriageReturnPending) {
        m_carriageReturnPending = false;
        out.append("\r\n", 2);
    } else if (m_lastByte != '\n') {
        out.append("\r\n", 2); // the last line had no line end of its own
    }
}
