#include "Cipher.h"

#include "Failure.h"
#include "LargeBuffer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Ticks are handed to the caller in blocks of this many characters, so ticking costs nothing per character.
constexpr qint64 TickBlock = 64 * 1024;

constexpr int Offset = 300;

// The keyword written out often enough that a loop can read a long run of it without wrapping every few
// characters. Its length is a whole number of keywords, so position p in it stands for p mod K as well.
class KeywordRun {
public:
    explicit KeywordRun(const Text& keyword) {
        const qint64 k = keyword.size();
        if (k == 0)
            return;
        // At least one keyword plus 16 characters beyond any starting point below K.
        const qint64 copies = (MinLength + k - 1) / k + 1;
        m_bytes = keyword.repeated(copies);
        m_period = k;
    }
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(m_bytes.constData()); }
    qint64 size() const { return m_bytes.size(); }
    qint64 period() const { return m_period; }

private:
    static constexpr qint64 MinLength = 4096;
    Text m_bytes;
    qint64 m_period = 1;
};

// Every sum t + k (0..510) of a text code and a keyword code, written as the three digits of t + k + 300 and
// a comma: four bytes in the order they go to the list.
const std::array<std::uint32_t, 511>& encodeTable() {
    static const std::array<std::uint32_t, 511> table = [] {
        std::array<std::uint32_t, 511> entries{};
        for (int sum = 0; sum < 511; ++sum) {
            const int value = sum + Offset;
            const unsigned char digits[4] = {static_cast<unsigned char>('0' + value / 100),
                                             static_cast<unsigned char>('0' + value / 10 % 10),
                                             static_cast<unsigned char>('0' + value % 10), ','};
            std::memcpy(&entries[sum], digits, 4);
        }
        return entries;
    }();
    return table;
}

// Lists from this size on are far larger than the caches and are not read again soon.
constexpr qint64 StreamingSize = qint64(8) << 20;

