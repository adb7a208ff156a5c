#include "LineEndConverter.h"

#include "CpuPaths.h"
#include "PastTheEnd.h"

#include <algorithm>
#include <cstring>

// The vector paths are chosen in CpuPaths.h; without it they would drop out here without a word.
#if defined(__x86_64__) && !defined(KRELVO_PORTABLE_CIPHER) && !defined(KRELVO_CIPHER_SSE2)
#error "CpuPaths.h is not included: the SSE2 paths would be left out"
#endif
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
    out.reserve(out.size() + 2 * size);
    const char* const end = data + size;
    const char* p = data;
    if (m_skipLineFeed && *p == '\n')
        ++p;
    m_skipLineFeed = false;
    const char* run = p; // bytes from here on are copied unchanged
    while (p < end) {
        const char* const lineEnd = findLineEnd(p, end);
        if (lineEnd == end)
            break;
        ++m_lines;
        if (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') {
            p = lineEnd + 2; // CR LF stays as it is
            continue;
        }
        // A lone LF or CR, or a CR that ends the piece: the line gets CR LF instead.
        out.append(run, lineEnd - run);
        out.append("\r\n", 2);
        m_skipLineFeed = *lineEnd == '\r' && lineEnd + 1 == end;
        p = run = lineEnd + 1;
    }
    out.append(run, end - run);
    m_lineOpen = end[-1] != '\r' && end[-1] != '\n';
    m_bytes += size;
}

void LineEndConverter::finish(Text& out) {
    if (m_bytes == 0)
        throw PastTheEnd();
    if (m_lineOpen) {
        out.append("\r\n", 2); // the last line had no line end of its own
        ++m_lines;
        m_lineOpen = false;
    }
}

void LineEndConverter::tickNewLines(const TickOperation& tick) {
    if (tick && m_lines > m_ticked)
        tick(m_lines - m_ticked);
    m_ticked = m_lines;
}
