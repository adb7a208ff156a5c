/*
 * Words the decoder's problems and simple counts for messages; each description carries on a
 * sentence that has already named the number.
 */
#include "ProblemText.h"

QString describeProblem(CipherDecoder::Problem problem) {
    switch (problem) {
    case CipherDecoder::Problem::BelowZero:
        return QStringLiteral("decodes to a character code below 0: wrong keyword or damaged file");
    case CipherDecoder::Problem::EmptyNumber:
        return QStringLiteral("is empty (a comma first, or two commas in a row)");
    case CipherDecoder::Problem::NotANumber:
        return QStringLiteral("is not a decimal number");
    case CipherDecoder::Problem::TooLarge:
        return QStringLiteral("is too large to be read");
    // Leaves the switch for the general wording, so a string comes back here too.
    case CipherDecoder::Problem::None:
        break;
    }
    return QStringLiteral("cannot be decoded");
}

// Only an "s" is added, so the noun must form its plural that way; 0 gives "0 bytes".
QString quantity(qint64 count, const QString& noun) {
    return QStringLiteral("%1 %2%3").arg(count).arg(noun, count == 1 ? QString() : QStringLiteral("s"));
}
