/*
 * Walks a name's bytes from front to back and builds the QString to show. At each position
 * utf8Sequence() measures the valid sequence there; a length of 0 makes displayName() escape a
 * single byte, otherwise the whole character is escaped, doubled or copied. Nothing is kept
 * between calls.
 */
#include "NameDisplay.h"

namespace {

// Length of the valid UTF-8 sequence starting at `at`, or 0 when the bytes there are not one (overlong forms,
// surrogates and code points above U+10FFFF are not).
qsizetype utf8Sequence(QByteArrayView name, qsizetype at) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(name[i]); };
    const unsigned char lead = byte(at);
    qsizetype length = 0;
    char32_t code = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > name.size())
        return 0;
    for (qsizetype i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    // Two-byte overlong forms are already gone, as the leads 0xc0 and 0xc1 are refused above. The
    // bytes e0 80 af pass the loop but give 0x2f, below 0x800.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff)
        return 0;
    return length;
}

bool isControl(char32_t code) {
    return code < 0x20 || (code >= 0x7f && code <= 0x9f);
}

} // namespace

QString displayName(QByteArrayView name) {
    static constexpr char Hex[] = "0123456789abcdef";
    QString shown;
    shown.reserve(name.size());
    const auto escape = [&](unsigned char byte) {
        shown += QLatin1String("\\x");
        shown += QLatin1Char(Hex[byte >> 4]);
        shown += QLatin1Char(Hex[byte & 0xf]);
    };
    for (qsizetype at = 0; at < name.size();) {
        const qsizetype length = utf8Sequence(name, at);
        if (length == 0) {
            escape(static_cast<unsigned char>(name[at]));
            // One byte only, so that a valid sequence right behind a bad byte is still found: e2
            // 41 shows as \xe2A.
            ++at;
            continue;
        }
        const QString character = QString::fromUtf8(name.sliced(at, length));
        // A character beyond U+FFFF takes two UTF-16 units; 0x10000 stands in for it, being
        // neither a control nor a backslash.
        const char32_t code = character.size() == 1 ? character[0].unicode() : 0x10000;
        if (isControl(code)) {
            for (qsizetype i = 0; i < length; ++i)
                escape(static_cast<unsigned char>(name[at + i]));
        } else if (code == '\\') {
            shown += QLatin1String("\\\\");
        } else {
            shown += character;
        }
        at += length;
    }
    return shown;
}
