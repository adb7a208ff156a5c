#pragma once

#include "StretchedKeyword.h"
#include "Text.h"
#include "TickOperation.h"

// The fixed offset added to every sum of a text code and a keyword code.
inline constexpr int CipherOffset = 300;

// Repeats `keyword` (never empty) until it is at least coveredLength + 5 long. One tick per pass, at
// least one pass.
StretchedKeyword StretchKeyword(const Text& keyword, qint64 coveredLength, const TickOperation& tick);
