#pragma once

#include "Text.h"

// The keyword written `copies` times in a row. Only a view: a one-character keyword stretched over a
// gigabyte text costs one character, not a gigabyte.
class StretchedKeyword {
public:
    StretchedKeyword(Text keyword, qint64 copies);

    const Text& keyword() const { return m_keyword; }
    qint64 copies() const { return m_copies; }
    qint64 length() const { return m_keyword.size() * m_copies; }
    // Code of the character at 0-based position `index` (< length()).
    unsigned char at(qint64 index) const { return static_cast<unsigned char>(m_keyword[index % m_keyword.size()]); }
    // The whole stretched keyword as a string; for tests and small inputs only.
    Text toText() const;

private:
    Text m_keyword;
    qint64 m_copies;
};
