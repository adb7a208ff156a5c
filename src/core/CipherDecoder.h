#pragma once

#include "KeywordRun.h"
#include "Text.h"

// The decoder over a cipher list that arrives in pieces. The digits of a number cut by the end of a piece,
// the last character, the keyword position and the count of numbers carry from one piece to the next, so any
// split of a list gives the same text as the whole list, and fails at the same number.
//
// A number closed by a comma is read as a single-precision decimal number v; d = v - keyword code - 300.
// Above 255 the last character is repeated (nothing before the first one), below 0 decoding fails, otherwise
// d rounded half to even is the next character. What follows the last comma is dropped.
class CipherDecoder {
public:
    enum class Problem {
        None,
        EmptyNumber, // a comma first, or two in a row
        NotANumber,  // anything but the digits 0 to 9 before a comma
        TooLarge,    // more than a single-precision number holds
        BelowZero    // a code below 0: the keyword is not the one the list was made with
    };

    // `keyword` is never empty; it repeats for as many numbers as the list holds.
    explicit CipherDecoder(const Text& keyword);

    // A decoder without a keyword that only reads the numbers: the same rules for a number and the same
    // failures, but no text comes out and no code is too small. A number counts as a character unless it comes
    // before the first character and is above 255 whatever the keyword (above 810).
    static CipherDecoder numbersOnly();

    // Decodes the next `size` bytes of the list and appends the characters they complete to `out`. Throws
    // Failure at the first number that cannot be decoded; `out` then holds the characters before it, and every
    // later call throws again.
    void decode(const char* list, qint64 size, Text& out);

    // Numbers closed by a comma so far.
    qint64 numbersRead() const { return m_count; }
    // Characters those numbers decode to: all of them but the ones above 255 before the first character.
    qint64 characters() const { return m_count - m_skipped; }
    // Bytes of the list fed so far.
    qint64 bytesRead() const { return m_base; }
    // Whether bytes after the last comma are waiting for one (they are dropped if none comes), and how many.
    bool hasOpenNumber() const { return m_pending.rawLength > 0; }
    qint64 openNumberBytes() const { return m_pending.rawLength; }

    // After a failure: why, the 1-based number that failed, and the 0-based position of its comma in the list.
    Problem problem() const { return m_problem; }
    qint64 failedNumber() const { return m_failedNumber; }
    qint64 failedAt() const { return m_failedAt; }
    // After a failure: the 0-based position in the list of its first bad byte: the first one that is no digit,
    // the comma of an empty number, or the first byte of a number too large or decoding below 0.
    qint64 failedByte() const { return m_failedByte; }
    static const char* describe(Problem problem);

private:
    // The digits of a number that a piece ended in, kept in a few bytes however long the number is: leading
    // zeros do not change its value, and past 40 significant digits it is too large for a float anyway.
    struct PendingNumber {
        static constexpr int MaxDigits = 40;
        qint64 rawLength = 0;
        qint64 start = 0;     // where it begins in the whole list
        qint64 firstBad = -1; // where its first byte that is no digit stands in the whole list
        bool notDigits = false;
        bool tooLong = false;
        int digitCount = 0;
        char digits[MaxDigits];
        // `offset` is where `bytes` stand in the whole list.
        void add(const unsigned char* bytes, qint64 size, qint64 offset);
    };

    [[noreturn]] void fail(qint64 commaPosition, qint64 badByte, Problem problem);
    void ensureRoom(qint64 more);
    void take(double d, qint64 commaPosition, qint64 start);
    float parse(const char* first, const char* last, qint64 commaPosition, qint64 start);
    void decodeGeneral(qint64 begin, qint64 end);
    void closePending(qint64 commaPosition);
    template <bool NumbersOnly> void decodeFrom(qint64 i, qint64 size);
    template <bool NumbersOnly> qint64 decodeFastBlocks(qint64 begin, qint64 size);

    static constexpr qint64 FastNumbers = 16;
    static constexpr qint64 FastBytes = 4 * FastNumbers;

    KeywordRun m_keys;
    bool m_numbersOnly = false;
    qint64 m_keyPos = 0;  // m_count mod K, where the next number's keyword character stands in m_keys
    qint64 m_count = 0;   // numbers read so far: the keyword position of the next one
    qint64 m_base = 0;    // list bytes fed before the current piece
    int m_last = -1;      // code of the most recent conversion, -1 before the first
    qint64 m_skipped = 0; // numbers above 255 before the first conversion, which give no character
    PendingNumber m_pending;

    Problem m_problem = Problem::None;
    qint64 m_failedNumber = 0;
    qint64 m_failedAt = -1;
    qint64 m_failedByte = -1;

    // The piece at hand and the output it goes to.
    const unsigned char* m_in = nullptr;
    Text* m_result = nullptr;
    unsigned char* m_out = nullptr;
    qint64 m_length = 0; // bytes of *m_result in use
};
