#include "Codepage1252.h"

#include <array>

namespace {

// Unicode of the codes 0x80 to 0xFF. The five codes Windows-1252 leaves undefined keep their C1 control
// characters, so that every code survives a trip through the text box.
constexpr std::array<char16_t, 128> HighHalf = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // 0xA0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // 0xA8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // 0xB0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // 0xB8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // 0xC0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // 0xC8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // 0xD0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, // 0xD8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // 0xE0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // 0xE8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // 0xF0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF, // 0xF8
};

constexpr char Unmappable = '?';

// The code of a character of the code page, or -1.
int codeOf(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // The rest lives in 0x80 to 0x9F; 32 entries are searched only for the rare characters that need it.
    for (int i = 0; i < 32; ++i) {
        if (HighHalf[i] == u)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

QString Codepage1252::toUnicode(const Text& text) {
    QString result(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        *out++ = code < 0x80 ? char16_t(code) : HighHalf[code - 0x80];
    }
    return result;
}

namespace {

// Calls `put` with the code of every character of `string`, "?" for one outside the code page, and
// returns how many were outside.
template <typename Put> qint64 mapToCodes(const QString& string, Put put) {
    qint64 misses = 0;
    const char16_t* p = reinterpret_cast<const char16_t*>(string.constData());
    const char16_t* const end = p + string.size();
    while (p < end) {
        const char16_t u = *p++;
        const int code = codeOf(u);
        if (code >= 0) {
            put(char(code));
            continue;
        }
        // A character beyond the first 65,536 is a surrogate pair: one character, so one "?".
        if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p))
            ++p;
        put(Unmappable);
        ++misses;
    }
    return misses;
}

} // namespace

Text Codepage1252::fromUnicode(const QString& string, qint64* unmappable) {
    Text result(string.size(), Qt::Uninitialized);
    char* out = result.data();
    const qint64 misses = mapToCodes(string, [&out](char c) { *out++ = c; });
    result.truncate(out - result.constData());
    if (unmappable)
        *unmappable = misses;
    return result;
}

qint64 Codepage1252::countUnmappable(const QString& string) {
    return mapToCodes(string, [](char) {});
}
