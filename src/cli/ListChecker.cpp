/*
 * Checks a comma-separated list fed in pieces, keeping the current number's state between calls:
 * "12" followed by "3," is read as 123. A number is judged only at its comma, and after a refusal
 * the counters stay at that number.
 */
#include "ListChecker.h"

#include <charconv>
#include <cmath>

bool ListChecker::add(const Text& piece) {
    for (const char c : piece) {
        ++m_position;
        if (c != ',') {
            ++m_length;
            // Skipped leading zeros still count in m_length, so "000" is not taken for an empty
            // number.
            if (c < '0' || c > '9')
                m_notDigits = true;
            else if (m_digits.isEmpty() && c == '0')
                continue;
            else if (m_digits.size() <= 40)
                m_digits.append(c);
            continue;
        }
        ++m_numbers;
        if (m_length == 0)
            return fail(CipherDecoder::Problem::EmptyNumber);
        if (m_notDigits)
            return fail(CipherDecoder::Problem::NotANumber);
        // Nine digits always fit a float. Storing stops at 41, already past its maximum of about
        // 3.4e38, which has 39 digits.
        if (m_digits.size() > 9) {
            float value = 0;
            const auto [ptr, error] =
                std::from_chars(m_digits.constData(), m_digits.constData() + m_digits.size(), value);
            if (m_digits.size() > 40 || error != std::errc() || std::isinf(value))
                return fail(CipherDecoder::Problem::TooLarge);
        }
        m_length = 0;
        m_digits.clear();
    }
    return true;
}