// Writes the four-byte entries of `count` characters. With `streaming`, whole 16-byte groups go straight to
// memory without first pulling each line into the cache.
void encodeRun(const unsigned char* text, const unsigned char* keys, unsigned char* out, qint64 count,
               const std::uint32_t* table, bool streaming) {
    qint64 n = 0;
#if defined(__SSE2__)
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

// Hands out the ticks of a loop over a known number of characters in blocks.
class TickMeter {
public:
    explicit TickMeter(const TickOperation& tick) : m_tick(tick) {}
    // All characters before `position` have been processed.
    void reached(qint64 position) {
        if (position - m_ticked >= TickBlock)
            tickTo(position);
    }
    void tickTo(qint64 position) {
        if (position > m_ticked && m_tick)
            m_tick(position - m_ticked);
        m_ticked = std::max(m_ticked, position);
    }

private:
    const TickOperation& m_tick;
    qint64 m_ticked = 0;
};

// The decoder's state and its two readers: the general one that takes the numbers one by one exactly as
// written, and a fast one for whole blocks of numbers of the shape "ddd," that every list the tool writes has.
class Decoder {
public:
    Decoder(const Text& cipherList, const StretchedKeyword& keyword, const TickOperation& tick)
        : m_in(reinterpret_cast<const unsigned char*>(cipherList.constData())), m_size(cipherList.size()),
          m_keys(keyword.keyword()), m_keywordLength(keyword.length()), m_ticks(tick) {}

    Text run() {
        // Lists the tool writes hold one character per four bytes; hand-made ones with shorter numbers grow
        // the result when they need to.
        m_result = LargeBuffer::uninitialized(m_size / 4 + FastNumbers);
        m_out = reinterpret_cast<unsigned char*>(m_result.data());
        qint64 i = 0;
        while (i < m_size) {
            if (i + FastBytes <= m_size && m_count + FastNumbers <= m_keywordLength && decodeFastBlock(i)) {
                i += FastBytes;
            } else {
                const void* comma = std::memchr(m_in + i, ',', static_cast<size_t>(m_size - i));
                if (!comma)
                    break; // what follows the last comma is dropped
                const qint64 end = static_cast<const unsigned char*>(comma) - m_in;
                decodeGeneral(i, end);
                i = end + 1;
            }
            m_ticks.reached(i);
        }
        m_ticks.tickTo(m_size);
        m_result.resize(m_length);
        return std::move(m_result);
    }

private:
    static constexpr qint64 FastNumbers = 16;
    static constexpr qint64 FastBytes = 4 * FastNumbers;

    [[noreturn]] void fail(qint64 commaPosition, const char* why) {
        // The characters up to the failing comma were ticked before the failure, as in a step-by-step run.
        m_ticks.tickTo(commaPosition + 1);
        throw Failure(why);
    }

    void ensureRoom(qint64 more) {
        if (m_length + more <= m_result.size())
            return;
        m_result.resize(std::max(m_result.size() + m_result.size() / 2, m_length + more));
        m_out = reinterpret_cast<unsigned char*>(m_result.data());
    }

    // One decoded number d: a character, the last character once more, or a failure.
    void take(double d, qint64 commaPosition) {
        if (d > 255.0) {
            if (m_last >= 0) {
                ensureRoom(1);
                m_out[m_length++] = static_cast<unsigned char>(m_last);
            }
        } else if (d < 0.0) {
            fail(commaPosition, "decoded character code below 0");
        } else {
            ensureRoom(1);
            m_last = static_cast<int>(std::nearbyint(d)); // a half goes to the even neighbour
            m_out[m_length++] = static_cast<unsigned char>(m_last);
        }
        ++m_count;
        if (++m_keyPos == m_keys.period())
            m_keyPos = 0;
    }

    // The number in [begin, end), end being its comma.
    void decodeGeneral(qint64 begin, qint64 end) {
        if (begin == end)
            fail(end, "empty number in cipher list");
        if (m_count >= m_keywordLength)
            fail(end, "keyword shorter than the cipher list");
        const char* first = reinterpret_cast<const char*>(m_in + begin);
        const char* last = reinterpret_cast<const char*>(m_in + end);
        for (const char* p = first; p != last; ++p) {
            if (*p < '0' || *p > '9')
                fail(end, "number in cipher list is not a plain decimal number");
        }
        float value = 0.0f;
        if (end - begin <= 9) {
            // Exact as an integer; converting that to float rounds the same way as reading the digits would.
            std::int32_t whole = 0;
            for (const char* p = first; p != last; ++p)
                whole = whole * 10 + (*p - '0');
            value = static_cast<float>(whole);
        } else {
            const auto [ptr, error] = std::from_chars(first, last, value, std::chars_format::fixed);
            if (error != std::errc() || ptr != last || std::isinf(value))
                fail(end, "number in cipher list too large");
        }
        const double d = static_cast<double>(value) - m_keys.data()[m_keyPos] - Offset;
        take(d, end);
    }

    // Decodes the 16 numbers at `begin` when all of them have the shape "ddd,". Returns false, having
    // changed nothing, when any of them has another shape.
    bool decodeFastBlock(qint64 begin) {
        if (m_length + FastNumbers > m_result.size())
            ensureRoom(FastNumbers);
        std::array<std::int16_t, FastNumbers> codes;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i base = _mm_set1_epi32(0x2c303030); // '0' '0' '0' ','
        const __m128i limit = _mm_set1_epi32(0x00090909);
        const __m128i weights = _mm_setr_epi16(100, 10, 1, 0, 100, 10, 1, 0);
        const __m128i ones = _mm_set1_epi16(1);
        __m128i valid = _mm_set1_epi8(-1);
        __m128i values[4];
        for (int q = 0; q < 4; ++q) {
            const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_in + begin + 16 * q));
            const __m128i digits = _mm_sub_epi8(raw, base);
            valid = _mm_and_si128(valid, _mm_cmpeq_epi8(_mm_min_epu8(digits, limit), digits));
            const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), weights);
            const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), weights);
            values[q] = _mm_madd_epi16(_mm_packs_epi32(low, high), ones);
        }
        if (_mm_movemask_epi8(valid) != 0xFFFF)
            return false;
        const __m128i keys = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_keys.data() + m_keyPos));
        const __m128i offset = _mm_set1_epi16(Offset);
        const __m128i low =
            _mm_sub_epi16(_mm_packs_epi32(values[0], values[1]), _mm_add_epi16(_mm_unpacklo_epi8(keys, zero), offset));
        const __m128i high =
            _mm_sub_epi16(_mm_packs_epi32(values[2], values[3]), _mm_add_epi16(_mm_unpackhi_epi8(keys, zero), offset));
        const __m128i outside = _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi16(static_cast<short>(0xFF00)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(outside, zero)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_out + m_length), _mm_packus_epi16(low, high));
            m_length += FastNumbers;
            m_last = m_out[m_length - 1];
            m_count += FastNumbers;
            advanceKeyPos();
            return true;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codes.data()), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codes.data() + 8), high);
