/*
 * Copies the text in one pass into a buffer sized for the worst case, adds CR LF where the count
 * of characters since the last break passes a limit, and cuts the buffer to what was written.
 */
#include "Reformatter.h"

#include "LargeBuffer.h"

#include <algorithm>

namespace {

constexpr qsizetype TickBatch = 1 << 16;

} // namespace

Text Reformatter::reformat(const Text& text, const TickOperation& tick) {
    // Every inserted break follows at least 61 counted characters, so this is room enough.
    Text result = LargeBuffer::uninitialized(text.size() + 2 * (text.size() / 61 + 1));
    char* out = result.data();

    int col = 0;
    const char* p = text.constData();
    const char* const end = p + text.size();
    while (p < end) {
        const char* const batchEnd = p + std::min<qsizetype>(TickBatch, end - p);
        if (tick)
            tick(batchEnd - p);
        for (; p < batchEnd; ++p) {
            const char c = *p;
            if (c == '\r')
                col = 0;
            *out++ = c;
            // After the reset above, the CR itself counts as 1 and an LF behind it as 2.
            ++col;
            if (c == ' ' && col > 60) {
                *out++ = '\r';
                *out++ = '\n';
                // Without this, a space as the 70th character would get a second break from the
                // check below.
                col = 0;
            }
            if (col > 69) {
                *out++ = '\r';
                *out++ = '\n';
                col = 0;
            }
        }
    }
    result.truncate(out - result.constData());
    return result;
}
