#pragma once

#include "Text.h"

// The keyword written out often enough that a loop can read a long run of it without wrapping every few
// characters. Its length is a whole number of keywords, so position p in it stands for p mod K as well.
class KeywordRun {
public:
    explicit KeywordRun(const Text& keyword) {
        const qint64 k = keyword.size();
        if (k == 0)
            return;
        // At least MinLength characters beyond any starting point below K: the decoder reads 16 keyword codes at
        // a time from its position (always below K), and the encoder's runs between two wraps stay long.
        const qint64 copies = (MinLength + k - 1) / k + 1;
        m_bytes = keyword.repeated(copies);
        m_period = k;
    }
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(m_bytes.constData()); }
    qint64 size() const { return m_bytes.size(); }
    qint64 period() const { return m_period; }

    // Characters readable beyond any position below K.
    static constexpr qint64 MinLength = 4096;

private:
    Text m_bytes;
    qint64 m_period = 1;
};
