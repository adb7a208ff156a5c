#pragma once

#include "KeywordRun.h"
#include "Text.h"

// The encoder over a text that arrives in pieces: the keyword position carries from one piece to the next,
// so any split of a text gives the same list as the whole text. Each character becomes the three digits of
// code + keyword code + 300 and a comma.
class CipherEncoder {
public:
    // `keyword` is never empty; it repeats for as long as the text runs.
    explicit CipherEncoder(const Text& keyword);

    // Writes the 4 * size bytes of the list for the next `size` characters to `out`. With `streamingStores`
    // the list goes straight to memory, bypassing the caches: for lists far larger than them that nobody reads
    // again soon. Call finishStreamingStores() before such a list is read. Only EncodeText (OneShot.h), which holds a
    // whole list, asks for them; the streaming writer's pieces are read again at once.
    void encode(const char* text, qint64 size, char* out, bool streamingStores = false);
    static void finishStreamingStores();

private:
    KeywordRun m_keys;
    qint64 m_keyPos = 0; // where the next character's keyword code stands in m_keys: the position in the text
                         // modulo m_keys.size(), a whole number of keywords
};
