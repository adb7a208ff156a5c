#pragma once

#include "CipherDecoder.h"
#include "Text.h"

#include <QByteArray>

// Reads a number list without a keyword, by the decoder's rules for a number: at least one digit, only digits,
// no more than a single-precision number holds.
class ListChecker {
public:
    // Returns false at the first number that breaks the rules.
    bool add(const Text& piece);

    qint64 numbers() const { return m_numbers; }
    // Bytes after the last comma, which decoding drops.
    qint64 trailing() const { return m_length; }
    CipherDecoder::Problem problem() const { return m_problem; }
    qint64 position() const { return m_position; }

private:
    bool fail(CipherDecoder::Problem problem) {
        m_problem = problem;
        return false;
    }

    qint64 m_numbers = 0;
    qint64 m_position = 0;
    qint64 m_length = 0;
    bool m_notDigits = false;
    QByteArray m_digits;
    CipherDecoder::Problem m_problem = CipherDecoder::Problem::None;
};
