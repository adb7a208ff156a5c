#include "LineEndConverter.h"

#include "CpuPaths.h"
#include "Failure.h"

#include <algorithm>
#include <cstring>

#if defined(KRELVO_CIPHER_SSE2)
#include <emmintrin.h>
#endif

namespace {

// The first CR or LF in [p, end), or end. One scan for both: text lines are short, and two searches per line
// would cost more than the rest of the conversion.
const char* findLineEnd(const char* p, const char* end) {
#if defined(KRELVO_CIPHER_SSE2)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
        if (hits != 0)
            return p + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    return std::find_if(p, end, [](char c) { return c == '\r' || c == '\n'; });
}

} // namespace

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
    while (p < end) {
        const char* const lineEnd = findLineEnd(p, end);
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