#else
        for (qint64 n = 0; n < FastNumbers; ++n) {
            const unsigned char* p = m_in + begin + 4 * n;
            if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9' || p[2] < '0' || p[2] > '9' || p[3] != ',')
                return false;
        }
        for (qint64 n = 0; n < FastNumbers; ++n) {
            const unsigned char* p = m_in + begin + 4 * n;
            const int value = (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0');
            codes[n] = static_cast<std::int16_t>(value - m_keys.data()[m_keyPos + n] - Offset);
        }
#endif
        // Some code lies outside 0..255 (a wrong keyword): take the numbers one by one.
        for (qint64 n = 0; n < FastNumbers; ++n)
            take(codes[n], begin + 4 * n + 3);
        return true;
    }

    // Keeps m_keyPos at m_count mod K after a whole block.
    void advanceKeyPos() {
        m_keyPos += FastNumbers;
        if (m_keyPos >= m_keys.period())
            m_keyPos %= m_keys.period();
    }

    const unsigned char* m_in;
    qint64 m_size;
    KeywordRun m_keys;
    qint64 m_keyPos = 0; // m_count mod K, where the next fast block's keyword characters start
    qint64 m_keywordLength;
    TickMeter m_ticks;
    Text m_result;
    unsigned char* m_out = nullptr;
    qint64 m_length = 0; // characters written to m_result
    qint64 m_count = 0;  // numbers read so far: the keyword position of the next one
    int m_last = -1;     // code of the most recent conversion, -1 before the first
};

} // namespace

StretchedKeyword StretchKeyword(const Text& keyword, qint64 coveredLength, const TickOperation& tick) {
    if (keyword.isEmpty())
        throw Failure("empty keyword"); // stretching an empty keyword would never end
    const qint64 k = keyword.size();
    const qint64 needed = coveredLength + 5;
    const qint64 copies = std::max<qint64>(1, (needed + k - 1) / k);
    // One pass when the keyword alone is long enough, else one pass per appended copy.
    const qint64 passes = copies == 1 ? 1 : copies - 1;
    if (tick)
        tick(passes);
    return StretchedKeyword(keyword, copies);
}

Text EncodeText(const Text& text, const StretchedKeyword& keyword, const TickOperation& tick) {
    const qint64 length = text.size();
    if (length == 0)
        return Text();
    if (keyword.length() < length)
        throw Failure("keyword shorter than the text");
    const KeywordRun run(keyword.keyword());
    const auto& table = encodeTable();
    // A gigabyte list would otherwise cost a quarter of a million page faults, more than the encoding.
    Text result = LargeBuffer::uninitialized(4 * length);
    const bool streaming = result.size() >= StreamingSize;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text.constData());
    unsigned char* out = reinterpret_cast<unsigned char*>(result.data());
    const unsigned char* keys = run.data();
    qint64 keyPos = 0;
    for (qint64 blockStart = 0; blockStart < length; blockStart += TickBlock) {
        const qint64 blockEnd = std::min(length, blockStart + TickBlock);
        qint64 i = blockStart;
        while (i < blockEnd) {
            const qint64 stretch = std::min(blockEnd - i, run.size() - keyPos);
            const unsigned char* k = keys + keyPos;
            const unsigned char* t = in + i;
            unsigned char* o = out + 4 * i;
            encodeRun(t, k, o, stretch, table.data(), streaming);
            i += stretch;
            keyPos += stretch;
            if (keyPos == run.size())
                keyPos = 0;
        }
        if (tick)
            tick(blockEnd - blockStart);
    }
#if defined(__SSE2__)
    _mm_sfence(); // the streamed stores are ordered before anyone reads the result
#endif
    return result;
}

Text DecodeText(const Text& cipherList, const StretchedKeyword& keyword, const TickOperation& tick) {
    return Decoder(cipherList, keyword, tick).run();
}
