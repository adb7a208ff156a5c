#include "CipherDecoder.h"

#include "Cipher.h"
#include "CpuPaths.h"
#include "Failure.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

// The vector paths are chosen in CpuPaths.h; without it they would drop out here without a word.
#if defined(__x86_64__) && !defined(KRELVO_PORTABLE_CIPHER) && !defined(KRELVO_CIPHER_SSE2)
#error "CpuPaths.h is not included: the SSE2 paths would be left out"
#endif
#if defined(KRELVO_CIPHER_SSE2)
#include <emmintrin.h>
#endif

namespace {

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void CipherDecoder::PendingNumber::add(const unsigned char* bytes, qint64 size, qint64 offset) {
    if (rawLength == 0)
        start = offset;
    rawLength += size;
    if (notDigits)
        return;
    for (qint64 n = 0; n < size; ++n) {
        const unsigned char c = bytes[n];
        if (!isDigit(c)) {
            notDigits = true;
            firstBad = offset + n;
            return;
        }
        if (digitCount == 0 && c == '0')
            continue;
        if (digitCount == MaxDigits)
            tooLong = true;
        else
            digits[digitCount++] = char(c);
    }
}

CipherDecoder::CipherDecoder(const Text& keyword) : m_keys(keyword) {}

CipherDecoder CipherDecoder::numbersOnly() {
    // With the highest keyword code a number that is above 255 here is above 255 whatever the keyword.
    CipherDecoder decoder(Text(1, '\xff'));
    decoder.m_numbersOnly = true;
    return decoder;
}

const char* CipherDecoder::describe(Problem problem) {
    switch (problem) {
    case Problem::None:
        break;
    case Problem::EmptyNumber:
        return "empty number in cipher list";
    case Problem::NotANumber:
        return "number in cipher list is not a plain decimal number";
    case Problem::TooLarge:
        return "number in cipher list too large";
    case Problem::BelowZero:
        return "decoded character code below 0";
    }
    return "no failure";
}

void CipherDecoder::fail(qint64 commaPosition, qint64 badByte, Problem problem) {
    m_problem = problem;
    m_failedNumber = m_count + 1;
    m_failedAt = m_base + commaPosition;
    m_failedByte = badByte;
    throw Failure(std::string(describe(problem)) + " at number " + std::to_string(m_failedNumber));
}

void CipherDecoder::ensureRoom(qint64 more) {
    if (m_length + more <= m_result->size())
        return;
    m_result->resize(std::max(m_result->size() + m_result->size() / 2, m_length + more));
    m_out = reinterpret_cast<unsigned char*>(m_result->data());
}

void CipherDecoder::decode(const char* list, qint64 size, Text& out) {
    if (m_problem != Problem::None)
        throw Failure(std::string(describe(m_problem)) + " at number " + std::to_string(m_failedNumber));
    m_in = reinterpret_cast<const unsigned char*>(list);
    m_result = &out;
    m_length = out.size();
    // Lists the tool writes hold one character per four bytes; hand-made ones with shorter numbers grow the
    // result when they need to. Growing a Text within its capacity costs nothing.
    out.resize(m_length + size / 4 + FastNumbers + 1);
    m_out = reinterpret_cast<unsigned char*>(out.data());
    try {
        qint64 i = 0;
        if (m_pending.rawLength > 0) {
            const void* comma = std::memchr(m_in, ',', static_cast<size_t>(size));
            const qint64 end = comma ? static_cast<const unsigned char*>(comma) - m_in : size;
            m_pending.add(m_in, end, m_base);
            if (comma)
                closePending(end);
            i = comma ? end + 1 : size;
        }
        if (m_numbersOnly)
            decodeFrom<true>(i, size);
        else
            decodeFrom<false>(i, size);
    } catch (...) {
        out.resize(m_length);
        throw;
    }
    out.resize(m_length);
    m_base += size;
}

// The piece from `i` on; the two modes get a loop each, so that decoding pays nothing for the other.
template <bool NumbersOnly> void CipherDecoder::decodeFrom(qint64 i, qint64 size) {
    while (i < size) {
        if (const qint64 reached = decodeFastBlocks<NumbersOnly>(i, size); reached > i) {
            i = reached;
            continue;
        }
        const void* comma = std::memchr(m_in + i, ',', static_cast<size_t>(size - i));
        if (!comma) {
            m_pending.add(m_in + i, size - i, m_base + i); // completed by a later piece, or dropped
            break;
        }
        const qint64 end = static_cast<const unsigned char*>(comma) - m_in;
        decodeGeneral(i, end);
        i = end + 1;
    }
}

// One decoded number d: a character, the last character once more, or a failure. `start` is where the number
// begins in the whole list.
void CipherDecoder::take(double d, qint64 commaPosition, qint64 start) {
    if (m_numbersOnly) {
        // No code is too small here; only whether a first character has come yet is followed.
        if (m_last < 0) {
            if (d > 255.0)
                ++m_skipped;
            else
                m_last = 0;
        }
        ++m_count;
        return;
    }
    if (d > 255.0) {
        if (m_last >= 0) {
            ensureRoom(1);
            m_out[m_length++] = static_cast<unsigned char>(m_last);
        } else {
            ++m_skipped;
        }
    } else if (d < 0.0) {
        fail(commaPosition, start, Problem::BelowZero);
    } else {
        ensureRoom(1);
        m_last = static_cast<int>(std::nearbyint(d)); // a half goes to the even neighbour
        m_out[m_length++] = static_cast<unsigned char>(m_last);
    }
    ++m_count;
    if (++m_keyPos == m_keys.period())
        m_keyPos = 0;
}

// Plain digits, at least one, of the number that begins at `start` of the whole list.
float CipherDecoder::parse(const char* first, const char* last, qint64 commaPosition, qint64 start) {
    if (last - first <= 9) {
        // Exact as an integer; converting that to float rounds the same way as reading the digits would.
        std::int32_t whole = 0;
        for (const char* p = first; p != last; ++p)
            whole = whole * 10 + (*p - '0');
        return static_cast<float>(whole);
    }
    float value = 0.0f;
    const auto [ptr, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (error != std::errc() || ptr != last || std::isinf(value))
        fail(commaPosition, start, Problem::TooLarge);
    return value;
}

// The number in [begin, end) of the piece, end being its comma.
void CipherDecoder::decodeGeneral(qint64 begin, qint64 end) {
    if (begin == end)
        fail(end, m_base + end, Problem::EmptyNumber);
    const char* first = reinterpret_cast<const char*>(m_in + begin);
    const char* last = reinterpret_cast<const char*>(m_in + end);
    for (const char* p = first; p != last; ++p) {
        if (!isDigit(static_cast<unsigned char>(*p)))
            fail(end, m_base + (p - first) + begin, Problem::NotANumber);
    }
    const float value = parse(first, last, end, m_base + begin);
    take(static_cast<double>(value) - m_keys.data()[m_keyPos] - CipherOffset, end, m_base + begin);
}

// The number that began in an earlier piece, closed by the comma at `commaPosition` of this one.
void CipherDecoder::closePending(qint64 commaPosition) {
    const PendingNumber number = m_pending;
    m_pending = PendingNumber();
    if (number.notDigits)
        fail(commaPosition, number.firstBad, Problem::NotANumber);
    if (number.tooLong)
        fail(commaPosition, number.start, Problem::TooLarge);
    const float value = number.digitCount == 0
                            ? 0.0f
                            : parse(number.digits, number.digits + number.digitCount, commaPosition, number.start);
    take(static_cast<double>(value) - m_keys.data()[m_keyPos] - CipherOffset, commaPosition, number.start);
}

// Decodes the blocks of 16 numbers from `begin` on for as long as every number has the shape "ddd,", the shape of
// every list the tool writes, and returns where it stopped: `begin` when the first block has another shape. The
// state lives in locals for the run: a store through the output's bytes may alias any member, so the members are
// read once before and written once after.
template <bool NumbersOnly> qint64 CipherDecoder::decodeFastBlocks(qint64 begin, qint64 size) {
    if constexpr (NumbersOnly) {
        if (m_last < 0)
            return begin; // numbers before the first character are looked at one by one
    }
    if constexpr (!NumbersOnly)
        ensureRoom((size - begin) / FastBytes * FastNumbers);
    const unsigned char* const in = m_in;
    const unsigned char* const keys = m_keys.data();
    const qint64 period = m_keys.period();
    // A whole number of keywords that the run may step through before wrapping: 16 codes read at any position
    // below it stay inside the keyword run.
    const qint64 wrap = period * std::max<qint64>(1, (KeywordRun::MinLength - FastNumbers) / period);
    qint64 keyPos = m_keyPos;
    unsigned char* out = m_out + m_length;
    qint64 at = begin;
    qint64 done = 0; // numbers decoded by this run
    std::array<std::int16_t, FastNumbers> codes;
    const auto settle = [&] {
        m_count += done;
        if constexpr (!NumbersOnly) {
            m_length += done;
            m_keyPos = keyPos % period;
            if (done > 0)
                m_last = m_out[m_length - 1];
        }
        done = 0;
    };
    for (; at + FastBytes <= size; at += FastBytes) {
#if defined(KRELVO_CIPHER_SSE2)
        const __m128i zero = _mm_setzero_si128();
        const __m128i base = _mm_set1_epi32(0x2c303030); // '0' '0' '0' ','
        const __m128i limit = _mm_set1_epi32(0x00090909);
        const __m128i weights = _mm_setr_epi16(100, 10, 1, 0, 100, 10, 1, 0);
        const __m128i ones = _mm_set1_epi16(1);
        __m128i valid = _mm_set1_epi8(-1);
        __m128i values[4];
        for (int q = 0; q < 4; ++q) {
            const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at + 16 * q));
            const __m128i digits = _mm_sub_epi8(raw, base);
            valid = _mm_and_si128(valid, _mm_cmpeq_epi8(_mm_min_epu8(digits, limit), digits));
            const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), weights);
            const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), weights);
            values[q] = _mm_madd_epi16(_mm_packs_epi32(low, high), ones);
        }
        if (_mm_movemask_epi8(valid) != 0xFFFF)
            break;
        if constexpr (NumbersOnly) {
            done += FastNumbers;
            continue;
        }
        const __m128i keyCodes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + keyPos));
        const __m128i offset = _mm_set1_epi16(CipherOffset);
        const __m128i low = _mm_sub_epi16(_mm_packs_epi32(values[0], values[1]),
                                          _mm_add_epi16(_mm_unpacklo_epi8(keyCodes, zero), offset));
        const __m128i high = _mm_sub_epi16(_mm_packs_epi32(values[2], values[3]),
                                           _mm_add_epi16(_mm_unpackhi_epi8(keyCodes, zero), offset));
        const __m128i outside = _mm_and_si128(_mm_or_si128(low, high), _mm_set1_epi16(static_cast<short>(0xFF00)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(outside, zero)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), _mm_packus_epi16(low, high));
            done += FastNumbers;
            keyPos += FastNumbers;
            if (keyPos >= wrap)
                keyPos -= wrap;
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codes.data()), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(codes.data() + 8), high);
#else
        bool shaped = true;
        for (qint64 n = 0; n < FastNumbers; ++n) {
            const unsigned char* p = in + at + 4 * n;
            shaped = shaped && isDigit(p[0]) && isDigit(p[1]) && isDigit(p[2]) && p[3] == ',';
        }
        if (!shaped)
            break;
        if constexpr (NumbersOnly) {
            done += FastNumbers;
            continue;
        }
        bool inside = true;
        for (qint64 n = 0; n < FastNumbers; ++n) {
            const unsigned char* p = in + at + 4 * n;
            const int value = (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0');
            codes[n] = static_cast<std::int16_t>(value - keys[keyPos + n] - CipherOffset);
            inside = inside && codes[n] >= 0 && codes[n] <= 255;
        }
        if (inside) {
            for (qint64 n = 0; n < FastNumbers; ++n)
                out[done + n] = static_cast<unsigned char>(codes[n]);
            done += FastNumbers;
            keyPos += FastNumbers;
            if (keyPos >= wrap)
                keyPos -= wrap;
            continue;
        }
#endif
        if constexpr (!NumbersOnly) {
            // Some code lies outside 0..255 (a wrong keyword, or a repeat of the last character): the numbers one
            // by one, with the state settled first.
            settle();
            for (qint64 n = 0; n < FastNumbers; ++n)
                take(codes[n], at + 4 * n + 3, m_base + at + 4 * n);
            keyPos = m_keyPos;
            out = m_out + m_length;
        }
    }
    settle();
    return at;
}
