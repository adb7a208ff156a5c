#pragma once

#include "StretchedKeyword.h"
#include "Text.h"
#include "TickOperation.h"

// The fixed offset added to every sum of a text code and a keyword code.
inline constexpr int CipherOffset = 300;

// Repeats `keyword` (never empty) until it is at least coveredLength + 5 long. One tick per pass, at
// least one pass.
StretchedKeyword StretchKeyword(const Text& keyword, qint64 coveredLength, const TickOperation& tick);

// Turns every character into code + keyword code + CipherOffset written in decimal and closed by a comma.
// One tick per character. The result is 4 * text.size() long.
Text EncodeText(const Text& text, const StretchedKeyword& keyword, const TickOperation& tick);

// The reverse of EncodeText: one tick per character of the list. Throws Failure on an empty, non-numeric
// or overflowing number, or on a decoded code below 0; nothing of a partial result escapes.
Text DecodeText(const Text& cipherList, const StretchedKeyword& keyword, const TickOperation& tick);
