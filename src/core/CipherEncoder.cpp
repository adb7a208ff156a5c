#include "CipherEncoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(KRELVO_CIPHER_SSE2)
#include <emmintrin.h>
#endif

namespace {

// Every sum t + k (0..510) of a text code and a keyword code, written as the three digits of t + k + 300 and
// a comma: four bytes in the order they go to the list.
const std::array<std::uint32_t, 511>& encodeTable() {
    static const std::array<std::uint32_t, 511> table = [] {
        std::array<std::uint32_t, 511> entries{};
        for (int sum = 0; sum < 511; ++sum) {
            const int value = sum + CipherOffset;
            const unsigned char digits[4] = {static_cast<unsigned char>('0' + value / 100),
                                             static_cast<unsigned char>('0' + value / 10 % 10),
                                             static_cast<unsigned char>('0' + value % 10), ','};
            std::memcpy(&entries[sum], digits, 4);
        }
        return entries;
    }();
    return table;
}

// Writes the four-byte entries of `count` characters. With `streaming`, whole 16-byte groups go straight to
// memory without first pulling each line into the cache.
void encodeRun(const unsigned char* text, const unsigned char* keys, unsigned char* out, qint64 count,
               const std::uint32_t* table, bool streaming) {
    qint64 n = 0;
#if defined(KRELVO_CIPHER_SSE2)
    while (streaming && n < count && (reinterpret_cast<std::uintptr_t>(out + 4 * n) & 15) != 0) {
        std::memcpy(out + 4 * n, &table[text[n] + keys[n]], 4);
        ++n;
    }
    for (; streaming && n + 4 <= count; n += 4) {
        const __m128i group = _mm_setr_epi32(
            static_cast<int>(table[text[n] + keys[n]]), static_cast<int>(table[text[n + 1] + keys[n + 1]]),
            static_cast<int>(table[text[n + 2] + keys[n + 2]]), static_cast<int>(table[text[n + 3] + keys[n + 3]]));
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + 4 * n), group);
    }
#else
    Q_UNUSED(streaming);
#endif
    for (; n < count; ++n)
        std::memcpy(out + 4 * n, &table[text[n] + keys[n]], 4);
}

} // namespace

CipherEncoder::CipherEncoder(const Text& keyword) : m_keys(keyword) {}

void CipherEncoder::encode(const char* text, qint64 size, char* out, bool streamingStores) {
    const auto& table = encodeTable();
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    auto* to = reinterpret_cast<unsigned char*>(out);
    qint64 i = 0;
    while (i < size) {
        const qint64 stretch = std::min(size - i, m_keys.size() - m_keyPos);
        encodeRun(in + i, m_keys.data() + m_keyPos, to + 4 * i, stretch, table.data(), streamingStores);
        i += stretch;
        m_keyPos += stretch;
        if (m_keyPos == m_keys.size())
            m_keyPos = 0;
    }
    m_position += size;
}

void CipherEncoder::finishStreamingStores() {
#if defined(KRELVO_CIPHER_SSE2)
    _mm_sfence(); // the streamed stores are ordered before anyone reads the list
#endif
}
