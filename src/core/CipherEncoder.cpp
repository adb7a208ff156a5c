#include "CipherEncoder.h"

#include "Cipher.h"
#include "CpuPaths.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

// The vector paths are chosen in CpuPaths.h; without it they would drop out here without a word.
#if defined(__x86_64__) && !defined(KRELVO_PORTABLE_CIPHER) && !defined(KRELVO_CIPHER_SSE2)
#error "CpuPaths.h is not included: the SSE2 paths would be left out"
#endif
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

#if defined(KRELVO_CIPHER_SSE2)
// The 64 bytes of the list for 16 characters: the three digits of each value and its comma, computed without a
// table. Values lie in 300..810, where (v * 656) >> 16 is v / 100 and, for r below 100, (r * 6554) >> 16 is r / 10.
inline void encodeSixteen(const unsigned char* text, const unsigned char* keys, __m128i out[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i offset = _mm_set1_epi16(CipherOffset);
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys));
    __m128i hundreds[2], tens[2], ones[2];
    const __m128i values[2] = {
        _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(k, zero)), offset),
        _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(k, zero)), offset)};
    for (int half = 0; half < 2; ++half) {
        const __m128i v = values[half];
        const __m128i h = _mm_mulhi_epu16(v, _mm_set1_epi16(656));
        const __m128i r = _mm_sub_epi16(v, _mm_mullo_epi16(h, _mm_set1_epi16(100)));
        const __m128i te = _mm_mulhi_epu16(r, _mm_set1_epi16(6554));
        hundreds[half] = h;
        tens[half] = te;
        ones[half] = _mm_sub_epi16(r, _mm_mullo_epi16(te, _mm_set1_epi16(10)));
    }
    const __m128i zeroDigit = _mm_set1_epi8('0');
    const __m128i h = _mm_add_epi8(_mm_packus_epi16(hundreds[0], hundreds[1]), zeroDigit);
    const __m128i te = _mm_add_epi8(_mm_packus_epi16(tens[0], tens[1]), zeroDigit);
    const __m128i o = _mm_add_epi8(_mm_packus_epi16(ones[0], ones[1]), zeroDigit);
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i firstTwoLow = _mm_unpacklo_epi8(h, te);
    const __m128i lastTwoLow = _mm_unpacklo_epi8(o, comma);
    const __m128i firstTwoHigh = _mm_unpackhi_epi8(h, te);
    const __m128i lastTwoHigh = _mm_unpackhi_epi8(o, comma);
    out[0] = _mm_unpacklo_epi16(firstTwoLow, lastTwoLow);
    out[1] = _mm_unpackhi_epi16(firstTwoLow, lastTwoLow);
    out[2] = _mm_unpacklo_epi16(firstTwoHigh, lastTwoHigh);
    out[3] = _mm_unpackhi_epi16(firstTwoHigh, lastTwoHigh);
}
#endif

// Writes the four-byte entries of `count` characters. With `streaming`, whole 16-byte groups go straight to
// memory without first pulling each line into the cache.
void encodeRun(const unsigned char* text, const unsigned char* keys, unsigned char* out, qint64 count,
               const std::uint32_t* table, bool streaming) {
    qint64 n = 0;
#if defined(KRELVO_CIPHER_SSE2)
    __m128i groups[4];
    if (streaming) {
        while (n < count && (reinterpret_cast<std::uintptr_t>(out + 4 * n) & 15) != 0) {
            std::memcpy(out + 4 * n, &table[text[n] + keys[n]], 4);
            ++n;
        }
        for (; n + 16 <= count; n += 16) {
            encodeSixteen(text + n, keys + n, groups);
            for (int g = 0; g < 4; ++g)
                _mm_stream_si128(reinterpret_cast<__m128i*>(out + 4 * n + 16 * g), groups[g]);
        }
    } else {
        for (; n + 16 <= count; n += 16) {
            encodeSixteen(text + n, keys + n, groups);
            for (int g = 0; g < 4; ++g)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * n + 16 * g), groups[g]);
        }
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
}

void CipherEncoder::finishStreamingStores() {
#if defined(KRELVO_CIPHER_SSE2)
    _mm_sfence(); // the streamed stores are ordered before anyone reads the list
#endif
}
