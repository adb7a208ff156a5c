/*
 * Keeps a keyword and its repeat count, and writes the repeats out only in toText().
 */
#include "StretchedKeyword.h"

StretchedKeyword::StretchedKeyword(Text keyword, qint64 copies) : m_keyword(std::move(keyword)), m_copies(copies) {}

Text StretchedKeyword::toText() const {
    return m_keyword.repeated(m_copies);
}
